// The search's cancel test: a key message waiting for the cancel window stops the search and
// stays in the queue for the window; the test answers the library's watcher thread, which has a
// queue of its own, from what the window's thread saw while it waited; a close posted meanwhile
// stops the search as a key does, and the wait with it, as does one another program sent that the
// player keeps for its loop; and a search with a key already waiting
// runs no query and hands out no list.
#include <gtest/gtest.h>

#include <atomic>

#include "core/common/deferred_close.h"
#include "search_card.h"

namespace zb::testing {
namespace {

constexpr DWORD kBoundMs = 10000;

struct Windows {
  HWND cancel = CreateWindowExW(0, u"STATIC", u"cancel", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HWND other = CreateWindowExW(0, u"STATIC", u"other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ~Windows() {
    DestroyWindow(cancel);
    DestroyWindow(other);
  }
};

// The answer of the test as the library asks it: 0 and the word 1 to cancel, else E_FAIL.
int Ask(HWND window, DWORD* word) {
  DWORD size = sizeof *word;
  *word = 0;
  return SearchCancelTest(1, reinterpret_cast<DWORD_PTR>(window), 0, 0, word, &size);
}

bool TakeKey(HWND window) {
  MSG message;
  return PeekMessageW(&message, window, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE) != FALSE;
}

TEST(SearchCancel, AKeyWaitingForTheWindowCancelsAndStaysQueued) {
  Windows w;
  ResetSearchCancel();
  DWORD word = 0;
  EXPECT_EQ(Ask(w.cancel, &word), E_FAIL) << "nothing waiting";
  struct Case {
    HWND to;
    UINT message;
    bool cancels;
  };
  const Case cases[] = {
      {w.cancel, WM_KEYDOWN, true},
      {w.cancel, WM_CHAR, true},
      {w.cancel, WM_KEYUP, true},
      {w.other, WM_KEYDOWN, false},  // another window's key
      {w.cancel, WM_USER, false},    // not a key
  };
  for (const Case& c : cases) {
    ResetSearchCancel();
    ASSERT_TRUE(PostMessageW(c.to, c.message, VK_LEFT, 0));
    EXPECT_EQ(Ask(w.cancel, &word), c.cancels ? 0 : E_FAIL) << c.message;
    EXPECT_EQ(word, c.cancels ? 1u : 0u);
    EXPECT_EQ(LastSearchCancelled(), c.cancels);
    MSG message;
    EXPECT_TRUE(PeekMessageW(&message, c.to, c.message, c.message, PM_REMOVE)) << "the message is still there";
  }
  // Questions it does not know.
  PostMessageW(w.cancel, WM_KEYDOWN, VK_LEFT, 0);
  DWORD size = sizeof word;
  EXPECT_EQ(SearchCancelTest(2, reinterpret_cast<DWORD_PTR>(w.cancel), 0, 0, &word, &size), E_FAIL);
  EXPECT_EQ(SearchCancelTest(1, 0, 0, 0, &word, &size), E_FAIL);
  EXPECT_EQ(SearchCancelTest(1, reinterpret_cast<DWORD_PTR>(w.cancel), 0, 0, nullptr, &size), E_FAIL);
  size = 2;
  EXPECT_EQ(SearchCancelTest(1, reinterpret_cast<DWORD_PTR>(w.cancel), 0, 0, &word, &size), E_FAIL);
  TakeKey(w.cancel);
}

// Asks the test from its own thread, as the library's watcher does, until it cancels or `tries`
// questions went unanswered; then signals `done`.
struct Watcher {
  HWND window;
  int tries;
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> cancelled{false};
  ~Watcher() { CloseHandle(done); }

  static DWORD WINAPI Main(LPVOID parameter) {
    auto* self = static_cast<Watcher*>(parameter);
    const DWORD start = GetTickCount();
    for (int i = 0; i < self->tries && GetTickCount() - start < kBoundMs; ++i) {
      DWORD word = 0;
      if (Ask(self->window, &word) == 0 && word == 1) {
        self->cancelled = true;
        break;
      }
      Sleep(10);
    }
    SetEvent(self->done);
    return 0;
  }

