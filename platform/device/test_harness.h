// Whether this program was started by a test: the test binaries name themselves in
// ZONBREL_TEST_HARNESS before they start anything, and what a test may set in advance (answers
// to boxes and menus, the test clock) reaches a program only from that test or from itself.
#pragma once
#include <cstdint>

namespace zb::device {

inline constexpr char kTestHarnessVariable[] = "ZONBREL_TEST_HARNESS";

// The process id of the test that started this program (its own when it is a test binary), 0
// when no test did: a user's program.
int32_t TestHarness();

// Whether what process `setter` set up for tests is taken by this program: only in a program a
// test started, and only from that test or from this program itself.
bool TakesTestSetupFrom(int32_t setter);

}  // namespace zb::device
