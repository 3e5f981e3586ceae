// A sanitized program's leak check at its exit, while a thread holds a loaded library's
// thread-local block 16 bytes into a page: the sanitizer's tracking of such blocks read the
// bytes before it as the block's range, and the check died in its tracer scanning that range,
// failing a run whose program had done nothing wrong.
#include <gtest/gtest.h>

#include "product_device.h"

namespace zb::testing {
namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZB_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZB_ADDRESS_SANITIZER 1
#endif

TEST(SanitizedExit, ALibrarysThreadLocalBlockAtPageOffset16LeavesTheLeakCheckWhole) {
#ifndef ZB_ADDRESS_SANITIZER
  GTEST_SKIP() << "only a sanitized program has the leak check";
#endif
  const ToolRun run = RunTool({TLS_EXIT_PROBE, TLS_BLOCK_LIBRARY});
  ASSERT_EQ(run.out, "placed\n") << "no thread's block lay 16 bytes into a page: " << run.err;
  EXPECT_EQ(run.err.find("Tracer caught"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("LeakSanitizer"), std::string::npos) << run.err;
  EXPECT_EQ(run.status, 0) << run.err;
}

}  // namespace
}  // namespace zb::testing
