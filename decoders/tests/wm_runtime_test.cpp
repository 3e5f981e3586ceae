// The Windows Media module's own work around the control: the title, artist and length it takes
// from a file's ASF header; the control's playlist reused for the same item; the runtime's
// writes kept while the player is paused and played in full after it resumes; a sample chain
// that lengthens the samples, worked in pieces; the emulated device with no frame size; the
// runtime's own file handle closed; a control that cannot be made failing only its item.
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "core/window/main_window_messages.h"
#include "core/window/trusted_buffers.h"
#include "decoder_test_support.h"
#include "end_of_stream.h"
#include "file_source.h"
#include "item_text.h"
#include "mp3_test_support.h"
#include "wm_decoder.h"
#include "wm_runtime_hooks.h"
#include "wma_decoder.h"

namespace {

using namespace zbtest;

std::atomic<int> g_processCalls{0};

// A chain that doubles every frame: the output is twice as long as what it is given.
int DoubleAdjust(int frames) { return frames * 2; }
int DoubleProcess(void* data, int frames, int channels, int bits, int) {
  ++g_processCalls;
  const size_t frame = size_t(channels) * size_t(bits / 8);
  auto* bytes = static_cast<uint8_t*>(data);
  for (int i = frames - 1; i >= 0; --i) {
    std::memmove(bytes + size_t(2 * i + 1) * frame, bytes + size_t(i) * frame, frame);
    std::memmove(bytes + size_t(2 * i) * frame, bytes + size_t(i) * frame, frame);
  }
  return frames * 2;
}

std::vector<uint8_t> Doubled(const std::vector<uint8_t>& pcm, size_t frame) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + frame <= pcm.size(); i += frame)
    for (int k = 0; k < 2; ++k) out.insert(out.end(), pcm.begin() + long(i), pcm.begin() + long(i + frame));
  return out;
}

std::vector<uint8_t> DataOf(const std::filesystem::path& wave) {
  std::vector<uint8_t> bytes = ReadHostFile(wave);
  return std::vector<uint8_t>(bytes.begin() + 44, bytes.end());
}

// An ID3v1 tag with a title and an artist, after the file's own bytes.
void AppendId3v1(const std::filesystem::path& path, const std::string& title, const std::string& artist) {
  std::string tag(128, '\0');
  tag.replace(0, 3, "TAG");
  tag.replace(3, title.size(), title);
  tag.replace(33, artist.size(), artist);
  std::ofstream(path, std::ios::binary | std::ios::app).write(tag.data(), long(tag.size()));
}

bool MakeWma(const std::filesystem::path& path, const std::string& metadata) {
  const std::string command = "ffmpeg -v error -y -f lavfi -i sine=f=440:d=2 -c:a wmav2 " + metadata + " '" +
                              path.string() + "'";
  return std::system(command.c_str()) == 0;
}

