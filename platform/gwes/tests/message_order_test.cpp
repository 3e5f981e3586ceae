// Sent and posted messages between threads, as traces: sends are served before anything posted,
// a thread waiting in SendMessageW still serves sends addressed to it (so threads that send to
// each other never deadlock), and the queue's filters pick exactly what they name.
#include <atomic>
#include <thread>

#include "gwes/windows/wm_segment.h"
#include "testing/table_by_hand.h"
#include "window_support.h"

namespace {

using namespace wtest;

// Test messages sit at WM_USER and above, so Messages() keeps them in a trace and drops the system
// messages that making and pumping windows add; U(3) is WM_USER + 3.
constexpr UINT U(int n) { return WM_USER + n; }

// Sends waiting to be served anywhere on the device.
int PendingSends() {
  // Maps the device's shared segment by hand and counts the entries of its send table still in the
  // Pending state; an unmapped segment counts as 0.
  zb::testing::TableByHand<zb::wm::Segment> table(zb::wm::kSegmentFile);
  table.Lock();
  int n = 0;
  if (table.Mapped())
    for (const auto& m : table->sends) n += m.state == zb::wm::SendState::Pending;
  return n;
}

// Polls about once a millisecond, 20000 times, so it gives up after roughly twenty seconds and
// returns false. Some callers ignore that result and go on regardless.
bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 20000; ++i) {
    if (done()) return true;
    Sleep(1);
  }
  return false;
}

// A window on a thread of its own, which pumps its queue on request.
class Worker {
 public:
  // go_ is an auto-reset event, so each SetEvent releases exactly one of the thread's two waits.
  // The first wait holds the window's queue untouched until Run(); the second keeps the window
  // alive until the destructor. The constructor returns only once ready_ is set, so hwnd() is
  // already valid then.
  explicit Worker(std::function<void(HWND)> body = {}) : body_(std::move(body)) {
    go_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    thread_ = std::thread([this] {
      hwnd_ = Make(0);
      ready_ = true;
      WaitForSingleObject(go_, 20000);
      if (body_) body_(hwnd_);
      Pump();
      done_ = true;
      WaitForSingleObject(go_, 20000);  // the window lives until the test lets go
      DestroyWindow(hwnd_);
    });
    WaitFor([this] { return ready_.load(); });
  }
  // A worker that was never run is run here first, so the second SetEvent reaches the later wait
  // and the window is destroyed on its own thread before join.
  ~Worker() {
    if (!done_) Run();
    SetEvent(go_);
    thread_.join();
    CloseHandle(go_);
  }
  HWND hwnd() const { return hwnd_; }
  void Run() {
    SetEvent(go_);
    // Once done_ is set, the worker has pumped everything queued to it, so a trace taken after
    // Run() holds it all.
    WaitFor([this] { return done_.load(); });
  }

 private:
  std::function<void(HWND)> body_;
  HANDLE go_;
  std::atomic<HWND> hwnd_{nullptr};
  std::atomic<bool> ready_{false}, done_{false};
  std::thread thread_;
};

std::vector<UINT> Messages(const std::vector<Entry>& trace) {
  std::vector<UINT> out;
  for (const Entry& e : trace) {
    if (e.message >= WM_USER) out.push_back(e.message);
  }
  return out;
}

class MessageOrderTest : public WindowTest {};

// U(1) and U(2) are posted before the send, and U(4) after it. Waiting for one pending send makes
// sure U(3) is in the send table before U(4) is posted. The expected trace then shows the send
// served ahead of every posted message, whichever came first.
TEST_F(MessageOrderTest, SendsAreServedBeforeEverythingPosted) {
  Worker worker;
  HWND w = worker.hwnd();
  PostMessageW(w, U(1), 0, 0);
  PostMessageW(w, U(2), 0, 0);
  LRESULT sent = 0;
  std::thread sender([&] { sent = SendMessageW(w, U(3), 0, 0); });
  ASSERT_TRUE(WaitFor([] { return PendingSends() == 1; }));
  PostMessageW(w, U(4), 0, 0);
  worker.Run();
  sender.join();
  EXPECT_EQ(sent, 3) << "the sender gets the procedure's answer";
  EXPECT_EQ(Messages(TheTrace().Take()), (std::vector<UINT>{U(3), U(1), U(2), U(4)}));
}

