// The browse window's list rows over the UBERLIST calls. Column 0 holds the text, column 1
// (hidden) the row's address or value, the item data its mark.
#include "plugins/gen/browser/browse_list.h"

#include <commctrl.h>

#include "plugins/gen/browser/browser_state.h"
#include "plugins/uikit/uberlist/uberlist.h"

// The list is looked up through the dialog on every call and is null while no dialog exists. Each
// helper below then does nothing or returns a neutral value.
HWND BrowseList() { return Browser().dialog ? GetDlgItem(Browser().dialog, kListControl) : nullptr; }

// A missing list counts as 0 rows.
int RowCount() { return BrowseList() ? UberListGetItemCount(BrowseList()) : 0; }

// A missing list gives -1, the same as having no selection.
int SelectedRow() { return BrowseList() ? UberListGetSelection(BrowseList()) : -1; }

// Out-of-range rows are ignored. The row is set both selected and focused, and visible = false
// skips the scroll.
void SelectRow(int row, bool visible) {
  HWND list = BrowseList();
  if (!list || row < 0 || row >= RowCount()) return;
  UberListSetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  if (visible) UberListEnsureVisible(list, row, FALSE);
}

void InsertRow(int at, const std::u16string& text, int icon, LPARAM mark) {
  HWND list = BrowseList();
  if (!list) return;
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
  item.iItem = at;
  item.pszText = const_cast<WCHAR*>(text.c_str());
  item.iImage = icon;
  item.lParam = mark;
  UberListInsertItem(list, &item);
}

// Rows go at the end, at index count. An empty first row with mark 0 is given mark 1. For example,
// AppendRow(u"", i, u"", 0) on an empty list yields row 0 with mark 1, selected without scrolling.
int AppendRow(const std::u16string& text, int icon, const std::u16string& column1, LPARAM mark) {
  HWND list = BrowseList();
  if (!list) return -1;
  const int row = UberListGetItemCount(list);
  if (row == 0 && text.empty() && mark == 0) mark = 1;
  InsertRow(row, text, icon, mark);
  if (!column1.empty()) UberListSetItemText(list, row, 1, column1.c_str());
  if (row == 0) SelectRow(0, false);
  return row;
}

void ClearRows() {
  if (HWND list = BrowseList()) UberListDeleteAllItems(list);
}

void DeleteRow(int row) {
  if (HWND list = BrowseList()) UberListDeleteItem(list, row);
}

namespace {
// The buffer holds 4096 characters plus the terminator. Rows out of range give an empty string.
std::u16string TextOf(int row, int column) {
  HWND list = BrowseList();
  if (!list || row < 0 || row >= RowCount()) return {};
  WCHAR text[4097] = {};
  UberListGetItemText(list, row, column, text, 4097);
  return text;
}
}  // namespace

std::u16string RowText(int row) { return TextOf(row, 0); }
std::u16string RowColumn1(int row) { return TextOf(row, 1); }

// A missing row reads as 0, which cannot be told apart from a row whose mark is 0.
LPARAM RowMark(int row) {
  HWND list = BrowseList();
  if (!list || row < 0 || row >= RowCount()) return 0;
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  UberListGetItem(list, &item);
  return item.lParam;
}

int RowIcon(int row) {
  HWND list = BrowseList();
  if (!list || row < 0 || row >= RowCount()) return -1;
  LVITEMW item{};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  UberListGetItem(list, &item);
  return item.iImage;
}

// Only the bits in the mask 0xF00 change, so the selection bits set by SelectRow are kept.
void SetRowOverlay(int row, UINT state) {
  if (HWND list = BrowseList()) UberListSetItemState(list, row, state, 0xF00);
}

// A linear scan that rereads each row's text and returns the first exact match, or -1 if none
// matches.
int FindRow(const std::u16string& text) {
  for (int row = 0; row < RowCount(); ++row)
    if (RowText(row) == text) return row;
  return -1;
}

void SetListRedraw(bool on) {
  HWND list = BrowseList();
  if (!list) return;
  SendMessageW(list, WM_SETREDRAW, on ? TRUE : FALSE, 0);
  // Turning redraw back on invalidates the whole list with erase, so changes made while redraw was
  // off get painted.
  if (on) InvalidateRect(list, nullptr, TRUE);
}

void ReserveRows(int count) {
  if (HWND list = BrowseList()) UberListReserveItems(list, count);
}
