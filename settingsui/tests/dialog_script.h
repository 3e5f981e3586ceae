// Drives the program's modal dialogs from inside their own message loops: each step runs from a
// message posted to a hidden window of the test, so a script taps, types and presses while the
// dialog is up, waits for a dialog that comes up later, and stops with Cancel when the dialog
// outlives it. Message boxes are answered in advance through the platform's script
// (gwes/dialogs/message_box.h).
#pragma once
#include <commctrl.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace zb::testing {

using DialogStep = std::function<void()>;

class DialogScript {
 public:
  DialogScript() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = u"DialogScriptDriver";
    RegisterClassW(&wc);
    driver_ = CreateWindowExW(0, u"DialogScriptDriver", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  }
  ~DialogScript() { DestroyWindow(driver_); }
  HWND owner() const { return driver_; }
  // Steps follow each other on a short timer instead of posted messages, so that stylus and key
  // input (which waits behind posted messages) is handled between them.
  void Paced() { paced_ = true; }

  // Runs `show` (which opens the dialog) with the steps played one per posted message.
  template <class Show>
  auto Run(std::vector<DialogStep> steps, Show show) {
    Current() = this;
    steps_ = std::move(steps);
    next_ = 0;
    idle_ = 0;
    waits_ = 0;
    Next();
    auto result = show();
    Current() = nullptr;
    EXPECT_EQ(next_, steps_.size()) << "the dialog closed before the script ended";
    return result;
  }

  // The front page of the window of that title when it is up; otherwise the step runs again on
  // the next tick (for dialogs that open after a delay, such as behind a held stylus).
  static HWND Await(LPCWSTR title) {
    HWND page = Page(title);
    if (!page) NotYet();
    return page;
  }
  // The running step is run again on the next tick (it waits for something to happen).
  static void NotYet() {
    if (Current()) Current()->again_ = true;
  }

  // The front sheet's page (the dialog itself for a plain dialog).
  static HWND Page(LPCWSTR title) {
    HWND top = FindWindowW(nullptr, title);
    if (!top) return nullptr;
    HWND page = PropSheet_GetCurrentPageHwnd(top);
    return page ? page : top;
  }
  static void Command(HWND window, int id, WORD code = BN_CLICKED) {
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
  }

 private:
  static constexpr UINT kStep = WM_APP + 11;
  static constexpr int kMostWaits = 1500;
  static DialogScript*& Current() {
    static DialogScript* current = nullptr;
    return current;
  }
  void Next() {
    // Once the steps are done the ticks only wait for the dialog to close: on the timer, so that a
    // dialog that pumps its own messages meanwhile (a save waiting for the file's news) still
    // gets seconds, not a burst of posted ticks.
    if (paced_ || again_ || next_ >= steps_.size())
      SetTimer(driver_, kStep, 20, nullptr);
    else
      PostMessageW(driver_, kStep, 0, 0);
  }
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const bool step = message == kStep || (message == WM_TIMER && wParam == kStep);
    if (!step) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_TIMER) KillTimer(window, kStep);
    DialogScript* s = Current();
    if (!s) return 0;
    if (s->next_ < s->steps_.size()) {
      const size_t at = s->next_++;
      s->again_ = false;
      s->steps_[at]();
      if (s->again_ && s->next_ == at + 1) {
        s->next_ = at;
        if (++s->waits_ > kMostWaits) {
          ADD_FAILURE() << "step " << at << ": its window did not come up";
          s->next_ = s->steps_.size();
        }
      }
    } else if (++s->idle_ > 300) {
      ADD_FAILURE() << "the dialog did not close";
      for (HWND w = GetForegroundWindow(); w; w = GetWindow(w, GW_OWNER)) PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
      return 0;
    }
    s->Next();
    return 0;
  }

  HWND driver_ = nullptr;
  bool paced_ = false;
  std::vector<DialogStep> steps_;
  size_t next_ = 0;
  int idle_ = 0;
  int waits_ = 0;
  bool again_ = false;
};

}  // namespace zb::testing
