// What the window layer costs per message: 10,000 messages through controls
// of the layer against bare window procedures doing the same work, and
// against the bare procedures with the window-property lookups one message
// used to cost (one per lookup of a control, one for the common-controls
// subclassing of a container). Under Wine every property lookup is a round
// trip to the wineserver.
#include <windows.h>

#include <windowsx.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench/timing.h"
#include "platform/gdi_owner.h"
#include "platform/ui.h"
#include "platform/ui_font.h"

namespace {

// Each way gets kMessages / kSlices = 500 messages per slice; perMessage divides by kMessages, so
// kMessages must be a multiple of kSlices.
constexpr int kMessages = 10000;
constexpr int kSlices = 20;
constexpr COLORREF kLabelColour = RGB(200, 220, 240);
// The bare procedures only read this property, so each GetPropW stands for the cost of one lookup,
// whatever it returns.
constexpr wchar_t kProperty[] = L"Kestrelpad.Control";

// What each message does, the same for the layer and the bare procedures.
volatile int handled = 0;
// handled is volatile so that every update is kept and the per-message work cannot be optimised
// away.
void onReleased(int x, int y, int keys) { handled = handled + x + y + keys; }
void onClicked() { handled = handled + 1; }

enum class Dispatch { 选择夹1, 按钮1, 标签1, 图片框1 };
// The same four controls at the same places and sizes as the bare windows built in main, so both
// sides handle and paint the same areas.
constexpr ControlDesign kControls[] = {
    {(int)Dispatch::选择夹1, "选择夹1", ControlKind::TabControl, onWindow, 10, 10, 300, 200, nullptr},
    {(int)Dispatch::按钮1, "按钮1", ControlKind::Button, onTab(1), 20, 60, 80, 28, "按钮", {.clicked = onClicked}},
    {(int)Dispatch::标签1, "标签1", ControlKind::Label, onWindow, 320, 10, 120, 24, "标签文字", {},
     {.background = kLabelColour}},
    {(int)Dispatch::图片框1, "图片框1", ControlKind::PictureBox, onWindow, 320, 50, 120, 90, nullptr,
     {.leftReleased = onReleased}},
};
// The Dispatch ids must follow the order of the kControls rows, which this checks at compile time.
static_assert(rowsMatchIds(kControls));
constexpr TabDesign kTabs[] = {{"第一页", nullptr, 0}};
const WindowDesign kDesign{"分派", "分派", 20, 20, 480, 260, kControls, kTabs};

// The bare windows: plain classes whose procedures do the work inline.
int propertyLookups = 0;  // per message, to stand for the old lookups

// Zero except while the third column's lambda runs, so the bare and layer columns make no lookups
// here.
void lookUpProperties(HWND hwnd) {
  for (int i = 0; i < propertyLookups; ++i) GetPropW(hwnd, kProperty);
}

// Packs the modifiers into the bits that onReleased receives: 1 for Ctrl, 2 for Shift, 4 for Alt.
// Alt is read with GetKeyState because WM_LBUTTONUP's wParam has no Alt flag, so Ctrl held with
// Alt gives 5.
int keyFlags(WPARAM wParam) {
  int keys = 0;
  if (wParam & MK_CONTROL) keys |= 1;
  if (wParam & MK_SHIFT) keys |= 2;
  if (GetKeyState(VK_MENU) < 0) keys |= 4;
  return keys;
}

// Created in main before the bare label's first paint; bareLabelProc selects it on every WM_PAINT.
UiFontPtr bareFont;

LRESULT CALLBACK bareBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONUP) {
    lookUpProperties(hwnd);
    onReleased(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), keyFlags(wParam));
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK bareContainerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && lParam) {
    lookUpProperties(reinterpret_cast<HWND>(lParam));
    if (HIWORD(wParam) == BN_CLICKED) {
      onClicked();
      return 0;
    }
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK bareLabelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PaintScope paint(hwnd);
    lookUpProperties(hwnd);
    HDC dc = paint.dc();
    RECT r;
    GetClientRect(hwnd, &r);
    // A brush is created and freed on each paint.
    BrushOwner brush(CreateSolidBrush(kLabelColour));
    FillRect(dc, &r, brush.get());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    SelectScope select(dc, bareFont->handle());
    int n = GetWindowTextLengthW(hwnd);
    // One extra unit for the terminating zero; n then takes the length actually copied.
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    n = GetWindowTextW(hwnd, text.data(), n + 1);
    DrawTextW(dc, text.c_str(), n, &r, DT_NOPREFIX | DT_WORDBREAK | DT_EDITCONTROL);
    return 0;
  }
  // Returning 1 skips the default erase, since WM_PAINT fills the whole client area anyway.
  // repaint passes TRUE, so the default erase would fill it twice.
  if (message == WM_ERASEBKGND) return 1;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND makeWindow(const wchar_t* className, WNDPROC proc, HWND parent, const wchar_t* text, int x, int y, int width,
                int height) {
  WNDCLASSEXW wc{sizeof wc};
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = className;
  // Registers only when a procedure is given; the button passes null and uses the system's BUTTON
  // class.
  if (proc) RegisterClassExW(&wc);
  DWORD style = parent ? (WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS) : (WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  return CreateWindowExW(0, className, text, style, x, y, width, height, parent, nullptr, GetModuleHandleW(nullptr),
                         nullptr);
}

// Microseconds per message of each way, over kMessages messages each, sent
// in alternating slices so that a change in the machine's load meets every
// way alike.
std::vector<double> perMessage(const std::vector<std::function<void()>>& ways) {
  std::vector<double> total(ways.size(), 0.0);
  for (int slice = 0; slice < kSlices; ++slice) {
    for (size_t w = 0; w < ways.size(); ++w) {
      double start = nowMs();
      for (int i = 0; i < kMessages / kSlices; ++i) ways[w]();
      total[w] += nowMs() - start;
    }
  }
  // Total milliseconds become microseconds per message: 25 ms over 10,000 messages gives 2.5.
  for (double& t : total) t = t * 1000.0 / kMessages;
  return total;
}

// oldLookups is how many property lookups the third column adds to each bare message.
struct Row {
  const char* what;
  int oldLookups;
  std::function<void()> layer, bare;
};

}  // namespace

