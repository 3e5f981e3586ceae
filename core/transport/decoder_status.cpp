// What the decoder thread reports through HostDecoderStatus (every code first reaches the hooks
// as event 70 + code), the shuffle and repeat switches, and the visualisation's view mode and
// toggle, with the backlight rule while playing.
#include "core/common/named_events.h"
#include "core/player/player_core.h"
#include "core/interface/player_events.h"
#include "core/settings/settings.h"
#include "core/transport/transport_neighbours.h"
#include "core/output/wave_writer.h"
#include "playlist.h"

namespace {

// The codes that answer a setting in their out word.
struct StatusSetting {
  UINT code;
  DWORD CSettings::*setting;
};
constexpr StatusSetting kStatusSettings[] = {
    {DEC_STATUS_VIS_FULLSCREEN, &CSettings::visFullscreen},
    {DEC_STATUS_VIDEO_FULLSCREEN_MODE, &CSettings::videoFullscreenMode},
    {DEC_STATUS_VIDEO_STRETCH_MODE, &CSettings::videoStretchMode},
};

}  // namespace

DWORD CPlayerCore::OnDecoderStatus(UINT code, void* in, UINT inSize, void* out, UINT outSize) {
  // The hooks get their own copy of the size, so whatever they write there does not change the
  // outSize checked further down.
  UINT size = outSize;
  DispatchToHooks(PLAYER_EVENT_DECODER_STATUS + code, in, inSize, out, &size);
  CSettings* settings = GetSettings();
  // The running bit and the backlight follow the playing and stopped codes before any code is
  // routed on, so a code answered by the visualisation host below still updates them.
  if (code == DEC_STATUS_PLAYING) {
    AddStateBits(CORE_STATE_RUNNING, 0);
    HoldBacklightForPlayback(true);
    WaveOutWaitDrain(-1);
  } else if (code == DEC_STATUS_STOPPED) {
    AddStateBits(0, CORE_STATE_RUNNING);
    HoldBacklightForPlayback(false);
  }
  // Every code up to DEC_STATUS_FULL_RECT is answered by the visualisation host alone, and its
  // result is returned as is.
  if (code <= DEC_STATUS_FULL_RECT) return visHost_->OnDecoderStatus(code, in, inSize, out, outSize);
  for (const StatusSetting& entry : kStatusSettings) {
    if (entry.code != code) continue;
    // The out word is written only when it is big enough. Without settings it reads 0, and the
    // code still answers 1.
    if (out && outSize >= sizeof(DWORD)) *static_cast<DWORD*>(out) = settings ? settings->*entry.setting : 0;
    return 1;
  }
  if (code == DEC_STATUS_SET_VIS_FULLSCREEN) {
    // The view toggles only when the requested value differs from the stored one. For example,
    // visFullscreen 1 with an in word of 0 toggles, and an in word of 1 does nothing. The answer
    // is 1 either way.
    if (in && inSize >= sizeof(DWORD) && settings && *static_cast<const DWORD*>(in) != settings->visFullscreen)
      visHost_->ToggleMode();
    return 1;
  }
  return 0;
}

void CPlayerCore::SetShuffle(BOOL value) {
  shuffle_ = value;
  // Both element groups are refreshed on either switch.
  RefreshSkinElements(u"REPEAT");
  RefreshSkinElements(u"SHUFFLE");
  // History is cleared only when shuffle is switched on, not when it is switched off.
  if (value) playlist_->ClearHistory();
}

void CPlayerCore::SetRepeat(BOOL value) {
  repeat_ = value;
  RefreshSkinElements(u"REPEAT");
  RefreshSkinElements(u"SHUFFLE");
  // A repeat change clears the history only while shuffle is on.
  if (shuffle_) playlist_->ClearHistory();
}

void CPlayerCore::SetVisMode(int value) {
  visHost_->RecreateWindow(value);
  SetStreamInfo(0, 0, 0);
}

int CPlayerCore::HoldBacklightWhilePlaying() {
  // When not running, the backlight is left alone and 0 is returned. Otherwise it is held while
  // unpaused and released while paused.
  if (!(state_.load() & CORE_STATE_RUNNING)) return 0;
  HoldBacklightForPlayback(IsPaused() == 0);
  return 1;
}

int CPlayerCore::ToggleVisualization(BOOL large, int) {
  TogglePlaylistView(this, large);
  CSettings* settings = GetSettings();
  // Skin texts reset with FALSE only for a large view with visFullscreen set. Missing settings
  // give TRUE.
  ResetSkinTexts(large && settings && settings->visFullscreen ? FALSE : TRUE);
  DecModule* decoder = decoder_.load();
  // The decoder hears of the toggle only while playing and only if it has a Command entry.
  if (IsPlaying() && decoder && decoder->Command) decoder->Command(PLAYER_EVENT_VIS_TOGGLED, nullptr, 0, nullptr, 0);
  RaiseNamedEvent(u"Zonbrel/Visualization/Toggled");
  return 1;
}
