// The search's cancel test: a key waiting for the cancel window stops the search. The library
// asks the test from a watcher thread of its own, whose queue is not the window's: so while a
// query runs, the window's thread waits in WaitWatchingKeys and notes the keys that arrive for
// the window, and the test, asked from elsewhere, answers from that note.
#include <atomic>

#include "plugins/gen/search/content_search.h"

namespace {

std::atomic<HWND> g_keyWaitingFor{nullptr};
std::atomic<bool> g_cancelled{false};

// Looks without taking the message; the look also serves what other threads send this one.
bool KeyWaiting(HWND window) {
  MSG message;
  return PeekMessageW(&message, window, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE) != FALSE;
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

void WaitWatchingKeys(HANDLE done, HWND window) {
  g_keyWaitingFor = nullptr;
  DWORD woke = WAIT_OBJECT_0 + 1;
  while (window && woke == WAIT_OBJECT_0 + 1) {
    if (KeyWaiting(window)) g_keyWaitingFor = window;
    // Only what arrives after this look wakes the wait again, so a key seen once is not seen
    // over and over.
    woke = MsgWaitForMultipleObjectsEx(1, &done, INFINITE, QS_KEY | QS_POSTMESSAGE | QS_SENDMESSAGE, 0);
  }
  if (woke != WAIT_OBJECT_0) WaitForSingleObject(done, INFINITE);
  g_keyWaitingFor = nullptr;
}

bool LastSearchCancelled() { return g_cancelled.load(); }

void ResetSearchCancel() {
  g_cancelled = false;
  g_keyWaitingFor = nullptr;
}
