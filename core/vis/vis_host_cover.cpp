// What a shown panel of the skin (the equaliser's) covers is the panel's: nothing of the view in
// the skin's areas draws there, and the overlay window a module draws in does not lie over it, so
// that the panel shows whole and the taps there reach it. The panel is in front of those views
// for as long as it shows; the full view is in front of the whole skin, panels and all.
#include "core/player/player_core.h"
#include "core/settings/settings.h"
#include "core/vis/vis_host.h"

namespace {

constexpr int kUiCommandCoveredArea = 31;

}  // namespace

bool CVisHost::SkinCovers(const RECT& area, RECT* covered) {
  RECT cover{}, common{};
  if (!core_ || !core_->SendUiCommand(kUiCommandCoveredArea, &cover) || !IntersectRect(&common, &cover, &area)) return false;
  if (covered) *covered = cover;
  return true;
}

bool CVisHost::ModuleYieldsToSkin(const RECT& area) {
  const CSettings* settings = GetSettings();
  return !(settings && settings->visFullscreen) && SkinCovers(area, nullptr);
}

void CVisHost::ClipOutSkinCover(HDC dc, const RECT& area) {
  RECT covered{};
  if (dc && SkinCovers(area, &covered)) ExcludeClipRect(dc, covered.left, covered.top, covered.right, covered.bottom);
}

void CVisHost::FollowSkinCover() {
  const CSettings* settings = GetSettings();
  Lock(3);
  if (overlay_ && module_ && settings && settings->visPersistence) {
    PlaceOverlay(module_->drawRect);
  } else if (overlay_ && module_ && ModuleYieldsToSkin(module_->drawRect)) {
    HideOverlay();
  }
  Unlock(3);
}
