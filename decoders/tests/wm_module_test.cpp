// The Windows Media module over the platform's stand-in player control: without the control
// every item fails cleanly; with it, items play through the control and its runtime, whose file
// reads go through the player's stream object and whose sound (gapless) goes into the player's
// output module; the watchdog, a refused format and the control's error box each end an item
// once; and the control's volume and balance follow the player's.
#include <atomic>
#include <fstream>

#include <gtest/gtest.h>

#include "core/window/main_window_messages.h"
#include "core/window/trusted_buffers.h"
#include "decoder_test_support.h"
#include "end_of_stream.h"
#include "file_source.h"
#include "mp3_test_support.h"
#include "wm_decoder.h"
#include "wma_decoder.h"

namespace {

using namespace zbtest;

std::atomic<long long> g_bytesThroughSource{0};
int (*g_read)(InputSource*, void*, int, int) = nullptr;

int CountingRead(InputSource* source, void* buffer, int size, int count) {
  const int n = g_read(source, buffer, size, count);
  if (n > 0) g_bytesThroughSource += static_cast<long long>(n) * size;
  return n;
}

// A WAVE file whose header states `statedFrames` while it holds `frames` 16-bit frames.
void WriteWave(const std::filesystem::path& path, WORD tag, int rate, int channels, int frames, int statedFrames) {
  std::ofstream out(path, std::ios::binary);
  auto le = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>(v >> (8 * i)));
  };
  const uint32_t block = 2u * channels;
  out.write("RIFF", 4);
  le(36 + statedFrames * block, 4);
  out.write("WAVEfmt ", 8);
  le(16, 4), le(tag, 2), le(channels, 2), le(rate, 4), le(rate * block, 4), le(block, 2), le(16, 2);
  out.write("data", 4);
  le(statedFrames * block, 4);
  for (int i = 0; i < frames * channels; ++i) le(static_cast<uint32_t>((i * 37) & 0x7FFF), 2);
}

std::vector<uint8_t> DataOf(const std::filesystem::path& wave) {
  std::vector<uint8_t> bytes = ReadHostFile(wave);
  return std::vector<uint8_t>(bytes.begin() + 44, bytes.end());
}

class WmModuleTest : public DeviceTest {
 protected:
  void Start(bool present, bool gapless = true) {
    if (present) device_.WriteProfile("[libraries]\nwmcore = present\nwmpocx = present\n");
    // These items are WAVE files named ".wm", registered as audio: they never turn into video.
    RegisterMediaExtension(u"wm", u"audio");
    Settings().gaplessPlayback = gapless ? 1 : 0;
    source_ = MakeFileSource();
    g_read = source_.Read;
    source_.Read = CountingRead;
    g_bytesThroughSource = 0;
    WmaDecoder.Init();
    bound_ = std::make_unique<BoundDecoder>(WmaDecoder, &source_);
    bound_->output().keep = true;
  }
  void TearDown() override {
    if (bound_) {
      WmaDecoder.Stop();
      Pump(100);
      WmaDecoder.Quit();
      bound_.reset();
    }
    DeviceTest::TearDown();
  }
  // Runs the window's messages as the main window would (the format report goes to the
  // module's command slot) and asks for the position now and then, as the player's timer does.
  // The number of end-of-stream messages seen in `ms`, stopping `afterEndMs` after the first.
  int Pump(DWORD ms, DWORD afterEndMs = 300, DWORD* firstEndAt = nullptr) {
    const DWORD start = GetTickCount();
    int ends = 0;
    DWORD endAt = 0;
    while (GetTickCount() - start < ms && (!ends || GetTickCount() - endAt < afterEndMs)) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_ZB_CONTROL) {
          WmaDecoder.Command(static_cast<UINT>(msg.wParam), nullptr, 0, reinterpret_cast<void*>(msg.lParam), 4);
          ReleasePostedBlock(msg.lParam);  // as the main window does
        } else if (msg.message == DECODER_END_OF_STREAM_MESSAGE) {
          if (!ends++) endAt = GetTickCount();
        } else {
          DispatchMessageW(&msg);
        }
      }
      WmaDecoder.GetOutputTime();
      MsgWaitForMultipleObjectsEx(0, nullptr, 20, QS_ALLINPUT, 0);
    }
    if (firstEndAt) *firstEndAt = ends ? endAt - start : 0;
    return ends;
  }
  std::u16string Wave(const std::string& name, WORD tag, int frames, int statedFrames) {
    WriteWave(device_.Host(name), tag, 22050, 1, frames, statedFrames);
    return DevicePath(name);
  }
  InputSource source_{};
  std::unique_ptr<BoundDecoder> bound_;
};

TEST_F(WmModuleTest, WithoutTheControlItemsFailAndNothingIsLeftOpen) {
  Start(false);
  const std::u16string wm = Wave("a.wm", 1, 4410, 4410);
  const std::u16string wma = Wave("b.wma", 1, 4410, 4410);  // not ASF: the library refuses it
  EXPECT_EQ(WmDecoder.Play(wm.c_str()), -1);
  EXPECT_EQ(WmaDecoder.Play(wma.c_str()), -1);  // the WMA module's fallback fails as cleanly
  EXPECT_EQ(bound_->output().opens, 0);
  EXPECT_EQ(GetHostWindow(), nullptr);
  EXPECT_EQ(Pump(300), 0);
  // The files are not held: they can be deleted at once.
  EXPECT_TRUE(DeleteFileW(wm.c_str()));
  EXPECT_TRUE(DeleteFileW(wma.c_str()));
}

