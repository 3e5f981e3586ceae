// The task list's rule (see wm_task_list.h), read from the device's window table, so every
// program asks it of any program's window alike.
#include "gwes/windows/wm_task_list.h"

#include "gwes/windows/wm_segment.h"
#include "gwes/windows/wm_session.h"

namespace zb::wm {

bool TaskListShows(const WindowSlot& w) {
  if (w.parent || w.owner || !(w.style & WS_VISIBLE) || (w.exStyle & (WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW)))
    return false;
  if (!w.title[0] || w.shownByOther) return false;
  return !SameName(w.className, kDesktopClass);
}

}  // namespace zb::wm
