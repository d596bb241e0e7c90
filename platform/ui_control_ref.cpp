// ControlRef: each operation runs on the control's window thread.
#include "platform/runtime_fault.h"
#include "platform/gdiplus_picture.h"
#include "platform/ui_internal.h"

#include <memory>
#include <new>
#include <utility>

using ui_detail::Control;
using ui_detail::invokeControl;

// Each getter here starts from a default (zero, empty, CLR_INVALID or null) that stays when the
// window is gone and the lambda does not run. Capturing by reference holds only because
// invokeControl waits until the lambda has finished on the window's thread.
ControlPlace ControlRef::place() const {
  ControlPlace out{};
  invokeControl(window_, index_, [&](Control& c) { out = c.place(); });
  return out;
}

void ControlRef::move(int x, int y, int width, int height) const {
  invokeControl(window_, index_, [&](Control& c) { c.move(x, y, width, height); });
}

// The view points into the caller's storage. It stays valid because the call waits for the
// window's thread.
void ControlRef::setText(std::string_view text) const {
  invokeControl(window_, index_, [&](Control& c) { c.setText(text); });
}

std::string ControlRef::text() const {
  std::string out{};
  invokeControl(window_, index_, [&](Control& c) { out = c.text(); });
  return out;
}

void ControlRef::setBackColor(COLORREF colour) const {
  invokeControl(window_, index_, [&](Control& c) { c.setBackColor(colour); });
}

COLORREF ControlRef::backColor() const {
  // CLR_INVALID, the same value as a label with no colour set, is also what a gone window reports.
  COLORREF out{CLR_INVALID};
  invokeControl(window_, index_, [&](Control& c) { out = c.backColor(); });
  return out;
}

bool ControlRef::ticked() const {
  bool out{};
  invokeControl(window_, index_, [&](Control& c) { out = c.ticked(); });
  return out;
}

void ControlRef::setTicked(bool ticked) const {
  invokeControl(window_, index_, [&](Control& c) { c.setTicked(ticked); });
}

int ControlRef::position() const {
  int out{};
  invokeControl(window_, index_, [&](Control& c) { out = c.position(); });
  return out;
}

void ControlRef::setPosition(int position) const {
  invokeControl(window_, index_, [&](Control& c) { c.setPosition(position); });
}

namespace {
// A single shared empty buffer stands for no picture. Held bytes are therefore never null, and an
// empty picture allocates nothing per call. The function-local static is built on first use.
const SharedBytes& noBytes() {
  static const SharedBytes none = std::make_shared<const Bytes>();
  return none;
}
}  // namespace

void ControlRef::setPicture(const Bytes& bytes) const {
  // Starting from noBytes means that an empty input and a failed copy both end as the empty
  // picture.
  SharedBytes held = noBytes();
  try {
    // The copy is made on the caller's thread, so the window's thread receives only a pointer.
    if (!bytes.empty()) held = std::make_shared<const Bytes>(bytes);
  } catch (const std::bad_alloc&) {
    // A copy of a large picture that the memory cannot hold: as unreadable
    // as a file that could not be read.
  }
  setPicture(std::move(held));
}

void ControlRef::setPicture(SharedBytes bytes) const {
  // A null pointer is swapped for the shared empty buffer, so the control never holds null.
  if (!bytes) bytes = noBytes();
  invokeControl(window_, index_, [&](Control& c) { c.setPicture(bytes); });
}

// decoded reaches the control as an lvalue. Whatever setDecodedPicture leaves in it is freed when
// this call returns, which includes the whole picture when the window is gone.
void ControlRef::setPicture(SharedBytes bytes, std::unique_ptr<GdiplusPicture> decoded) const {
  if (!bytes) bytes = noBytes();
  invokeControl(window_, index_, [&](Control& c) { c.setDecodedPicture(bytes, decoded); });
}

// Copies out of the shared buffer. If the copy runs out of memory, the result is empty, as the
// header promises.
Bytes ControlRef::picture() const {
  SharedBytes held = sharedPicture();
  try {
    return *held;
  } catch (const std::bad_alloc&) {
    return {};
  }
}

SharedBytes ControlRef::sharedPicture() const {
  SharedBytes out;
  invokeControl(window_, index_, [&](Control& c) { out = c.picture(); });
  // A control without bytes, and a gone window, both report the shared empty buffer instead of
  // null.
  return out ? out : noBytes();
}

void ControlRef::setAnimated(bool animated) const {
  invokeControl(window_, index_, [&](Control& c) { c.setAnimated(animated); });
}

