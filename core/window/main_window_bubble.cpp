// The notification bubble's links in the main window: the shell tells the window which link or
// button of the bubble was tapped ("zb-10" to "zb-24") and the window runs the transport step.
// The notice carries pointers, so it is only taken from this thread (the shell's bubble runs on
// it); one sent from another thread or process is refused unread.
#include <aygshell.h>

#include "core/device/button_lock.h"
#include "core/window/main_window.h"
#include "core/window/main_window_neighbours.h"
#include "core/window/tray_icon.h"

namespace {

enum BubbleLink {
  kActivate = 10,
  kPlay = 11,
  kPause = 12,
  kStop = 13,
  kBack = 14,
  kNext = 15,
  kNothing = 16,
  kUnlock = 23,
  kDismiss = 24,
};

// dwReturn values the shell reads back: 1 keeps the bubble for the lock's own handling, 2 lets
// it go.
constexpr DWORD kKeepBubble = 1;
constexpr DWORD kBubbleDone = 2;

}  // namespace

LRESULT OnBubbleNotify(HWND window, WPARAM wParam, LPARAM lParam) {
  if (InSendMessage() || !lParam) return 0;
  auto* notice = reinterpret_cast<NMSHN*>(lParam);
  if (wParam != kBubbleId || notice->hdr.code != SHNN_LINKSEL || !notice->pszLink) return 0;
  int link = 0;
  if (swscanf(notice->pszLink, u"zb-%d", &link) != 1) return 0;
  switch (link) {
    case kActivate: RunTrayCommand(window, kTrayRestore); break;
    case kPlay:
    case kPause:
    case kStop:
    case kBack:
    case kNext: RunTrayCommand(window, kTrayPlay + (link - kPlay)); break;  // the tray menu's steps, in its order
    case kNothing:
    case kDismiss: break;
    case kUnlock:
      LeaveHoldMode();
      notice->dwReturn = kKeepBubble;
      return 0;
    default: return 0;
  }
  notice->dwReturn = kBubbleDone;
  return 1;
}
