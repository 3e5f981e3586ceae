// Message boxes for tests: answers set in advance (for a caption, or for whatever box comes
// next), read back with what each box showed, for this program and the programs it started for a
// test (device/test_harness.h); and where a shown box's buttons are, so a test can tap one.
#pragma once
#include <string>
#include <string_view>
#include <vector>
#include <windows.h>

namespace zb::wm {

// The next box with this caption (any caption when empty) and a button for `answer` answers it
// without showing, in this program or one it started for a test; a program no test started
// sets none, and shows its boxes whatever was set. Answers are used once each, in the order they
// were set.
bool ScriptMessageBox(std::u16string_view caption, int answer);
// Drops the answers this program set that no box took.
void ClearMessageBoxScript();

struct ShownMessageBox {
  int pid = 0;
  std::u16string caption;
  std::u16string text;  // its first kTitleChars characters
  UINT type = 0;
  int answer = 0;
};
// The boxes of this program and of the programs it started for a test, oldest first; the
// device keeps the last kShownEntries of all tests' programs.
std::vector<ShownMessageBox> ShownMessageBoxes();
void ClearShownMessageBoxes();

// The screen point at the middle of a showing box's button for `answer`.
bool MessageBoxButton(HWND box, int answer, POINT* screen);

}  // namespace zb::wm
