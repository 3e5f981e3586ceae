// A thread of the test program that serves its own window's queue, for the tests of waits for
// another thread made while holding a critical section: the thread that is waited for, and may
// take the section.
#pragma once
#include <windows.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "device/device.h"
#include "testing/deadline.h"
#include "window_support.h"

namespace wtest {

inline bool WithinBound(const std::function<bool()>& done) {
  for (const zb::testing::Deadline deadline; !deadline.Passed(); Sleep(1)) {
    if (done()) return true;
  }
  return done();
}

// How many times `line` stands in the program's debug log.
inline int LoggedTimes(const std::string& line) {
  std::ifstream in(zb::device::StateFolder() / "debug.log");
  std::stringstream text;
  text << in.rdbuf();
  const std::string log = text.str();
  int n = 0;
  for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
  return n;
}

inline std::atomic<int> g_hookRuns{0};

inline LRESULT CALLBACK CountKey(int code, WPARAM wParam, LPARAM lParam) {
  ++g_hookRuns;
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// A thread with a window and a keyboard hook, serving its queue until the object goes. `first`
// runs there before it serves: where the thread takes a section, or waits for one.
class Receiver {
 public:
  explicit Receiver(std::function<void()> first = {}) {
    thread_ = std::thread([this, first] {
      window_ = Make(0);
      hook_ = SetWindowsHookExW(WH_KEYBOARD_LL, CountKey, nullptr, 0);
      tid_ = GetCurrentThreadId();
      if (first) first();
      serving_ = true;
      while (MsgWaitForMultipleObjectsEx(1, &stop_, 20000, QS_ALLINPUT, 0) != WAIT_OBJECT_0) Pump();
      UnhookWindowsHookEx(hook_);
      DestroyWindow(window_);
    });
    WithinBound([this] { return tid_.load() != 0; });
  }
  ~Receiver() {
    SetEvent(stop_);
    thread_.join();
    CloseHandle(stop_);
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;

  HWND window() const { return window_; }
  int32_t tid() const { return static_cast<int32_t>(tid_.load()); }
  bool WaitServing() const { return WithinBound([this] { return serving_.load(); }); }

 private:
  HANDLE stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<HWND> window_{nullptr};
  HHOOK hook_ = nullptr;
  std::atomic<DWORD> tid_{0};
  std::atomic<bool> serving_{false};
  std::thread thread_;
};

}  // namespace wtest