TEST_F(WmModuleTest, TwoItemsPlayGaplesslyThroughOneOpenOutputAndTheStreamObject) {
  Start(true);
  const std::u16string one = Wave("one.wm", 1, 11025, 11025);
  const std::u16string two = Wave("two.wma", 1, 8000, 8000);
  ASSERT_EQ(WmaDecoder.Play(one.c_str()), 0);
  EXPECT_NE(GetHostWindow(), nullptr);
  EXPECT_EQ(Pump(10000), 1);  // one end, reported once
  ASSERT_EQ(WmaDecoder.Play(two.c_str()), 0);
  EXPECT_EQ(Pump(10000), 1);
  EXPECT_EQ(bound_->output().opens, 1);
  EXPECT_EQ(bound_->output().closes, 0);
  std::vector<uint8_t> expected = DataOf(device_.Host("one.wm"));
  const std::vector<uint8_t> second = DataOf(device_.Host("two.wma"));
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_TRUE(bound_->output().pcm == expected) << bound_->output().pcm.size() << " bytes, not " << expected.size();
  // Every byte of both files came through the player's stream object.
  EXPECT_GE(g_bytesThroughSource, static_cast<long long>(expected.size()));
  EXPECT_EQ(bound_->host().visRate, 22050);
  EXPECT_FALSE(bound_->host().pcmTimestamps.empty());
  WmaDecoder.Stop();
  EXPECT_EQ(bound_->output().closes, 1);
  EXPECT_EQ(Pump(300), 0);  // stopping never reports an end
}

// A file cut short: the control stops before the stated length, so nothing says "near the end";
// the watchdog ends the item once it has run out.
TEST_F(WmModuleTest, AnItemThatStopsEarlyIsEndedByTheWatchdog) {
  Start(true);
  const std::u16string cut = Wave("cut.wm", 1, 2205, 22050 * 20);
  ASSERT_EQ(WmaDecoder.Play(cut.c_str()), 0);
  DWORD endAt = 0;
  EXPECT_EQ(Pump(8000, 300, &endAt), 1);
  EXPECT_GE(endAt, 2000u);
}

TEST_F(WmModuleTest, AFormatTheEmulatedDeviceRefusesEndsTheItem) {
  Start(true);
  const std::u16string odd = Wave("odd.wm", 0x55, 4410, 4410);
  ASSERT_EQ(WmaDecoder.Play(odd.c_str()), 0);
  DWORD endAt = 0;
  EXPECT_EQ(Pump(8000, 300, &endAt), 1);
  EXPECT_GE(endAt, 2000u);  // the watchdog's time
  EXPECT_EQ(bound_->output().opens, 0);
}

TEST_F(WmModuleTest, TheControlsErrorBoxIsSuppressedAndEndsTheItem) {
  Start(true);
  WriteHostFile(device_.Host("junk.wm"), RandomBytes(5000, 7));
  ASSERT_EQ(WmaDecoder.Play(DevicePath("junk.wm").c_str()), 0);
  DWORD endAt = 0;
  EXPECT_EQ(Pump(8000, 500, &endAt), 1);
  EXPECT_LT(endAt, 2000u);  // at the box, not at the watchdog
}

TEST_F(WmModuleTest, TheControlsVolumeAndBalanceFollowThePlayers) {
  Start(true);
  const std::u16string item = Wave("v.wm", 1, 22050, 22050);
  ASSERT_EQ(WmaDecoder.Play(item.c_str()), 0);
  IWMPSettings* settings = nullptr;
  ASSERT_TRUE(WmControl() && SUCCEEDED(WmControl()->get_settings(&settings)));
  const struct {
    int volume;
    long control;
  } volumes[] = {{255, 100}, {0, 0}, {128, 50}, {300, 50}, {-1, 50}, {64, 25}};
  for (const auto& c : volumes) {
    WmaDecoder.SetVolume(c.volume);
    long v = -1;
    settings->get_volume(&v);
    EXPECT_EQ(v, c.control) << "volume " << c.volume;
  }
  const struct {
    int pan;
    long balance;
  } pans[] = {{128, 100}, {-128, -100}, {-64, -50}, {1, 0}, {-1, 0}, {0, 0}};
  for (const auto& c : pans) {
    WmaDecoder.SetPan(c.pan);
    long b = -99;
    settings->get_balance(&b);
    EXPECT_EQ(b, c.balance) << "pan " << c.pan;
  }
  settings->Release();
}

TEST_F(WmModuleTest, ContentTypesAndTheExtensionFilter) {
  Start(false);
  GUID type{};
  const GUID audio = {0xD21EF878, 0x87BC, 0x4277, {0x92, 0xEA, 0x58, 0x5E, 0x16, 0xC7, 0xAF, 0xD9}};
  const struct {
    const char16_t* path;
    bool isAudio;
  } cases[] = {{u"\\x.wma", true}, {u"\\x.wmv", false}, {u"mms://host/x", true}, {u"rtsp://h/x.asf", true}};
  for (const auto& c : cases) {
    EXPECT_EQ(WmDecoder.GetContentType(nullptr, c.path, &type, nullptr), 1);
    EXPECT_EQ(IsEqualGUID(type, audio), c.isAudio) << Narrow(c.path);
  }
  const WCHAR* filter = WmDecoderFns::BuildExtensionList();
  EXPECT_EQ(std::u16string(filter), u"*.WM");
  EXPECT_EQ(std::u16string(filter + 5), u"Windows Media files");
  EXPECT_EQ(WmDecoder.IsOurFile(u"MMS://x"), 1);
  EXPECT_EQ(WmDecoder.IsOurFile(u"http://x"), 0);
}

}  // namespace