class WmRuntimeTest : public DeviceTest {
 protected:
  void Start(bool present) {
    if (present) device_.WriteProfile("[libraries]\nwmcore = present\nwmpocx = present\n");
    // WAVE items named ".wm", registered as audio: they never turn into video.
    RegisterMediaExtension(u"wm", u"audio");
    Settings().gaplessPlayback = 1;
    source_ = MakeFileSource();
    other_ = MakeFileSource();
    WmaDecoder.Init();
    bound_ = std::make_unique<BoundDecoder>(WmaDecoder, &source_);
    bound_->output().keep = true;
    g_processCalls = 0;
    // The emulated device is written to as while an item plays, without the item's start that
    // clears the counts an earlier item left.
    WmState& s = WmModuleState();
    s.framesWritten = 0, s.bytesQueued = 0, s.pausedWrites = 0;
  }
  void TearDown() override {
    if (bound_) {
      WmaDecoder.Stop();
      WmDecoder.Stop();
      Pump(100);
      WmaDecoder.Quit();
      bound_.reset();
    }
    DeviceTest::TearDown();
  }
  // Runs the window's messages as the main window would until `done` holds or `ms` passed;
  // the number of end-of-stream messages seen.
  template <class Done>
  int PumpUntil(DWORD ms, Done done) {
    const DWORD start = GetTickCount();
    int ends = 0;
    while (GetTickCount() - start < ms && !done(ends)) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_ZB_CONTROL) {
          WmDecoder.Command(UINT(msg.wParam), nullptr, 0, reinterpret_cast<void*>(msg.lParam), 4);
          ReleasePostedBlock(msg.lParam);  // as the main window does
        } else if (msg.message == DECODER_END_OF_STREAM_MESSAGE) {
          ++ends;
        } else {
          DispatchMessageW(&msg);
        }
      }
      WmaDecoder.GetOutputTime();
      MsgWaitForMultipleObjectsEx(0, nullptr, 20, QS_ALLINPUT, 0);
    }
    return ends;
  }
  int Pump(DWORD ms) {
    return PumpUntil(ms, [](int) { return false; });
  }
  int PumpToEnd() {
    return PumpUntil(15000, [](int ends) { return ends > 0; });
  }
  std::u16string Tone(const std::string& name, int channels, int frames) {
    WriteToneWav(device_.Host(name), 22050, channels, frames);
    return DevicePath(name);
  }
  // The emulated device opened for 16-bit PCM, as the runtime opens it while an item plays.
  HWAVEOUT OpenEmulated(WORD channels, WORD bits = 16) {
    WmState& s = WmModuleState();
    s.gapless = true;
    s.routed = true;
    WAVEFORMATEX format{WAVE_FORMAT_PCM, channels, 22050, 22050u * channels * (bits / 8),
                        WORD(channels * (bits / 8)), bits, 0};
    HWAVEOUT handle = nullptr;
    EXPECT_EQ(wm_hooks::WaveOutOpenHook(&handle, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    return handle;
  }
  MMRESULT Write(HWAVEOUT handle, std::vector<uint8_t>& data) {
    WAVEHDR header{};
    header.lpData = reinterpret_cast<LPSTR>(data.data());
    header.dwBufferLength = DWORD(data.size());
    EXPECT_EQ(wm_hooks::WaveOutPrepareHeaderHook(handle, &header, sizeof header), MMSYSERR_NOERROR);
    return wm_hooks::WaveOutWriteHook(handle, &header, sizeof header);
  }
  InputSource source_{}, other_{};
  std::unique_ptr<BoundDecoder> bound_;
};

TEST_F(WmRuntimeTest, FileInfoTakesTheAsfHeaderAfterId3v1AndTheFileName) {
  Start(false);
  ASSERT_TRUE(MakeWma(device_.Host("tagged.wma"), "-metadata title=Tune -metadata artist=Band"));
  ASSERT_TRUE(MakeWma(device_.Host("both.wma"), "-metadata title=Tune -metadata artist=Band"));
  AppendId3v1(device_.Host("both.wma"), "Id3 Title", "Id3 Artist");
  ASSERT_TRUE(MakeWma(device_.Host("song.wma"), "-map_metadata -1 -fflags +bitexact"));
  const struct {
    const char* name;
    bool playingSource;  // asked with the stream object of the item playing
    const char16_t* title;
    bool length;
  } cases[] = {
      {"tagged.wma", false, u"Band - Tune", true},
      {"both.wma", false, u"Id3 Artist - Id3 Title", true},
      {"song.wma", false, u"song", true},
      {"tagged.wma", true, u"tagged", false},  // the playing stream object is left alone
  };
  for (const auto& c : cases) {
    WCHAR title[260] = {};
    int length = -1;
    const std::u16string path = DevicePath(c.name);
    WmaDecoder.GetFileInfo(c.playingSource ? &source_ : &other_, path.c_str(), title, &length);
    EXPECT_EQ(std::u16string(title), c.title) << c.name;
    if (c.length) {
      EXPECT_GE(length, 1900) << c.name;  // two seconds, less what the encoder's preroll takes
      EXPECT_LE(length, 3100) << c.name;
    } else {
      EXPECT_EQ(length, -1) << c.name;
    }
  }
}

TEST_F(WmRuntimeTest, PlayFileTakesTitleArtistBitRateAndDurationFromTheAsfHeader) {
  Start(true);
  ASSERT_TRUE(MakeWma(device_.Host("x.wma"), "-b:a 64k -metadata title=Tune -metadata artist=Band"));
  ASSERT_EQ(WmDecoderFns::PlayFile(DevicePath("x.wma").c_str()), 0);
  const WmState& s = WmModuleState();
  EXPECT_EQ(s.title, u"Tune");
  EXPECT_EQ(s.artist, u"Band");
  EXPECT_GE(s.bitrate, 60000u);
  EXPECT_GE(s.durationMs, 1900u);
  WCHAR title[260] = {};
  WmDecoder.GetFileInfo(nullptr, nullptr, title, nullptr);
  EXPECT_EQ(std::u16string(title), u"Band - Tune");
  // An ID3v1 tag names the item first; the header fills only what it left empty.
  ASSERT_TRUE(MakeWma(device_.Host("y.wma"), "-metadata title=Tune -metadata artist=Band"));
  AppendId3v1(device_.Host("y.wma"), "Id3 Title", "");
  WmDecoder.Stop();
  ASSERT_EQ(WmDecoderFns::PlayFile(DevicePath("y.wma").c_str()), 0);
  EXPECT_EQ(s.title, u"Id3 Title");
  EXPECT_EQ(s.artist, u"Band");
}

TEST_F(WmRuntimeTest, TheControlsPlaylistEntryForTheItemIsReusedAndTheOthersRemoved) {
  Start(true);
  const std::u16string one = Tone("one.wm", 1, 2205), two = Tone("two.wm", 1, 2205);
  ASSERT_EQ(WmaDecoder.Play(one.c_str()), 0);
  EXPECT_EQ(PumpToEnd(), 1);
  IWMPPlayer* control = WmControl();
  ASSERT_NE(control, nullptr);
  IWMPPlaylist* list = nullptr;
  ASSERT_TRUE(SUCCEEDED(control->get_currentPlaylist(&list)));
  // The playlist: the item that played, another one, and the first one's URL in capitals.
  std::u16string upper = one;
  for (auto& c : upper) c = char16_t(towupper(c));
  for (const std::u16string& url : {two, upper}) {
    BSTR b = SysAllocString(url.c_str());
    IWMPMedia* media = nullptr;
    ASSERT_TRUE(SUCCEEDED(control->newMedia(b, &media)));
    list->appendItem(media);
    media->Release();
    SysFreeString(b);
  }
  IWMPMedia* first = nullptr;
  ASSERT_TRUE(SUCCEEDED(list->get_item(0, &first)));
  ASSERT_EQ(WmaDecoder.Play(one.c_str()), 0);
  long count = 0;
  list->get_count(&count);
  EXPECT_EQ(count, 2);  // "two" removed; both entries of "one" kept
  IWMPMedia* kept = nullptr;
  ASSERT_TRUE(SUCCEEDED(list->get_item(0, &kept)));
  EXPECT_EQ(kept, first);  // the entry itself, not a new one
  kept->Release();
  EXPECT_EQ(PumpToEnd(), 1);
  EXPECT_EQ(bound_->output().pcm.size(), 2 * DataOf(device_.Host("one.wm")).size());

  // After a video's Stop the URL is opened anew: the playlist holds one new entry.
  WmModuleState().videoPlaying = true;  // as the control's open of a video item sets it
  WmaDecoder.Stop();
  ASSERT_EQ(WmaDecoder.Play(one.c_str()), 0);
  list->get_count(&count);
  EXPECT_EQ(count, 1);
  ASSERT_TRUE(SUCCEEDED(list->get_item(0, &kept)));
  EXPECT_NE(kept, first);
  kept->Release();
  first->Release();
  list->Release();
  EXPECT_EQ(PumpToEnd(), 1);
}

TEST_F(WmRuntimeTest, ALengtheningChainIsWorkedInPiecesAndTheOutputIsWhatItMade) {
  Start(true);
  WmaDecoder.HostDSPAdjust = DoubleAdjust;
  WmaDecoder.HostProcessSamples = DoubleProcess;
  const std::u16string item = Tone("stereo.wm", 2, 22050);
  ASSERT_EQ(WmaDecoder.Play(item.c_str()), 0);
  EXPECT_EQ(PumpToEnd(), 1);
  const std::vector<uint8_t> expected = Doubled(DataOf(device_.Host("stereo.wm")), 4);
  EXPECT_TRUE(bound_->output().pcm == expected) << bound_->output().pcm.size() << " bytes, not " << expected.size();
  // 16384-byte buffers of 4096 frames: pieces of 576 frames, in a 9216-byte side buffer.
  EXPECT_GE(g_processCalls, 22050 / 576);
}

// Four channels of 16 bits: half the side buffer holds 576 frames, so a doubled piece would be
// below 512 frames: the buffer goes out unprocessed rather than overrun anything.
TEST_F(WmRuntimeTest, AChainTooLongForAnyPieceLeavesTheBufferAsItIs) {
  Start(false);
  WmaDecoder.HostDSPAdjust = DoubleAdjust;
  WmaDecoder.HostProcessSamples = DoubleProcess;
  HWAVEOUT handle = OpenEmulated(4);
  std::vector<uint8_t> data = RandomBytes(8 * 3000, 5);
  const std::vector<uint8_t> original = data;
  EXPECT_EQ(Write(handle, data), MMSYSERR_NOERROR);
  EXPECT_TRUE(bound_->output().pcm == original);
  EXPECT_EQ(g_processCalls, 0);
}

// The runtime writes while the player is paused: its writes go to the prebuffer and reach the
// output, in order and complete, ahead of the first write after the player resumes (even when
// the control never got to pause). With a lengthening chain every piece of every buffer is kept (not the first
// piece of each).
TEST_F(WmRuntimeTest, PausedWritesInPiecesAreKeptWholeAndGoOutFirstAfterUnPause) {
  Start(false);
  WmaDecoder.HostDSPAdjust = DoubleAdjust;
  WmaDecoder.HostProcessSamples = DoubleProcess;
  WmDecoder.Pause();
  HWAVEOUT handle = OpenEmulated(2);  // opened while paused
  std::vector<uint8_t> all;
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    std::vector<uint8_t> data = RandomBytes(4 * 4000, seed);
    all.insert(all.end(), data.begin(), data.end());
    EXPECT_EQ(Write(handle, data), MMSYSERR_NOERROR);
  }
  EXPECT_TRUE(bound_->output().pcm.empty());
  // Each paused write is reported; past four the module pauses the control.
  Pump(100);
  EXPECT_EQ(WmModuleState().pausedWrites, 4);
  WmDecoder.UnPause();
  std::vector<uint8_t> last = RandomBytes(4 * 1000, 9);
  all.insert(all.end(), last.begin(), last.end());
  EXPECT_EQ(Write(handle, last), MMSYSERR_NOERROR);
  const std::vector<uint8_t> expected = Doubled(all, 4);
  EXPECT_TRUE(bound_->output().pcm == expected) << bound_->output().pcm.size() << " bytes, not " << expected.size();
  // A prebuffer left over at Stop does not hold back the next item.
  WmDecoder.Pause();
  std::vector<uint8_t> more = RandomBytes(4 * 600, 3);
  handle = OpenEmulated(2);
  EXPECT_EQ(Write(handle, more), MMSYSERR_NOERROR);
  WmDecoder.Stop();
  WmModuleState().pausedWrites = 0;  // as the next item's start clears it
  bound_->output().pcm.clear();
  handle = OpenEmulated(2);
  EXPECT_EQ(Write(handle, more), MMSYSERR_NOERROR);
  EXPECT_EQ(bound_->output().pcm.size(), 2 * more.size());
}

