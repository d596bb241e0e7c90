// The tab control: icon tabs whose children show only while their tab is current.
#include <windows.h>

#include <commctrl.h>

#include "platform/picture_decode.h"
#include "platform/ui_internal.h"
#include "platform/wide.h"

namespace ui_detail {
namespace {

// The edge length in pixels of the image list slots and of the decoded tab pictures.
constexpr int kIconSize = 32;

void destroyImageList(HIMAGELIST list) { ImageList_Destroy(list); }
using ImageListOwner = HandleOwner<HIMAGELIST, destroyImageList>;

class TabControl final : public Control {
 public:
  using Control::Control;

  void create(HWND parent) override {
    // Its pages' controls report to it, and its procedure routes what they report.
    createSystemChild(parent, WC_TABCONTROLW, WS_CLIPCHILDREN | WS_TABSTOP);
    if (!hwnd) return;
    // icons_ owns the image list. It starts with room for 6 images and grows by 2.
    icons_.reset(ImageList_Create(kIconSize, kIconSize, ILC_COLOR32, 6, 2));
    SendMessageW(hwnd, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(icons_.get()));
    SendMessageW(hwnd, TCM_SETPADDING, 0, MAKELPARAM(8, 4));
    int index = 0;
    // One tab is added for each entry of the window design's tab list, in order. The image stays
    // -1, meaning no picture, when the entry has no icon or its bytes yield no bitmap.
    for (const TabDesign& tab : window.design->tabs) {
      int image = -1;
      if (tab.icon) {
        BitmapOwner bitmap = makeAlphaBitmap(
            decodeScaledWithGdiplus(Bytes(tab.icon, tab.icon + tab.iconSize), kIconSize, kIconSize));
        if (bitmap) image = ImageList_Add(icons_.get(), bitmap.get(), nullptr);
      }
      std::wstring title = toWide(tab.title);
      TCITEMW item{};
      item.mask = TCIF_TEXT | TCIF_IMAGE;
      item.pszText = title.data();
      item.iImage = image;
      SendMessageW(hwnd, TCM_INSERTITEMW, static_cast<WPARAM>(index++), reinterpret_cast<LPARAM>(&item));
    }
  }

  // TCN_SELCHANGING arrives before the selection moves, so the handler is given the tab under the
  // pointer as the new tab, not the current one.
  bool onNotify(NMHDR* header, LRESULT& result) override {
    if (header->code == TCN_SELCHANGING) {
      if (design.events.tabChanging) design.events.tabChanging(tabUnderCursor());
      result = FALSE;  // the change goes ahead
      return true;
    }
    if (header->code == TCN_SELCHANGE) {
      // Pages are shown and hidden before tabChanged runs, so the handler already sees the new
      // page.
      showCurrentTabChildren(window);
      if (design.events.tabChanged) design.events.tabChanged();
      result = 0;
      return true;
    }
    return false;
  }

  int currentTab() const override {
    // TCM_GETCURSEL gives -1 when no tab is selected, which becomes 0, the same value as when
    // there is no window.
    return hwnd ? static_cast<int>(SendMessageW(hwnd, TCM_GETCURSEL, 0, 0)) + 1 : 0;
  }

  // A change by the program raises the same two events as one by the user.
  void setCurrentTab(int tab) override {
    // Choosing the tab that is already current returns at once, so no events are raised.
    if (!hwnd || tab < 1 || tab > tabCount() || tab == currentTab()) return;
    // TCM_SETCURSEL sends no TCN_SELCHANGING or TCN_SELCHANGE notifications, so this method raises
    // both events and updates the pages itself, in the same order as onNotify.
    if (design.events.tabChanging) design.events.tabChanging(tab);
    SendMessageW(hwnd, TCM_SETCURSEL, static_cast<WPARAM>(tab - 1), 0);
    showCurrentTabChildren(window);
    if (design.events.tabChanged) design.events.tabChanged();
  }

  int tabCount() const override { return hwnd ? static_cast<int>(SendMessageW(hwnd, TCM_GETITEMCOUNT, 0, 0)) : 0; }

  std::string tabTitle(int tab) const override {
    if (!hwnd || tab < 1 || tab > tabCount()) return "";
    wchar_t text[128] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 128;
    SendMessageW(hwnd, TCM_GETITEMW, static_cast<WPARAM>(tab - 1), reinterpret_cast<LPARAM>(&item));
    return fromWide(text);
  }

 private:
  // TCM_HITTEST returns -1 when the pointer is not over a tab, for example when the change comes
  // from the keyboard; in that case the current tab is reported.
  int tabUnderCursor() const {
    TCHITTESTINFO hit{};
    GetCursorPos(&hit.pt);
    ScreenToClient(hwnd, &hit.pt);
    int index = static_cast<int>(SendMessageW(hwnd, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    return index >= 0 ? index + 1 : currentTab();
  }

  // The image list belongs to the control and is released with ImageList_Destroy together with it.
  ImageListOwner icons_;
};

}  // namespace

std::unique_ptr<Control> makeTabControl(WindowState& window, const ControlDesign& design) {
  return std::make_unique<TabControl>(window, design);
}

}  // namespace ui_detail
