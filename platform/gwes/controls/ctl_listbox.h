// Between the list box and the combo box that uses one as its drop-down list: the combo tells
// the list who it works for and when to make its rows fit its items, and the list tells the combo
// which item the stylus picked.
#pragma once
#include <windows.h>

namespace zb::wm {

// To a list: wParam is the combo box it stands in for (its choices go there, not to a parent).
inline constexpr UINT kListSetCombo = WM_USER + 0x300;
// To a combo box's list, once it is placed for a drop: its rows become as high as its widest
// item needs, wrapped across the list at its words (at most kMostRowLines lines); answers the
// lines a row holds.
inline constexpr UINT kListFitRows = WM_USER + 0x302;
inline constexpr int kMostRowLines = 3;
// To the combo box: the list's item under the stylus changed (wParam the item, lParam 1 when the
// stylus was let go there, so the choice is made).
inline constexpr UINT kComboListPicked = WM_USER + 0x301;

}  // namespace zb::wm
