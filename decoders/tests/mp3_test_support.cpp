// The MP3 module tests' bindings. The record holds plain function pointers, so the recordings
// live in one place that the bound test owns.
#include "mp3_test_support.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>

#include "core/interface/player_messages.h"
#include "end_of_stream.h"
#include "host_window.h"

namespace zbtest {
namespace {

// The record's callbacks are plain functions, so they reach the current recordings through these
// two pointers, which the BoundDecoder constructor sets and its destructor sets back to null.
RecordedOutput* g_out = nullptr;
RecordedHost* g_host = nullptr;

// Writes the low `bytes` bytes of `value`, least significant first, as WAVE headers store them;
// for example, 44100 (0xAC44) over four bytes becomes 44 AC 00 00.
void Le(std::ofstream& out, unsigned value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>(value >> (8 * i)));
}

void NoWindow(HWND) {}
int Pass(int previous) { return previous; }
int Open(int rate, int channels, int bits) {
  ++g_out->opens;
  g_out->rate = rate;
  g_out->channels = channels;
  g_out->bits = bits;
  // The module test expects the visualisation latency to be (1 << 20) * 1000 / (44100 * 2 * 2) =
  // 5944 at 44.1 kHz stereo 16-bit, so this answer feeds that value.
  return 1 << 20;
}
void Close() { ++g_out->closes; }
int Write(void* data, int bytes) {
  g_out->written += bytes;
  // Write always reports every byte as taken; it keeps a copy only when `keep` was set before
  // Play.
  if (g_out->keep) g_out->pcm.insert(g_out->pcm.end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + bytes);
  return bytes;
}
int CanWrite() {
  ++g_out->canWriteCalls;
  // With `room` at 0 the output stays full; the Stop test polls `canWriteCalls` to learn that the
  // decode thread is waiting here.
  return g_out->room;
}
int IsPlaying() { return g_out->playing; }
int Pause(int) { return 0; }
void Volume(int v) { g_out->volume = v; }
void Pan(int p) { g_out->pan = p; }
// WaitForFlushes polls `flushes`, while `flushedAt` keeps each position asked for, such as {0} for
// a seek to the start.
void Flush(int ms) {
  ++g_out->flushes;
  g_out->flushedAt.push_back(ms);
}
int Time() { return 0; }
// The slots are positional: Pass fills two slots that hand back their argument, and Time fills the
// last two, each answering 0.
OutputModule g_record = {OUTPUT_MODULE_VERSION, u"recorded", nullptr, nullptr, NoWindow, NoWindow, Pass, Pass, Open,
                         Close, Write, CanWrite, IsPlaying, Pause, Volume, Pan, Flush, Time, Time};

void Priority() { ++g_host->priorityCalls; }
void VisInit(int latency, int rate) {
  g_host->visLatency = latency;
  g_host->visRate = rate;
}
void VisDeinit() { ++g_host->visDeinitCalls; }
// Only the timestamp of each block is kept; the play test expects {0, 261, 522, 783}.
void VisPcm(const void*, int, int, int, int timestamp) { g_host->pcmTimestamps.push_back(timestamp); }
void VisNoop(const void*, int, int, int, int) {}
void VisInfo(int rate, int channels) {
  g_host->infoRate = rate;
  g_host->infoChannels = channels;
}
// DspAdjust and Process hand the sample count back unchanged, so the bytes written equal the bytes
// decoded.
int DspAdjust(int samples) { return samples; }
int Process(void*, int samples, int, int, int) { return samples; }
void Status(int kbps, int, int) { g_host->statusKbps.push_back(kbps); }

// Answers three messages and gives -1 for any other; the new-item message returns a fresh item on
// each call, and the playlist message hands out `playing` with a reference added (or null).
int Player(UINT id, void* in, UINT, void* out, UINT outSize) {
  if (id == PLAYER_MSG_NEW_ITEM && out && outSize >= sizeof(IMediaItem*)) {
    ++g_host->newItems;
    *static_cast<IMediaItem**>(out) = CreateMediaItem();
    return 0;
  }
  if (id == PLAYER_MSG_GET_PLAYLIST_ITEM && out && outSize >= sizeof(IMediaItem*)) {
    *static_cast<IMediaItem**>(out) = g_host->playing;
    if (g_host->playing) g_host->playing->AddRef();
    return 0;
  }
  if (id == PLAYER_MSG_COPY_STATE_TAGS && in) {
    ++g_host->merges;
    g_host->merged->CopyFrom(static_cast<IMediaItem*>(in), 0, -1, FALSE);
    // A merge copies into the one `merged` item and still answers -1.
    return -1;
  }
  return -1;
}

}  // namespace

