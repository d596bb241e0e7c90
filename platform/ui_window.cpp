// Live windows: the registry that maps window numbers to windows, the
// hand-over of calls to a window's own thread, loading, the skinned frame and
// the message loops.
#include <windows.h>

#include <uxtheme.h>
#include <windowsx.h>

#include <atomic>
#include <map>
#include <mutex>

#include "platform/picture_decode.h"
#include "platform/runtime.h"
#include "platform/runtime_fault.h"
#include "platform/ui_internal.h"
#include "platform/wide.h"

namespace ui_detail {
namespace {

// kInvokeMessage carries the window number in wParam and a pointer to an Invocation in lParam.
constexpr UINT kInvokeMessage = WM_APP + 1;
// destroy() posts kDestroyMessage so that DestroyWindow runs on the window's own thread.
constexpr UINT kDestroyMessage = WM_APP + 2;
constexpr wchar_t kWindowClass[] = L"KestrelpadWindow";
constexpr int kTitleStrip = 32;  // the skinned frame's drag strip
// Skin buttons are 36 pixels wide and are counted from the right edge of the client area.
constexpr int kSkinButton = 36;

// registryMutex guards registry and nextWindowId, which can be reached from any thread.
std::mutex registryMutex;
// registry maps window numbers to live window state. loadWindow adds an entry and WM_NCDESTROY
// removes it.
std::map<int, WindowState*> registry;
// Numbering starts at 1, so 0 can stand for a window that was never loaded.
int nextWindowId = 1;
// liveWindows counts windows created and not yet at WM_NCDESTROY; runMessageLoop runs while it is
// above zero.
std::atomic<int> liveWindows{0};
// mainLoopThread holds the thread running runMessageLoop, or 0 when none runs. It is woken when
// the last window goes.
std::atomic<DWORD> mainLoopThread{0};

// Invocation points at the caller's function on the sending thread's stack. This stays valid
// because SendMessageW blocks until the message is handled. ran tells the caller whether the
// function actually ran.
struct Invocation {
  const std::function<void(WindowState&)>* fn;
  bool ran = false;
};

// The window state is kept in GWLP_USERDATA. The lookup gives null before loadWindow stores it and
// after WM_NCDESTROY clears it.
WindowState* stateOf(HWND hwnd) { return reinterpret_cast<WindowState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

RECT skinButtonRect(const WindowState& w, int fromRight) {
  RECT client;
  GetClientRect(w.hwnd, &client);
  // With an 800-pixel-wide client area, button 1 (close) spans x 764 to 800 and button 2
  // (minimize) spans 728 to 764, both from y 0 to 28.
  return {client.right - kSkinButton * fromRight, 0, client.right - kSkinButton * (fromRight - 1), kTitleStrip - 4};
}

void paintSkin(WindowState& w, HDC dc) {
  const SkinDesign& skin = w.design->skin;
  RECT client;
  GetClientRect(w.hwnd, &client);
  // The whole client area gets the window background first; the optional title band is painted
  // over its top.
  FillRect(dc, &client, w.background.get());
  if (skin.bandHeight > 0) {
    RECT band{0, 0, client.right, skin.bandHeight};
    BrushOwner brush(CreateSolidBrush(skin.titleBand));
    FillRect(dc, &band, brush.get());
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  SelectScope font(dc, w.font ? w.font->handle() : nullptr);
  if (skin.showTitle) {
    wchar_t title[256];
    GetWindowTextW(w.hwnd, title, 256);
    // The title stops before the last three button slots and ends in an ellipsis when it is too
    // long.
    RECT r{12, 0, client.right - 3 * kSkinButton, kTitleStrip - 4};
    DrawTextW(dc, title, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  HandleOwner<HPEN, releaseGdiObject> pen(CreatePen(PS_SOLID, 2, RGB(255, 255, 255)));
  SelectScope penScope(dc, pen.get());
  if (skin.closeButton) {
    RECT r = skinButtonRect(w, 1);
    // The cross is two diagonals drawn through the button's centre. LineTo leaves out its end
    // point, so the +6 ends balance the -5 starts.
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    MoveToEx(dc, cx - 5, cy - 5, nullptr);
    LineTo(dc, cx + 6, cy + 6);
    MoveToEx(dc, cx + 5, cy - 5, nullptr);
    LineTo(dc, cx - 6, cy + 6);
  }
  if (skin.minimizeButton) {
    RECT r = skinButtonRect(w, 2);
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    MoveToEx(dc, cx - 6, cy + 4, nullptr);
    LineTo(dc, cx + 7, cy + 4);
  }
}

bool inRect(const RECT& r, POINT p) { return PtInRect(&r, p) != 0; }

LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowState* w = stateOf(hwnd);
  LRESULT routed = 0;
  // Messages that child controls report to the window are offered to those controls first.
  if (w && routeChildMessage(message, wParam, lParam, routed)) return routed;
  switch (message) {
    case kInvokeMessage: {
      auto* call = reinterpret_cast<Invocation*>(lParam);
      // The call runs only when the number matches this window, the window is not being destroyed
      // and shutdown has not begun. Otherwise ran stays false and invoke reports failure.
      if (w && w->id == static_cast<int>(wParam) && !w->destroying && !shutdownBegun()) {
        (*call->fn)(*w);
        call->ran = true;
      }
      return 0;
    }
    case kDestroyMessage:
      DestroyWindow(hwnd);
      return 0;
    case kTrayMessage:
      if (w && w->design->trayEvent) {
        // LOWORD(lParam) is the mouse message on the icon. A left click reports 1, a left
        // double-click 2, and a right click or context menu 3.
        switch (LOWORD(lParam)) {
          case WM_LBUTTONUP:
            w->design->trayEvent(1);
            break;
          case WM_LBUTTONDBLCLK:
            w->design->trayEvent(2);
            break;
          case WM_RBUTTONUP:
          case WM_CONTEXTMENU:
            w->design->trayEvent(3);
            break;
          default:
            break;
        }
      }
      return 0;
    case WM_ERASEBKGND:
      if (w) {
        RECT client;
        GetClientRect(hwnd, &client);
        // Returning 1 tells the system the background is already erased.
        FillRect(reinterpret_cast<HDC>(wParam), &client, w->background.get());
        return 1;
      }
      break;
    case WM_PAINT:
      if (w && w->skinned()) {
        PaintScope paint(hwnd);
        paintSkin(*w, paint.dc());
        return 0;
      }
      break;
    case WM_NCHITTEST:
      if (w && w->skinned()) {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(hwnd, &p);
        const SkinDesign& skin = w->design->skin;
        // Over the skin buttons, HTCLIENT lets the click reach WM_LBUTTONUP. Elsewhere in the
        // strip, HTCAPTION lets the system drag the captionless popup.
        if ((skin.closeButton && inRect(skinButtonRect(*w, 1), p)) ||
            (skin.minimizeButton && inRect(skinButtonRect(*w, 2), p)))
          return HTCLIENT;
        if (p.y >= 0 && p.y < kTitleStrip && (skin.showTitle || skin.closeButton)) return HTCAPTION;
        return HTCLIENT;
      }
      break;
    case WM_LBUTTONUP:
      if (w && w->skinned()) {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (w->design->skin.closeButton && inRect(skinButtonRect(*w, 1), p)) {
          // Posting WM_CLOSE sends the button through the normal close path.
          PostMessageW(hwnd, WM_CLOSE, 0, 0);
          return 0;
        }
        if (w->design->skin.minimizeButton && inRect(skinButtonRect(*w, 2), p)) {
          ShowWindow(hwnd, SW_MINIMIZE);
          return 0;
        }
      }
      break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      if (w) {
        // Static and button children whose own onColour gave no brush get the skin background
        // colour.
        SetBkColor(reinterpret_cast<HDC>(wParam), w->design->skin.background);
        return reinterpret_cast<LRESULT>(w->background.get());
      }
      break;
    case WM_DESTROY:
      // The destroying flag makes this block run once; invoke and exists() check it.
      if (w && !w->destroying) {
        // The handler still reaches the window and its controls; afterwards
        // every call on the window is dropped.
        if (w->design->destroying) w->design->destroying();
        w->destroying = true;
        removeTrayIcon(*w);
      }
      break;
    case WM_NCDESTROY:
      if (w) {
        {
          std::lock_guard lock(registryMutex);
          // The entry is erased under the lock, so lookUp and exists() stop finding the window
          // before its state is freed.
          registry.erase(w->id);
        }
        // GWLP_USERDATA is cleared before the delete, so any later message for this handle finds
        // no state.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        w->controls.clear();
        delete w;
        // When the last window goes, a WM_NULL wakes runMessageLoop's GetMessageW so it can see
        // the zero count and return.
        if (--liveWindows == 0) {
          DWORD loop = mainLoopThread.load();
          if (loop) PostThreadMessageW(loop, WM_NULL, 0, 0);
        }
        PostMessageW(nullptr, WM_NULL, 0, 0);  // wakes this thread's modal loop
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void registerWindowClass() {
  static std::once_flag once;
  // Runs once per process: the common control classes and GDI+ are set up before the first window
  // class is registered.
  std::call_once(once, [] {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES |
                                             ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    ensureGdiplus();
    WNDCLASSEXW wc{sizeof wc};
    // CS_DBLCLKS makes double-clicks on the window arrive as double-click messages.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = windowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    wc.lpszClassName = kWindowClass;
    RegisterClassExW(&wc);
  });
}

// Every message to a control window of a system class comes here first (a
// plain subclass: the common controls' own subclassing would look up a window
// property on every message). A container among them, the tab control, routes
// what its children report; at WM_NCDESTROY the table's entry goes.
LRESULT CALLBACK systemControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Control* self = controlOf(hwnd);
  // The procedure saved when the control was subclassed is used; when no control is known for the
  // handle, the class procedure is used instead.
  WNDPROC base = self && self->systemProc ? self->systemProc
                                          : reinterpret_cast<WNDPROC>(GetClassLongPtrW(hwnd, GCLP_WNDPROC));
  if (message == WM_NCDESTROY) {
    // At WM_NCDESTROY the table entry goes, but the message still reaches the original procedure
    // below.
    releaseControlWindow(hwnd);
  } else {
    LRESULT routed = 0;
    if (routeChildMessage(message, wParam, lParam, routed)) return routed;
  }
  return CallWindowProcW(base, hwnd, message, wParam, lParam);
}

// The handle and thread are copied while the lock is held; the returned pointer is used after the
// lock is released.
WindowState* lookUp(int windowId, HWND* hwnd, DWORD* thread) {
  std::lock_guard lock(registryMutex);
  auto it = registry.find(windowId);
  if (it == registry.end()) return nullptr;
  *hwnd = it->second->hwnd;
  *thread = it->second->thread;
  return it->second;
}

}  // namespace

// The reporting control is found by its handle, taken from lParam or from the header's hwndFrom.
// True is returned only when that control handled the message; for WM_COMMAND it is given the
// notification code from HIWORD(wParam).
bool routeChildMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_COMMAND:
      if (Control* c = controlOf(reinterpret_cast<HWND>(lParam))) {
        if (c->onCommand(HIWORD(wParam))) {
          result = 0;
          return true;
        }
      }
      return false;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (Control* c = controlOf(header->hwndFrom)) return c->onNotify(header, result);
      return false;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
      if (Control* c = controlOf(reinterpret_cast<HWND>(lParam))) {
        // A null brush means the control leaves the colour to the next handler.
        if (HBRUSH brush = c->onColour(reinterpret_cast<HDC>(wParam))) {
          result = reinterpret_cast<LRESULT>(brush);
          return true;
        }
      }
      return false;
    default:
      return false;
  }
}

void paintParentBackground(const Control& control, HDC dc) {
  RECT r;
  GetClientRect(control.hwnd, &r);
  // Controls placed directly on the window are filled with the skin background; controls on pages
  // ask the visual style, with the button face colour as the fallback.
  if (control.design.parent.kind == ControlParent::Window) {
    BrushOwner brush(CreateSolidBrush(control.window.design->skin.background));
    FillRect(dc, &r, brush.get());
    return;
  }
  // The tab control's page colour depends on the visual style in use.
  if (FAILED(DrawThemeParentBackground(control.hwnd, dc, &r))) FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
}

void registerControlClass(const wchar_t* name, WNDPROC proc, HBRUSH background) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{sizeof wc};
  // A name that is already registered is left as it is.
  if (GetClassInfoExW(instance, name, &wc)) return;
  wc = {sizeof wc};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  RegisterClassExW(&wc);  // fails harmlessly when another thread was first
}

bool newerMouseMoveWaiting(HWND hwnd) {
  MSG next;
  // PM_NOREMOVE leaves the queue unchanged; the result is true only when another WM_MOUSEMOVE for
  // hwnd is waiting.
  return PeekMessageW(&next, hwnd, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE) != 0;
}

bool invoke(int windowId, const std::function<void(WindowState&)>& fn) {
  // Window number 0 raises a runtime fault instead of returning false.
  if (windowId == 0) runtimeFault("窗口未载入");
  if (shutdownBegun()) return false;
  HWND hwnd = nullptr;
  DWORD thread = 0;
  WindowState* w = lookUp(windowId, &hwnd, &thread);
  if (!w) return false;
  // On the window's own thread the function runs directly. From any other thread, SendMessageW
  // blocks until the window's thread has handled kInvokeMessage.
  if (thread == GetCurrentThreadId()) {
    if (w->destroying) return false;
    fn(*w);
    return true;
  }
  Invocation call{&fn};
  // Fails harmlessly when the window is destroyed meanwhile.
  SendMessageW(hwnd, kInvokeMessage, static_cast<WPARAM>(windowId), reinterpret_cast<LPARAM>(&call));
  // ran stays false when the window was destroyed, or began shutting down, before the message was
  // handled.
  return call.ran;
}

bool invokeControl(int windowId, int index, const std::function<void(Control&)>& fn) {
  return invoke(windowId, [&](WindowState& w) {
    // index is 0-based into the window's control list; an index outside it raises a runtime fault
    // on the window's thread.
    if (index < 0 || index >= static_cast<int>(w.controls.size())) runtimeFault("控件不存在");
    fn(*w.controls[static_cast<size_t>(index)]);
  });
}

// The first control of tab control kind is returned, or null when there is none.
Control* WindowState::tabControl() const {
  for (auto& c : controls)
    if (c->design.kind == ControlKind::TabControl) return c.get();
  return nullptr;
}

Control* WindowState::mdiContainer() const {
  for (auto& c : controls)
    if (c->design.kind == ControlKind::MdiContainer) return c.get();
  return nullptr;
}

// A window counts as skinned when any of its controls is a window skin.
bool WindowState::skinned() const {
  for (auto& c : controls)
    if (c->design.kind == ControlKind::WindowSkin) return true;
  return false;
}

void Control::unsupported() const {
  std::string what = "控件不支持此操作: ";
  what += design.name;
  runtimeFault(what);
}

HWND Control::createChild(HWND parent, const wchar_t* className, DWORD style, DWORD exStyle) {
  std::wstring caption = design.caption ? toWide(design.caption) : std::wstring();
  // The child's control id is 100 plus its design id; the caption is empty when the design has
  // none.
  hwnd = CreateWindowExW(exStyle, className, caption.c_str(), WS_CHILD | WS_CLIPSIBLINGS | style, design.x,
                         design.y, design.width, design.height, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(100 + design.id)), GetModuleHandleW(nullptr),
                         nullptr);
  if (hwnd) {
    enterControl(hwnd, *this);
    UiFontPtr font = window.font;
    // A control with a font size of its own gets a new font; all others share the window's font.
    if (design.look.fontSize > 0) {
      // A control of its own size keeps its font alive in the window's list.
      font = std::make_shared<UiFont>(kUiFace, design.look.fontSize);
      ownFont = font;
    }
    if (font) SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font->handle()), FALSE);
  }
  return hwnd;
}

