// Between MessageBoxW and its script: taking a scripted answer and recording a shown box.
#pragma once
#include <span>
#include <string_view>
#include <windows.h>

namespace zb::wm {

// The oldest answer for this caption that the box has a button for, set by the test that
// started this program or by this program itself; none in a program no test started.
bool TakeScriptedAnswer(std::u16string_view caption, std::span<const int> buttons, int* answer);
// Kept only in a program a test started, for that test to read.
void RecordShown(std::u16string_view caption, std::u16string_view text, UINT type, int answer);

}  // namespace zb::wm