TEST_F(WmRuntimeTest, TheVisualisationGetsWholePiecesWithTheirOwnTimes) {
  Start(false);
  HWAVEOUT handle = OpenEmulated(1);
  // 66 ms at 22050 Hz is 1455 frames, more than 576: 3.5 pieces give three.
  std::vector<uint8_t> data = RandomBytes(2 * 1455 * 7 / 2, 4);
  EXPECT_EQ(Write(handle, data), MMSYSERR_NOERROR);
  EXPECT_EQ(bound_->host().pcmTimestamps, (std::vector<int>{0, 65, 131}));
}

TEST_F(WmRuntimeTest, AFormatWithoutAFrameSizeIsRefusedAtWriteAndPositionsStayZero) {
  Start(false);
  HWAVEOUT handle = OpenEmulated(1, 4);  // 4-bit samples: no whole byte per frame
  std::vector<uint8_t> data = RandomBytes(1000, 2);
  EXPECT_EQ(Write(handle, data), MMSYSERR_ERROR);
  EXPECT_TRUE(bound_->output().pcm.empty());
  for (UINT type : {TIME_BYTES, TIME_SAMPLES, TIME_MS}) {
    MMTIME time{};
    time.wType = type;
    EXPECT_EQ(wm_hooks::WaveOutGetPositionHook(handle, &time, sizeof time), MMSYSERR_NOERROR);
    EXPECT_EQ(time.u.cb, 0u) << type;
  }
  EXPECT_EQ(WmaDecoder.GetOutputTime(), 0);
}

