// The animated selection of an UBERLIST: the bar glides from the old row to the new one with an
// ease-in while the list scrolls toward its target; each frame is composed in the back buffer
// and copied to the screen once.
#include <algorithm>

#include "uberlist_state.h"

namespace uberlist {
namespace {

constexpr UINT kFrameMs = 20;

void CopyWindowToBuffer(State& s) {
  if (!s.backDc) return;
  HDC window = GetDC(s.hwnd);
  if (!window) return;
  BitBlt(s.backDc, 0, 0, s.bar.right, s.client.bottom, window, 0, 0, SRCCOPY);
  ReleaseDC(s.hwnd, window);
}

// Redraws the rows that the bar covered at either of two positions.
void RedrawBetween(State& s, int barA, int barB) {
  const int top = std::min(barA, barB) + s.offset;
  const int bottom = std::max(barA, barB) + s.rowHeight - 1 + s.offset;
  if (s.rowHeight <= 0 || s.items.empty()) return;
  const int last = s.Count() - 1;
  const int first = std::clamp((top - s.offset) / s.rowHeight, 0, last);
  const int end = std::clamp((bottom - s.offset) / s.rowHeight, 0, last);
  RedrawRows(s, first, end);
}

}  // namespace

bool StartAnimation(State& s, int item, int dy) {
  if (!s.Valid(item) || !s.Valid(s.selected)) {
    StopAnimation(s);
    return false;
  }
  Animation& a = s.animation;
  const DWORD now = GetTickCount();
  if (!a.running) a.start = now;
  a.startOffset = s.offset;
  a.end = now + ((s.style & UBERLIST_MOVINGBAR) ? 200 : 1);
  a.targetOffset = s.offset - dy;
  if (!a.running) {
    a.bar = a.startBar = s.selected * s.rowHeight;
    a.running = true;
  } else {
    a.startBar = a.bar;
  }
  a.targetBar = item * s.rowHeight;
  CopyWindowToBuffer(s);
  SetTimer(s.hwnd, kTimerAnimation, kFrameMs, nullptr);
  return true;
}

void AnimationFrame(State& s) {
  Animation& a = s.animation;
  if (!a.running) {
    KillTimer(s.hwnd, kTimerAnimation);
    return;
  }
  const DWORD t = std::min(GetTickCount(), a.end);
  if (s.back) s.deferred = true;
  const int64_t span = std::max<int64_t>(1, static_cast<int64_t>(a.end) - a.start);
  const int64_t p = std::clamp<int64_t>(((static_cast<int64_t>(t) - a.start) * 1000) / span, 0, 1000);
  const int64_t e = (p * p) / 1000;
  const int oldBar = a.bar;
  a.bar = a.startBar + static_cast<int>(((a.targetBar - a.startBar) * e) / 1000);
  const int offset = a.startOffset + static_cast<int>(((a.targetOffset - a.startOffset) * e) / 1000);
  ScrollBy(s, s.offset - offset, true);
  UpdateWindow(s.hwnd);
  RedrawBetween(s, oldBar, a.bar);
  UpdateWindow(s.hwnd);
  FlushDeferred(s);
  if (t >= a.end) StopAnimation(s);
}

void StopAnimation(State& s) {
  KillTimer(s.hwnd, kTimerAnimation);
  Animation& a = s.animation;
  if (!a.running) return;
  const int oldBar = a.bar;
  a.bar = a.targetBar;
  RedrawBetween(s, oldBar, a.bar);
  a.running = false;
  UpdateWindow(s.hwnd);
}

}  // namespace uberlist
