// The box that goes once what it says is no longer true (see withdrawable_box.h).
#include "core/common/withdrawable_box.h"

#include <algorithm>

namespace {

// The top-level windows of this thread that `owner` owns.
std::vector<HWND> OwnedWindows(HWND owner) {
  std::vector<HWND> owned;
  const DWORD thread = GetCurrentThreadId();
  for (HWND w = owner ? GetWindow(owner, GW_HWNDFIRST) : nullptr; w; w = GetWindow(w, GW_HWNDNEXT))
    if (GetWindow(w, GW_OWNER) == owner && GetWindowThreadProcessId(w, nullptr) == thread) owned.push_back(w);
  return owned;
}

}  // namespace

int WithdrawableBox::Show(HWND owner, const std::u16string& subject, LPCWSTR text, LPCWSTR caption, UINT type) {
  // A box shown from inside this one's loop is no box of this subject.
  if (showing_) return MessageBoxW(owner, text, caption, type);
  owner_ = owner;
  subject_ = subject;
  before_ = OwnedWindows(owner);
  showing_ = true;
  const int answer = MessageBoxW(owner, text, caption, type);
  showing_ = false;
  before_.clear();
  return answer;
}

void WithdrawableBox::Withdraw(const std::u16string& subject) {
  if (!showing_ || _wcsicmp(subject.c_str(), subject_.c_str()) != 0) return;
  HWND box = nullptr;
  int added = 0;
  for (HWND w : OwnedWindows(owner_)) {
    if (std::find(before_.begin(), before_.end(), w) != before_.end()) continue;
    box = w;
    ++added;
  }
  // Another new window of the owner may be a box shown over this one: neither is closed then.
  if (added == 1) SendMessageW(box, WM_CLOSE, 0, 0);
}
