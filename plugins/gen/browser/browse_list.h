// The browse window's list (an UBERLIST, control 1000) as the navigation fills and reads it:
// rows with their text, icon, hidden second column and mark.
#pragma once
#include <windows.h>

#include <string>

constexpr int kListControl = 1000;
constexpr int kStatusLine = 1002;
constexpr int kSearchField = 1006;

HWND BrowseList();
int RowCount();
int SelectedRow();
void SelectRow(int row, bool visible = true);
// Appends a row; the first row of an empty list is selected and, when its text is empty, marked 1.
int AppendRow(const std::u16string& text, int icon, const std::u16string& column1 = {}, LPARAM mark = 0);
void InsertRow(int at, const std::u16string& text, int icon, LPARAM mark);
void ClearRows();
void ReserveRows(int count);
void DeleteRow(int row);
std::u16string RowText(int row);
std::u16string RowColumn1(int row);
LPARAM RowMark(int row);
int RowIcon(int row);
void SetRowOverlay(int row, UINT state);
// Finds the row whose text equals `text`; -1 when none.
int FindRow(const std::u16string& text);
void SetListRedraw(bool on);
