// How a window procedure learns how its message arrived: a call on its own thread and a posted
// message are no send (the posted one known as posted), another thread's send is one (and a
// notify is told apart), and a call made while serving another thread's send is a call again,
// with the outer answer back after it.
#include <atomic>
#include <kfuncs.h>
#include <thread>

#include "window_support.h"

namespace {

using namespace wtest;

constexpr UINT kAsk = WM_USER + 1;    // answers how it arrived
constexpr UINT kNested = WM_USER + 2; // asks itself by a call, then answers how it arrived
constexpr UINT kCaller = WM_USER + 3; // answers the process it serves

LRESULT CALLBACK Reporter(HWND hwnd, UINT m, WPARAM w, LPARAM l) {
  if (m == kAsk) {
    if (w)
      *reinterpret_cast<std::atomic<DWORD>*>(w) =
          InSendMessageEx(nullptr) + (InSendMessage() ? 0x100 : 0) + GetMessageSource() * 0x1000;
    return static_cast<LRESULT>(InSendMessageEx(nullptr));
  }
  if (m == kCaller) return static_cast<LRESULT>(GetCallerVMProcessId());
  if (m == kNested) {
    const LRESULT inner = SendMessageW(hwnd, kAsk, 0, 0);
    return inner * 16 + static_cast<LRESULT>(InSendMessageEx(nullptr));
  }
  return DefWindowProcW(hwnd, m, w, l);
}

class InSendMessageTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterTraced(0, Reporter, u"Reporter");
  }
};

TEST_F(InSendMessageTest, ACallOnTheOwnThreadAndAPostedMessageAreNoSend) {
  HWND window = Make(0, nullptr, {0, 0, 1, 1}, u"Reporter");
  std::atomic<DWORD> seen{0xFFFF};
  EXPECT_EQ(SendMessageW(window, kAsk, reinterpret_cast<WPARAM>(&seen), 0), ISMEX_NOSEND);
  EXPECT_EQ(seen.load(), static_cast<DWORD>(ISMEX_NOSEND + MSGSRC_UNKNOWN * 0x1000)) << "a call";
  ASSERT_TRUE(PostMessageW(window, kAsk, reinterpret_cast<WPARAM>(&seen), 0));
  Pump();
  EXPECT_EQ(seen.load(), static_cast<DWORD>(ISMEX_NOSEND + MSGSRC_SOFTWARE_POST * 0x1000))
      << "posted: no send, and known as posted by software";
  EXPECT_EQ(GetMessageSource(), static_cast<DWORD>(MSGSRC_UNKNOWN)) << "after the dispatch";
  EXPECT_EQ(InSendMessageEx(nullptr), static_cast<DWORD>(ISMEX_NOSEND)) << "outside any window procedure";
  EXPECT_EQ(static_cast<DWORD>(SendMessageW(window, kCaller, 0, 0)), GetCurrentProcessId());
  EXPECT_EQ(GetCallerVMProcessId(), GetCurrentProcessId());
  DestroyWindow(window);
}

TEST_F(InSendMessageTest, AnotherThreadsSendIsASendAndItsNotifyANotify) {
  std::atomic<HWND> window{nullptr};
  std::atomic<DWORD> notified{0xFFFF};
  HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread owner([&] {
    window = Make(0, nullptr, {0, 0, 1, 1}, u"Reporter");
    MSG msg;
    while (MsgWaitForMultipleObjectsEx(1, &stop, 20000, QS_ALLINPUT, 0) != WAIT_OBJECT_0)
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    DestroyWindow(window);
  });
  for (int i = 0; i < 2000 && !window.load(); ++i) Sleep(5);
  ASSERT_NE(window.load(), nullptr);
  EXPECT_EQ(SendMessageW(window, kAsk, 0, 0), ISMEX_SEND);
  EXPECT_EQ(static_cast<DWORD>(SendMessageW(window, kCaller, 0, 0)), GetCurrentProcessId()) << "this process's thread";
  // A call made while serving the send is a call; the send is still a send after it.
  EXPECT_EQ(SendMessageW(window, kNested, 0, 0), ISMEX_NOSEND * 16 + ISMEX_SEND);
  ASSERT_TRUE(SendNotifyMessageW(window, kAsk, reinterpret_cast<WPARAM>(&notified), 0));
  for (int i = 0; i < 2000 && notified.load() == 0xFFFF; ++i) Sleep(5);
  EXPECT_EQ(notified.load(), static_cast<DWORD>(ISMEX_NOTIFY)) << "a notify does not make InSendMessage TRUE";
  SetEvent(stop);
  owner.join();
  CloseHandle(stop);
}

}  // namespace
