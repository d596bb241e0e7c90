// The report list: columns, rows of text cells, the selected row and the
// left double-click, delivered once the row under the pointer is selected.
#include <windows.h>

#include <commctrl.h>

#include "platform/ui_internal.h"
#include "platform/wide.h"

namespace ui_detail {
namespace {

// ReportList drives a system list view in report mode. Every row and column index it takes or
// returns is 1-based and becomes the list view's 0-based index by subtracting one; out-of-range
// indices make a method do nothing or return an empty value.
class ReportList final : public Control {
 public:
  using Control::Control;

  void create(HWND parent) override {
    createSystemChild(parent, WC_LISTVIEWW, WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL,
                WS_EX_CLIENTEDGE);
    // The extended styles are applied only when the list view window was created.
    if (hwnd)
      SendMessageW(hwnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER);
  }

  bool onNotify(NMHDR* header, LRESULT& result) override {
    if (header->code != NM_DBLCLK) return false;
    // The list selects the row under the pointer on the first click, so the
    // handler reads the double-clicked row as the selected one.
    if (design.events.doubleClicked) design.events.doubleClicked();
    // A result of 0 with true marks the double-click as handled, so it is not routed any further.
    result = 0;
    return true;
  }

  void addColumn(int width, std::string_view title) override {
    std::wstring text = toWide(title);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.cx = width;
    column.pszText = text.data();
    // New columns always go after the existing ones. With 3 columns, n is 3, so the column is
    // inserted at position 3 with subitem 3 and becomes column 4 to callers.
    int n = columnCount();
    column.iSubItem = n;
    SendMessageW(hwnd, LVM_INSERTCOLUMNW, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(&column));
  }

  int columnCount() const override {
    // The column count comes from the list view's header control; without a header it is 0.
    HWND headerWindow = reinterpret_cast<HWND>(SendMessageW(hwnd, LVM_GETHEADER, 0, 0));
    return headerWindow ? static_cast<int>(SendMessageW(headerWindow, HDM_GETITEMCOUNT, 0, 0)) : 0;
  }

  std::string columnTitle(int index) const override {
    // Only 1 to columnCount() is read; column 1 is list view column 0.
    if (index < 1 || index > columnCount()) return "";
    wchar_t text[256] = {};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    column.pszText = text;
    // Titles longer than 255 characters come back cut to fit the buffer.
    column.cchTextMax = 256;
    SendMessageW(hwnd, LVM_GETCOLUMNW, static_cast<WPARAM>(index - 1), reinterpret_cast<LPARAM>(&column));
    return fromWide(text);
  }

  int columnWidth(int index) const override {
    if (index < 1 || index > columnCount()) return 0;
    return static_cast<int>(SendMessageW(hwnd, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(index - 1), 0));
  }

  int appendRow() override {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    // Inserting at an index equal to the row count appends. The list view returns the new 0-based
    // index, or -1 on failure, so a failed append returns 0, which no valid row uses.
    item.iItem = rowCount();
    item.pszText = const_cast<wchar_t*>(L"");
    int index = static_cast<int>(SendMessageW(hwnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    return index + 1;
  }

  void setCell(int row, int column, std::string_view text) override {
    // Only the row is checked against rowCount(); the column only has to be at least 1.
    if (row < 1 || row > rowCount() || column < 1) return;
    std::wstring w = toWide(text);
    LVITEMW item{};
    item.iSubItem = column - 1;
    item.pszText = w.data();
    SendMessageW(hwnd, LVM_SETITEMTEXTW, static_cast<WPARAM>(row - 1), reinterpret_cast<LPARAM>(&item));
  }

  std::string cell(int row, int column) const override {
    if (row < 1 || row > rowCount() || column < 1) return "";
    // Reads at most 4096 wide characters of cell text, terminator included.
    std::wstring buffer(4096, L'\0');
    LVITEMW item{};
    item.iSubItem = column - 1;
    item.pszText = buffer.data();
    item.cchTextMax = static_cast<int>(buffer.size());
    int n = static_cast<int>(
        SendMessageW(hwnd, LVM_GETITEMTEXTW, static_cast<WPARAM>(row - 1), reinterpret_cast<LPARAM>(&item)));
    // LVM_GETITEMTEXTW returns the number of characters copied, so the view ends exactly at the
    // text.
    return fromWide(std::wstring_view(buffer.data(), static_cast<size_t>(n > 0 ? n : 0)));
  }

  int rowCount() const override { return static_cast<int>(SendMessageW(hwnd, LVM_GETITEMCOUNT, 0, 0)); }

  int selectedRow() const override {
    // A search from -1 with LVNI_SELECTED finds the first selected row, or -1 when none is
    // selected, so the result is 0 when nothing is selected. LVS_SINGLESEL allows at most one
    // selected row.
    return static_cast<int>(SendMessageW(hwnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)) + 1;
  }

  void selectRow(int row) override {
    LVITEMW item{};
    // Both states are set, so the focus mark moves together with the selection.
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    if (row >= 1 && row <= rowCount())
      SendMessageW(hwnd, LVM_SETITEMSTATE, static_cast<WPARAM>(row - 1), reinterpret_cast<LPARAM>(&item));
  }

  void deleteAllRows() override { SendMessageW(hwnd, LVM_DELETEALLITEMS, 0, 0); }
};

}  // namespace

std::unique_ptr<Control> makeReportList(WindowState& window, const ControlDesign& design) {
  return std::make_unique<ReportList>(window, design);
}

}  // namespace ui_detail
