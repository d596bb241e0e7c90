// The window layer: loads windows from their design tables, delivers their
// events on the thread that loaded them, and reads and writes control
// properties from any thread.
//
// A call on another thread than the window's own is carried out on the
// window's thread, synchronously, as SendMessage does. A call on a window that
// is gone, or once shutdown has begun, is dropped (reads give an empty value);
// a call on a window that was never loaded is a run-time fault.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/bytes.h"
#include "platform/image_group.h"
#include "platform/ui_design.h"
#include "platform/ui_font.h"

class GdiplusPicture;

struct ControlPlace {
  int x = 0, y = 0, width = 0, height = 0;  // within the parent's client area
  bool operator==(const ControlPlace&) const = default;
};

class ControlRef {
 public:
  ControlRef(int window, int index) : window_(window), index_(index) {}

  // Every kind.
  bool exists() const;
  ControlKind kind() const;
  std::string name() const;
  HWND handle() const;  // nullptr for kinds without a window of their own
  ControlPlace place() const;
  void move(int x, int y, int width, int height) const;
  bool visible() const;  // what the program asked; a control on another tab still counts as visible
  void setVisible(bool visible) const;
  void setEnabled(bool enabled) const;
  bool enabled() const;
  void setText(std::string_view text) const;
  std::string text() const;
  void redraw() const;      // paints the control (and its children) again before it returns
  void invalidate() const;  // the same, once the window's thread has no other message waiting

  // Labels.
  void setBackColor(COLORREF colour) const;
  COLORREF backColor() const;
  // Runs the label's feedback handler on the window's thread and waits for it.
  void raiseFeedback(int a, int b) const;

  // Check box.
  bool ticked() const;
  void setTicked(bool ticked) const;  // raises no clicked event

  // Progress bar: positions outside 0..100 are clamped.
  int position() const;
  void setPosition(int position) const;

  // Pictures (PictureEx, PictureBox). The picture box gives its bytes back as set.
  // The control holds a copy of the bytes; when no memory is left for one it
  // holds none, as for a file that could not be read.
  void setPicture(const Bytes& bytes) const;
  // The control holds these very bytes (null for none), not a copy.
  void setPicture(SharedBytes bytes) const;
  // PictureEx: the picture of these bytes, decoded beforehand on the caller's
  // thread (GdiplusPicture), so that the window's thread only shows it. An
  // empty or undecodable picture shows nothing.
  void setPicture(SharedBytes bytes, std::unique_ptr<GdiplusPicture> decoded) const;
  // A copy of the bytes as set; empty when no memory is left for one.
  Bytes picture() const;
  // The bytes as set, shared with the control instead of copied; never null.
  SharedBytes sharedPicture() const;
  void setAnimated(bool animated) const;  // PictureEx: play an animated GIF
  bool animated() const;
  void setHandPointer(bool hand) const;  // PictureBox: hand or the standard arrow
  bool handPointer() const;
  // Picture box: the device context of the canvas that the box paints itself
  // from (the picture on white, at the box's size). What is drawn into it
  // stays through every repaint and reaches the screen at redraw(), or at
  // the paint that invalidate() asks for. The box owns it (never release or
  // delete it); it stays the same while the box exists, whatever its picture
  // or size. nullptr once the window is gone.
  // Use it on the window's own thread only.
  HDC canvas() const;

  // Tab control: tabs are 1-based.
  int currentTab() const;
  void setCurrentTab(int tab) const;
  int tabCount() const;
  std::string tabTitle(int tab) const;

  // Report list: rows and columns are 1-based.
  void addColumn(int width, std::string_view title) const;
  int columnCount() const;
  std::string columnTitle(int column) const;
  int columnWidth(int column) const;
  int appendRow() const;  // an empty row; its number
  void setCell(int row, int column, std::string_view text) const;  // a row past the last is ignored
  std::string cell(int row, int column) const;                     // "" past the last row
  int rowCount() const;
  int selectedRow() const;  // 0 for none
  void selectRow(int row) const;
  void deleteAllRows() const;

  // Icon list: an item layout of picture and text elements (1-based, in the
  // order added), then items that fill them.
  void addPictureElement(int x, int y, int width, int height) const;
  void addTextElement(int x, int y, int width, int height, UiFontPtr font,
                      unsigned argb = 0xFF000000) const;
  int appendItem() const;  // its 1-based number
  int itemCount() const;
  void setItemText(int item, int element, std::string_view text) const;
  std::string itemText(int item, int element) const;
  void setItemPicture(int item, int element, PictureHandle picture) const;
  PictureHandle itemPicture(int item, int element) const;
  int layoutElementCount() const;

  // MDI container.
  HWND mdiChild() const;  // the child window its creation made
  // Moves the picture's window into the child window, which then scrolls it.
  void embedInMdiChild(HWND child, const ControlRef& picture) const;

  int windowId() const { return window_; }
  int index() const { return index_; }

 private:
  int window_;
  int index_;
};

// A loaded window, named by a number that stays valid (and refers to nothing)
// after the window is gone. Copy it freely, to any thread.
class WindowRef {
 public:
  WindowRef() = default;
  explicit WindowRef(int id) : id_(id) {}

  int id() const { return id_; }
  bool exists() const;  // loaded and not yet destroyed
  HWND handle() const;

  template <class E>
  ControlRef operator[](E control) const {
    return ControlRef(id_, static_cast<int>(control));
  }

  std::string caption() const;
  void setCaption(std::string_view caption) const;
  ControlPlace place() const;  // on the screen, frame included
  void move(int x, int y, int width, int height) const;
  bool visible() const;
  void setVisible(bool visible) const;
  // Queued: done when the window's thread next handles messages.
  void destroy() const;

  // Runs fn on the window's own thread and waits for it, so that what fn
  // tests and writes there cannot interleave with the window's handlers.
  // False, with fn not run, when the window is gone or shutdown has begun.
  bool runOnThread(const std::function<void()>& fn) const;

  // The notification-area icon: ICO bytes and a tip. Bytes that are no icon
  // with an empty tip remove it.
  bool setTrayIcon(const Bytes& ico, std::string_view tip) const;
  bool hasTrayIcon() const;
  std::string trayTip() const;

 private:
  int id_ = 0;
};

enum class LoadMode { Modeless, Modal };

// Creates the window and its controls on the calling thread, runs its created
// event, then shows it. `ref`, when given, is set before the created event
// runs. Modal: returns after the window has been destroyed, having handled the
// thread's messages meanwhile.
WindowRef loadWindow(const WindowDesign& design, LoadMode mode, WindowRef* ref = nullptr);

// Handles the calling thread's messages while any window of the program exists.
void runMessageLoop();
// Handles the calling thread's waiting messages and returns.
void processPendingEvents();
// The number of windows of the program that exist, on every thread.
int liveWindowCount();
