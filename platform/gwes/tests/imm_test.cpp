// The input method manager answers as a device without an input method: no context for any
// window, and opening, closing and the mode escapes fail without touching what they are given.
#include <gtest/gtest.h>
#include <imm.h>
#include <windows.h>

namespace zb::testing {
namespace {

TEST(InputMethod, AWindowHasNoContextAndTheCallsOnItFail) {
  HWND window = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  HIMC context = ImmGetContext(window);
  EXPECT_EQ(context, nullptr);
  EXPECT_FALSE(ImmSetOpenStatus(context, TRUE));
  EXPECT_FALSE(ImmGetOpenStatus(context));
  DWORD mode = 0x1234;
  for (UINT escape : {0x800u, 0x801u, 0x804u}) {
    EXPECT_EQ(ImmEscapeW(nullptr, context, escape, &mode), 0) << escape;
    EXPECT_EQ(mode, 0x1234u) << "escape " << escape << " left the data alone";
  }
  EXPECT_TRUE(ImmReleaseContext(window, context));
  DestroyWindow(window);
}

}  // namespace
}  // namespace zb::testing