int main() {
  // Modeless, so main keeps running and drives the messages itself.
  WindowRef window = loadWindow(kDesign, LoadMode::Modeless);
  bareFont = std::make_shared<UiFont>(kUiFace, 9);
  HWND top = makeWindow(L"BareDispatchTop", DefWindowProcW, nullptr, L"bare", 520, 20, 480, 260);
  HWND container = makeWindow(L"BareDispatchContainer", bareContainerProc, top, L"", 10, 10, 300, 200);
  HWND button = makeWindow(L"BUTTON", nullptr, container, L"按钮", 20, 60, 80, 28);
  HWND label = makeWindow(L"BareDispatchLabel", bareLabelProc, top, L"标签文字", 320, 10, 120, 24);
  HWND box = makeWindow(L"BareDispatchBox", bareBoxProc, top, L"", 320, 50, 120, 90);
  SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(bareFont->handle()), FALSE);
  // Lets creation and the first paints finish before any timing starts.
  processPendingEvents();

  HWND layerBox = window[Dispatch::图片框1].handle();
  HWND layerTab = window[Dispatch::选择夹1].handle();
  HWND layerButton = window[Dispatch::按钮1].handle();
  HWND layerLabel = window[Dispatch::标签1].handle();
  auto repaint = [](HWND w) {
    InvalidateRect(w, nullptr, TRUE);
    UpdateWindow(w);
  };
  // Client point (12, 34), inside both 120 x 90 picture boxes.
  const LPARAM at = MAKELPARAM(12, 34);
  // One lookup per lookup of a control, plus one for the container's subclassing: the click
  // through the tab control costs 2.
  Row rows[] = {
      {"mouse released on a picture box", 1, [&] { SendMessageW(layerBox, WM_LBUTTONUP, 0, at); },
       [&] { SendMessageW(box, WM_LBUTTONUP, 0, at); }},
      {"a button's click through the tab control", 2,
       [&] { SendMessageW(layerTab, WM_COMMAND, MAKEWPARAM(101, BN_CLICKED), reinterpret_cast<LPARAM>(layerButton)); },
       [&] { SendMessageW(container, WM_COMMAND, MAKEWPARAM(101, BN_CLICKED), reinterpret_cast<LPARAM>(button)); }},
      {"a label painted", 1, [&] { repaint(layerLabel); }, [&] { repaint(label); }},
  };

  std::printf("Dispatch: %d messages through a control of the layer against a bare window procedure\n"
              "doing the same work, microseconds per message:\n",
              kMessages);
  std::printf("  %-42s %8s %8s %8s  %s\n", "", "bare", "layer", "ratio", "bare + the old property lookups");
  for (const Row& row : rows) {
    for (int i = 0; i < kMessages / kSlices; ++i) row.layer(), row.bare();  // warms caches up
    // propertyLookups is set only around this bare call and reset to 0, so the other two columns
    // make no lookups.
    std::function<void()> old = [&] {
      propertyLookups = row.oldLookups;
      row.bare();
      propertyLookups = 0;
    };
    // The results come back in the order given: t[0] bare, t[1] layer, t[2] bare with the old
    // lookups.
    std::vector<double> t = perMessage({row.bare, row.layer, old});
    std::printf("  %-42s %8.2f %8.2f %7.2fx  %8.2f (%d lookup%s)  goal at most 1.5x: %s\n", row.what, t[0], t[1],
                t[1] / t[0], t[2], row.oldLookups, row.oldLookups == 1 ? "" : "s", t[1] <= 1.5 * t[0] ? "met" : "MISSED");
  }

  // Destroying the top bare window also destroys its child windows; the layer's window is then
  // pumped until it no longer exists.
  DestroyWindow(top);
  window.destroy();
  while (window.exists()) processPendingEvents();
  return 0;
}
