// Steps 1 and 2 of the visualisation toggle: the playlist's list window makes way for the large
// visualisation, either by hiding (when the visualisation takes the playlist's place) or by
// giving up the side of the playlist area that the visualisation covers (all of it, when the
// two areas are one).
#include "core/transport/playlist_view_toggle.h"

#include "core/player/player_core.h"
#include "core/settings/settings.h"
#include "core/transport/transport_neighbours.h"
#include "playlist.h"
#include "skin/elements/skin.h"
#include "skin/elements/skin_element.h"
#include "skin/state/skin_state.h"

namespace {

constexpr int kUiPlaylistOrigin = 14, kUiPlaylistShown = 15;

void* Word(int value) { return reinterpret_cast<void*>(static_cast<INT_PTR>(value)); }

}  // namespace

int SubtractRectSide(RECT* out, const RECT* a, const RECT* b, BOOL extend) {
  if (!out || !a) return 0;
  if (!b) {
    *out = *a;
    return 0;
  }
  const LONG l = b->left - a->left, t = b->top - a->top, r = a->right - b->right, d = a->bottom - b->bottom;
  // Nothing of A is left beside a B that covers it: no margin reaches out of B.
  if (l <= 0 && t <= 0 && r <= 0 && d <= 0) {
    SetRectEmpty(out);
    return 0;
  }
  RECT cut = *a;
  if (l > 0 && l >= t && l > r && l >= d) cut.right = b->left;
  if (t > 0 && t >= l && t >= r && t > d) cut.bottom = b->top;
  if (r > 0 && r > l && r >= t && r >= d) cut.left = b->right;
  if (d > 0 && d >= l && d > t && d >= r) cut.top = b->bottom;
  if (extend && r < 0) cut.right -= r;
  if (IsRectEmpty(&cut)) {
    SetRectEmpty(out);
    return 0;
  }
  *out = cut;
  return 1;
}

void TogglePlaylistView(CPlayerCore* core, BOOL large) {
  CSkinState* state = core ? core->GetSkinState() : nullptr;
  CPlaylist* playlist = core ? core->GetPlaylist() : nullptr;
  if (!state || !playlist) return;
  CSettings* settings = GetSettings();
  if (core->SendUiCommand(kUiPlaylistShown, nullptr) || (settings && settings->visFullscreen)) {
    // The visualisation takes the playlist's place.
    const BOOL scrollElements = state->UpdatePlaylistScrollElements(!large);
    playlist->ShowWindow(large ? -1 : -2, !scrollElements);
    return;
  }
  CSkin* skin = state->GetSkin();
  CSkinElement* list = skin ? skin->FindElementByName(u"PLAYLISTLIST") : nullptr;
  CSkinElement* vis = skin ? skin->FindElementByName(u"VISLARGE") : nullptr;
  if (!list || !vis) return;
  const auto packed = static_cast<DWORD>(core->SendUiCommand(kUiPlaylistOrigin, nullptr));
  RECT area, visArea, shared;
  list->GetRect(&area);
  vis->GetRect(&visArea);
  OffsetRect(&area, static_cast<SHORT>(LOWORD(packed)), static_cast<SHORT>(HIWORD(packed)));
  OffsetRect(&visArea, static_cast<SHORT>(LOWORD(packed)), static_cast<SHORT>(HIWORD(packed)));
  // A list the large view lies over gives way to it, whether or not the skin says so: left
  // there, it would take the taps meant for the view and select rows no one sees.
  if (!core->SendUiCommand(kUiPlaylistShown, Word(1)) && !IntersectRect(&shared, &area, &visArea)) return;
  playlist->ShowWindow(0, 0);
  if (large) {
    RECT beside;
    SubtractRectSide(&beside, &area, &visArea, TRUE);
    const BOOL scrollElements = state->UpdatePlaylistScrollElements(FALSE);
    if (!IsRectEmpty(&beside)) playlist->ShowWindow(reinterpret_cast<INT_PTR>(&beside), !scrollElements);
  } else {
    const BOOL scrollElements = state->UpdatePlaylistScrollElements(TRUE);
    playlist->ShowWindow(reinterpret_cast<INT_PTR>(&area), !scrollElements);
  }
}
