// Inside the window layer: the live window and the control objects behind
// WindowRef and ControlRef. Everything here runs on the window's own thread.
//
// A control window finds its control object through the layer's own table,
// never through a window property (under Wine each property lookup is a round
// trip to the wineserver, on every message). A control's entry lives from
// just after its window's creation until that window's WM_NCDESTROY, and a
// lookup finds only the calling thread's controls: a control it gives cannot
// go away before the caller returns to its message loop.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi_owner.h"
#include "platform/ui.h"

namespace ui_detail {

struct WindowState;

class Control {
 public:
  Control(WindowState& window, const ControlDesign& design) : window(window), design(design) {}
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // Makes the control's window (if it has one) as a child of parent.
  virtual void create(HWND parent) = 0;

  // Messages that the parent receives about this control.
  virtual bool onCommand(WORD code) { return false; }
  virtual bool onNotify(NMHDR* header, LRESULT& result) { return false; }
  virtual HBRUSH onColour(HDC dc) { return nullptr; }

  virtual ControlPlace place() const;
  virtual void move(int x, int y, int width, int height);
  virtual void setText(std::string_view text);
  virtual std::string text() const;
  void applyVisibility();

  // Kind-specific operations; a kind that lacks one reports a run-time fault.
  virtual void setBackColor(COLORREF) { unsupported(); }
  virtual COLORREF backColor() const { unsupported(); }
  virtual bool ticked() const { unsupported(); }
  virtual void setTicked(bool) { unsupported(); }
  virtual int position() const { unsupported(); }
  virtual void setPosition(int) { unsupported(); }
  // The bytes are never null here.
  virtual void setPicture(SharedBytes) { unsupported(); }
  virtual void setDecodedPicture(SharedBytes, std::unique_ptr<GdiplusPicture>&) { unsupported(); }
  virtual SharedBytes picture() const { unsupported(); }
  virtual void setAnimated(bool) { unsupported(); }
  virtual bool animated() const { unsupported(); }
  virtual void setHandPointer(bool) { unsupported(); }
  virtual bool handPointer() const { unsupported(); }
  virtual int currentTab() const { unsupported(); }
  virtual void setCurrentTab(int) { unsupported(); }
  virtual int tabCount() const { unsupported(); }
  virtual std::string tabTitle(int) const { unsupported(); }
  virtual void addColumn(int, std::string_view) { unsupported(); }
  virtual int columnCount() const { unsupported(); }
  virtual std::string columnTitle(int) const { unsupported(); }
  virtual int columnWidth(int) const { unsupported(); }
  virtual int appendRow() { unsupported(); }
  virtual void setCell(int, int, std::string_view) { unsupported(); }
  virtual std::string cell(int, int) const { unsupported(); }
  virtual int rowCount() const { unsupported(); }
  virtual int selectedRow() const { unsupported(); }
  virtual void selectRow(int) { unsupported(); }
  virtual void deleteAllRows() { unsupported(); }
  virtual void addPictureElement(int, int, int, int) { unsupported(); }
  virtual void addTextElement(int, int, int, int, UiFontPtr, unsigned) { unsupported(); }
  virtual int appendItem() { unsupported(); }
  virtual int itemCount() const { unsupported(); }
  virtual void setItemText(int, int, std::string_view) { unsupported(); }
  virtual std::string itemText(int, int) const { unsupported(); }
  virtual void setItemPicture(int, int, PictureHandle) { unsupported(); }
  virtual PictureHandle itemPicture(int, int) const { unsupported(); }
  virtual int layoutElementCount() const { unsupported(); }
  virtual HWND mdiChild() const { unsupported(); }
  virtual HDC canvas() const { unsupported(); }
  virtual HWND container() const { return hwnd; }  // where children of this control live

  WindowState& window;
  const ControlDesign& design;
  HWND hwnd = nullptr;  // nullptr before creation and once the window is gone
  WNDPROC systemProc = nullptr;  // for a system class: its own procedure, which the layer's calls
  bool wantedVisible = true;
  bool enabledFlag = true;
  ControlPlace windowlessPlace;  // for kinds without a window
  UiFontPtr ownFont;             // when the design gives the control a size of its own

