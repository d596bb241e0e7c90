// The icon list: items stacked top to bottom, each drawn from one layout of
// picture and text elements; releasing the left button on an item selects it
// and raises the item-released event.
#include <windows.h>

#include <windowsx.h>

#include <algorithm>
#include <vector>

#include "platform/picture_decode.h"
#include "platform/ui_internal.h"
#include "platform/wide.h"

namespace ui_detail {
namespace {

constexpr wchar_t kIconListClass[] = L"KestrelpadIconList";

// One layout slot shared by every item; box is relative to the item's top edge, font may be null
// to use the window's font, and argb is read only by text elements.
struct Element {
  bool picture;
  RECT box;
  UiFontPtr font;
  unsigned argb;
};

// What one item shows in one layout slot; an unset picture stays kNoPicture and is not drawn.
struct ItemCell {
  std::string text;
  PictureHandle picture = kNoPicture;
};

// Drops the alpha byte: 0xFF336699 becomes RGB(0x33, 0x66, 0x99).
COLORREF fromArgb(unsigned argb) { return RGB((argb >> 16) & 255, (argb >> 8) & 255, argb & 255); }

class IconList final : public Control {
 public:
  using Control::Control;

  void create(HWND parent) override {
    registerControlClass(kIconListClass, ownControlProc<IconList>);
    createChild(parent, kIconListClass, WS_VSCROLL);
  }

  void addPictureElement(int x, int y, int width, int height) override {
    layout_.push_back({true, {x, y, x + width, y + height}, nullptr, 0});
    changed();
  }
  void addTextElement(int x, int y, int width, int height, UiFontPtr font, unsigned argb) override {
    layout_.push_back({false, {x, y, x + width, y + height}, std::move(font), argb});
    changed();
  }
  int layoutElementCount() const override { return static_cast<int>(layout_.size()); }

  // The new item starts with one empty cell per element laid out so far; the returned number is
  // 1-based, so the first item is 1.
  int appendItem() override {
    items_.emplace_back(layout_.size());
    changed();
    return itemCount();
  }
  int itemCount() const override { return static_cast<int>(items_.size()); }

  void setItemText(int item, int element, std::string_view text) override {
    if (ItemCell* c = cellAt(item, element)) {
      c->text = text;
      InvalidateRect(hwnd, nullptr, TRUE);
    }
  }
  std::string itemText(int item, int element) const override {
    const ItemCell* c = cellIfSet(item, element);
    return c ? c->text : "";
  }
  void setItemPicture(int item, int element, PictureHandle picture) override {
    if (ItemCell* c = cellAt(item, element)) {
      c->picture = picture;
      InvalidateRect(hwnd, nullptr, TRUE);
    }
  }
  PictureHandle itemPicture(int item, int element) const override {
    const ItemCell* c = cellIfSet(item, element);
    return c ? c->picture : kNoPicture;
  }
  int selectedRow() const override { return selected_; }

 private:
  // Item and element are 1-based; out-of-range input gives nullptr. The item's cells grow on
  // demand, which covers elements added to the layout after the item was appended.
  ItemCell* cellAt(int item, int element) {
    if (item < 1 || item > itemCount() || element < 1) return nullptr;
    auto& cells = items_[static_cast<size_t>(item - 1)];
    if (static_cast<size_t>(element) > cells.size()) cells.resize(static_cast<size_t>(element));
    return &cells[static_cast<size_t>(element - 1)];
  }

  // Unlike cellAt this never grows the cells, so reads of an unset element give the empty default.
  const ItemCell* cellIfSet(int item, int element) const {
    if (item < 1 || item > itemCount() || element < 1) return nullptr;
    const auto& cells = items_[static_cast<size_t>(item - 1)];
    return static_cast<size_t>(element) <= cells.size() ? &cells[static_cast<size_t>(element - 1)] : nullptr;
  }

  // Tallest element's bottom plus 4, never under 24: an element ending at 40 gives rows of 44.
  int itemHeight() const {
    int bottom = 24;
    for (const Element& e : layout_) bottom = std::max(bottom, static_cast<int>(e.box.bottom) + 4);
    return bottom;
  }

  // Resets the scroll range to the total item height with one page per client height, and pulls
  // scroll_ back into range: 10 rows of 44 in a 200-pixel client give nMax 439 and a largest
  // scroll of 240.
  void changed() {
    // Before create the layout and items only collect; the first WM_SIZE sets the bar.
    if (!hwnd) return;
    RECT r;
    GetClientRect(hwnd, &r);
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS};
    si.nMax = std::max(0, itemCount() * itemHeight() - 1);
    si.nPage = static_cast<UINT>(r.bottom);
    scroll_ = std::clamp(scroll_, 0, std::max(0, itemCount() * itemHeight() - static_cast<int>(r.bottom)));
    si.nPos = scroll_;
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
    InvalidateRect(hwnd, nullptr, TRUE);
  }

