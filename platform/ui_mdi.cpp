// The MDI container: a sunken frame holding one child window, which scrolls
// what the program embeds in it. The child exists from the container's
// creation on; the window reports it through the child-created event.
//
// The child's scroll bars span its client area together with everything it
// holds, so that every pixel of a picture larger than the frame can be
// brought into view; scrolling moves what it holds. Nothing is stored: the
// bars are worked out again from where the children lie whenever one of them
// moves or changes size (the program placing or dragging the picture) and
// whenever the child window changes size.
#include <windows.h>

#include <algorithm>

#include "platform/ui_internal.h"

namespace ui_detail {
namespace {

constexpr wchar_t kFrameClass[] = L"KestrelpadMdiFrame";
constexpr wchar_t kChildClass[] = L"KestrelpadMdiChild";

constexpr int kLineStep = 20;

// One axis: the scrolled area runs from the nearer of 0 and the content's low
// edge to the farther of the client's extent and the content's high edge.
void setAxis(HWND view, int bar, int clientExtent, int contentLow, int contentHigh) {
  int origin = std::min(0, contentLow);
  int end = std::max(clientExtent, contentHigh);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS};
  si.nMin = 0;
  si.nMax = end - origin - 1;
  si.nPage = static_cast<UINT>(std::max(clientExtent, 0));
  si.nPos = -origin;
  SetScrollInfo(view, bar, &si, TRUE);  // a range that fits the page hides the bar
}

void updateScrollBars(HWND view) {
  // Showing or hiding a bar resizes the client area, which comes back here.
  static thread_local bool busy = false;
  if (busy) return;
  busy = true;
  RECT content{0, 0, 0, 0};
  for (HWND c = GetWindow(view, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    RECT r;
    GetWindowRect(c, &r);
    MapWindowPoints(nullptr, view, reinterpret_cast<POINT*>(&r), 2);
    UnionRect(&content, &content, &r);
  }
  // One bar appearing can make the other needed; two passes settle it.
  for (int pass = 0; pass < 3; ++pass) {
    RECT before;
    GetClientRect(view, &before);
    setAxis(view, SB_HORZ, before.right, content.left, content.right);
    setAxis(view, SB_VERT, before.bottom, content.top, content.bottom);
    RECT after;
    GetClientRect(view, &after);
    if (EqualRect(&before, &after)) break;
  }
  busy = false;
}

void scrollView(HWND view, int bar, WORD code) {
  SCROLLINFO si{sizeof si, SIF_ALL};
  if (!GetScrollInfo(view, bar, &si)) return;
  int page = static_cast<int>(si.nPage);
  int last = std::max(0, si.nMax - page + 1);
  int pos = si.nPos;
  switch (code) {
    case SB_LINEUP: pos -= kLineStep; break;
    case SB_LINEDOWN: pos += kLineStep; break;
    case SB_PAGEUP: pos -= std::max(page, 1); break;
    case SB_PAGEDOWN: pos += std::max(page, 1); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = si.nTrackPos; break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = last; break;
    default: return;
  }
  pos = std::clamp(pos, 0, last);
  int delta = pos - si.nPos;
  if (delta == 0) return;
  for (HWND c = GetWindow(view, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    RECT r;
    GetWindowRect(c, &r);
    MapWindowPoints(nullptr, view, reinterpret_cast<POINT*>(&r), 2);
    int x = bar == SB_HORZ ? r.left - delta : r.left;
    int y = bar == SB_VERT ? r.top - delta : r.top;
    SetWindowPos(c, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  updateScrollBars(view);
  UpdateWindow(view);
}

// The frame and the child route what their children report, as the window does.
LRESULT CALLBACK viewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT routed = 0;
  if (routeChildMessage(message, wParam, lParam, routed)) return routed;
  if (message == childPlaceChangedMessage()) {
    updateScrollBars(hwnd);
    return 0;
  }
  switch (message) {
    case WM_SIZE:
      updateScrollBars(hwnd);
      break;
    case WM_HSCROLL:
      scrollView(hwnd, SB_HORZ, LOWORD(wParam));
      return 0;
    case WM_VSCROLL:
      scrollView(hwnd, SB_VERT, LOWORD(wParam));
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK frameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT routed = 0;
  if (routeChildMessage(message, wParam, lParam, routed)) return routed;
  if (message == WM_SIZE) {
    // The child always fills the frame.
    if (HWND child = GetWindow(hwnd, GW_CHILD)) MoveWindow(child, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
  } else if (message == WM_NCDESTROY) {
    releaseControlWindow(hwnd);  // the frame is the container's own window
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class MdiContainer final : public Control {
 public:
  using Control::Control;

  void create(HWND parent) override {
    registerControlClass(kFrameClass, frameProc, GetSysColorBrush(COLOR_APPWORKSPACE));
    registerControlClass(kChildClass, viewProc, GetSysColorBrush(COLOR_APPWORKSPACE));
    createChild(parent, kFrameClass, WS_CLIPCHILDREN, WS_EX_CLIENTEDGE);
    if (!hwnd) return;
    RECT r;
    GetClientRect(hwnd, &r);
    child_ = CreateWindowExW(0, kChildClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_HSCROLL | WS_VSCROLL,
                             0, 0, r.right, r.bottom,
                             hwnd, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (child_) updateScrollBars(child_);
  }

  HWND mdiChild() const override { return child_; }
  HWND container() const override { return child_ ? child_ : hwnd; }

 private:
  HWND child_ = nullptr;
};

}  // namespace

std::unique_ptr<Control> makeMdiContainer(WindowState& window, const ControlDesign& design) {
  return std::make_unique<MdiContainer>(window, design);
}

}  // namespace ui_detail
