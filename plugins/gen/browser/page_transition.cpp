// The browse window's page transition (see the header): the list window itself moves, driven by
// timer 4, and goes back to its place when the time is up or the selection changed meanwhile.
#include "plugins/gen/browser/page_transition.h"

#include "plugins/gen/browser/browse_list.h"
#include "plugins/gen/browser/browse_window.h"

namespace {

// The slide's length in milliseconds.
constexpr int kDuration = 300;

// Shared by the functions below between TakeSnapshot and EndPageTransition.
struct Transition {
  HBITMAP snapshot = nullptr;
  bool commandMarked = false;
  bool running = false;
  bool back = false;
  DWORD start = 0;
  int selection = -1;
};
Transition g_transition;

}  // namespace

// Quadratic ease-in for the first half, ease-out for the second: t = 75 gives 37, t = 150 gives
// 150, t = 225 gives 300 - 11250 / 300 = 263.
int TransitionProgress(int t) {
  const int d = kDuration, h = kDuration / 2;
  if (t < 0) return 0;
  const int e = t < h ? t * t / h : d - 2 * (d - t) * (d - t) / d;
  return e > d ? d : e;
}

int TransitionOffset(int t, int width, bool back) {
  // Moves from `width` to 0: width 400 at t = 150 gives 400 - 150 * 400 / 300 = 200. Going back
  // negates it so the list comes in from the left.
  const int offset = width - TransitionProgress(t) * width / kDuration;
  return back ? -offset : offset;
}

// Consumed by the next StartPageTransition, so it covers one step only.
void MarkStepAsCommand() { g_transition.commandMarked = true; }

void TakeSnapshot(HWND dialog) {
  HWND list = GetDlgItem(dialog, kListControl);
  // A snapshot from an earlier step is freed first; a missing or empty list leaves none, which
  // later keeps the step from sliding.
  if (g_transition.snapshot) DeleteObject(g_transition.snapshot);
  g_transition.snapshot = nullptr;
  RECT r{};
  if (!list || !GetClientRect(list, &r) || r.right <= 0 || r.bottom <= 0) return;
  HDC screen = GetDC(list);
  HDC memory = CreateCompatibleDC(screen);
  g_transition.snapshot = CreateCompatibleBitmap(screen, r.right, r.bottom);
  if (g_transition.snapshot) {
    HGDIOBJ old = SelectObject(memory, g_transition.snapshot);
    BitBlt(memory, 0, 0, r.right, r.bottom, screen, 0, 0, SRCCOPY);
    SelectObject(memory, old);
  }
  DeleteDC(memory);
  ReleaseDC(list, screen);
}

void StartPageTransition(HWND dialog, bool allowed, bool back) {
  const bool command = g_transition.commandMarked;
  // Cleared before any check, so the mark never carries over to a later step.
  g_transition.commandMarked = false;
  if (!allowed || command || RowCount() == 0 || !g_transition.snapshot || !IsWindowVisible(dialog)) {
    EndPageTransition(dialog);
    return;
  }
  g_transition.running = true;
  g_transition.back = back;
  g_transition.start = GetTickCount();
  g_transition.selection = SelectedRow();
  // A 1 ms timer drives the steps; the first step runs at once so the list starts off to the side.
  SetTimer(dialog, kTimerTransition, 1, nullptr);
  StepPageTransition(dialog);
}

void StepPageTransition(HWND dialog) {
  if (!g_transition.running) return;
  const int t = static_cast<int>(GetTickCount() - g_transition.start);
  // Ends at the full duration, or early when the selection moved away from the row selected at the
  // start.
  if (t >= kDuration || SelectedRow() != g_transition.selection) {
    EndPageTransition(dialog);
    return;
  }
  HWND list = GetDlgItem(dialog, kListControl);
  RECT r{};
  GetWindowRect(list, &r);
  // Screen coordinates turned into the dialog's; only the left edge is moved, the top is kept.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  const int width = r.right - r.left;
  SetWindowPos(list, nullptr, TransitionOffset(t, width, g_transition.back), r.top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void EndPageTransition(HWND dialog) {
  // The timer and the snapshot go in every case; the list is laid out again and repainted only
  // when a slide was running.
  KillTimer(dialog, kTimerTransition);
  if (g_transition.snapshot) DeleteObject(g_transition.snapshot);
  g_transition.snapshot = nullptr;
  if (!g_transition.running) return;
  g_transition.running = false;
  LayOutBrowseWindow(dialog);
  InvalidateRect(GetDlgItem(dialog, kListControl), nullptr, TRUE);
}
