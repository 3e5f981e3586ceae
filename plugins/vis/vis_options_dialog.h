// The options dialogs of vis_omnia's modules: a full-screen dialog of check boxes, each tied to
// one stored number, with the OK and Cancel menu bar. OK stores every box (1 checked, 0 not) and
// ends with 1; Cancel ends with 2 and stores nothing.
#pragma once
#include <windows.h>

struct VisCheckBox {
  int id;
  const WCHAR* value;
};

struct VisOptionsDialog {
  const VisCheckBox* boxes;
  int count;
  void* context;
  DWORD (*read)(void* context, const WCHAR* value);
  void (*write)(void* context, const WCHAR* value, DWORD number);
  int initialCommand;  // sent to the dialog itself once the boxes are set
  // A box clicked: `byUser` is false for the dialog's own initial command.
  void (*onCommand)(HWND dialog, int id, bool byUser);
  const WCHAR* name;   // the visualisation the dialog belongs to
  HINSTANCE instance;  // whose resources the dialog and its menu bar are
};

// Runs dialog `dialogId` of `instance` modally over `owner`; its answer, or -1 when the
// template is missing.
INT_PTR ShowVisOptionsDialog(HINSTANCE instance, int dialogId, HWND owner, VisOptionsDialog* options);
INT_PTR CALLBACK VisOptionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
