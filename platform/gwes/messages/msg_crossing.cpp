// The rule of what crosses from another process into a window's procedure (msg_crossing.h). A
// window nobody thought of is safe the day it is written: it takes nothing from other programs
// until its class says what, and how it carries it. Nothing the sender sets says a message is the
// system's: what the system sends across is told from the window's own state.
#include "gwes/messages/msg_crossing.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "device/device.h"
#include "device/text.h"
#include "gwes/controls/system_classes.h"
#include "gwes/messages/msg_marshal.h"
#include "gwes/windows/wm_segment.h"
#include "gwes/windows/wm_task_list.h"

namespace zb::wm {
namespace {

// What the system sends every program's windows from wherever it runs: a liveness probe, the
// titles the task list reads (carried as copies), a changed setting told to every window, and the
// help the shell asks a window for.
constexpr UINT kEveryWindowTakes[] = {WM_NULL, WM_GETTEXT, WM_GETTEXTLENGTH, WM_SETTINGCHANGE, WM_HELP};

bool Carries(UINT message) {
  return message == WM_COPYDATA || PointerMessageOf(message, nullptr).how != Carried::Value;
}

// The window as the device's table has it, read once under the segment's lock.
struct Seen {
  bool live = false;
  bool taskListed = false;  // a task list shows it (wm_task_list.h)
  RECT rect{};
  uint32_t style = 0, exStyle = 0;
};

Seen Look(HWND hwnd) {
  Seen seen;
  Segment& s = *CurrentSession().seg;
  Locked lock(s);
  const WindowSlot* w = Slot(s, hwnd);
  if (!w) return seen;
  seen.live = true;
  seen.rect = w->rect;
  seen.style = w->style;
  seen.exStyle = w->exStyle;
  seen.taskListed = TaskListShows(*w);
  return seen;
}

// The news the system sends another program's window when a program moves, sizes or enables it:
// taken when it tells what the window now is, so it can never tell the window anything else.
bool IsSystemNews(const Seen& w, const Foreign& m) {
  switch (m.message) {
    case WM_MOVE:
      return m.wParam == 0 && m.lParam == MAKELPARAM(w.rect.left, w.rect.top);
    case WM_SIZE:
      return m.wParam == SIZE_RESTORED &&
             m.lParam == MAKELPARAM(w.rect.right - w.rect.left, w.rect.bottom - w.rect.top);
    case WM_ENABLE:
      return m.lParam == 0 && m.wParam == static_cast<WPARAM>((w.style & WS_DISABLED) ? FALSE : TRUE);
    default:
      return false;
  }
}

// The shell bar's commands: its ok for a dialog or a window that shows an ok in its title, and a
// dialog's cancel. Nothing else of a command (a control's id, its notification) comes from outside.
bool IsShellBarCommand(const Window& window, const Seen& w, const Foreign& m) {
  if (m.message != WM_COMMAND || m.lParam != 0) return false;
  const bool dialog = window.cls && _wcsicmp(window.cls->name.c_str(), kDialogClass) == 0;
  if (m.wParam == IDOK) return dialog || (w.exStyle & WS_EX_CAPTIONOKBTN);
  return m.wParam == IDCANCEL && dialog;
}

std::mutex g_callbacksLock;
std::set<std::pair<HWND, UINT>> g_callbacks;

bool IsShellCallback(const Window& window, const Foreign& m) {
  if (m.lParam != WM_LBUTTONDOWN && m.lParam != WM_LBUTTONUP) return false;
  std::lock_guard guard(g_callbacksLock);
  return g_callbacks.count({window.hwnd, m.message}) != 0;
}

// The refusals' log: the first of each kind (a class's message, or a thread post of a number) is
// written as it comes; the rest are counted and told in one line at most every ten seconds, so a
// program that sends without end costs the receiver a count, not a write.
class RefusalLog {
 public:
  void Refused(const WindowClass* cls, UINT message, int32_t fromPid) {
    std::string first, summary;
    {
      std::lock_guard guard(lock_);
      const uint64_t now = kernel::NowMs();
      const Kind kind{cls, message};
      auto it = kinds_.find(kind);
      if (it == kinds_.end() && kinds_.size() < kMostKinds) {
        kinds_.emplace(kind, 0);
        first = Line(cls, message, fromPid);
      } else {
        ++unsaid_;
        if (now - lastSummary_ >= kSummaryEveryMs) {
          summary = "gwes: " + std::to_string(unsaid_) + " more messages from other processes refused\r\n";
          unsaid_ = 0;
          lastSummary_ = now;
        }
      }
    }
    if (!first.empty()) device::DebugLog(first);
    if (!summary.empty()) device::DebugLog(summary);
  }

 private:
  using Kind = std::pair<const WindowClass*, UINT>;
  static constexpr size_t kMostKinds = 4096;
  static constexpr uint64_t kSummaryEveryMs = 10000;

  static std::string Line(const WindowClass* cls, UINT message, int32_t fromPid) {
    const std::string to = cls ? "a window of class " + ToUtf8(cls->name) : std::string("a thread");
    return "gwes: message " + std::to_string(message) + " to " + to + " from process " + std::to_string(fromPid) +
           " refused\r\n";
  }

  std::mutex lock_;
  std::map<Kind, uint64_t> kinds_;
  uint64_t unsaid_ = 0;
  uint64_t lastSummary_ = 0;
};

RefusalLog& Refusals() {
  static RefusalLog* log = new RefusalLog;  // used by threads still running at exit
  return *log;
}

}  // namespace

bool ValidCrossing(const ZB_CROSSING* crossing, UINT count) {
  if (count && !crossing) return false;
  for (UINT i = 0; i < count; ++i) {
    const ZB_CROSSING& c = crossing[i];
    const bool carried = Carries(c.message);
    if (c.how == ZBCROSS_COPIED ? !carried || PointerMessageOf(c.message, nullptr).how == Carried::Refused
                                : (c.how != ZBCROSS_VALUES && c.how != ZBCROSS_CHECKED) || carried)
      return false;
  }
  return true;
}

bool TakesFromOtherProcess(const Window& window, const Foreign& m) {
  if (std::find(std::begin(kEveryWindowTakes), std::end(kEveryWindowTakes), m.message) != std::end(kEveryWindowTakes))
    return true;
  const WindowClass* cls = window.cls.get();
  if (cls && std::any_of(cls->crossing.begin(), cls->crossing.end(),
                         [&](const ZB_CROSSING& c) { return c.message == m.message; }))
    return true;
  if (ControlTakes(cls ? cls->name.c_str() : u"", m.message)) return true;
  const Seen seen = Look(window.hwnd);
  if (seen.live) {
    // The task list's close reaches the windows it shows; a program's workers and hidden windows,
    // and the device's desktop, close only from inside their program, unless their class
    // declared the close.
    if (m.message == WM_CLOSE && seen.taskListed) return true;
    if (IsSystemNews(seen, m) || IsShellBarCommand(window, seen, m) || IsShellCallback(window, m)) return true;
  }
  Refusals().Refused(cls, m.message, m.fromPid);
  return false;
}

void RefuseThreadPost(const Foreign& m) { Refusals().Refused(nullptr, m.message, m.fromPid); }

void TakeShellCallback(HWND owner, UINT message) {
  std::lock_guard guard(g_callbacksLock);
  g_callbacks.insert({owner, message});
}

}  // namespace zb::wm
