// A stand-in for the player's main window on a thread of its own (class "Zonbrel", shown, with
// the player's three words), for the tests of what the Today item says to the player: it answers
// the control message as it is told, replies to the title query as a player would (or as a
// broken one would), can hang on the next command, and writes down everything it got.
#pragma once
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "player_protocol.h"

namespace today_test {

struct Got {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  ULONG_PTR dwData = 0;
  std::u16string text = {};  // a WM_COPYDATA's text
};

// How the stand-in replies to the title query.
enum class Reply { Title, WrongId, TooBig, FromAnotherWindow, None };

class StandInPlayer {
 public:
  explicit StandInPlayer(bool setUp = true, bool visible = true) {
    thread_ = std::thread([this, setUp, visible] { Run(setUp, visible); });
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return window_ != nullptr || failed_; });
  }
  ~StandInPlayer() {
    Release();
    closing_ = true;
    if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
    thread_.join();
  }
  StandInPlayer(const StandInPlayer&) = delete;
  StandInPlayer& operator=(const StandInPlayer&) = delete;

  HWND window() const { return window_; }

  void Answer(int command, LRESULT value) {
    std::lock_guard lock(mutex_);
    answers_[command] = value;
  }
  void SetWords(LONG position, LONG length) {
    SetWindowLongW(window_, ZB_WNDWORD_POSITION, position);
    SetWindowLongW(window_, ZB_WNDWORD_LENGTH, length);
  }
  void SetTitle(std::u16string title) {
    std::lock_guard lock(mutex_);
    title_ = std::move(title);
  }
  void SetReply(Reply reply) {
    std::lock_guard lock(mutex_);
    reply_ = reply;
  }
  // The next control message blocks until Release.
  void HangNext() {
    std::lock_guard lock(mutex_);
    hang_ = true;
  }
  void Release() {
    std::lock_guard lock(mutex_);
    hang_ = false;
    released_.notify_all();
  }
  std::vector<Got> Take() {
    std::lock_guard lock(mutex_);
    std::vector<Got> got;
    got.swap(got_);
    return got;
  }
  // The control messages it got, as (wParam, lParam) pairs.
  std::vector<std::pair<WPARAM, LPARAM>> TakeCommands() {
    std::vector<std::pair<WPARAM, LPARAM>> commands;
    for (const Got& g : Take())
      if (g.message == WM_ZB_COMMAND) commands.emplace_back(g.wParam, g.lParam);
    return commands;
  }

 private:
  static StandInPlayer*& Current() {
    static StandInPlayer* current = nullptr;
    return current;
  }

  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    StandInPlayer* self = Current();
    if (self && message == WM_ZB_COMMAND) return self->OnCommand(wParam, lParam);
    if (self && message == WM_COPYDATA) return self->OnCopyData(window, wParam, reinterpret_cast<COPYDATASTRUCT*>(lParam));
    if (self && message == WM_CLOSE && !self->closing_) {  // written down; only the test's end closes it
      std::lock_guard lock(self->mutex_);
      self->got_.push_back({WM_CLOSE, wParam, lParam});
      return 0;
    }
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
  }

  LRESULT OnCommand(WPARAM wParam, LPARAM lParam) {
    std::unique_lock lock(mutex_);
    got_.push_back({WM_ZB_COMMAND, wParam, lParam});
    released_.wait(lock, [&] { return !hang_; });
    auto it = answers_.find(LOWORD(wParam));
    return it == answers_.end() ? 0 : it->second;
  }

  LRESULT OnCopyData(HWND window, WPARAM sender, COPYDATASTRUCT* data) {
    Got g{WM_COPYDATA, sender, 0, data ? data->dwData : 0};
    if (data && data->lpData) g.text.assign(static_cast<const char16_t*>(data->lpData), data->cbData / 2);
    std::u16string title;
    Reply reply;
    {
      std::lock_guard lock(mutex_);
      got_.push_back(g);
      title = title_;
      reply = reply_;
    }
    if (!data || data->dwData != ZB_COPYDATA_QUERY || reply == Reply::None) return 1;
    // A player's answer: its 260-character title buffer.
    std::vector<char16_t> buffer(reply == Reply::TooBig ? 5000 : 260, u'\0');
    std::copy(title.begin(), title.begin() + std::min(title.size(), buffer.size() - 1), buffer.begin());
    COPYDATASTRUCT answer{static_cast<ULONG_PTR>(reply == Reply::WrongId ? ZB_COPYDATA_QUERY + 1 : ZB_COPYDATA_QUERY),
                          static_cast<DWORD>(buffer.size() * 2), buffer.data()};
    HWND from = reply == Reply::FromAnotherWindow ? other_ : window;
    SendMessageW(reinterpret_cast<HWND>(sender), WM_COPYDATA, reinterpret_cast<WPARAM>(from), reinterpret_cast<LPARAM>(&answer));
    return 1;
  }

  void Run(bool setUp, bool visible) {
    WNDCLASSW klass{};
    klass.lpfnWndProc = Proc;
    klass.cbWndExtra = 12;
    klass.lpszClassName = ZB_PLAYER_CLASS;
    RegisterClassW(&klass);
    Current() = this;
    HWND window = CreateWindowExW(0, ZB_PLAYER_CLASS, ZB_PLAYER_CLASS, WS_POPUP | (visible ? WS_VISIBLE : 0), 0, 0, 10,
                                  10, nullptr, nullptr, nullptr, nullptr);
    other_ = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    if (window) {
      SetWindowLongW(window, ZB_WNDWORD_SIZE, setUp ? ZB_WNDWORD_SET_UP : 0);
      SetWindowLongW(window, ZB_WNDWORD_POSITION, 0);
      SetWindowLongW(window, ZB_WNDWORD_LENGTH, -1);
    }
    {
      std::lock_guard lock(mutex_);
      window_ = window;
      failed_ = window == nullptr;
    }
    ready_.notify_all();
    MSG msg;
    while (window && GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    if (other_) DestroyWindow(other_);
    Current() = nullptr;
    UnregisterClassW(ZB_PLAYER_CLASS, nullptr);
  }

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable ready_, released_;
  HWND window_ = nullptr;
  HWND other_ = nullptr;
  bool failed_ = false;
  bool hang_ = false;
  std::atomic<bool> closing_{false};
  std::map<int, LRESULT> answers_;
  std::u16string title_ = u"Stand-in title";
  Reply reply_ = Reply::Title;
  std::vector<Got> got_;
};

}  // namespace today_test
