// The engine of a network item: fetch the stream, read its head (media open), buffer a second of
// sound while telling the sinks how far it got, then play through the runtime's device as a local
// item does. A silent or vanished server ends the item with an error, within the fetch's bounds.
#include <cstring>
#include <memory>
#include <vector>

#include "wmcore.h"
#include "wmp_network.h"
#include "wmp_player.h"

namespace wmpocx {
namespace {
// This much sound is buffered before the renderer opens.
constexpr DWORD kBufferMs = 1000;
constexpr int kReadBytes = 4096;
constexpr DWORD kDrainLimitMs = 2000;
// The WAVE value for an unknown data length; `left` also uses it to mean unbounded.
constexpr DWORD kUnknownLength = 0xFFFFFFFF;

// Pairs WSAStartup with WSACleanup for one engine run; cleanup happens only if startup succeeded.
struct WinsockUse {
  WinsockUse() {
    WSADATA data;
    started = WSAStartup(MAKEWORD(1, 1), &data) == 0;
  }
  ~WinsockUse() {
    if (started) WSACleanup();
  }
  bool started = false;
};
}  // namespace

void CMediaPlayer::RunNetworkEngine(std::u16string url, unsigned generation) {
  Engine& e = engine_;
  auto post = [&](DISPID dispid, long value) { PostEvent(generation, dispid, value); };
  auto stopped = [&](bool error) {
    if (error) post(DISPID_WMPCOREEVENT_ERROR, 0);
    e.playState = wmppsStopped;
    post(DISPID_WMPCOREEVENT_PLAYSTATECHANGE, wmppsStopped);
  };
  WinsockUse winsock;
  // Network items never seek; pausing is allowed again below only when the server states a length.
  e.canPause = false;
  e.canSeek = false;
  e.bufferingPercent = 0;
  e.openState = wmposMediaOpening;
  post(DISPID_WMPCOREEVENT_OPENSTATECHANGE, wmposMediaOpening);

  CHttpGet get(e.stop);
  WaveStreamHead head;
  // A failure after a stop posts nothing.
  if (!winsock.started || !get.Open(url) || !ReadWaveStreamHead(get, head)) {
    e.openState = wmposUndefined;
    if (!e.stop) stopped(true);
    return;
  }
  const WAVEFORMATEX format = head.format;
  const bool live = get.ContentLength() < 0;
  // A length counts only when both the server and the WAVE head state one, and the head's value is
  // not 0 or 0xFFFFFFFF.
  const bool stated = !live && head.dataBytes != kUnknownLength && head.dataBytes != 0;
  DWORD left = stated ? head.dataBytes : kUnknownLength;  // data bytes still to take
  e.canPause = !live;
  // Example: 1,764,000 data bytes at 176,400 bytes per second (44.1 kHz, 16-bit stereo) give
  // 10,000 ms.
  e.durationMs = stated ? static_cast<long>(uint64_t(head.dataBytes) * 1000 / format.nAvgBytesPerSec) : 0;
  {
    // The info is built in full before it is published under lock_, so a reader of streamItem_
    // sees the previous item or this whole one.
    auto info = std::make_shared<StreamItemInfo>();
    info->url = url;
    info->name = head.title;
    if (info->name.empty()) {
      const std::string station = get.Header("icy-name");
      // Each header byte becomes one char16_t.
      info->name.assign(station.begin(), station.end());
    }
    info->artist = head.artist, info->album = head.album, info->title = head.title;
    info->durationSeconds = e.durationMs / 1000.0;
    std::lock_guard held(lock_);
    streamItem_ = std::move(info);
  }
  e.openState = wmposMediaOpen;
  post(DISPID_WMPCOREEVENT_OPENSTATECHANGE, wmposMediaOpen);

  // Buffering: the sinks hear each new percentage through StatusChange.
  const DWORD align = format.nBlockAlign;
  // Example: 176,400 bytes per second give a target of 176,400 bytes; with only 1,000 data bytes
  // left the target is 1,000. Rounding down to whole frames is sound because the head was accepted
  // only with a nonzero nBlockAlign.
  DWORD target = static_cast<DWORD>(uint64_t(format.nAvgBytesPerSec) * kBufferMs / 1000);
  if (left < target) target = left;
  target -= target % align;
  e.playState = wmppsBuffering;
  post(DISPID_WMPCOREEVENT_PLAYSTATECHANGE, wmppsBuffering);
  post(DISPID_WMPCOREEVENT_STATUSCHANGE, 0);
  // Room for the target, one read and a partial frame: after each render fewer than align bytes
  // remain, and a read adds at most kReadBytes.
  std::vector<char> data(target + kReadBytes + align);
  DWORD have = 0;
  bool ended = false, failed = false;
  while (have < target && !e.stop) {
    const int n = get.Read(data.data() + have, static_cast<int>(std::min<DWORD>(target - have, kReadBytes)));
    if (n <= 0) {
      ended = n == 0;
      failed = n < 0;
      break;
    }
    have += static_cast<DWORD>(n);
    // Posted only when the whole-number percentage changes, so a large target does not flood the
    // sinks.
    const long percent = static_cast<long>(uint64_t(have) * 100 / target);
    if (percent != e.bufferingPercent) {
      e.bufferingPercent = percent;
      post(DISPID_WMPCOREEVENT_STATUSCHANGE, 0);
    }
  }
  // A body that ends while buffering still plays what arrived.
  e.bufferingPercent = 100;
  if (e.stop) return;
  if (failed) return stopped(true);
  // Buffered bytes come off the stated remainder; an unknown remainder stays unknown.
  left -= left == kUnknownLength ? 0 : have;

  WmcRenderer* renderer = nullptr;
  if (WmcOpenRenderer(&format, &renderer) != MMSYSERR_NOERROR) return stopped(true);
  e.playState = wmppsPlaying;
  post(DISPID_WMPCOREEVENT_PLAYSTATECHANGE, wmppsPlaying);

  uint64_t rendered = 0;
  for (;;) {
    // Whole frames go out; a piece of a frame waits for the rest of it.
    const DWORD whole = have - have % align;
    if (whole) {
      if (WmcRender(renderer, data.data(), whole) != MMSYSERR_NOERROR) {
        failed = true;
        break;
      }
      rendered += whole;
      e.positionMs = static_cast<long>(rendered * 1000 / format.nAvgBytesPerSec);
      // The leftover partial frame moves to the front so the next read completes it.
      std::memmove(data.data(), data.data() + whole, have - whole);
      have -= whole;
    }
    // Stops after rendering once the body has ended, a stop was asked or every stated byte is
    // taken.
    if (ended || e.stop || left == 0) break;
    if (e.paused && !HoldWhilePaused(renderer, generation)) break;
    // Capped by `left` so nothing past the data chunk is taken; with an unknown length the cap is
    // kReadBytes.
    const int n = get.Read(data.data() + have, static_cast<int>(std::min<DWORD>(left, kReadBytes)));
    if (n < 0) {
      // A read cut short by a stop is not an error.
      failed = !e.stop;
      break;
    }
    ended = n == 0;
    have += static_cast<DWORD>(n);
    if (left != kUnknownLength) left -= static_cast<DWORD>(n);
  }
  // Only a clean end is drained, bounded by kDrainLimitMs, so the last sound is heard before the
  // renderer closes.
  if (!failed && !e.stop) WmcDrainRenderer(renderer, kDrainLimitMs);
  WmcCloseRenderer(renderer);
  if (e.stop) return;
  // Any clean end counts as media ended; the position is not compared with the duration.
  if (!failed) {
    e.playState = wmppsMediaEnded;
    post(DISPID_WMPCOREEVENT_PLAYSTATECHANGE, wmppsMediaEnded);
  }
  stopped(failed);
}

}  // namespace wmpocx
