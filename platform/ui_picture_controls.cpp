// The two picture kinds: the skinned picture (GDI+, scaled to the control,
// animated GIFs) and the core picture box (natural size, mouse events, its
// bytes given back exactly as set).
#include <windows.h>

#include <windowsx.h>

#include <memory>

#include "platform/gdiplus_picture.h"
#include "platform/picture_decode.h"
#include "platform/ui_internal.h"

namespace ui_detail {
namespace {

constexpr wchar_t kPictureExClass[] = L"KestrelpadPictureEx";
constexpr wchar_t kPictureBoxClass[] = L"KestrelpadPictureBox";
constexpr UINT_PTR kFrameTimer = 1;

SharedBytes designPicture(const ControlDesign& design) {
  return std::make_shared<const Bytes>(design.look.picture, design.look.picture + design.look.pictureSize);
}

int keyFlags(WPARAM wParam) {
  int keys = 0;
  if (wParam & MK_CONTROL) keys |= 1;
  if (wParam & MK_SHIFT) keys |= 2;
  if (GetKeyState(VK_MENU) < 0) keys |= 4;
  return keys;
}

class PictureEx final : public Control {
 public:
  using Control::Control;

  void create(HWND parent) override {
    registerControlClass(kPictureExClass, ownControlProc<PictureEx>);
    createChild(parent, kPictureExClass, 0);
    if (design.look.picture) setPicture(designPicture(design));
  }

  void setPicture(SharedBytes bytes) override {
    auto decoded = bytes->empty() ? nullptr : std::make_unique<GdiplusPicture>(*bytes);
    setDecodedPicture(std::move(bytes), decoded);
  }
  void setDecodedPicture(SharedBytes bytes, std::unique_ptr<GdiplusPicture>& decoded) override {
    if (hwnd) KillTimer(hwnd, kFrameTimer);
    picture_ = std::move(decoded);
    if (picture_ && picture_->empty()) picture_.reset();
    bytes_ = std::move(bytes);
    frame_ = 0;
    restartAnimation();
    if (hwnd) InvalidateRect(hwnd, nullptr, FALSE);
  }
  SharedBytes picture() const override { return bytes_; }
  void setAnimated(bool animated) override {
    animated_ = animated;
    restartAnimation();
  }
  bool animated() const override { return animated_; }

 private:
  void restartAnimation() {
    if (!hwnd) return;
    KillTimer(hwnd, kFrameTimer);
    if (animated_ && picture_ && picture_->frameCount() > 1)
      SetTimer(hwnd, kFrameTimer, static_cast<UINT>(picture_->frameDelayMs(frame_)), nullptr);
  }

  void nextFrame() {
    if (!picture_ || picture_->frameCount() <= 1) return;
    frame_ = (frame_ + 1) % picture_->frameCount();
    picture_->selectFrame(frame_);
    restartAnimation();
    InvalidateRect(hwnd, nullptr, FALSE);
  }

  void paint(HDC dc) {
    RECT r;
    GetClientRect(hwnd, &r);
    // Drawn off screen first, so frames of an animation do not flicker.
    MemoryDc memory(dc);
    BitmapOwner canvas(CreateCompatibleBitmap(dc, r.right, r.bottom));
    SelectScope select(memory.get(), canvas.get());
    if (design.look.background != CLR_INVALID) {
      BrushOwner brush(CreateSolidBrush(design.look.background));
      FillRect(memory.get(), &r, brush.get());
    } else {
      // The parent paints its whole page to give us our part of it, which
      // costs more than the picture itself: keep it until the control moves.
      if (!parentBackground_) {
        parentBackground_.reset(CreateCompatibleBitmap(dc, r.right, r.bottom));
        MemoryDc cache(dc);
        SelectScope selectCache(cache.get(), parentBackground_.get());
        paintParentBackground(*this, cache.get());
      }
      MemoryDc cache(dc);
      SelectScope selectCache(cache.get(), parentBackground_.get());
      BitBlt(memory.get(), 0, 0, r.right, r.bottom, cache.get(), 0, 0, SRCCOPY);
    }
    if (picture_) picture_->draw(memory.get(), 0, 0, r.right, r.bottom);
    BitBlt(dc, 0, 0, r.right, r.bottom, memory.get(), 0, 0, SRCCOPY);
  }

  friend LRESULT CALLBACK ownControlProc<PictureEx>(HWND, UINT, WPARAM, LPARAM);
  static constexpr bool kTakesMouseMoves = true;

  bool onMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
      case WM_SIZE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return false;
      case WM_WINDOWPOSCHANGED:
      case WM_THEMECHANGED:
      case WM_SYSCOLORCHANGE:
        parentBackground_.reset();
        return false;
      case WM_TIMER:
        if (wParam == kFrameTimer) nextFrame();
        result = 0;
        return true;
      case WM_MOUSEMOVE:
        if (design.events.mouseMoved)
          design.events.mouseMoved(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), keyFlags(wParam));
        result = 0;
        return true;
      default:
        return false;
    }
  }

  std::unique_ptr<GdiplusPicture> picture_;
  SharedBytes bytes_;
  int frame_ = 0;
  bool animated_ = true;
  BitmapOwner parentBackground_;  // what the parent shows behind us, at our place and size
};

// The picture box paints itself from a canvas of its own size, which holds
// the picture on white and whatever the program draws into it since: a
// repaint (a tab switch, a window passing over it) shows the same pixels
// again instead of wiping what was drawn. A new picture or a new size renders
// the canvas afresh.
class PictureBox final : public Control {
 public:
  using Control::Control;

