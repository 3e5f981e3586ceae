// Pause, unpause and stop of the open item. Stop keeps the resume entry of a seekable item from
// the decoder's position at the stop: past 7.5 s that position, for an item that ended none at
// all; within the first 7.5 s the entry stays as it was.
#include <utility>

#include "core/settings/bookmark_list.h"
#include "core/player/player_core.h"
#include "core/interface/player_events.h"
#include "core/settings/settings.h"
#include "core/transport/transport_neighbours.h"

namespace {

constexpr int kResumeThresholdMs = 7500;
constexpr int kDspEventStop = 2;

}  // namespace

void CPlayerCore::TogglePause() {
  DecModule* decoder = decoder_.load();
  if (!IsPlaying() || !decoder) return;
  CSettings* settings = GetSettings();
  if (decoder->IsPaused && decoder->IsPaused()) {
    if (settings && settings->suspendLibraryWhilePlaying) RequestLibraryFlush(1, 1);
    if (DispatchToHooks(PLAYER_EVENT_UNPAUSE, nullptr, 0, nullptr, nullptr) < 0 && decoder->UnPause) decoder->UnPause();
  } else {
    if (DispatchToHooks(PLAYER_EVENT_PAUSE, nullptr, 0, nullptr, nullptr) < 0 && decoder->Pause) decoder->Pause();
    RequestLibraryFlush(0, 1);
  }
}

void CPlayerCore::Stop(BOOL userStop) {
  // A stop the user asked for is not undone by a storage card coming back.
  if (userStop) cardWait_ = CardWait{};
  if (DeferUntilOpened(kAfterOpenStop)) return;
  // Any stop ends a tail's play-out; after a user's stop the list stands as at its end, any
  // other stop is one that opens what comes next itself.
  const TailPlayOut tail = std::exchange(tail_, TailPlayOut{});
  const bool ended = std::exchange(stopsAtEnd_, false) || tail.playing;
  if (ended) lastPosition_ = -1;  // the item played to its end
  if (!IsPlaying()) {
    RequestLibraryFlush(0, 1);
    return;
  }
  DWORD phase = 0;
  if (DispatchToHooks(PLAYER_EVENT_STOP, &phase, sizeof phase, nullptr, nullptr) >= 0) return;
  // The position the resume entry keeps is read now: the status timer's last reading may be from
  // before this item's open (-1, which forgets the entry), as when a stop follows its play at once.
  // An item that ended keeps its -1, though its decoder still tells where it ended.
  if (!ended) CurrentPosition();
  CSettings* settings = GetSettings();
  if (userStop) {
    // Paused first, so the sound ends at once rather than when the decoder has wound down.
    if (IsPlaying() && !IsPaused()) TogglePause();
    if (settings && settings->postStopWakeup) UpdatePowerIdle();
  }
  AddStateBits(CORE_STATE_STOPPED, CORE_STATE_OPEN);
  DecModule* decoder = decoder_.load();
  if (decoder && (decoder->flags & DEC_FLAG_SEEKABLE) && (lastPosition_ == -1 || lastPosition_ > kResumeThresholdMs))
    SetResumeEntry(GetCurrentPath().c_str(), lastPosition_);
  if (decoder && decoder->Stop) decoder->Stop();
  SetVisMode(userStop);
  RefreshNowPlaying();
  NotifyDspOfTransport(kDspEventStop);
  phase = 1;
  if (DispatchToHooks(PLAYER_EVENT_STOP, &phase, sizeof phase, nullptr, nullptr) < 0) RequestLibraryFlush(0, 1);
  if (tail.playing && userStop) RewindAfterTail(tail);
}