// The runtime opened the file itself before it was the item; its first read adopts the handle
// and its close closes the file for good.
TEST_F(WmRuntimeTest, TheRuntimesAdoptedHandleIsClosed) {
  Start(true);
  const std::u16string item = Tone("own.wm", 1, 4000);
  WmState& s = WmModuleState();
  s.path = item;
  s.routed = false;
  HANDLE file = wm_hooks::CreateFileHook(item.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                         nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ASSERT_NE(file, reinterpret_cast<HANDLE>(&source_));
  s.routed = true;
  std::vector<uint8_t> head(44);
  DWORD read = 0;
  ASSERT_TRUE(wm_hooks::ReadFileHook(file, head.data(), 44, &read, nullptr));
  EXPECT_EQ(read, 44u);
  EXPECT_TRUE(s.adopted);
  EXPECT_TRUE(wm_hooks::CloseHandleHook(file));
  EXPECT_FALSE(s.adopted);
  EXPECT_TRUE(DeleteFileW(item.c_str()));  // nothing holds the file any more
  s.path.clear();
}

// A control that cannot be made (here: its host window has no parent) fails that item only; the
// player is not asked to quit and the next item plays.
// A format report that comes before the runtime told the format (the runtime not redirected)
// takes bits, rate, channels and bit rate from the item now playing, and reports them once.
TEST_F(WmRuntimeTest, AReportWithoutTheRuntimesFormatReadsTheItemNowPlaying) {
  Start(true);
  ItemHolder playing;
  playing->SetInt(TAG_ID(1010, TAG_TYPE_INT), 16);
  playing->SetInt(TAG_ID(1005, TAG_TYPE_INT), 96000);
  playing->SetInt(TAG_ID(1009, TAG_TYPE_INT), 2);
  playing->SetInt(TAG_ID(1008, TAG_TYPE_INT), 32000);
  bound_->host().playing = playing;
  WmState& s = WmModuleState();
  s.haveControl = true;
  s.formatKnown = false;
  s.formatReported = false;
  PostFormatReport(2);
  PostFormatReport(2);
  PumpUntil(3000, [&](int) { return !bound_->host().statusKbps.empty(); });
  Pump(100);
  EXPECT_EQ(bound_->host().statusKbps, std::vector<int>{96}) << "reported once";
  EXPECT_EQ(bound_->host().visRate, 32000);
  EXPECT_EQ(bound_->host().infoChannels, 2);
  EXPECT_EQ(s.blockAlign, 4);
  EXPECT_EQ(s.bitsPerSample, 16);
  bound_->host().playing = nullptr;
}

TEST_F(WmRuntimeTest, AControlThatCannotBeMadeFailsOnlyItsItem) {
  Start(true);
  const std::u16string item = Tone("ok.wm", 1, 2205);
  const HWND parent = WmaDecoder.hwndParent;
  HWND gone = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  DestroyWindow(gone);
  WmaDecoder.hwndParent = gone;
  EXPECT_EQ(WmaDecoder.Play(item.c_str()), -1);
  EXPECT_EQ(GetHostWindow(), nullptr);
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
  WmaDecoder.hwndParent = parent;
  ASSERT_EQ(WmaDecoder.Play(item.c_str()), 0);
  EXPECT_EQ(PumpToEnd(), 1);
  EXPECT_EQ(bound_->output().pcm, DataOf(device_.Host("ok.wm")));
}

}  // namespace