  void create(HWND parent) override {
    registerControlClass(kPictureBoxClass, ownControlProc<PictureBox>);
    canvasDc_.reset(CreateCompatibleDC(nullptr));
    createChild(parent, kPictureBoxClass, 0);
    if (hwnd) {
      RECT r;
      GetClientRect(hwnd, &r);
      resizeCanvas(r.right, r.bottom);
    }
    if (design.look.picture) setPicture(designPicture(design));
  }

  // The bytes are shared with whoever set them, not copied: the box, the
  // readings and the save all read the one copy of a file.
  void setPicture(SharedBytes bytes) override {
    bytes_ = std::move(bytes);
    bitmap_ = makeAlphaBitmap(decodePictureFile(*bytes_));
    renderCanvas();
    if (hwnd) InvalidateRect(hwnd, nullptr, FALSE);
  }
  SharedBytes picture() const override { return bytes_; }
  void setHandPointer(bool hand) override {
    hand_ = hand;
    if (hwnd) {
      POINT p;
      GetCursorPos(&p);
      if (WindowFromPoint(p) == hwnd) SetCursor(cursor());
    }
  }
  bool handPointer() const override { return hand_; }
  HDC canvas() const override { return hwnd ? canvasDc_.get() : nullptr; }

 private:
  HCURSOR cursor() const {
    return LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(hand_ ? IDC_HAND : IDC_ARROW));
  }

  void resizeCanvas(int width, int height) {
    if (!canvasDc_) return;
    if (canvasBitmap_ && width == canvasWidth_ && height == canvasHeight_) return;
    // The DC lets go of the old canvas before it is deleted.
    if (stockBitmap_) SelectObject(canvasDc_.get(), stockBitmap_);
    canvasBitmap_.reset();
    canvasWidth_ = canvasHeight_ = 0;
    if (width <= 0 || height <= 0) return;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    canvasBitmap_.reset(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!canvasBitmap_) return;  // too large for memory: the box paints white
    HGDIOBJ old = SelectObject(canvasDc_.get(), canvasBitmap_.get());
    if (!stockBitmap_) stockBitmap_ = old;
    canvasWidth_ = width;
    canvasHeight_ = height;
    renderCanvas();
  }

  void renderCanvas() {
    if (!canvasBitmap_) return;
    HDC dc = canvasDc_.get();
    RECT r{0, 0, canvasWidth_, canvasHeight_};
    BrushOwner brush(CreateSolidBrush(RGB(255, 255, 255)));
    FillRect(dc, &r, brush.get());
    // Drawing the picture changes the stretch mode; what the program later
    // stretches into the canvas gets the DC's default again.
    int mode = GetStretchBltMode(dc);
    drawAlphaBitmap(dc, bitmap_.get(), 0, 0);
    SetStretchBltMode(dc, mode);
    GdiFlush();
  }

  void paint(HDC dc) {
    RECT r;
    GetClientRect(hwnd, &r);
    if (canvasBitmap_) {
      BitBlt(dc, 0, 0, canvasWidth_, canvasHeight_, canvasDc_.get(), 0, 0, SRCCOPY);
    } else {
      BrushOwner brush(CreateSolidBrush(RGB(255, 255, 255)));
      FillRect(dc, &r, brush.get());
    }
  }

  void mouse(MouseHandler handler, WPARAM wParam, LPARAM lParam) {
    if (handler) handler(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), keyFlags(wParam));
  }

  friend LRESULT CALLBACK ownControlProc<PictureBox>(HWND, UINT, WPARAM, LPARAM);
  static constexpr bool kTakesMouseMoves = true;

  bool onMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    const ControlEvents& events = design.events;
    switch (message) {
      case WM_SIZE:
        resizeCanvas(LOWORD(lParam), HIWORD(lParam));
        InvalidateRect(hwnd, nullptr, FALSE);
        return false;
      case WM_WINDOWPOSCHANGED: {
        // A scrolling parent follows the picture's place and size.
        auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        result = DefWindowProcW(hwnd, message, wParam, lParam);
        if ((pos->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE))
          if (HWND parent = GetParent(hwnd)) SendMessageW(parent, childPlaceChangedMessage(), 0, 0);
        return true;
      }
      case WM_SETCURSOR:
        if (LOWORD(lParam) != HTCLIENT) return false;
        SetCursor(cursor());
        result = TRUE;
        return true;
      case WM_MOUSEMOVE:
        mouse(events.mouseMoved, wParam, lParam);
        break;
      case WM_LBUTTONDOWN:
        mouse(events.leftPressed, wParam, lParam);
        break;
      case WM_LBUTTONUP:
        mouse(events.leftReleased, wParam, lParam);
        break;
      case WM_LBUTTONDBLCLK:
        mouse(events.mouseDoubleClicked, wParam, lParam);
        break;
      default:
        return false;
    }
    result = 0;
    return true;
  }

  SharedBytes bytes_;
  BitmapOwner bitmap_;
  bool hand_ = false;
  // Declared before the DC, so that the DC goes first and the canvas after it.
  BitmapOwner canvasBitmap_;
  MemoryDcOwner canvasDc_;
  HGDIOBJ stockBitmap_ = nullptr;  // the DC's own, not ours to delete
  int canvasWidth_ = 0, canvasHeight_ = 0;
};

}  // namespace

UINT childPlaceChangedMessage() {
  static const UINT message = RegisterWindowMessageW(L"Kestrelpad.ChildPlaceChanged");
  return message;
}

std::unique_ptr<Control> makePictureControl(WindowState& window, const ControlDesign& design) {
  if (design.kind == ControlKind::PictureBox) return std::make_unique<PictureBox>(window, design);
  return std::make_unique<PictureEx>(window, design);
}

}  // namespace ui_detail
