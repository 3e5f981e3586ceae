// The search's cancel test: a key waiting for the cancel window stops the search. The library
// asks the test from a watcher thread of its own, whose queue is not the window's: so while a
// query runs, the window's thread waits in WaitWatchingKeys and notes the keys that arrive for
// the window, and the test, asked from elsewhere, answers from that note. A close posted to the
// thread (a signal's, a task list's), or one sent and kept by the player for its loop, stops it
// the same way: the close is the loop's to carry out. The wait ends within a bound of the key or
// the close, whether the query looks or not.
#include <atomic>

#include "plugins/gen/gen_plugin.h"
#include "plugins/gen/search/content_search.h"

namespace {

// How long the wait goes on once a close or a key came: the query looks at the cancel within a
// poll, unless it waits for the library (being written meanwhile) where it cannot look.
constexpr DWORD kCancelledSearchWaitMs = 1500;

std::atomic<HWND> g_keyWaitingFor{nullptr};
std::atomic<bool> g_cancelled{false};

// Looks without taking the message; the look also serves what other threads send this one.
bool CloseWaiting() {
  MSG message;
  return PeekMessageW(&message, nullptr, WM_CLOSE, WM_CLOSE, PM_NOREMOVE) != FALSE;
}

// A close another program sent is served by the looks before, and kept by the player: the
// player is asked after them.
bool KeyWaiting(HWND window) {
  MSG message;
  return PeekMessageW(&message, window, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE) != FALSE || CloseWaiting() ||
         PlayerCloseWaits(GenRecordAt(kSearchPlugin));
}

}  // namespace

int SearchCancelTest(DWORD code, DWORD_PTR context, DWORD_PTR, DWORD_PTR, DWORD* answer, DWORD* answerSize) {
  const HWND window = reinterpret_cast<HWND>(context);
  if (code != 1 || !window || !answer || !answerSize || *answerSize < sizeof(DWORD)) return E_FAIL;
  const bool waiting = GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId() ? KeyWaiting(window)
                                                                                          : g_keyWaitingFor.load() == window;
  if (!waiting) return E_FAIL;
  g_cancelled = true;
  *answer = 1;
  return 0;
}

bool WaitWatchingKeys(HANDLE done, HWND window) {
  g_keyWaitingFor = nullptr;
  DWORD woke = WAIT_OBJECT_0 + 1;
  DWORD wait = INFINITE;  // until a key or a close comes, which cancel the search
  DWORD cancelledAt = 0;
  while (window && woke == WAIT_OBJECT_0 + 1) {
    if (KeyWaiting(window)) {
      g_keyWaitingFor = window;
      if (wait == INFINITE) {
        cancelledAt = GetTickCount();
        wait = kCancelledSearchWaitMs;
      }
    }
    const DWORD spent = wait == INFINITE ? 0 : GetTickCount() - cancelledAt;
    if (spent >= wait) break;
    // Only what arrives after this look wakes the wait again, so a key seen once is not seen
    // over and over.
    const DWORD left = wait == INFINITE ? INFINITE : wait - spent;
    woke = MsgWaitForMultipleObjectsEx(1, &done, left, QS_KEY | QS_POSTMESSAGE | QS_SENDMESSAGE, 0);
  }
  if (!window) woke = WaitForSingleObject(done, kCancelledSearchWaitMs);
  g_keyWaitingFor = nullptr;
  return woke == WAIT_OBJECT_0 || WaitForSingleObject(done, 0) == WAIT_OBJECT_0;
}

bool LastSearchCancelled() { return g_cancelled.load(); }

void ResetSearchCancel() {
  g_cancelled = false;
  g_keyWaitingFor = nullptr;
}