bool ControlRef::animated() const {
  bool out{};
  invokeControl(window_, index_, [&](Control& c) { out = c.animated(); });
  return out;
}

void ControlRef::setHandPointer(bool hand) const {
  invokeControl(window_, index_, [&](Control& c) { c.setHandPointer(hand); });
}

bool ControlRef::handPointer() const {
  bool out{};
  invokeControl(window_, index_, [&](Control& c) { out = c.handPointer(); });
  return out;
}

HDC ControlRef::canvas() const {
  HDC out{nullptr};
  invokeControl(window_, index_, [&](Control& c) { out = c.canvas(); });
  return out;
}

int ControlRef::currentTab() const {
  int out{};
  invokeControl(window_, index_, [&](Control& c) { out = c.currentTab(); });
  return out;
}

void ControlRef::setCurrentTab(int tab) const {
  invokeControl(window_, index_, [&](Control& c) { c.setCurrentTab(tab); });
}

int ControlRef::tabCount() const {
  int out{};
  invokeControl(window_, index_, [&](Control& c) { out = c.tabCount(); });
  return out;
}

std::string ControlRef::tabTitle(int tab) const {
  std::string out{};
  invokeControl(window_, index_, [&](Control& c) { out = c.tabTitle(tab); });
  return out;
}

void ControlRef::addColumn(int width, std::string_view title) const {
  invokeControl(window_, index_, [&](Control& c) { c.addColumn(width, title); });
}

int ControlRef::columnCount() const {
  int out{};
  invokeControl(window_, index_, [&](Control& c) { out = c.columnCount(); });
  return out;
}

std::string ControlRef::columnTitle(int column) const {
  std::string out{};
  invokeControl(window_, index_, [&](Control& c) { out = c.columnTitle(column); });
  return out;
}

int ControlRef::columnWidth(int column) const {
  int out{};
  invokeControl(window_, index_, [&](Control& c) { out = c.columnWidth(column); });
  return out;
}

int ControlRef::appendRow() const {
  int out{};
  invokeControl(window_, index_, [&](Control& c) { out = c.appendRow(); });
  return out;
}

void ControlRef::setCell(int row, int column, std::string_view text) const {
  invokeControl(window_, index_, [&](Control& c) { c.setCell(row, column, text); });
}

std::string ControlRef::cell(int row, int column) const {
  std::string out{};
  invokeControl(window_, index_, [&](Control& c) { out = c.cell(row, column); });
  return out;
}

int ControlRef::rowCount() const {
  int out{};
  invokeControl(window_, index_, [&](Control& c) { out = c.rowCount(); });
  return out;
}

int ControlRef::selectedRow() const {
  int out{};
  invokeControl(window_, index_, [&](Control& c) { out = c.selectedRow(); });
  return out;
}

void ControlRef::selectRow(int row) const {
  invokeControl(window_, index_, [&](Control& c) { c.selectRow(row); });
}

void ControlRef::deleteAllRows() const {
  invokeControl(window_, index_, [&](Control& c) { c.deleteAllRows(); });
}

void ControlRef::addPictureElement(int x, int y, int width, int height) const {
  invokeControl(window_, index_, [&](Control& c) { c.addPictureElement(x, y, width, height); });
}

void ControlRef::addTextElement(int x, int y, int width, int height, UiFontPtr font, unsigned argb) const {
  invokeControl(window_, index_, [&](Control& c) { c.addTextElement(x, y, width, height, font, argb); });
}

int ControlRef::appendItem() const {
  int out{};
  invokeControl(window_, index_, [&](Control& c) { out = c.appendItem(); });
  return out;
}

int ControlRef::itemCount() const {
  int out{};
  invokeControl(window_, index_, [&](Control& c) { out = c.itemCount(); });
  return out;
}

void ControlRef::setItemText(int item, int element, std::string_view text) const {
  invokeControl(window_, index_, [&](Control& c) { c.setItemText(item, element, text); });
}

std::string ControlRef::itemText(int item, int element) const {
  std::string out{};
  invokeControl(window_, index_, [&](Control& c) { out = c.itemText(item, element); });
  return out;
}

void ControlRef::setItemPicture(int item, int element, PictureHandle picture) const {
  invokeControl(window_, index_, [&](Control& c) { c.setItemPicture(item, element, picture); });
}

