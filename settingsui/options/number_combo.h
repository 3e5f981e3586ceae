// The number combo box: a drop-down list of two entries, "off" and "on after N units", whose
// second entry holds a number the user edits in place (an edit with an up-down over the number).
// Its state lives in the control's user word from setup until the control is destroyed.
#pragma once
#include <windows.h>

struct NumberComboState {
  WCHAR first[260];
  WCHAR format[260];  // contains "%d"
  WCHAR shown[260];
  int selection;
  int number;
  HWND page;
  int id;
  RECT numberRect;
  RECT hitRect;
  WNDPROC previous;
};

constexpr int kNumberComboMax = 32767;

void NumberComboSetup(HWND page, int id, LPCWSTR first, LPCWSTR format, int selection, int number);
void NumberComboSet(HWND page, int id, int selection, int number);
// Ends an open number editor (keeping what was typed) first.
void NumberComboGet(HWND page, int id, int* selection, int* number);
void NumberComboSyncSelection(HWND page, int id);
// Frees the state now (also done when the control is destroyed).
void NumberComboFree(HWND page, int id);
// The state, or null (tests).
NumberComboState* NumberComboStateOf(HWND combo);
// The open number editor of the combo, or null.
HWND NumberComboEditor(HWND combo);