  // A query that never asks, and ends only at the test's bound: one the library runs too long.
  static DWORD WINAPI NeverAsks(LPVOID parameter) {
    Sleep(kBoundMs);
    SetEvent(static_cast<Watcher*>(parameter)->done);
    return 0;
  }
};

TEST(SearchCancel, AWatcherOnAnotherThreadSeesTheKeysTheWindowsThreadWaitsWith) {
  Windows w;
  ResetSearchCancel();
  Watcher watcher{w.cancel, 1000000};
  HANDLE thread = CreateThread(nullptr, 0, Watcher::Main, &watcher, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  PostMessageW(w.cancel, WM_KEYDOWN, VK_LEFT, 0);
  WaitWatchingKeys(watcher.done, w.cancel);
  WaitForSingleObject(thread, kBoundMs);
  CloseHandle(thread);
  EXPECT_TRUE(watcher.cancelled) << "the key was seen from the watcher's thread";
  EXPECT_TRUE(LastSearchCancelled());
  EXPECT_TRUE(TakeKey(w.cancel)) << "and left in the queue";

  // A key for another window, or none, goes unseen however often the watcher asks.
  ResetSearchCancel();
  Watcher idle{w.cancel, 30};
  thread = CreateThread(nullptr, 0, Watcher::Main, &idle, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  PostMessageW(w.other, WM_KEYDOWN, VK_LEFT, 0);
  WaitWatchingKeys(idle.done, w.cancel);
  WaitForSingleObject(thread, kBoundMs);
  CloseHandle(thread);
  EXPECT_FALSE(idle.cancelled);
  EXPECT_FALSE(LastSearchCancelled());
  EXPECT_TRUE(TakeKey(w.other));
}

// A close posted to the thread while a search waits (a signal's, or the task list's), or the
// user's key for the cancel window: the search stops, the wait ends within a bound of it even
// when the query never looks (one waiting while the library is written), and what ended it stays
// queued, the close for the loop to carry out, the key for the window.
TEST(SearchCancel, ACloseOrAKeyDuringTheWaitStopsTheSearchWithinABound) {
  struct Case {
    const char* what;
    bool close;     // else a key for the cancel window
    int tries;      // questions the query asks before it ends by itself
    bool cancelled; // whether the query hears the cancel
  };
  const Case cases[] = {
      {"a close, a query that asks the cancel test", true, 1000000, true},
      {"a close, a query that never asks", true, 0, false},
      {"a key, a query that asks the cancel test", false, 1000000, true},
      {"a key, a query that never asks", false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Windows w;
    ResetSearchCancel();
    Watcher query{w.cancel, c.tries};
    HANDLE thread = CreateThread(nullptr, 0, c.tries ? Watcher::Main : Watcher::NeverAsks, &query, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    const HWND to = c.close ? w.other : w.cancel;
    const UINT sent = c.close ? WM_CLOSE : WM_KEYDOWN;
    ASSERT_TRUE(PostMessageW(to, sent, c.close ? 0 : VK_LEFT, 0));
    const DWORD start = GetTickCount();
    WaitWatchingKeys(query.done, w.cancel);
    EXPECT_LT(GetTickCount() - start, 5000u) << "the wait ended within a bound of what stopped it";
    EXPECT_EQ(query.cancelled.load(), c.cancelled);
    EXPECT_EQ(LastSearchCancelled(), c.cancelled);
    MSG message;
    EXPECT_TRUE(PeekMessageW(&message, to, sent, sent, PM_REMOVE)) << "it is still queued";
    WaitForSingleObject(thread, 2 * kBoundMs);
    CloseHandle(thread);
  }
}

class SearchCancelling : public SearchCardTest {};

TEST_F(SearchCancelling, AKeyWaitingForTheCancelWindowStopsTheSearch) {
  Windows w;
  Search(0, u"moon");
  const FileList all = {"a1.mp3", "a2.ogg", "a3.mp3"};
  EXPECT_EQ(Found(w.cancel), all) << "nothing waiting: the whole search";
  EXPECT_FALSE(LastSearchCancelled());
  PostMessageW(w.other, WM_KEYDOWN, VK_LEFT, 0);
  EXPECT_EQ(Found(w.cancel), all) << "a key for another window";
  TakeKey(w.other);

  PostMessageW(w.cancel, WM_KEYDOWN, VK_LEFT, 0);
  EXPECT_EQ(Found(w.cancel), FileList{"no list"});
  EXPECT_TRUE(LastSearchCancelled());
  EXPECT_TRUE(TakeKey(w.cancel)) << "the key is left for the window";
  Search(3, u"moon");
  PostMessageW(w.cancel, WM_KEYUP, VK_LEFT, 0);
  EXPECT_EQ(Found(w.cancel), FileList{"no list"}) << "one tag too";
  TakeKey(w.cancel);
  EXPECT_EQ(Found(w.cancel), (FileList{"a1.mp3", "a2.ogg"})) << "each search starts uncancelled";
  PostMessageW(w.cancel, WM_KEYDOWN, VK_LEFT, 0);
  EXPECT_EQ(Found(nullptr), (FileList{"a1.mp3", "a2.ogg"})) << "without a cancel window keys count for nothing";
  TakeKey(w.cancel);
}

// The player's main window as far as its close goes: a close asked beneath a step is kept.
LRESULT CALLBACK ClosingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) return CloseRunsHere(window, wParam) ? 1 : 0;
  return DefWindowProcW(window, message, wParam, lParam);
}

// Another program's WM_CLOSE, sent while the query runs: the window's thread serves it as it
// waits, the player keeps it, and the search stops and the wait ends within its bound though
// the query never looks (one held by the library's write lock); the close then runs once the
// step is over.
TEST_F(SearchCancelling, ACloseSentAndKeptDuringTheWaitStopsTheSearchWithinABound) {
  WNDCLASSW type{};
  type.lpfnWndProc = ClosingWindowProc;
  type.lpszClassName = u"ZbSearchClosing";
  RegisterClassW(&type);
  Windows w;
  HWND player = CreateWindowExW(0, type.lpszClassName, u"player", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                nullptr);
  ASSERT_NE(player, nullptr);
  struct Sender {
    HWND to;
    DWORD_PTR answer = 2;
    static DWORD WINAPI Main(LPVOID parameter) {
      auto* self = static_cast<Sender*>(parameter);
      SendMessageTimeoutW(self->to, WM_CLOSE, 0, 0, SMTO_NORMAL, kBoundMs, &self->answer);
      return 0;
    }
  } sender{player};
  ResetSearchCancel();
  Watcher query{w.cancel, 0};
  HANDLE queryThread = CreateThread(nullptr, 0, Watcher::NeverAsks, &query, 0, nullptr);
  ASSERT_NE(queryThread, nullptr);
  DWORD took = 0;
  {
    const InterfaceStep step;
    HANDLE sendThread = CreateThread(nullptr, 0, Sender::Main, &sender, 0, nullptr);
    ASSERT_NE(sendThread, nullptr);
    const DWORD start = GetTickCount();
    WaitWatchingKeys(query.done, w.cancel);
    took = GetTickCount() - start;
    WaitForSingleObject(sendThread, kBoundMs);
    CloseHandle(sendThread);
    EXPECT_TRUE(CloseWaitsForLoop()) << "the close was kept for the loop";
  }
  EXPECT_LT(took, 5000u) << "the wait ended within a bound of the close";
  EXPECT_EQ(sender.answer, 0u) << "the sender was answered: kept, not run";
  CarryOutWaitingClose();
  EXPECT_FALSE(CloseWaitsForLoop()) << "carried out once the step was over";
  WaitForSingleObject(queryThread, 2 * kBoundMs);
  CloseHandle(queryThread);
  DestroyWindow(player);
}

}  // namespace
}  // namespace zb::testing
