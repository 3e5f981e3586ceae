// The end of a stream (the main window's message 1123): the play counts, the item stops, the
// playlist moves on (shuffle and repeat decide where), and the hooks hear how it ended: 1 the
// next item plays, 2 stopped, 3 stopped while the output still drains (timer 17 looks again).
// An early end (kind 1) and a failed play (kind 2) keep the item's resume position, and the
// playlist moves on from them as from a normal end: a file cut short is no reason to stop playing.
// Only a whole pass of failed plays stops the player with repeat on, or an item whose storage
// card is out (transport_card_wait.cpp); the user is told either way.
// With Crossfade a stream ends with seconds of it still queued for the next to fade into. The
// item stays open while the next one is chosen; at the list's end it plays that tail out, its
// time shown going on, and only then does the player stop and show the entry it rewound to.
#include <algorithm>

#include "core/window/main_window_protocol.h"
#include "core/player/player_core.h"
#include "core/interface/player_events.h"
#include "core/settings/settings.h"
#include "core/transport/transport_neighbours.h"
#include "core/output/wave_writer.h"
#include "playlist.h"

namespace {

constexpr UINT kDrainCheckMs = 50;
constexpr DWORD kEndPhaseNextPlays = 1;
constexpr DWORD kEndPhaseStopped = 2;
constexpr DWORD kEndPhaseDraining = 3;
constexpr DWORD kLibraryPlayingBit = 8;

}  // namespace

void CPlayerCore::ShowPlayEnded(DWORD saved) {
  CSettings* settings = GetSettings();
  if (settings && settings->postStopWakeup) UpdatePowerIdle();
  // Play has ended: a full view ends with it, as the user's tap would end it, so that the next
  // play starts from the plain player and the visualisation button walks the views from there.
  visHost_->LeaveFullscreen();
  SetVisMode(1);
  if (saved & CORE_STATE_OPEN) AddStateBits(CORE_STATE_STOPPED, CORE_STATE_OPEN);
}

void CPlayerCore::EndPlayedOutTail() {
  // The item played to its end: it keeps no resume entry, as any that ends.
  lastPosition_ = -1;
  restartPosition_ = -1;
  const DWORD saved = state_.load();
  const TailPlayOut ended = tail_;
  Stop(FALSE);
  RewindAfterTail(ended);
  ShowPlayEnded(saved);
}

void CPlayerCore::RewindAfterTail(const TailPlayOut& ended) {
  if (ended.rewoundIndex != ended.endedIndex && playlist_->GetCurrentIndex() == ended.endedIndex)
    playlist_->SetCurrentIndex(ended.rewoundIndex);
  if (ended.show) OpenCurrentPlaylistItem();
}

bool CPlayerCore::NothingPlayedAfter(int kind) {
  if (kind != STREAM_ENDED_PLAY_FAILED) {
    failedSincePlayed_.clear();
    return false;
  }
  const int count = playlist_->GetCount();
  const int index = playlist_->GetCurrentIndex();
  if (failedSincePlayed_.size() != static_cast<size_t>(count)) failedSincePlayed_.resize(static_cast<size_t>(count));
  if (index >= 0 && index < count) failedSincePlayed_[static_cast<size_t>(index)] = true;
  return count > 0 && std::find(failedSincePlayed_.begin(), failedSincePlayed_.end(), false) == failedSincePlayed_.end();
}

