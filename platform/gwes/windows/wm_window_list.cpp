/*
 * Walks the shared table depth-first under its lock, a parent before its children, each child's
 * depth one more than its parent's.
 */
#include "gwes/windows/wm_window_list.h"

#include <cstring>

#include "gwes/windows/wm_links.h"
#include "gwes/windows/wm_session.h"

namespace zb::wm {

namespace {

void Add(Segment& s, uint32_t i, int depth, std::vector<ListedWindow>& out) {
  const WindowSlot& w = s.windows[i];
  ListedWindow listed{HandleOf(s, w), depth, w.pid, w.tid, w.className, w.title, ShownOnScreen(s, w), w.style, {}};
  // Whole 32-bit words only: extraBytes 10 gives the words at 0 and 4 and drops bytes 8 and 9.
  for (uint32_t at = 0; at + 4 <= w.extraBytes; at += 4) {
    uint32_t v;
    std::memcpy(&v, w.extra + at, 4);
    listed.words.push_back(v);
  }
  out.push_back(std::move(listed));
  for (uint32_t c = w.firstChild; c != kNone; c = s.windows[c].next) Add(s, c, depth + 1, out);
}

}  // namespace

std::vector<ListedWindow> ListWindows() {
  std::vector<ListedWindow> out;
  Segment& s = *CurrentSession().seg;
  Locked lock(s);
  // Swept first, so windows of dead processes are not listed.
  SweepDead(s);
  for (uint32_t i = s.topFirst; i != kNone; i = s.windows[i].next) Add(s, i, 0, out);
  return out;
}

}  // namespace zb::wm
