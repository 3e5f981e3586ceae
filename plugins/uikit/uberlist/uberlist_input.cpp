// Stylus input of an UBERLIST: a tap selects and activates its row, a hold reports its progress
// and then the hold, a drag scrolls with the finger and flings on with momentum, bouncing back
// from past either end, a horizontal stroke is a swipe, and the bar can be dragged or tapped.
#include <algorithm>

#include "plugins/uikit/stylus_time.h"
#include "uberlist_state.h"

namespace uberlist {
namespace {

constexpr UINT kHoldMs = 1000;
constexpr UINT kHoldProgressMs = 250;
constexpr UINT kStepMs = 20;

int Extent(const State& s) { return s.bounds.bottom - s.bounds.top; }

POINT RowOnScreen(const State& s, int item) {
  POINT at{0, item * s.rowHeight + s.offset};
  ClientToScreen(s.hwnd, &at);
  return at;
}

void BarDrag(State& s, int y, bool redraw) {
  const int r = s.bar.bottom - s.thumb;
  if (s.thumb == 0 || r <= 0) return;
  int pos = std::clamp(y - s.thumb / 2, 0, r);
  if (s.style & UBERLIST_JUMPBAR) pos = BarToScroll(s, pos, r);
  const int target = -((0 - s.minOffset) * pos) / r;
  s.barDirty = true;
  if (target == s.offset) {
    if (redraw) InvalidateRect(s.hwnd, &s.bar, FALSE);
    return;
  }
  if (s.selected < 0 && s.Valid(0)) {
    SelectItem(s, 0);
    UpdateWindow(s.hwnd);
  }
  const bool tap = Extent(s) <= ((DpiY() + 24) * 2) / 96;
  if (!(tap && StartAnimation(s, s.selected, s.offset - target))) {
    StopAnimation(s);
    ScrollBy(s, s.offset - target, true);
    UpdateWindow(s.hwnd);
  }
}

void MomentumStep(State& s) {
  const DWORD now = GetTickCount();
  DWORD dt = now - s.accumulated.since;
  if (dt == 0) dt = 1;
  const int move = static_cast<int>((static_cast<int64_t>(s.velocity) * dt) / 1000);
  if (!ScrollBy(s, -move, false)) {
    s.velocity = 0;
    SetTimer(s.hwnd, kTimerBounce, kStepMs, nullptr);
  }
  const int64_t keep = std::max<int64_t>(0, 10000 - static_cast<int64_t>(dt) * 5);
  int next = static_cast<int>((static_cast<int64_t>(s.velocity) * keep) / 10000);
  // Always a step toward rest, whichever way the list moves.
  if (s.velocity != 0 && next == s.velocity) next += s.velocity > 0 ? -1 : 1;
  s.velocity = next;
  if (next == 0) {
    KillTimer(s.hwnd, kTimerMomentum);
  } else {
    s.accumulated.since = now;
  }
  UpdateWindow(s.hwnd);
}

void BounceStep(State& s) {
  const DWORD now = GetTickCount();
  DWORD dt = now - s.accumulated.since;
  if (dt == 0) dt = 1;
  const int over = s.overshoot;
  int step = static_cast<int>((static_cast<int64_t>(over) * dt) / 200);
  step = over > 0 ? std::clamp(step, 1, over) : over < 0 ? std::clamp(step, over, -1) : 0;
  if (ScrollBy(s, step, false)) {
    KillTimer(s.hwnd, kTimerBounce);
    ScrollBy(s, 0, true);
  } else {
    s.accumulated.since = now;
  }
  UpdateWindow(s.hwnd);
}

void HoldDone(State& s) {
  StopHoldTimers(s);
  const int item = s.pressed;
  if (item < 0) return;
  const POINT at = RowOnScreen(s, item);
  s.pressed = -1;
  // The press ended in the hold: a stroke after it is no swipe.
  s.held = true;
  SendPressNote(s, KIT_TOUCH_PRESS_CANCELLED, at, item);
  UpdateWindow(s.hwnd);
  SendPressNote(s, KIT_TOUCH_HOLD, at, item);
}

// The stylus message being handled at `at` came the whole hold after the press: the hold was
// made, whatever kept the thread from its timer.
bool HeldThrough(const State& s, POINT at) {
  DWORD time = 0;
  return s.pressed >= 0 && s.stamped && StylusTime(s.hwnd, at, &time) && time - s.holdFrom >= kHoldMs;
}

}  // namespace

void StopHoldTimers(State& s) {
  KillTimer(s.hwnd, kTimerHold);
  KillTimer(s.hwnd, kTimerHoldProgress);
}

void Activate(State& s, int item, POINT at) {
  NMITEMACTIVATE note{};
  note.iItem = item;
  note.ptAction = at;
  note.lParam = s.items[item].data;
  Notify(s, &note.hdr, static_cast<UINT>(LVN_ITEMACTIVATE));
}

int HitRow(const State& s, int y) {
  if (s.rowHeight <= 0 || y - s.offset < 0) return -1;
  const int row = (y - s.offset) / s.rowHeight;
  return s.Valid(row) ? row : -1;
}

bool RowVisible(const State& s, int item, bool partial) {
  const int top = item * s.rowHeight + s.offset;
  return partial ? top >= 1 - s.rowHeight && top <= s.client.bottom - 1 : top >= 0 && top <= s.client.bottom - s.rowHeight;
}

void SendPressNote(State& s, UINT code, POINT screen, int item) {
  NMRGINFO note{};
  note.ptAction = screen;
  note.dwItemSpec = static_cast<DWORD>(item);
  Notify(s, &note.hdr, code);
}

void CancelPress(State& s) {
  const int item = s.pressed;
  s.pressed = -1;
  if (item >= 0 && s.target) SendPressNote(s, KIT_TOUCH_PRESS_CANCELLED, RowOnScreen(s, item), item);
}

void OnPress(State& s, POINT at) {
  KillTimer(s.hwnd, kTimerMomentum);
  SetFocus(s.hwnd);
  NMHDR focus{};
  Notify(s, &focus, static_cast<UINT>(NM_SETFOCUS));
  s.down = s.last = at;
  s.bounds = RECT{at.x, at.y, at.x, at.y};
  s.downTime = GetTickCount();
  s.gesture = 0;
  s.held = false;
  s.buttonDown = true;
  // Each drag measures its own speed: what an earlier one left must not slow the next fling.
  s.accumulated = TouchDistance{0, s.downTime};
  KillTimer(s.hwnd, kTimerBounce);
  ScrollBy(s, 0, true);
  StopAnimation(s);
  SetCapture(s.hwnd);
  // A list that cannot scroll shows no bar, so the whole width stays rows.
  if (at.x >= s.bar.left && (s.style & UBERLIST_FINGER) && s.CanScroll()) {
    s.barDrag = true;
    BarDrag(s, at.y, true);
    return;
  }
  const int row = HitRow(s, at.y);
  s.pressed = row;
  if (row < 0) return;
  SelectItem(s, row);
  UpdateWindow(s.hwnd);
  s.holdFrom = s.downTime;
  s.stamped = StylusTime(s.hwnd, at, &s.holdFrom);
  // What is left of the hold since the press: at once when the thread took the press that late.
  const DWORD waited = s.downTime - s.holdFrom;
  SetTimer(s.hwnd, kTimerHold, waited < kHoldMs ? kHoldMs - waited : 1, nullptr);
  SetTimer(s.hwnd, kTimerHoldProgress, kHoldProgressMs, nullptr);
}

void OnMove(State& s, POINT at) {
  // Only a stylus that is down drags; a pointer passing over the list does nothing.
  if (!s.buttonDown) return;
  if (HeldThrough(s, at)) HoldDone(s);
  const int dy = at.y - s.last.y;
  s.last = at;
  s.bounds.left = std::min(s.bounds.left, at.x);
  s.bounds.right = std::max(s.bounds.right, at.x);
  s.bounds.top = std::min(s.bounds.top, at.y);
  s.bounds.bottom = std::max(s.bounds.bottom, at.y);
  if (s.barDrag) {
    BarDrag(s, at.y, false);
  } else if (s.style & UBERLIST_FINGER) {
    if (dy != 0) {
      ScrollBy(s, -dy, true);
      UpdateWindow(s.hwnd);
    }
    s.accumulated.Add(dy, GetTickCount());
    const UINT swipe = SwipeCode(s.down.x, at.x, s.client.right);
    if (swipe && !s.held && Extent(s) < 2 * s.rowHeight) {
      CancelPress(s);
      POINT screen = at;
      ClientToScreen(s.hwnd, &screen);
      SendPressNote(s, swipe, screen, -1);
      s.gesture = swipe;
    }
  }
  if (Extent(s) > s.rowHeight / 2) CancelPress(s);
}

void OnRelease(State& s, POINT at) {
  s.up = at;
  s.upTime = GetTickCount();
  if (HeldThrough(s, at)) HoldDone(s);
  if (s.buttonDown) {
    s.buttonDown = false;
    if (GetCapture() == s.hwnd) ReleaseCapture();
  }
  if (s.barDrag) {
    s.barDrag = false;
    BarDrag(s, at.y, true);
    return;
  }
  if (s.gesture != 0) return;
  const int pressed = s.pressed;
  StopHoldTimers(s);
  CancelPress(s);
  if (Extent(s) >= s.rowHeight / 2 && (s.style & UBERLIST_FINGER)) {
    const DWORD span = s.upTime - s.accumulated.since;
    if (span > 0) {
      s.velocity = static_cast<int>((static_cast<int64_t>(s.accumulated.distance) * 1000) / span);
      s.accumulated.since = GetTickCount();
      SetTimer(s.hwnd, kTimerMomentum, kStepMs, nullptr);
    } else {
      s.velocity = 0;
    }
  } else if (Extent(s) < s.rowHeight / 2 && s.Valid(pressed)) {
    Activate(s, pressed, at);
  }
}

void OnTimer(State& s, UINT_PTR id) {
  switch (id) {
    case kTimerHoldProgress:
      if (s.pressed >= 0 && s.target) {
        SendPressNote(s, KIT_TOUCH_HOLD_PROGRESS, RowOnScreen(s, s.pressed), s.pressed);
        UpdateWindow(s.hwnd);
      }
      break;
    case kTimerHold:
      HoldDone(s);
      break;
    case kTimerMomentum:
      MomentumStep(s);
      break;
    case kTimerBounce:
      BounceStep(s);
      break;
    case kTimerAnimation:
      AnimationFrame(s);
      break;
    case kTimerTypeAhead:
      KillTimer(s.hwnd, kTimerTypeAhead);
      s.typed.clear();
      break;
  }
}

}  // namespace uberlist
