// A program's windows freed by the layer, not destroyed by the program, leave their picture on
// the screen: nobody paints over it unless the windows beneath are told to.
#include "gwes/windows/wm_ended.h"

#include <atomic>
#include <string_view>

#include "gwes/messages/msg_core.h"
#include "gwes/windows/wm_links.h"

namespace zb::wm {
namespace {

std::atomic<void (*)()> gRemakeBar{nullptr};

bool Overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

uint64_t PackPoint(LONG low, LONG high) { return static_cast<uint32_t>(low) | static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32; }

}  // namespace

Shows WhatTheQueueShows(Segment& s, uint32_t q) {
  Shows shows;
  for (uint32_t i = s.topFirst; i != kNone; i = s.windows[i].next) {
    const WindowSlot& w = s.windows[i];
    if (!w.live || w.queue != q) continue;
    // A bar hidden under its program's full-screen window is the device's bar all the same.
    if (std::u16string_view(w.className) == kNavigationBarClass) shows.bar = true;
    if (w.style & WS_VISIBLE) UnionRect(&shows.area, &shows.area, &w.rect);
  }
  return shows;
}

void TellTheLiving(Segment& s, const Shows& left) {
  const uint64_t area[4] = {PackPoint(left.area.left, left.area.top), PackPoint(left.area.right, left.area.bottom), 0, 0};
  const bool uncovered = !IsRectEmpty(&left.area);
  int32_t told[kMaxQueues];
  uint32_t toldCount = 0;
  for (uint32_t i = s.topFirst; i != kNone; i = s.windows[i].next) {
    const WindowSlot& w = s.windows[i];
    if (!w.live || w.queue >= kMaxQueues || !s.queues[w.queue].live || !(w.style & WS_VISIBLE))
      continue;
    const uint64_t hwnd = HwndValue(HandleOf(s, w));
    if (uncovered && Overlap(w.rect, left.area)) QueueInternalLocked(s, w.queue, Internal::Uncover, hwnd, area);
    if (!left.bar) continue;
    uint32_t k = 0;
    while (k < toldCount && told[k] != w.pid) ++k;
    if (k < toldCount || toldCount == kMaxQueues) continue;
    told[toldCount++] = w.pid;
    QueueInternalLocked(s, w.queue, Internal::BarGone, hwnd, {0, 0, 0, 0});
  }
}

void OnNavigationBarGone(void (*remake)()) { gRemakeBar.store(remake); }

void RemakeNavigationBar() {
  if (auto remake = gRemakeBar.load()) remake();
}

}  // namespace zb::wm
