// UBERLIST: the plug-ins' own list control. A report-style list of rows (several columns kept,
// the first drawn) with an optional small icon, one selection, a scroll bar or alphabet jump bar,
// finger scrolling with momentum, and list-view notifications to its parent. The owner drives it
// with these calls and the platform's list-view records, not with list-view messages.
#pragma once
#include <windows.h>
#include <commctrl.h>

// Style flags of the control (its own word, not the window style).
enum : DWORD {
  UBERLIST_KEYWRAP = 0x01,     // Up on the first row, Down on the last leave the control or wrap
  UBERLIST_MOVINGBAR = 0x02,   // selection moves are animated over 200 ms
  UBERLIST_FINGER = 0x04,      // drag to scroll, momentum, swipes, draggable bar
  UBERLIST_CENTRE = 0x08,      // key moves and searches keep the selection near the centre
  UBERLIST_JUMPBAR = 0x10,     // the bar shows the letters instead of a scroll bar
};

// Replaces `placeholder` (a control of a dialog) with an UBERLIST of the same place, id and
// window style; the new control becomes the library's current one.
HWND RegisterUberList(HWND placeholder, DWORD style);
LRESULT CALLBACK UberListWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

int UberListInsertColumn(HWND list, int index, const LVCOLUMNW* column);
int UberListInsertItem(HWND list, const LVITEMW* item);
int UberListAppendItem(HWND list, LPCWSTR text, int image);
BOOL UberListSetItem(HWND list, const LVITEMW* item);
BOOL UberListSetItemText(HWND list, int item, int subItem, LPCWSTR text);
BOOL UberListGetItem(HWND list, LVITEMW* item);
int UberListGetItemText(HWND list, int item, int subItem, LPWSTR buffer, int size);
UINT UberListGetItemState(HWND list, int item, UINT mask);
BOOL UberListSetItemState(HWND list, int item, UINT state, UINT mask);
int UberListGetSelection(HWND list);
int UberListGetItemCount(HWND list);
BOOL UberListDeleteItem(HWND list, int item);
BOOL UberListDeleteAllItems(HWND list);
BOOL UberListReserveItems(HWND list, int count);
int UberListFindItem(HWND list, int start, const LVFINDINFOW* find);
int UberListHitTest(HWND list, LVHITTESTINFO* hit);
BOOL UberListGetItemPosition(HWND list, int item, POINT* at);
BOOL UberListGetItemRect(HWND list, int item, RECT* rect, int code);
BOOL UberListRedrawItems(HWND list, int first, int last);
BOOL UberListEnsureVisible(HWND list, int item, BOOL partial);
BOOL UberListIsItemVisible(HWND list, int item, BOOL partial);
BOOL UberListScroll(HWND list, int dx, int dy);
int UberListGetCountPerPage(HWND list);
int UberListGetTopIndex(HWND list);
int UberListGetRowHeight(HWND list);
HIMAGELIST UberListSetImageList(HWND list, HIMAGELIST images, int kind);
BOOL UberListSetBkColor(HWND list, COLORREF colour);
void UberListSetHighlight(HWND list, COLORREF text, COLORREF bar, HBITMAP bitmap);
void UberListSetMargins(HWND list, const RECT* margins);
BOOL UberListGetMargins(HWND list, RECT* margins);
void UberListSetJumpLetters(HWND list, LPCWSTR letters);
DWORD UberListGetStyle(HWND list);
void UberListSetStyle(HWND list, DWORD style);
DWORD UberListGetOwnerData(HWND list);
void UberListSetOwnerData(HWND list, DWORD data);