// Take() drops what Make traced. A send to this thread's own window is traced at once, while the
// earlier post appears only after Pump.
TEST_F(MessageOrderTest, SameThreadSendIsACallWhilePostedWaitsForThePump) {
  HWND a = Make(0);
  TheTrace().Take();
  PostMessageW(a, U(1), 0, 0);
  EXPECT_EQ(SendMessageW(a, U(2), 0, 0), 2);
  EXPECT_EQ(Messages(TheTrace().Take()), (std::vector<UINT>{U(2)}));
  Pump();
  EXPECT_EQ(Messages(TheTrace().Take()), (std::vector<UINT>{U(1)}));
}

// Two windows on two threads that answer a message by sending one to the other window.
struct Pair {
  HWND other = nullptr;
};
// Thread-local, because each thread sets the window its own Bouncer windows answer toward, and a
// procedure runs on the thread that made its window.
thread_local Pair t_pair;

LRESULT CALLBACK Bouncer(HWND hwnd, UINT m, WPARAM w, LPARAM l) {
  if (m == U(1)) {
    TheTrace().Add({hwnd, m, 0, 0});
    // The nested send's 7 plus 100 comes back to the first sender, so a result of 107 proves the
    // round trip finished.
    return SendMessageW(t_pair.other, U(2), 0, 0) + 100;  // nested: the first sender is waiting
  }
  if (m == U(2)) {
    TheTrace().Add({hwnd, m, 0, 0});
    return 7;
  }
  return DefWindowProcW(hwnd, m, w, l);
}

TEST_F(MessageOrderTest, SenderServesASendBackWhileItWaits) {
  RegisterTraced(0, Bouncer, u"Bouncer");
  HWND mine = Make(0, nullptr, {0, 0, 1, 1}, u"Bouncer");
  std::atomic<HWND> theirs{nullptr};
  HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // The other thread sets its partner before making its window, so a U(1) served there already
  // knows where to send U(2).
  std::thread other([&] {
    t_pair.other = mine;
    theirs = Make(0, nullptr, {0, 0, 1, 1}, u"Bouncer");
    MSG msg;
    // Loops until stop is set; input or a timeout only leads to another pump pass.
    while (MsgWaitForMultipleObjectsEx(1, &stop, 20000, QS_ALLINPUT, 0) != WAIT_OBJECT_0) {
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
  });
  ASSERT_TRUE(WaitFor([&] { return theirs.load() != nullptr; }));
  t_pair.other = theirs;
  // We send U(1) to them; they send U(2) back to us while we wait; we answer 7; they add 100.
  EXPECT_EQ(SendMessageW(theirs, U(1), 0, 0), 107);
  std::vector<Entry> expected = {{theirs, U(1), 0, 0}, {mine, U(2), 0, 0}};
  EXPECT_EQ(TheTrace().Take(), expected);
  SetEvent(stop);
  other.join();
  CloseHandle(stop);
}

// Both threads wait until arrived is 2, so their sends overlap. Each one's SendMessageW must serve
// the other's incoming U(2) while it waits, or neither returns. arrived reaches 4 only after both
// sends return. A thread that finishes first keeps pumping until then, in case the other's send is
// still queued to it.
TEST_F(MessageOrderTest, TwoThreadsSendingToEachOtherAtOnceBothComplete) {
  RegisterTraced(0, Bouncer, u"Bouncer");
  std::atomic<HWND> windows[2] = {nullptr, nullptr};
  std::atomic<int> arrived{0};
  LRESULT results[2] = {0, 0};
  auto body = [&](int i) {
    windows[i] = Make(0, nullptr, {0, 0, 1, 1}, u"Bouncer");
    WaitFor([&] { return windows[1 - i].load() != nullptr; });
    t_pair.other = windows[1 - i];
    ++arrived;
    WaitFor([&] { return arrived.load() == 2; });
    // Both send U(2) at the same moment; each serves the other's send while waiting.
    results[i] = SendMessageW(windows[1 - i], U(2), 0, 0);
    ++arrived;
    // Keep serving until the other one is done as well.
    MSG msg;
    WaitFor([&] {
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      return arrived.load() == 4;
    });
    DestroyWindow(windows[i]);
  };
  std::thread a(body, 0), b(body, 1);
  a.join();
  b.join();
  EXPECT_EQ(results[0], 7);
  EXPECT_EQ(results[1], 7);
  // Bouncer traces only U(1) and U(2), so the expected two entries are the one U(2) each window
  // served.
  EXPECT_EQ(TheTrace().Take().size(), 2u);
}

struct FilterCase {
  const char* name;
  // An index into the filters array of the test below; -1 there asks for messages posted to the
  // thread with no window.
  int filter;  // 0 none, 1 the parent, 2 the child, 3 thread messages only
  UINT min, max;
  std::vector<UINT> taken;  // in the order PeekMessageW gives them
};

TEST_F(MessageOrderTest, PeekMessageTakesOnlyWhatItsFiltersName) {
  const FilterCase cases[] = {
      {"everything", 0, 0, 0, {U(1), U(2), U(3), U(4), U(5)}},
      {"parent and its child", 1, 0, 0, {U(1), U(2), U(3), U(5)}},
      {"child only", 2, 0, 0, {U(2)}},
      {"thread messages", 3, 0, 0, {U(4)}},
      {"range", 0, U(2), U(3), {U(2), U(3)}},
      {"range and window", 1, U(3), U(5), {U(3), U(5)}},
      {"single message", 0, U(5), U(5), {U(5)}},
  };
  HWND parent = Make(0);
  HWND child = Make(WS_CHILD, parent);
  const HWND filters[] = {nullptr, parent, child, reinterpret_cast<HWND>(-1)};
  for (const FilterCase& c : cases) {
    // Clears what an earlier case left; "child only", for instance, takes U(2) and leaves U(1),
    // U(3), U(4) and U(5) queued.
    Pump();
    PostMessageW(parent, U(1), 0, 0);
    PostMessageW(child, U(2), 0, 0);
    PostMessageW(parent, U(3), 0, 0);
    PostThreadMessageW(GetCurrentThreadId(), U(4), 0, 0);
    PostMessageW(parent, U(5), 0, 0);
    MSG msg;
    // Not removing leaves the message first in line.
    if (PeekMessageW(&msg, filters[c.filter], c.min, c.max, PM_NOREMOVE)) {
      MSG again;
      ASSERT_TRUE(PeekMessageW(&again, filters[c.filter], c.min, c.max, PM_NOREMOVE)) << c.name;
      EXPECT_EQ(again.message, msg.message) << c.name;
    }
    std::vector<UINT> taken;
    while (PeekMessageW(&msg, filters[c.filter], c.min, c.max, PM_REMOVE)) taken.push_back(msg.message);
    EXPECT_EQ(taken, c.taken) << c.name;
  }
  Pump();
}

TEST_F(MessageOrderTest, QuitComesAfterPostedMessagesAndOnlyToUnfilteredCalls) {
  HWND a = Make(0);
  PostQuitMessage(42);
  PostMessageW(a, U(1), 0, 0);
  MSG msg;
  // The quit is posted first, yet the posted U(1) comes out ahead of it, and GetMessageW returns
  // FALSE only for WM_QUIT, whose wParam carries 42.
  EXPECT_FALSE(PeekMessageW(&msg, a, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "a window filter never sees WM_QUIT";
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, U(1));
  EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), FALSE);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 42u);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) << "taking WM_QUIT clears it";
}