PictureHandle ControlRef::itemPicture(int item, int element) const {
  PictureHandle out{kNoPicture};
  invokeControl(window_, index_, [&](Control& c) { out = c.itemPicture(item, element); });
  return out;
}

int ControlRef::layoutElementCount() const {
  int out{};
  invokeControl(window_, index_, [&](Control& c) { out = c.layoutElementCount(); });
  return out;
}

HWND ControlRef::mdiChild() const {
  HWND out{nullptr};
  invokeControl(window_, index_, [&](Control& c) { out = c.mdiChild(); });
  return out;
}

// The skin and the common dialog never have a window, so they count as existing by their kind
// alone. Other kinds exist while hwnd is set, and releaseControlWindow clears it when the window
// goes. A gone window leaves false.
bool ControlRef::exists() const {
  bool out = false;
  invokeControl(window_, index_, [&](Control& c) { out = c.hwnd != nullptr || c.design.kind == ControlKind::WindowSkin ||
                                                          c.design.kind == ControlKind::CommonDialog; });
  return out;
}

ControlKind ControlRef::kind() const {
  // Label is only the fallback when the window is gone and the lambda never runs.
  ControlKind out = ControlKind::Label;
  invokeControl(window_, index_, [&](Control& c) { out = c.design.kind; });
  return out;
}

std::string ControlRef::name() const {
  std::string out;
  invokeControl(window_, index_, [&](Control& c) { out = c.design.name; });
  return out;
}

HWND ControlRef::handle() const {
  HWND out = nullptr;
  invokeControl(window_, index_, [&](Control& c) { out = c.hwnd; });
  return out;
}

// Reports the program's request (wantedVisible), not IsWindowVisible, so a control hidden by an
// unselected tab still reads as visible.
bool ControlRef::visible() const {
  bool out = false;
  invokeControl(window_, index_, [&](Control& c) { out = c.wantedVisible; });
  return out;
}

void ControlRef::setVisible(bool visible) const {
  // The request is stored first, and applyVisibility then works out what actually shows.
  invokeControl(window_, index_, [&](Control& c) {
    c.wantedVisible = visible;
    c.applyVisibility();
  });
}

// The flag is kept even without a window, so enabled() also answers for kinds that have none.
void ControlRef::setEnabled(bool enabled) const {
  invokeControl(window_, index_, [&](Control& c) {
    c.enabledFlag = enabled;
    if (c.hwnd) EnableWindow(c.hwnd, enabled);
  });
}

bool ControlRef::enabled() const {
  bool out = false;
  invokeControl(window_, index_, [&](Control& c) { out = c.enabledFlag; });
  return out;
}

void ControlRef::redraw() const {
  invokeControl(window_, index_, [&](Control& c) {
    // RDW_UPDATENOW paints on the window's thread before invokeControl returns, so the caller sees
    // the result at once.
    if (c.hwnd) RedrawWindow(c.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  });
}

void ControlRef::invalidate() const {
  invokeControl(window_, index_, [&](Control& c) {
    // Without RDW_UPDATENOW the paint waits for WM_PAINT, which the window's thread handles only
    // when no other message is waiting.
    if (c.hwnd) RedrawWindow(c.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  });
}

// Only the two label kinds accept this, and any other kind raises a run-time fault on the window's
// thread. The handler runs inside the lambda, so the caller waits until it returns. A label
// without a handler does nothing.
void ControlRef::raiseFeedback(int a, int b) const {
  FeedbackHandler handler = nullptr;
  invokeControl(window_, index_, [&](Control& c) {
    if (c.design.kind != ControlKind::Label && c.design.kind != ControlKind::LabelEx)
      runtimeFault("控件不支持此操作: 反馈事件");
    handler = c.design.events.feedback;
    if (handler) handler(a, b);
  });
}

void ControlRef::embedInMdiChild(HWND child, const ControlRef& picture) const {
  // The picture's window is looked up through its own call before this one, since picture is a
  // ControlRef that may name another window.
  HWND pictureWindow = picture.handle();
  invokeControl(window_, index_, [&](Control& c) {
    // The container's kind is checked before anything moves. A null child or picture window then
    // makes the call do nothing.
    if (c.design.kind != ControlKind::MdiContainer) runtimeFault("控件不支持此操作: MDI");
    if (child && pictureWindow) {
      SetParent(pictureWindow, child);
      // After SetParent, the child is told through the layer's child-place message that its
      // contents changed, so that it can scroll the embedded picture.
      SendMessageW(child, ui_detail::childPlaceChangedMessage(), 0, 0);
    }
  });
}
