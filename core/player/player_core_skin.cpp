// The core's side of the skin: the skin state it owns hands the skin its paint and stylus
// messages and shows the user-interface commands; applying a skin gives the state its model;
// its playlist and visualisation areas are laid out once the skin is shown.
#include "core/player/player_core.h"
#include "core/vis/vis_host.h"
#include "core/window/skin_host_link.h"
#include "playlists/playlist/playlist.h"
#include "skin/elements/skin.h"
#include "skin/state/skin_state.h"

void CPlayerCore::ApplySkin(CSkin* skin) {
  if (!skinState_) skinState_ = std::make_unique<CSkinState>(window_, PlayerSkinHost());
  if (!skin && !skinState_->GetSkin()) return;
  // The view lets go of the old skin's areas while none is worn and comes back for the new one,
  // whose layout then gives it its areas; the playlist's windows belong to the old skin. It comes
  // back once the new skin is worn: its surface takes the skin's picture behind the small area
  // then, which no skin would paint before (a black square until the view was made again).
  if (visHost_ && !skin) visHost_->VisHostApplySkin(TRUE);
  if (playlist_) playlist_->ShowWindow(0, 0);
  skinState_->SetSkin(skin);
  if (visHost_ && skin) visHost_->VisHostApplySkin(FALSE);
}

// While a skin is being changed (or none loads) the core's own window stands in, so that decoder
// threads and timers still reach the player.
HWND CPlayerCore::GetMainWindow() const {
  CSkin* skin = skinState_ ? skinState_->GetSkin() : nullptr;
  HWND window = skin ? skin->GetWindow() : nullptr;
  return window ? window : window_;
}
