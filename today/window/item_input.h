// What the Today item does with taps, keys, its children's commands and the Today screen's
// selection and navigation messages.
#pragma once
#include <windows.h>

void OnItemTap(POINT at);
void OnItemKey(WPARAM key);
void OnItemCommand(int id);
void OnSeekBarScroll(WPARAM wParam, HWND bar);
// A child that was tapped (message 1126): it has the focus now, and the item the selection.
void OnChildTookFocus(HWND child);
LRESULT OnReceivedSelection();
void OnLostSelection();
LRESULT OnNavigation(WPARAM key);
void OnAction();