// Pump turns a key-down into a WM_CHAR that arrives before the next posted message. 'A' without
// shift gives 'a'. The pump after keybd_event applies the shift before 'B' is posted, so 'B' stays
// upper case. VK_RETURN gives '\r', and the repeat count 1 carries over to the WM_CHAR.
TEST_F(MessageOrderTest, KeyDownBecomesACharacterRightAfterIt) {
  HWND a = Make(WS_VISIBLE);
  Pump();
  TheTrace().Take();
  PostMessageW(a, WM_KEYDOWN, 'A', 1);
  PostMessageW(a, U(1), 0, 0);
  Pump();
  keybd_event(VK_SHIFT, 0, 0, 0);
  Pump();
  PostMessageW(a, WM_KEYDOWN, 'B', 1);
  Pump();
  keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
  PostMessageW(a, WM_KEYDOWN, VK_RETURN, 1);
  Pump();
  std::vector<Entry> chars;
  for (const Entry& e : TheTrace().Take()) {
    if (e.message == WM_CHAR || e.message == U(1)) chars.push_back(e);
  }
  std::vector<Entry> expected = {
      {a, WM_CHAR, 'a', 1}, {a, U(1), 0, 0}, {a, WM_CHAR, 'B', 1}, {a, WM_CHAR, '\r', 1}};
  EXPECT_EQ(chars, expected);
}

