// Keys of an UBERLIST: Up and Down with acceleration while held and wrap or a move to the next
// control at the ends, Enter as a press of the selected row (held, it is a hold), and type-ahead
// that finds rows by their first letters.
#include <algorithm>

#include "uberlist_state.h"

namespace uberlist {
namespace {

constexpr UINT kHoldMs = 1000;
constexpr UINT kHoldProgressMs = 250;
constexpr UINT kTypeAheadMs = 1000;

bool SiblingVisible(HWND hwnd) {
  for (HWND w = GetWindow(hwnd, GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT))
    if (IsWindowVisible(w)) return true;
  for (HWND w = GetWindow(hwnd, GW_HWNDPREV); w; w = GetWindow(w, GW_HWNDPREV))
    if (IsWindowVisible(w)) return true;
  return false;
}

void Deselect(State& s, int item) {
  if (item != s.selected || !s.Valid(item)) return;
  s.selected = -1;
  RedrawRows(s, item, item);
}

// Up on the first row or Down on the last: leave for the neighbouring control, or wrap round.
void Wrap(State& s, bool up) {
  StopAnimation(s);
  const int n = s.Count();
  if (s.selected != -1 && SiblingVisible(s.hwnd)) {
    SendMessageW(GetParent(s.hwnd), WM_NEXTDLGCTL, up ? 1 : 0, 0);
    return;
  }
  const int to = up ? n - 1 : 0;
  Deselect(s, up ? 0 : n - 1);
  SelectItem(s, to);
  EnsureVisible(s, to, false);
  UpdateWindow(s.hwnd);
}

void SelectAtLine(State& s, int y) {
  const int row = HitRow(s, y);
  if (row < 0) return;
  StopAnimation(s);
  SelectItem(s, row);
  UpdateWindow(s.hwnd);
  EnsureVisible(s, row, false);
}

void MoveTo(State& s, int m, int dy) {
  const bool started = StartAnimation(s, m, dy);
  SelectItem(s, m);
  if (!started) EnsureVisible(s, m, false);
}

int Centre(const State& s, int y) { return s.rowHeight / 2 - s.client.bottom / 2 + y; }

void KeyUp(State& s, bool repeat) {
  const int sel = s.selected;
  const int n = s.Count();
  if ((sel == -1 || (sel == 0 && n >= 2)) && !repeat && (s.style & UBERLIST_KEYWRAP)) return Wrap(s, true);
  if (sel <= 0) return;
  const int m = std::max(0, sel - s.step - 1);
  if (!s.animation.running && !RowVisible(s, sel, true)) return SelectAtLine(s, s.client.bottom - 1);
  const int y = m * s.rowHeight + s.offset;
  int dy = 0;
  if (y + s.rowHeight / 2 < s.client.bottom / 2 && !s.buttonDown) {
    if (s.style & UBERLIST_CENTRE) {
      dy = Centre(s, y);
    } else if (y < 0) {
      dy = y;
    }
  }
  MoveTo(s, m, dy);
}

void KeyDown(State& s, bool repeat) {
  const int sel = s.selected;
  const int n = s.Count();
  if ((sel == -1 || (sel == n - 1 && n >= 2)) && !repeat && (s.style & UBERLIST_KEYWRAP)) return Wrap(s, false);
  if (sel >= n) return;
  const int m = std::min(sel + s.step + 1, n - 1);
  if (sel != -1 && m >= 0 && (s.animation.running || RowVisible(s, sel, true))) {
    const int y = m * s.rowHeight + s.offset;
    int dy = 0;
    if (y + s.rowHeight / 2 > s.client.bottom / 2 && !s.buttonDown) {
      if (s.style & UBERLIST_CENTRE) {
        dy = Centre(s, y);
      } else if (y > s.client.bottom - s.rowHeight) {
        dy = s.rowHeight - s.client.bottom + y;
      }
    }
    return MoveTo(s, m, dy);
  }
  SelectAtLine(s, 0);
}

int Find(HWND list, int start, const std::u16string& text) {
  LVFINDINFOW find{};
  find.flags = LVFI_STRING | LVFI_PARTIAL | LVFI_WRAP;
  find.psz = text.c_str();
  return UberListFindItem(list, start, &find);
}

}  // namespace

void OnKeyDown(State& s, UINT key, LPARAM data) {
  KillTimer(s.hwnd, kTimerMomentum);
  const bool repeat = data & (1 << 30);
  if (repeat) {
    ++s.repeats;
    // Below one row a page there is nothing to speed up by.
    const int perPage = s.rowHeight > 0 ? s.client.bottom / s.rowHeight : 0;
    if (perPage >= 1 && s.repeats % perPage == 0) ++s.step;
  } else {
    s.repeats = 0;
    s.step = 0;
  }
  switch (key) {
    case VK_UP:
      KeyUp(s, repeat);
      break;
    case VK_DOWN:
      KeyDown(s, repeat);
      break;
    case VK_RETURN:
      if (s.selected < 0) break;
      StopAnimation(s);
      if (s.pressed < 0) {
        s.pressed = s.selected;
        SetTimer(s.hwnd, kTimerHold, kHoldMs, nullptr);
        SetTimer(s.hwnd, kTimerHoldProgress, kHoldProgressMs, nullptr);
      }
      break;
  }
}

void OnKeyUp(State& s, UINT key) {
  if (key != VK_RETURN) return;
  StopHoldTimers(s);
  const int pressed = s.pressed;
  CancelPress(s);
  if (s.Valid(pressed)) Activate(s, pressed, POINT{0, pressed * s.rowHeight + s.offset});
}

void OnChar(State& s, WCHAR c) {
  s.typed += c;
  int match = Find(s.hwnd, s.selected, s.typed);
  if (match < 0) {
    const bool sameLetter = std::all_of(s.typed.begin(), s.typed.end() - 1, [c](WCHAR t) { return t == c; });
    if (s.typed.size() > 1 && !sameLetter) {
      SetTimer(s.hwnd, kTimerTypeAhead, kTypeAheadMs, nullptr);
      return;
    }
    // The same letter again steps on to the next row that starts with it, round past the end.
    const int next = s.Count() > 0 ? (s.selected + 1) % s.Count() : 0;
    match = Find(s.hwnd, next, std::u16string(1, c));
  }
  if (s.Valid(match)) {
    const int dy = Centre(s, match * s.rowHeight + s.offset);
    if (!StartAnimation(s, match, dy)) EnsureVisible(s, match, false);
    SelectItem(s, match);
  }
  SetTimer(s.hwnd, kTimerTypeAhead, kTypeAheadMs, nullptr);
}

}  // namespace uberlist
