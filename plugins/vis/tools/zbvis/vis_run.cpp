// zbvis's host side (see vis_run.h).
#include "vis_run.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "core/output/fft.h"
#include "core/player/player_core.h"
#include "media_item.h"
#include "plugins/dsp/tools/zbdsp/wav_file.h"

namespace {

// The synthetic sound lasts 30 seconds; LengthMs reports that length as the track length.
constexpr int kSyntheticMs = 30000;

// The spectrum bytes come from the waveform bytes: the first VIS_SAMPLES bytes, scaled by 128, go
// into the real parts of zeroed static buffers. Each of the first 512 bins takes half the
// magnitude of its imaginary part, and every bin from 512 on is zero.
void SpectrumOf(const signed char* waveform, unsigned char* spectrum) {
  static LONG re[1024], im[1024];
  std::memset(re, 0, sizeof re);
  std::memset(im, 0, sizeof im);
  for (int i = 0; i < VIS_SAMPLES; ++i) re[i] = waveform[i] * 128;
  FixedFft(re, im, 9, FALSE);
  for (int i = 0; i < VIS_SAMPLES; ++i) spectrum[i] = i < 512 ? static_cast<unsigned char>(std::labs(im[i]) / 2) : 0;
}

}  // namespace

bool CVisSound::Open(const std::string& file, std::string* error) {
  if (file.empty()) {
    // Two voices a fifth apart whose pitch and loudness move, so that every module has motion.
    samples_.resize(static_cast<size_t>(rate_) * kSyntheticMs / 1000 * 2);
    for (size_t i = 0; i < samples_.size() / 2; ++i) {
      const double t = static_cast<double>(i) / rate_;
      // The pitch rises one semitone every half second from 220 Hz and drops an octave every 6 s:
      // at t = 1 it is 220 × 2^(2/12) ≈ 246.9 Hz, and at t = 6 it is 220 × 2^(1 − 1) = 220 Hz.
      const double pitch = 220 * std::pow(2.0, std::floor(t * 2) / 12.0 - std::floor(t / 6));
      // The loudness swings between 0.1 and 1.0 of 14000, with a period of 3 s.
      const double swell = 0.55 + 0.45 * std::sin(2 * std::numbers::pi * t / 3);
      samples_[2 * i] = static_cast<short>(14000 * swell * std::sin(2 * std::numbers::pi * pitch * t));
      // The right voice is 1.5 times the left's pitch (a fifth), offset by one radian of phase.
      samples_[2 * i + 1] = static_cast<short>(14000 * swell * std::sin(2 * std::numbers::pi * pitch * 1.5 * t + 1));
    }
    return true;
  }
  WavFile wav;
  if (!ReadWav(file, &wav, error)) return false;
  if (wav.bits != 16 || wav.channels < 1 || wav.channels > 2) {
    *error = "zbvis takes 16-bit mono or stereo WAVE files";
    return false;
  }
  channels_ = wav.channels;
  rate_ = wav.rate;
  samples_.resize(wav.data.size() / 2);
  // The WAVE data is taken as raw native 16-bit samples; with an odd byte count the last byte is
  // dropped.
  std::memcpy(samples_.data(), wav.data.data(), samples_.size() * 2);
  return true;
}

int CVisSound::LengthMs() const {
  // The length is frames × 1000 / rate, computed in long long so the product cannot overflow int;
  // the synthetic sound's 1,323,000 frames give 30000 ms.
  return static_cast<int>(static_cast<long long>(samples_.size() / channels_) * 1000 / rate_);
}