TEST_F(MessageOrderTest, CopyDataReachesAnotherThreadAsACopy) {
  Worker worker;
  HWND w = worker.hwnd();
  static std::string s_seen;
  static ULONG_PTR s_tag;
  // The procedure must convert to a plain function pointer, so it cannot capture; what it saw
  // reaches the test through the statics.
  RegisterTraced(0, [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_COPYDATA) {
      auto* cds = reinterpret_cast<COPYDATASTRUCT*>(lp);
      s_tag = cds->dwData;
      s_seen.assign(static_cast<const char*>(cds->lpData), cds->cbData);
      return static_cast<LRESULT>(cds->cbData);
    }
    return DefWindowProcW(h, m, wp, lp);
  }, u"Copier");
  // The copier window lives on another thread: make it there.
  std::atomic<HWND> copier{nullptr};
  HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread t([&] {
    copier = Make(0, nullptr, {0, 0, 1, 1}, u"Copier");
    MSG msg;
    while (MsgWaitForMultipleObjectsEx(1, &stop, 20000, QS_ALLINPUT, 0) != WAIT_OBJECT_0) {
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
  });
  ASSERT_TRUE(WaitFor([&] { return copier.load() != nullptr; }));
  char data[] = "stream path";
  // sizeof data counts the terminator, so 11 bytes cross and the procedure answers 11.
  COPYDATASTRUCT cds{221, sizeof data - 1, data};
  EXPECT_EQ(SendMessageW(copier, WM_COPYDATA, reinterpret_cast<WPARAM>(w), reinterpret_cast<LPARAM>(&cds)), 11);
  EXPECT_EQ(s_seen, "stream path");
  EXPECT_EQ(s_tag, 221u);
  COPYDATASTRUCT empty{222, 0, nullptr};
  EXPECT_EQ(SendMessageW(copier, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&empty)), 0);
  EXPECT_EQ(s_tag, 222u) << "a record without data still carries its tag";
  // One byte past what kChunks chunks of kChunkBytes can carry. The tag staying 222 shows the
  // receiver was never called.
  std::vector<char> huge(zb::wm::kChunks * zb::wm::kChunkBytes + 1, 'x');
  COPYDATASTRUCT tooBig{223, static_cast<DWORD>(huge.size()), huge.data()};
  EXPECT_EQ(SendMessageW(copier, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&tooBig)), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY)) << "more than the device can carry";
  EXPECT_EQ(s_tag, 222u) << "and the receiver never saw it";
  // A nonzero size with no data is refused before anything crosses.
  COPYDATASTRUCT broken{224, 10, nullptr};
  EXPECT_EQ(SendMessageW(copier, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&broken)), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetEvent(stop);
  t.join();
  CloseHandle(stop);
}

TEST_F(MessageOrderTest, SendNotifyReturnsAtOnceAndArrivesBeforePostedMessages) {
  Worker worker;
  HWND w = worker.hwnd();
  PostMessageW(w, U(1), 0, 0);
  // Returns without waiting for the worker. When the worker runs, the notify is still served ahead
  // of the U(1) posted earlier.
  EXPECT_TRUE(SendNotifyMessageW(w, U(2), 0, 0));
  worker.Run();
  EXPECT_EQ(Messages(TheTrace().Take()), (std::vector<UINT>{U(2), U(1)}));
}

TEST_F(MessageOrderTest, PostingFailsClearly) {
  HWND a = Make(0);
  // Messages whose parameters point at memory can only be sent; posting them fails with
  // ERROR_MESSAGE_SYNC_ONLY.
  for (UINT pointers : {WM_COPYDATA, WM_SETTEXT, WM_GETTEXT, WM_NOTIFY}) {
    SetLastError(0);
    EXPECT_FALSE(PostMessageW(a, pointers, 0, 0)) << pointers;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MESSAGE_SYNC_ONLY)) << pointers;
  }
  // The test expects this id to belong to no thread.
  EXPECT_FALSE(PostThreadMessageW(0x7FFFFFF0, U(1), 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
  int posted = 0;
  while (posted < 5000 && PostMessageW(a, U(1), posted, 0)) ++posted;
  EXPECT_EQ(posted, static_cast<int>(zb::wm::kQueueMessages)) << "a full queue refuses, nothing is overwritten";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA));
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 0u) << "the oldest message is still first";
  // Drains the full queue before the window goes. Afterwards both posting and sending to the
  // destroyed handle fail with ERROR_INVALID_WINDOW_HANDLE.
  Pump();
  DestroyWindow(a);
  EXPECT_FALSE(PostMessageW(a, U(1), 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_EQ(SendMessageW(a, U(1), 0, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(MessageOrderTest, RegisteredMessagesShareOneNumberPerName) {
  // Names match regardless of case and get numbers from 0xC000 to 0xFFFF. An empty name gets 0.
  UINT a = RegisterWindowMessageW(u"Zonbrel.Browse");
  UINT b = RegisterWindowMessageW(u"zonbrel.browse");
  UINT c = RegisterWindowMessageW(u"Zonbrel.Other");
  EXPECT_GE(a, 0xC000u);
  EXPECT_LE(a, 0xFFFFu);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(RegisterWindowMessageW(u""), 0u);
}

}  // namespace
