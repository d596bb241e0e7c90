// Labels, edit boxes, buttons, the check box, the progress bar, and the kinds
// that have no window of their own (the skin, the common dialog).
#include <windows.h>

#include <algorithm>

#include "platform/ui_internal.h"
#include "platform/wide.h"

namespace ui_detail {
namespace {

// The class name that registerControlClass registers for labels and that createChild then creates.
constexpr wchar_t kLabelClass[] = L"KestrelpadLabel";

// A label paints its own background colour and text, so that colours and
// fonts look the same on the window, on a tab and on the skin's band.
class Label final : public Control {
 public:
  using Control::Control;

  // The design's background is taken before the window exists, so the very first paint already
  // uses it.
  void create(HWND parent) override {
    registerControlClass(kLabelClass, ownControlProc<Label>);
    background_ = design.look.background;
    createChild(parent, kLabelClass, 0);
  }
  // The colour is stored even without a window. The erase-and-repaint request applies only once
  // one exists, and CLR_INVALID brings back the parent's background.
  void setBackColor(COLORREF colour) override {
    background_ = colour;
    if (hwnd) InvalidateRect(hwnd, nullptr, TRUE);
  }
  COLORREF backColor() const override { return background_; }
  // The label draws its text itself in paint, so without this invalidate a changed text would stay
  // unpainted until something else caused a repaint.
  void setText(std::string_view text) override {
    Control::setText(text);
    if (hwnd) InvalidateRect(hwnd, nullptr, TRUE);
  }

 private:
  friend LRESULT CALLBACK ownControlProc<Label>(HWND, UINT, WPARAM, LPARAM);
  static constexpr bool kTakesMouseMoves = false;

  // Fills the client area with the stored colour, or with whatever lies behind it when that colour
  // is CLR_INVALID. Then it draws the window text transparently in the foreground colour (black
  // when unset), using the control's own font or else the window's.
  void paint(HDC dc) {
    RECT r;
    GetClientRect(hwnd, &r);
    if (background_ != CLR_INVALID) {
      BrushOwner brush(CreateSolidBrush(background_));
      FillRect(dc, &r, brush.get());
    } else {
      paintParentBackground(*this, dc);
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, design.look.foreground == CLR_INVALID ? RGB(0, 0, 0) : design.look.foreground);
    UiFontPtr font = ownFont ? ownFont : window.font;
    SelectScope select(dc, font ? font->handle() : nullptr);
    int n = GetWindowTextLengthW(hwnd);
    // The buffer holds n characters plus the terminator. The count that GetWindowTextW returns is
    // used, because the text may be shorter than the length reported.
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    n = GetWindowTextW(hwnd, text.data(), n + 1);
    // DT_NOPREFIX keeps '&' as a literal, DT_WORDBREAK wraps lines at the label's width, and
    // DT_EDITCONTROL leaves out a partly visible last line, as an edit control does.
    UINT format = DT_NOPREFIX | DT_WORDBREAK | DT_EDITCONTROL;
    if (design.look.centred) format |= DT_CENTER;
    DrawTextW(dc, text.c_str(), n, &r, format);
  }

  // CLR_INVALID means the label has no colour of its own, and paint shows the parent's background
  // instead.
  COLORREF background_ = CLR_INVALID;
};

class EditBox final : public Control {
 public:
  using Control::Control;
  void create(HWND parent) override {
    DWORD style = WS_TABSTOP | ES_AUTOHSCROLL;
    // The multi-line style replaces the single-line one instead of adding to it, so the box
    // scrolls vertically and Enter inserts a line. Horizontal scrolling comes back only for
    // unwrapped boxes.
    if (design.look.multiline) style = WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | ES_WANTRETURN;
    if (design.look.multiline && design.look.unwrapped) style |= ES_AUTOHSCROLL | WS_HSCROLL;
    if (design.look.readOnly) style |= ES_READONLY;
    createSystemChild(parent, L"EDIT", style, WS_EX_CLIENTEDGE);
    if (hwnd) SendMessageW(hwnd, EM_SETLIMITTEXT, 0, 0);  // no 32 K cap on long outputs
  }
};

class Button final : public Control {
 public:
  using Control::Control;
  void create(HWND parent) override { createSystemChild(parent, L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON | BS_MULTILINE); }
  // Returns true for every click, whether or not a handler is set, which marks the notification as
  // taken. Other codes go back untaken.
  bool onCommand(WORD code) override {
    if (code != BN_CLICKED) return false;
    if (design.events.clicked) design.events.clicked();
    return true;
  }
};

class CheckBox final : public Control {
 public:
  using Control::Control;
  void create(HWND parent) override { createSystemChild(parent, L"BUTTON", WS_TABSTOP | BS_AUTOCHECKBOX); }
  // The box has already flipped when BN_CLICKED arrives.
  bool onCommand(WORD code) override {
    if (code != BN_CLICKED) return false;
    if (design.events.clicked) design.events.clicked();
    return true;
  }
  // A box without a window reads as unticked. An indeterminate state also reads as unticked, since
  // only BST_CHECKED counts.
  bool ticked() const override { return hwnd && SendMessageW(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED; }
  // BM_SETCHECK sends no BN_CLICKED, which is why setting the tick raises no clicked event.
  void setTicked(bool ticked) override {
    if (hwnd) SendMessageW(hwnd, BM_SETCHECK, ticked ? BST_CHECKED : BST_UNCHECKED, 0);
  }
};

class ProgressBar final : public Control {
 public:
  using Control::Control;
  void create(HWND parent) override {
    createSystemChild(parent, PROGRESS_CLASSW, 0);
    // The 0..100 range matches the clamp in setPosition, so a position is a percentage.
    if (hwnd) SendMessageW(hwnd, PBM_SETRANGE32, 0, 100);
  }
  int position() const override { return hwnd ? static_cast<int>(SendMessageW(hwnd, PBM_GETPOS, 0, 0)) : 0; }
  void setPosition(int position) override {
    // For example, 150 is stored as 100 and -5 as 0.
    if (hwnd) SendMessageW(hwnd, PBM_SETPOS, static_cast<WPARAM>(std::clamp(position, 0, 100)), 0);
  }
};

// The skin shapes the window itself (see the window's frame); the common
// dialog is never shown. Both only keep their place.
class Windowless final : public Control {
 public:
  using Control::Control;
  // Only the design rectangle is recorded and hwnd stays null, so ControlRef::exists recognises
  // these kinds by their kind instead.
  void create(HWND) override { windowlessPlace = {design.x, design.y, design.width, design.height}; }
};

}  // namespace

// Both label kinds share Label and both button kinds share Button. Any kind not listed gets
// Windowless, which keeps only its place.
std::unique_ptr<Control> makeBasicControl(WindowState& window, const ControlDesign& design) {
  switch (design.kind) {
    case ControlKind::Label:
    case ControlKind::LabelEx:
      return std::make_unique<Label>(window, design);
    case ControlKind::EditBox:
      return std::make_unique<EditBox>(window, design);
    case ControlKind::Button:
    case ControlKind::PictureButton:
      return std::make_unique<Button>(window, design);
    case ControlKind::CheckBox:
      return std::make_unique<CheckBox>(window, design);
    case ControlKind::ProgressBar:
      return std::make_unique<ProgressBar>(window, design);
    default:
      return std::make_unique<Windowless>(window, design);
  }
}

}  // namespace ui_detail
