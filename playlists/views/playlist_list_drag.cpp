// Dragging rows with the stylus: the dragged entry travels with the stylus through the playlist
// (or the selection moves, or grows, with multiple selection on); outside the list the rows scroll
// one at a time towards the stylus, again every second while it stays there.
#include <algorithm>

#include "playlist.h"
#include "playlist_list_state.h"

namespace {

constexpr UINT kDragRepeatMs = 1000;
constexpr size_t kPointsKept = 8;

void SetSelected(PlaylistListState& s, int row, bool on) {
  lv::SetState(s.listView, row, on ? LVIS_SELECTED : 0, LVIS_SELECTED);
}

}  // namespace

void BeginRowDrag(PlaylistListState& s, HWND window, int row, POINT at) {
  if (!s.listView || row < 0) return;
  s.dragPoints.assign(1, at);
  s.dragRow = s.dragRowStart = row;
  s.dragStartSelected = (lv::State(s.listView, row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
  SetCapture(window);
}

void DragMove(PlaylistListState& s, HWND window, POINT at) {
  if (s.dragPoints.empty() || !s.listView) return;
  if (s.dragPoints.size() >= kPointsKept) s.dragPoints.erase(s.dragPoints.begin());
  s.dragPoints.push_back(at);
  RECT list;
  GetClientRect(s.listView, &list);
  if (at.y < list.top || at.y >= list.bottom) {
    // Outside: one row towards the stylus, and again while it stays there.
    ScrollListTo(s, window, lv::Top(s.listView) + (at.y < list.top ? -1 : 1));
    ReportScroll(s, window);
    SetTimer(window, PLW_TIMER_DRAG, kDragRepeatMs, nullptr);
    return;
  }
  KillTimer(window, PLW_TIMER_DRAG);
  const int row = lv::HitRow(s.listView, POINT{std::max<LONG>(at.x, 1), at.y});
  if (row < 0 || row == s.dragRow) return;
  if (!s.multiSelect) {
    s.playlist->MoveItems(s.dragRow, row, TRUE);
    SetSelected(s, s.dragRow, false);
    SetSelected(s, row, true);
    lv::SetState(s.listView, row, LVIS_FOCUSED, LVIS_FOCUSED);
  } else if (s.dragStartSelected) {
    const int command = row < s.dragRow ? PLC_MOVE_UP : PLC_MOVE_DOWN;
    for (int steps = std::abs(row - s.dragRow); steps > 0; --steps) RunListCommand(s, window, command, FALSE);
  } else {
    const int first = std::min(row, s.dragRowStart), last = std::max(row, s.dragRowStart);
    for (int i = 0; i < ListRowCount(s); ++i) SetSelected(s, i, i >= first && i <= last);
  }
  s.dragRow = row;
}

void EndRowDrag(PlaylistListState& s, HWND window) {
  s.dragPoints.clear();
  s.dragRow = -1;
  if (GetCapture() == window) ReleaseCapture();
  KillTimer(window, PLW_TIMER_DRAG);
}
