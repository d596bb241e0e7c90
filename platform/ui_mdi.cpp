// The MDI container: a sunken frame holding one child window, which scrolls
// what the program embeds in it. The child exists from the container's
// creation on; the window reports it through the child-created event.
#include <windows.h>

#include "platform/ui_internal.h"

namespace ui_detail {
namespace {

constexpr wchar_t kFrameClass[] = L"KestrelpadMdiFrame";
constexpr wchar_t kChildClass[] = L"KestrelpadMdiChild";

LRESULT CALLBACK frameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SIZE) {
    // The child always fills the frame.
    if (HWND child = GetWindow(hwnd, GW_CHILD)) MoveWindow(child, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class MdiContainer final : public Control {
 public:
  using Control::Control;

  void create(HWND parent) override {
    registerControlClass(kFrameClass, frameProc, GetSysColorBrush(COLOR_APPWORKSPACE));
    registerControlClass(kChildClass, DefWindowProcW, GetSysColorBrush(COLOR_APPWORKSPACE));
    createChild(parent, kFrameClass, WS_CLIPCHILDREN, WS_EX_CLIENTEDGE);
    if (!hwnd) return;
    RECT r;
    GetClientRect(hwnd, &r);
    child_ = CreateWindowExW(0, kChildClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, r.right, r.bottom,
                             hwnd, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (child_) forwardChildMessages(child_);
    forwardChildMessages(hwnd);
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
