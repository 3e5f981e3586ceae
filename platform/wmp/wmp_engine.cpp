// The control's engine thread: opens the item through the runtime, renders it through the
// runtime's device and tells the sinks (through the control's window) how the item goes. A file
// the runtime cannot read as media gets the control's error box; a format the device refuses
// stops the item with an error event.
#include <memory>

#include "wmcore.h"
#include "wmp_network.h"
#include "wmp_player.h"
#include "wmpocx_imports.h"

namespace wmpocx {
namespace {
constexpr DWORD kReadBytes = 16384;
constexpr DWORD kPausePollMs = 20;
constexpr DWORD kDrainLimitMs = 2000;
constexpr DWORD kOpenHeardLimitMs = 2000;
}  // namespace

// Holds the renderer while the item is paused; false when the item was stopped meanwhile.
bool CMediaPlayer::HoldWhilePaused(WmcRenderer* renderer, unsigned generation) {
  Engine& e = engine_;
  WmcPauseRenderer(renderer, TRUE);
  e.playState = wmppsPaused;
  PostEvent(generation, DISPID_WMPCOREEVENT_PLAYSTATECHANGE, wmppsPaused);
  while (e.paused && !e.stop) Sleep(kPausePollMs);
  if (e.stop) return false;
  WmcPauseRenderer(renderer, FALSE);
  e.playState = wmppsPlaying;
  PostEvent(generation, DISPID_WMPCOREEVENT_PLAYSTATECHANGE, wmppsPlaying);
  return true;
}

void CMediaPlayer::RunEngine(std::u16string url, unsigned generation, long startMs) {
  if (IsNetworkUrl(url)) return RunNetworkEngine(std::move(url), generation);
  Engine& e = engine_;
  auto post = [&](DISPID dispid, long value) { PostEvent(generation, dispid, value); };
  auto stopped = [&](bool error) {
    if (error) post(DISPID_WMPCOREEVENT_ERROR, 0);
    e.playState = wmppsStopped;
    post(DISPID_WMPCOREEVENT_PLAYSTATECHANGE, wmppsStopped);
  };

  e.openState = wmposMediaOpening;
  post(DISPID_WMPCOREEVENT_OPENSTATECHANGE, wmposMediaOpening);
  WmcMedia* opened = nullptr;
  const HRESULT hr = WmcOpenMedia(url.c_str(), &opened);
  std::unique_ptr<WmcMedia, void (*)(WmcMedia*)> media(opened, WmcCloseMedia);
  if (FAILED(hr)) {
    e.openState = wmposUndefined;
    // The control's own box names the failure; its host may have replaced or silenced it.
    if (hr == E_UNEXPECTED)
      ShowMessageBox(nullptr, u"Windows Media Player cannot play the file.", u"Windows Media Player",
                     MB_OK | MB_ICONERROR);
    return stopped(true);
  }
  const WAVEFORMATEX format = *WmcMediaFormat(media.get());
  e.durationMs = static_cast<long>(WmcMediaDurationMs(media.get()));
  if (startMs > 0 && SUCCEEDED(WmcSeekMedia(media.get(), static_cast<DWORD>(startMs)))) e.positionMs = startMs;
  MediaDetails details;
  LONG width = 0, height = 0;
  const bool picture = WmcMediaVideoSize(media.get(), &width, &height) != FALSE;
  details.width = width, details.height = height;
  if (LPCWSTR mediaClass = WmcMediaAttribute(media.get(), u"WM/MediaClassPrimaryID")) details.mediaClass = mediaClass;
  SetDetails(std::move(details));
  e.openHeard = false;
  e.openState = wmposMediaOpen;
  post(DISPID_WMPCOREEVENT_OPENSTATECHANGE, wmposMediaOpen);
  // A host lays out a picture and chooses where its sound goes when it hears of the open; the
  // sound waits for that (bounded: a host that does not pump messages gets it anyway).
  for (DWORD waited = 0; picture && !e.openHeard && !e.stop && waited < kOpenHeardLimitMs; waited += kPausePollMs)
    Sleep(kPausePollMs);

  WmcRenderer* renderer = nullptr;
  if (WmcOpenRenderer(&format, &renderer) != MMSYSERR_NOERROR) return stopped(true);
  e.playState = wmppsPlaying;
  post(DISPID_WMPCOREEVENT_PLAYSTATECHANGE, wmppsPlaying);

  std::unique_ptr<char[]> buffer(new char[kReadBytes]);
  long base = e.positionMs;
  uint64_t rendered = 0;
  bool ended = false, failed = false;
  while (!e.stop) {
    if (e.paused && !HoldWhilePaused(renderer, generation)) break;
    const long seek = e.seekMs.exchange(-1);
    if (seek >= 0 && SUCCEEDED(WmcSeekMedia(media.get(), static_cast<DWORD>(seek)))) {
      base = seek;
      rendered = 0;
    }
    const LONG n = WmcReadSamples(media.get(), buffer.get(), kReadBytes);
    if (n <= 0) {
      ended = n == 0;
      failed = n < 0;
      break;
    }
    if (WmcRender(renderer, buffer.get(), static_cast<DWORD>(n)) != MMSYSERR_NOERROR) {
      failed = true;
      break;
    }
    rendered += static_cast<DWORD>(n);
    e.positionMs = base + static_cast<long>(rendered * 1000 / format.nAvgBytesPerSec);
  }
  if (ended) WmcDrainRenderer(renderer, kDrainLimitMs);
  WmcCloseRenderer(renderer);
  if (e.stop) return;
  // The whole stated length played: the media ended; a file cut short just stops.
  if (ended && e.positionMs + 50 >= e.durationMs) {
    e.playState = wmppsMediaEnded;
    post(DISPID_WMPCOREEVENT_PLAYSTATECHANGE, wmppsMediaEnded);
  }
  stopped(failed);
}

}  // namespace wmpocx