HWND Control::createSystemChild(HWND parent, const wchar_t* className, DWORD style, DWORD exStyle) {
  // Subclassing returns the previous procedure, which systemControlProc later forwards to.
  if (createChild(parent, className, style, exStyle))
    systemProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(systemControlProc)));
  return hwnd;
}

ControlPlace Control::place() const {
  // A control without a window keeps its place in windowlessPlace, which move() sets.
  if (!hwnd) return windowlessPlace;
  RECT r;
  GetWindowRect(hwnd, &r);
  // The screen rectangle is mapped into the parent's client coordinates, the same system move()
  // uses.
  MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void Control::move(int x, int y, int width, int height) {
  if (!hwnd) {
    windowlessPlace = {x, y, width, height};
    return;
  }
  MoveWindow(hwnd, x, y, width, height, TRUE);
}

void Control::setText(std::string_view text) {
  if (hwnd) SetWindowTextW(hwnd, toWide(text).c_str());
}

std::string Control::text() const {
  if (!hwnd) return "";
  int n = GetWindowTextLengthW(hwnd);
  // One extra character leaves room for the terminator GetWindowTextW writes.
  std::wstring w(static_cast<size_t>(n) + 1, L'\0');
  n = GetWindowTextW(hwnd, w.data(), n + 1);
  w.resize(static_cast<size_t>(n > 0 ? n : 0));
  return fromWide(w);
}

void Control::applyVisibility() {
  if (!hwnd) return;
  bool show = wantedVisible;
  // A page child shows only when it is wanted visible and its tab number equals the tab control's
  // current 1-based tab; with no tab control it stays hidden.
  if (show && design.parent.kind == ControlParent::Tab) {
    Control* tab = window.tabControl();
    show = tab && tab->currentTab() == design.parent.tab;
  }
  // SW_SHOWNA shows the control without activating it.
  ShowWindow(hwnd, show ? SW_SHOWNA : SW_HIDE);
}

void showCurrentTabChildren(WindowState& window) {
  for (auto& c : window.controls)
    if (c->design.parent.kind == ControlParent::Tab) c->applyVisibility();
}

std::unique_ptr<Control> makeControl(WindowState& window, const ControlDesign& design) {
  switch (design.kind) {
    case ControlKind::PictureEx:
    case ControlKind::PictureBox:
      return makePictureControl(window, design);
    case ControlKind::TabControl:
      return makeTabControl(window, design);
    case ControlKind::ReportList:
      return makeReportList(window, design);
    case ControlKind::IconList:
      return makeIconList(window, design);
    case ControlKind::MdiContainer:
      return makeMdiContainer(window, design);
    default:
      return makeBasicControl(window, design);
  }
}

}  // namespace ui_detail