void CVisSound::Fill(VisModule* module, int ms) const {
  const size_t frames = samples_.size() / channels_;
  // At 150 ms and 44100 Hz the window starts at frame 6615.
  const size_t first = static_cast<size_t>(static_cast<long long>(ms) * rate_ / 1000);
  for (int c = 0; c < 2; ++c) {
    // A mono source feeds both waveform channels from its single channel.
    const int from = c < channels_ ? c : 0;
    for (int i = 0; i < VIS_SAMPLES; ++i) {
      const size_t at = first + i;
      // Each byte keeps the top 8 bits of a 16-bit sample; positions past the end read as 0, so
      // frames after the sound ends are silent.
      module->waveformData[c][i] = at < frames ? static_cast<signed char>(samples_[at * channels_ + from] >> 8) : 0;
    }
    SpectrumOf(module->waveformData[c], module->spectrumData[c]);
  }
  // This overrides the 2 that FillVisRecord wrote, so a mono file reports one channel.
  module->channels = static_cast<WORD>(channels_);
  module->spectrumChannels = module->waveformChannels = channels_;
}

IMediaItem* MakeTestItem(const std::u16string& path) {
  CMediaItem* item = CreateMediaItem();
  if (!item) return nullptr;
  item->SetSource(path.c_str());
  item->SetString(TAG_ARTIST, u"The Test Signals");
  item->SetString(TAG_ALBUM, u"Sine Waves at Dusk");
  item->SetString(TAG_SONG_TITLE, u"A Fifth Apart");
  item->SetInt(TAG_TRACK_NUMBER, 3);
  item->SetInt(TAG_RATING, 80);
  return item;
}

const COLORREF* VisTestColours() {
  static COLORREF colours[VIS_COLOURS];
  colours[0] = RGB(16, 18, 26);
  colours[1] = RGB(226, 230, 238);
  // The ramp runs from loud (255, 80, 40) at entry 2 to quiet (75, 170, 190) at entry 17.
  for (int i = 2; i <= 17; ++i) colours[i] = RGB(255 - (i - 2) * 12, 80 + (i - 2) * 6, 40 + (i - 2) * 10);
  colours[18] = RGB(120, 200, 255);
  // Entries 19 to 23 step the red from 60 to 140.
  for (int i = 19; i < VIS_COLOURS; ++i) colours[i] = RGB(60 + 20 * (i - 19), 120, 200);
  return colours;
}

void FillVisRecord(VisModule* module, HINSTANCE library, HWND window, HDC dc, const RECT& area, IMediaItem* item,
                   const WCHAR* path, const WCHAR* title, int lengthMs, bool large) {
  // The flags are read once, before any field is written; version 2 records arrive here with flags
  // already 0.
  const WORD flags = module->flags;
  module->hwndParent = window;
  module->hDllInstance = library;
  module->hdc = dc;
  module->sampleRate = 44100;
  module->channels = 2;
  module->colours = VisTestColours();
  module->drawRect = area;
  // Each gated field is written only when its flag is set; fields without their flag keep whatever
  // the record held.
  if (flags & ZB_VIS_FLAG_HOST_CALLBACK) module->playerCallback = ::PlayerCallback;
  if (flags & ZB_VIS_FLAG_POSITION) {
    module->position = 0;
    module->length = lengthMs;
  }
  if (flags & ZB_VIS_FLAG_SHARED_TEXT) module->sharedText = title;
  if (flags & ZB_VIS_FLAG_CURRENT_PATH) module->currentPath = path;
  if (flags & ZB_VIS_FLAG_PLAYLIST) {
    module->playlistIndex = 2;
    module->playlistCount = 12;
  }
  if (flags & ZB_VIS_FLAG_PLAYER_STATE)
    module->playerState = VIS_STATE_OPEN | (large ? VIS_STATE_FULLSCREEN : 0) | 200u << VIS_STATE_VOLUME_SHIFT;
  if (flags & ZB_VIS_FLAG_SCREEN_RECT) module->screenRect = area;
  if (flags & ZB_VIS_FLAG_RESTART_BITS) module->restartBits = 0;
  if (flags & ZB_VIS_FLAG_ARTWORK) {
    // The record holds its own reference to the item; main releases it after Quit, gated by the
    // same flag.
    if (item) item->AddRef();
    module->artwork = item;
  }
}
