// A message box that the program takes back once what it says is no longer true (a storage card
// it says is out is back). The box is the platform's own; its window is told apart from the
// owner's other windows as the one that was not there before the box, and only while it is the
// one such window: a box over it or beside it is never closed in its place.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

class WithdrawableBox {
 public:
  // MessageBoxW, noting that the box speaks of `subject` while it shows: its answer, or the
  // box's way out when it was withdrawn.
  int Show(HWND owner, const std::u16string& subject, LPCWSTR text, LPCWSTR caption, UINT type);
  // Closes the box while it shows and speaks of `subject` (compared without case), as its way out
  // would. Called from inside the box's own loop, where the program's messages run.
  void Withdraw(const std::u16string& subject);

 private:
  HWND owner_ = nullptr;
  std::u16string subject_;
  std::vector<HWND> before_;  // the owner's windows when the box came
  bool showing_ = false;
};