  // No clamping here; changed bounds the position.
  void scrollTo(int position) {
    scroll_ = position;
    changed();
  }

  // Maps a client y to a 1-based item, or 0 below the last one.
  int itemAt(int y) const {
    int n = (y + scroll_) / itemHeight() + 1;
    return n >= 1 && n <= itemCount() ? n : 0;
  }

  // Renders into a memory bitmap and copies it once, so the list does not flicker while scrolling.
  void paint(HDC dc) {
    RECT client;
    GetClientRect(hwnd, &client);
    MemoryDc memory(dc);
    BitmapOwner canvas(CreateCompatibleBitmap(dc, client.right, client.bottom));
    SelectScope select(memory.get(), canvas.get());
    BrushOwner white(CreateSolidBrush(RGB(255, 255, 255)));
    BrushOwner highlight(CreateSolidBrush(RGB(0xDC, 0xEB, 0xFC)));
    FillRect(memory.get(), &client, white.get());
    SetBkMode(memory.get(), TRANSPARENT);
    int h = itemHeight();
    for (int i = 0; i < itemCount(); ++i) {
      int top = i * h - scroll_;
      // Rows wholly above or below the client area are skipped.
      if (top + h < 0 || top > client.bottom) continue;
      RECT row{0, top, client.right, top + h};
      if (i + 1 == selected_) FillRect(memory.get(), &row, highlight.get());
      const auto& cells = items_[static_cast<size_t>(i)];
      for (size_t e = 0; e < layout_.size(); ++e) {
        const Element& el = layout_[e];
        RECT box = el.box;
        OffsetRect(&box, 0, top);
        // An item appended before this element was added has no cell until one is set, and draws
        // nothing there.
        const ItemCell* cell = e < cells.size() ? &cells[e] : nullptr;
        if (!cell) continue;
        if (el.picture) {
          if (cell->picture != kNoPicture) drawAlphaBitmap(memory.get(), reinterpret_cast<HBITMAP>(cell->picture), box.left, box.top,
                            box.right - box.left, box.bottom - box.top);
        } else {
          // The selected font stays in the DC only for this one text element.
          SelectScope font(memory.get(), el.font ? el.font->handle() : window.font->handle());
          SetTextColor(memory.get(), fromArgb(el.argb));
          std::wstring text = toWide(cell->text);
          DrawTextW(memory.get(), text.c_str(), static_cast<int>(text.size()), &box,
                    DT_NOPREFIX | DT_SINGLELINE | DT_END_ELLIPSIS);
        }
      }
    }
    BitBlt(dc, 0, 0, client.right, client.bottom, memory.get(), 0, 0, SRCCOPY);
  }

  friend LRESULT CALLBACK ownControlProc<IconList>(HWND, UINT, WPARAM, LPARAM);
  // The list handles no mouse moves, so ownControlProc skips the stale-move check.
  static constexpr bool kTakesMouseMoves = false;

  bool onMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
      case WM_SIZE:
        changed();
        break;
      case WM_LBUTTONUP: {
        // Releasing below the last item changes nothing; the event gets the same 1-based number as
        // selectedRow.
        int item = itemAt(GET_Y_LPARAM(lParam));
        if (item) {
          selected_ = item;
          InvalidateRect(hwnd, nullptr, TRUE);
          if (design.events.itemReleased) design.events.itemReleased(item);
        }
        break;
      }
      case WM_MOUSEWHEEL:
        // Each wheel notch of 120 scrolls one item height, upward for a positive delta: a delta of
        // 240 moves up two rows.
        scrollTo(scroll_ - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * itemHeight());
        break;
      case WM_VSCROLL: {
        int pos = scroll_, h = itemHeight();
        switch (LOWORD(wParam)) {
          case SB_LINEUP: pos -= h; break;
          case SB_LINEDOWN: pos += h; break;
          // A page is four rows, whatever the client height.
          case SB_PAGEUP: pos -= 4 * h; break;
          case SB_PAGEDOWN: pos += 4 * h; break;
          case SB_THUMBTRACK:
          case SB_THUMBPOSITION: pos = HIWORD(wParam); break;
          default: break;
        }
        scrollTo(pos);
        break;
      }
      default:
        return false;
    }
    result = 0;
    return true;
  }

  std::vector<Element> layout_;
  std::vector<std::vector<ItemCell>> items_;
  // 1-based selected item; 0 means none.
  int selected_ = 0;
  // Pixels of the item stack scrolled above the client's top.
  int scroll_ = 0;
};

}  // namespace

std::unique_ptr<Control> makeIconList(WindowState& window, const ControlDesign& design) {
  return std::make_unique<IconList>(window, design);
}

}  // namespace ui_detail
