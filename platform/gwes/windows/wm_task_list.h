// What the device's task list shows, by the shell's rule: the windows a user switches between
// and closes there. The desktop behind every program is the shell's and never among them.
#pragma once

namespace zb::wm {

struct WindowSlot;

// The class of the device's desktop (the Today screen's window).
inline constexpr char16_t kDesktopClass[] = u"DesktopExplorerWindow";

// A top-level window of no owner, shown by its own program, one that activates and is no tool
// window, with a caption to list it by, and not the desktop. The caller holds the segment lock.
bool TaskListShows(const WindowSlot& w);

}  // namespace zb::wm