void WriteToneWav(const std::filesystem::path& path, int rate, int channels, int frames) {
  std::ofstream out(path, std::ios::binary);
  // Seeded from rate and channels, so the same parameters always give the same samples.
  std::mt19937 noise(static_cast<unsigned>(rate + channels));
  out.write("RIFF", 4);
  // RIFF size is 36 plus the data bytes: "WAVE" (4), the fmt header (8) and body (16), and the
  // data header (8); one second of 44.1 kHz stereo gives 176436.
  Le(out, static_cast<unsigned>(36 + frames * channels * 2), 4);
  out.write("WAVEfmt ", 8);
  Le(out, 16, 4), Le(out, 1, 2), Le(out, static_cast<unsigned>(channels), 2), Le(out, static_cast<unsigned>(rate), 4);
  Le(out, static_cast<unsigned>(rate * channels * 2), 4), Le(out, static_cast<unsigned>(channels * 2), 2), Le(out, 16, 2);
  out.write("data", 4);
  Le(out, static_cast<unsigned>(frames * channels * 2), 4);
  for (int i = 0; i < frames; ++i)
    for (int ch = 0; ch < channels; ++ch) {
      const double t = static_cast<double>(i) / rate;
      // The phase grows as t(1 + t), so each channel's pitch rises from 300 Hz (channel 0) or 500
      // Hz (channel 1); the noise spans -600 to 599.
      const int v = static_cast<int>(8000 * std::sin(2 * M_PI * (300 + 200 * ch) * t * (1 + t))) +
                    static_cast<int>(noise() % 1200) - 600;
      // Masking keeps the two's-complement low 16 bits; -1 becomes 0xFFFF.
      Le(out, static_cast<unsigned>(v) & 0xFFFF, 2);
    }
}

namespace {

// The tone as a WAVE beside `encoded`, then `command` made of that WAVE's path; false when it fails.
template <class Command>
bool EncodeTone(const std::filesystem::path& encoded, int rate, int channels, int frames, Command command) {
  std::filesystem::path wav = encoded;
  // "play.mp3" becomes "play.source.wav" beside it.
  wav.replace_extension(".source.wav");
  WriteToneWav(wav, rate, channels, frames);
  return std::system(command(wav.string()).c_str()) == 0;
}

}  // namespace

bool EncodeMp3(const std::filesystem::path& mp3, const std::string& options, int rate, int channels, int frames) {
  return EncodeTone(mp3, rate, channels, frames, [&](const std::string& wav) {
    return "lame --quiet " + options + " '" + wav + "' '" + mp3.string() + "'";
  });
}

bool EncodeWma(const std::filesystem::path& wma, const std::string& codec, int rate, int channels, int kbps,
               int frames) {
  return EncodeTone(wma, rate, channels, frames, [&](const std::string& wav) {
    return "ffmpeg -hide_banner -loglevel error -y -i '" + wav + "' -c:a " + codec + " -b:a " + std::to_string(kbps) +
           "k '" + wma.string() + "'";
  });
}

BoundDecoder::BoundDecoder(DecModule& module, InputSource* source)
    : module_(module), saved_(module), output_(new RecordedOutput), host_(new RecordedHost) {
  g_out = output_;
  g_host = host_;
  host_->merged = CreateMediaItem();
  window_ = CreateHostWindow();
  module.hwndParent = window_;
  module.source = source;
  module.outModule = &g_record;
  module.PlayerCallback = Player;
  module.HostSetThreadPriority = Priority;
  module.HostVisInit = VisInit;
  module.HostVisDeinit = VisDeinit;
  module.HostVisAddPCM = VisPcm;
  module.HostVisNoop = VisNoop;
  module.HostVisSetInfo = VisInfo;
  module.HostDSPAdjust = DspAdjust;
  module.HostProcessSamples = Process;
  module.HostStatusUpdate = Status;
}

BoundDecoder::~BoundDecoder() {
  // The record is restored before the recordings it pointed at are released and deleted.
  module_ = saved_;
  DestroyWindow(window_);
  host_->merged->Release();
  g_out = nullptr;
  g_host = nullptr;
  delete output_;
  delete host_;
}

int BoundDecoder::WaitForEndOfStream(int maxMs) { return ::WaitForEndOfStream(window_, static_cast<DWORD>(maxMs)); }

bool BoundDecoder::WaitForFlushes(int count, int maxMs) {
  // Sleeping 2 ms per turn, the bound counts only sleep time.
  for (int waited = 0; output_->flushes < count && waited < maxMs; waited += 2) Sleep(2);
  return output_->flushes >= count;
}

bool BoundDecoder::EndOfStreamPosted() {
  MSG msg;
  // PM_NOREMOVE leaves the message queued, so a later check still sees it.
  return PeekMessageW(&msg, window_, DECODER_END_OF_STREAM_MESSAGE, DECODER_END_OF_STREAM_MESSAGE, PM_NOREMOVE) != 0;
}

}  // namespace zbtest
