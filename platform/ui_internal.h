// Inside the window layer: the live window and the control objects behind
// WindowRef and ControlRef. Everything here runs on the window's own thread.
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
  virtual ~Control() = default;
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
  virtual void setPicture(const Bytes&) { unsupported(); }
  virtual void setDecodedPicture(const Bytes&, std::unique_ptr<GdiplusPicture>&) { unsupported(); }
  virtual Bytes picture() const { unsupported(); }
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
  HWND hwnd = nullptr;
  bool wantedVisible = true;
  bool enabledFlag = true;
  ControlPlace windowlessPlace;  // for kinds without a window
  UiFontPtr ownFont;             // when the design gives the control a size of its own

 protected:
  [[noreturn]] void unsupported() const;
  // Creates the control's window with the design's place and caption and the
  // window's font, and links it back to this object.
  HWND createChild(HWND parent, const wchar_t* className, DWORD style, DWORD exStyle = 0);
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

// The control object behind a child window, or nullptr.
Control* controlOf(HWND child);
// Routes what a parent receives about its children; true when handled.
bool routeChildMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
// Registers one of the layer's own window classes (double clicks, arrow
// pointer); a class that exists already is left as it is.
void registerControlClass(const wchar_t* name, WNDPROC proc, HBRUSH background = nullptr);
// Subclasses a container (tab control, MDI child) so its children's messages reach us.
void forwardChildMessages(HWND container);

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