void CPlayerCore::OnStreamEnded(int kind) {
  CSettings* settings = GetSettings();
  const bool suspendLibrary = settings && settings->suspendLibraryWhilePlaying;
  if (kind < STREAM_ENDED_NORMAL || kind > STREAM_ENDED_DRAIN_CHECK) kind = STREAM_ENDED_NORMAL;
  if (kind == STREAM_ENDED_DRAIN_CHECK) {
    if (WaveOutWaitDrain(0) == 1) return;
    KillMainWindowTimer(MAIN_TIMER_DRAIN);
    if (tail_.playing) EndPlayedOutTail();
    DWORD phase = kEndPhaseStopped;
    DispatchToHooks(PLAYER_EVENT_END_OF_STREAM, &phase, sizeof phase, nullptr, nullptr);
    if (suspendLibrary) RequestLibraryFlush(0, kLibraryPlayingBit);
    return;
  }

  const std::u16string endedPath = GetCurrentPath();
  const int endedIndex = playlist_->GetCurrentIndex();
  const bool cardGone = HoldForGoneCard(kind, endedPath);
  const bool nothingPlayed = !cardGone && NothingPlayedAfter(kind);
  LONG keep = -1;
  DWORD advance = 1;
  if (kind == STREAM_ENDED_EARLY) {
    keep = CurrentPosition();
  } else if (kind == STREAM_ENDED_PLAY_FAILED) {
    keep = GetResumePosition();
  }

  const DWORD saved = state_.load();
  DWORD phase = 0;
  DispatchToHooks(PLAYER_EVENT_END_OF_STREAM, &phase, sizeof phase, nullptr, nullptr);
  if (kind == STREAM_ENDED_NORMAL) RecordPlayCompleted();
  if (suspendLibrary) RequestLibraryFlush(kLibraryPlayingBit, kLibraryPlayingBit);

  lastPosition_ = -1;
  restartPosition_ = -1;
  // A tail still queued keeps the item open: choosing the next stops it, the list's end waits.
  const bool tailQueued =
      kind == STREAM_ENDED_NORMAL && settings && settings->gaplessPlayback && WaveOutWaitDrain(0) == 1;
  if (!tailQueued) {
    stopsAtEnd_ = true;
    Stop(FALSE);
  }
  // The item counts as open while the next one is chosen, so that it is played, not just shown.
  if (saved & CORE_STATE_OPEN) AddStateBits(CORE_STATE_OPEN, CORE_STATE_STOPPED);
  tail_ = TailPlayOut{tailQueued && IsPlaying()};

  UINT size = sizeof advance;
  DispatchToHooks(PLAYER_EVENT_END_OF_STREAM, &phase, sizeof phase, &advance, &size);
  // Round again with repeat on, a list of which nothing plays would fail many times a second
  // for as long as the player runs.
  const bool stopUnplayable = nothingPlayed && advance && GetRepeat();
  if (stopUnplayable || cardGone) advance = 0;
  const bool atEnd = !advance || !NextItem(FALSE);
  if (atEnd) {
    if (advance && settings && settings->autoResumePlaylists && IsSavablePlaylistName(GetPlaylistFileName().c_str()))
      SetResumeEntry(GetPlaylistFileName().c_str(), -1);
    if (!tail_.playing) ShowPlayEnded(saved);
  }
  if (tail_.playing) {
    // The entry that still plays stays the list's current one until it has played.
    tail_.endedIndex = endedIndex;
    tail_.rewoundIndex = playlist_->GetCurrentIndex();
    if (tail_.rewoundIndex != endedIndex) playlist_->SetCurrentIndex(endedIndex);
  }
  if (kind != STREAM_ENDED_NORMAL && keep >= 0) SetResumeEntry(endedPath.c_str(), keep);

  // Still open without a next item: its tail plays out (the stop that chose a next one ended it).
  if (tail_.playing) {
    phase = kEndPhaseDraining;
    SetMainWindowTimer(MAIN_TIMER_DRAIN, kDrainCheckMs);
  } else if (IsPlaying()) {
    phase = kEndPhaseNextPlays;
  } else if (WaveOutWaitDrain(0) == 1) {
    phase = kEndPhaseDraining;
    SetMainWindowTimer(MAIN_TIMER_DRAIN, kDrainCheckMs);
  } else {
    phase = kEndPhaseStopped;
  }
  DispatchToHooks(PLAYER_EVENT_END_OF_STREAM, &phase, sizeof phase, nullptr, nullptr);
  if (phase != kEndPhaseDraining && suspendLibrary) RequestLibraryFlush(0, kLibraryPlayingBit);
  if (stopUnplayable) {
    failedSincePlayed_.clear();
    OutputDebugStringW(u"Stopped: no item of the playlist could be played\r\n");
    MessageBoxW(window_, u"None of the items in the playlist could be played.", u"Zonbrel", MB_OK | MB_ICONWARNING);
  }
  if (cardGone) SayCardGone();
}
