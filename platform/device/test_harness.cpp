// The test switch (see test_harness.h), read once: a program's environment is its own from its
// start, so no other program can turn it on later.
#include "device/test_harness.h"

#include <cstdlib>

#include "device/kernel_segment.h"

namespace zb::device {

int32_t TestHarness() {
  static const int32_t harness = [] {
    const char* text = std::getenv(kTestHarnessVariable);
    if (!text || !*text) return 0;
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    return *end == 0 && pid > 0 && pid <= INT32_MAX ? static_cast<int32_t>(pid) : 0;
  }();
  return harness;
}

bool TakesTestSetupFrom(int32_t setter) {
  const int32_t harness = TestHarness();
  return harness != 0 && setter != 0 && (setter == harness || setter == kernel::ThisPid());
}

}  // namespace zb::device