using namespace ui_detail;

WindowRef loadWindow(const WindowDesign& design, LoadMode mode, WindowRef* ref) {
  registerWindowClass();
  if (!rowsMatchIds(design.controls)) runtimeFault("窗口数据有误");
  auto* w = new WindowState;
  w->design = &design;
  w->thread = GetCurrentThreadId();
  w->font = std::make_shared<UiFont>(kUiFace, 9);
  w->background.reset(CreateSolidBrush(design.skin.background));
  // Control objects are made before the window exists; their windows are created later, once there
  // is a parent.
  for (const ControlDesign& row : design.controls) w->controls.push_back(makeControl(*w, row));

  bool skinned = w->skinned();
  // A skinned window is a popup without a system caption and draws its own frame.
  DWORD style = skinned ? (WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN)
                        : (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN);
  HWND hwnd = CreateWindowExW(skinned ? WS_EX_APPWINDOW : 0, kWindowClass, toWide(design.caption).c_str(), style,
                              design.x, design.y, design.width, design.height, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  if (!hwnd) {
    // The state is freed before the fault because it is not yet in the registry or the window's
    // user data.
    delete w;
    runtimeFault("窗口创建失败");
  }
  w->hwnd = hwnd;
  // User data is stored only after CreateWindowExW returns, so messages sent during creation find
  // no state.
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
  {
    std::lock_guard lock(registryMutex);
    // The number is assigned under the lock, so two threads loading windows never get the same
    // number.
    w->id = nextWindowId++;
    registry[w->id] = w;
  }
  ++liveWindows;
  int id = w->id;
  SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(w->font->handle()), FALSE);

  // Parents first: the tab control and the MDI container before their children.
  for (auto& c : w->controls)
    if (c->design.parent.kind == ControlParent::Window) c->create(hwnd);
  for (auto& c : w->controls) {
    if (c->design.parent.kind == ControlParent::Tab) {
      Control* tab = w->tabControl();
      if (!tab) runtimeFault("窗口数据有误: 没有选择夹");
      // Page children are created inside the tab control's container, so they need the tab
      // control's window to exist first.
      c->create(tab->container());
    } else if (c->design.parent.kind == ControlParent::Mdi) {
      Control* mdi = w->mdiContainer();
      if (!mdi) runtimeFault("窗口数据有误: 没有MDI窗口");
      c->create(mdi->container());
    }
  }
  // Later rows lie above earlier ones, and the tab control below them all:
  // the window's own controls that the design places over it (the battery
  // display on the tab strip, the picture tools over the pages) stay visible.
  for (auto& c : w->controls)
    if (c->hwnd && c->design.parent.kind == ControlParent::Window)
      SetWindowPos(c->hwnd, c->design.kind == ControlKind::TabControl ? HWND_BOTTOM : HWND_TOP, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Visibility is applied only after every control exists, because page children ask the tab
  // control for its current tab.
  for (auto& c : w->controls) {
    c->wantedVisible = !c->design.look.hidden;
    c->applyVisibility();
  }

  WindowRef window(id);
  // *ref is filled before the created handler runs, so the handler can use it.
  if (ref) *ref = window;
  // The MDI container reports its child window once everything exists.
  if (Control* mdi = w->mdiContainer(); mdi && mdi->design.events.childCreated)
    mdi->design.events.childCreated(mdi->mdiChild());
  if (design.created) design.created();
  // The window is shown only if it still exists, since the created handler may have destroyed it.
  if (window.exists()) {
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
  }
  if (mode == LoadMode::Modal) {
    MSG msg;
    // The modal loop runs until this window goes. A WM_QUIT it receives is posted again so that an
    // outer loop also ends.
    while (window.exists()) {
      BOOL got = GetMessageW(&msg, nullptr, 0, 0);
      if (got <= 0) {
        if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  return window;
}

void runMessageLoop() {
  // The thread is recorded so that WM_NCDESTROY can wake it when the last window goes.
  mainLoopThread = GetCurrentThreadId();
  MSG msg;
  while (liveWindows.load() > 0) {
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) break;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  mainLoopThread = 0;
}

void processPendingEvents() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // WM_QUIT is posted again rather than swallowed, so the caller's own loop still sees it.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

int liveWindowCount() { return liveWindows.load(); }

// ---- WindowRef ----

bool WindowRef::exists() const {
  // Number 0 was never registered, so it never exists.
  if (id_ == 0) return false;
  std::lock_guard lock(registryMutex);
  auto it = registry.find(id_);
  // A window being destroyed counts as gone even though its entry remains until WM_NCDESTROY.
  return it != registry.end() && !it->second->destroying;
}

HWND WindowRef::handle() const {
  std::lock_guard lock(registryMutex);
  auto it = registry.find(id_);
  return it == registry.end() ? nullptr : it->second->hwnd;
}

std::string WindowRef::caption() const {
  std::string out;
  invoke(id_, [&](WindowState& w) {
    wchar_t text[512];
    int n = GetWindowTextW(w.hwnd, text, 512);
    out = fromWide(std::wstring_view(text, static_cast<size_t>(n > 0 ? n : 0)));
  });
  return out;
}

void WindowRef::setCaption(std::string_view caption) const {
  invoke(id_, [&](WindowState& w) {
    SetWindowTextW(w.hwnd, toWide(caption).c_str());
    if (w.skinned()) InvalidateRect(w.hwnd, nullptr, TRUE);
  });
}

ControlPlace WindowRef::place() const {
  ControlPlace out;
  invoke(id_, [&](WindowState& w) {
    RECT r;
    GetWindowRect(w.hwnd, &r);
    out = {r.left, r.top, r.right - r.left, r.bottom - r.top};
  });
  return out;
}

void WindowRef::move(int x, int y, int width, int height) const {
  invoke(id_, [&](WindowState& w) { MoveWindow(w.hwnd, x, y, width, height, TRUE); });
}

bool WindowRef::visible() const {
  bool out = false;
  invoke(id_, [&](WindowState& w) { out = IsWindowVisible(w.hwnd) != 0; });
  return out;
}

void WindowRef::setVisible(bool visible) const {
  invoke(id_, [&](WindowState& w) { ShowWindow(w.hwnd, visible ? SW_SHOW : SW_HIDE); });
}

void WindowRef::destroy() const {
  if (id_ == 0) runtimeFault("窗口未载入");
  HWND hwnd = handle();
  // The destroy request is posted to the window's own thread; nothing happens when the window is
  // already gone.
  if (hwnd) PostMessageW(hwnd, kDestroyMessage, 0, 0);
}

bool WindowRef::runOnThread(const std::function<void()>& fn) const {
  // fn runs on the window's thread; the result is false when the window was gone or shutting down.
  return invoke(id_, [&](WindowState&) { fn(); });
}

bool WindowRef::setTrayIcon(const Bytes& ico, std::string_view tip) const {
  bool ok = false;
  invoke(id_, [&](WindowState& w) { ok = applyTrayIcon(w, ico, tip); });
  return ok;
}

bool WindowRef::hasTrayIcon() const {
  bool out = false;
  invoke(id_, [&](WindowState& w) { out = w.trayShown; });
  return out;
}

std::string WindowRef::trayTip() const {
  std::string out;
  invoke(id_, [&](WindowState& w) { out = w.trayShown ? w.trayTip : ""; });
  return out;
}