 protected:
  [[noreturn]] void unsupported() const;
  // Creates the control's window, of one of the layer's own classes (whose
  // procedure is ownControlProc or ends the entry itself), with the design's
  // place and caption and the window's font, and enters it in the table.
  HWND createChild(HWND parent, const wchar_t* className, DWORD style, DWORD exStyle = 0);
  // The same for a system class (an edit box, the tab control ...), whose
  // window then passes every message through the layer's procedure first.
  HWND createSystemChild(HWND parent, const wchar_t* className, DWORD style, DWORD exStyle = 0);
};

struct WindowState {
  int id = 0;
  const WindowDesign* design = nullptr;
  HWND hwnd = nullptr;
  DWORD thread = 0;
  // Set on the window's thread, read by any thread (under the registry lock or not).
  std::atomic<bool> destroying{false};
  std::vector<std::unique_ptr<Control>> controls;
  UiFontPtr font;
  BrushOwner background;
  // Notification-area icon.
  bool trayShown = false;
  IconOwner trayIcon;
  std::string trayTip;

  Control* tabControl() const;
  Control* mdiContainer() const;
  bool skinned() const;
};

// Paints what the control's parent shows behind it (the tab page, the
// window's background), so that the control looks transparent.
void paintParentBackground(const Control& control, HDC dc);

// The table (platform/ui_control_table.cpp). controlOf gives the control
// object behind a control window of the calling thread, or nullptr (for a
// window that is no control, gone, or another thread's).
void enterControl(HWND hwnd, Control& control);
Control* controlOf(HWND hwnd);
// At a control window's WM_NCDESTROY: the entry goes, and the control lets
// go of the window.
void releaseControlWindow(HWND hwnd);

// Routes what a parent receives about its children; true when handled. The
// window, the tab control and the MDI container's windows call it first.
bool routeChildMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
// Registers one of the layer's own window classes (double clicks, arrow
// pointer); a class that exists already is left as it is.
void registerControlClass(const wchar_t* name, WNDPROC proc, HBRUSH background = nullptr);

// True when a newer mouse move for this window waits in the thread's queue:
// the one in hand is stale, as if the system had merged the two, and the
// last one of a burst is always handled.
bool newerMouseMoveWaiting(HWND hwnd);

// The window procedure of the layer's own painted control classes. T paints
// its whole client area in paint(HDC) (so nothing is erased first), may
// handle other messages in onMessage (true: handled, with its result), and
// says in kTakesMouseMoves whether it handles mouse moves, which then skip
// the work of a move that a newer one follows.
template <class T>
LRESULT CALLBACK ownControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if constexpr (T::kTakesMouseMoves) {
    // Before the control is looked up: the peek may run messages sent by
    // other threads.
    if (message == WM_MOUSEMOVE && newerMouseMoveWaiting(hwnd)) return 0;
  }
  auto* self = dynamic_cast<T*>(controlOf(hwnd));
  switch (message) {
    case WM_PAINT: {
      PaintScope paint(hwnd);
      if (self) self->paint(paint.dc());
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_NCDESTROY:
      releaseControlWindow(hwnd);
      break;
    default:
      if constexpr (requires(T& t, LRESULT& r) { t.onMessage(message, wParam, lParam, r); }) {
        LRESULT result = 0;
        if (self && self->onMessage(message, wParam, lParam, result)) return result;
      }
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Runs fn on the window's own thread, synchronously; false when the window is
// gone or shutdown has begun. A window id of 0 is a run-time fault.
bool invoke(int windowId, const std::function<void(WindowState&)>& fn);
// As invoke, with the control at index (a bad index is a run-time fault).
bool invokeControl(int windowId, int index, const std::function<void(Control&)>& fn);

std::unique_ptr<Control> makeControl(WindowState& window, const ControlDesign& design);
std::unique_ptr<Control> makeBasicControl(WindowState& window, const ControlDesign& design);
std::unique_ptr<Control> makePictureControl(WindowState& window, const ControlDesign& design);
std::unique_ptr<Control> makeTabControl(WindowState& window, const ControlDesign& design);
std::unique_ptr<Control> makeReportList(WindowState& window, const ControlDesign& design);
std::unique_ptr<Control> makeIconList(WindowState& window, const ControlDesign& design);
std::unique_ptr<Control> makeMdiContainer(WindowState& window, const ControlDesign& design);

// After all controls exist: tab children take their tab's visibility.
void showCurrentTabChildren(WindowState& window);

// Tray icon: set, change or remove (see WindowRef::setTrayIcon).
bool applyTrayIcon(WindowState& window, const Bytes& ico, std::string_view tip);
void removeTrayIcon(WindowState& window);
inline constexpr UINT kTrayMessage = WM_APP + 3;
// Sent by a picture box to its parent after the box moved or changed size; a
// registered message, so that no system class that parents a box reads it
// as one of its own.
UINT childPlaceChangedMessage();

HICON iconFromIcoBytes(const Bytes& bytes, int wantedSize = 0);

}  // namespace ui_detail
