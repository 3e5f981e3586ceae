// A stop that had to leave its decode thread stuck beyond reach (a read on a card that does not
// answer, a plug-in's call) comes back within its bound. The next song of the same decoder must
// not take what that thread still uses: its source is not opened again under the stuck read, and
// once the thread is gone the song plays whole, as it does after a plain stop, every source
// opened is closed once, and nothing of the stuck song reaches the output.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "decode_stop.h"
#include "decoder_test_support.h"
#include "file_source.h"
#include "mp3_decoder.h"
#include "mp3_test_support.h"
#include "ogg_decoder.h"
#include "ogg_test_support.h"
#include "testing/test_clock.h"
#include "wave_decoder.h"

namespace {

using namespace zbtest;

// The file source, but its reads on any thread other than the test's wait while held, where no
// end of a thread reaches them. It counts its opens and closes, and the opens that came while such
// a read was inside it.
std::mutex g_heldLock;
std::condition_variable g_heldChanged;
bool g_holdReads = false;
DWORD g_testThread = 0;
std::atomic<int> g_readsInside{0}, g_opens{0}, g_closes{0}, g_opensUnderRead{0};
InputSource g_file;

int HeldRead(InputSource* source, void* buffer, int size, int count) {
  if (GetCurrentThreadId() == g_testThread) return g_file.Read(source, buffer, size, count);
  ++g_readsInside;
  {
    std::unique_lock lock(g_heldLock);
    g_heldChanged.wait(lock, [] { return !g_holdReads; });
  }
  const int got = g_file.Read(source, buffer, size, count);
  --g_readsInside;
  return got;
}
int CountedOpen(InputSource* source, LPCWSTR path) {
  ++g_opens;
  if (g_readsInside > 0) ++g_opensUnderRead;
  return g_file.Open(source, path);
}
void CountedClose(InputSource* source) {
  ++g_closes;
  g_file.Close(source);
}
void HoldReads(bool hold) {
  {
    std::lock_guard lock(g_heldLock);
    g_holdReads = hold;
  }
  g_heldChanged.notify_all();
}

struct LeftCase {
  const char* name;
  DecModule* module;
  // Puts a song of about a second on the device; its device path.
  std::function<std::u16string(zb::testing::TestDevice&, const std::string&)> make;
};

const LeftCase kLeftCases[] = {
    {"mp3", &Mp3Decoder,
     [](zb::testing::TestDevice& device, const std::string& name) {
       EXPECT_TRUE(EncodeMp3(device.Host(name + ".mp3"), "-b 128", 44100, 2, 44100));
       return DevicePath(name + ".mp3");
     }},
    {"ogg", &OggDecoder, [](zb::testing::TestDevice& device, const std::string&) { return PutOggFixture(device, "s44k_q3"); }},
    {"wav", &WaveDecoder,
     [](zb::testing::TestDevice& device, const std::string& name) {
       WriteToneWav(device.Host(name + ".wav"), 44100, 2, 44100);
       return DevicePath(name + ".wav");
     }},
};

void PrintTo(const LeftCase& c, std::ostream* out) { *out << c.name; }

class StopLeavesItsThread : public DeviceTest, public ::testing::WithParamInterface<LeftCase> {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    g_file = MakeFileSource();
    source_ = g_file;
    source_.Read = HeldRead;
    source_.Open = CountedOpen;
    source_.Close = CountedClose;
    g_testThread = GetCurrentThreadId();
    g_readsInside = g_opens = g_closes = g_opensUnderRead = 0;
    if (Module().Init) Module().Init();
  }
  void TearDown() override {
    HoldReads(false);
    if (Module().Quit) Module().Quit();
    DeviceTest::TearDown();
  }
  DecModule& Module() { return *GetParam().module; }
  InputSource source_;
};

TEST_P(StopLeavesItsThread, TheNextSongPlaysWholeOnceTheStuckThreadIsGone) {
  DecModule& m = Module();
  const std::u16string stuck = GetParam().make(device_, "stuck"), next = GetParam().make(device_, "next");
  BoundDecoder bound(m, &source_);
  // The next song as a plain play gives it, for what the output must get after the stuck one.
  ASSERT_EQ(m.Play(next.c_str()), 0);
  ASSERT_EQ(bound.WaitForEndOfStream(), 0);
  m.Stop();
  const long long whole = bound.output().written;
  ASSERT_GT(whole, 0);

  HoldReads(true);
  ASSERT_EQ(m.Play(stuck.c_str()), 0);
  for (int i = 0; i < 3000 && g_readsInside == 0; ++i) Sleep(5);
  ASSERT_EQ(g_readsInside.load(), 1) << "the decode thread reads";
  const long long beforeStuck = bound.output().written;
  zb::testing::TakeOverClock(5000000);
  std::atomic<bool> stopped{false};
  std::thread stopper([&] {
    m.Stop();
    stopped = true;
  });
  // The stop's grace and the second after the end: the clock is moved until Stop is back.
  for (int i = 0; i < 400 && !stopped; ++i) {
    zb::testing::AdvanceClock(250);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  zb::testing::ReleaseClock();
  const bool stopCameBack = stopped;
  if (!stopCameBack) HoldReads(false);
  stopper.join();
  ASSERT_TRUE(stopCameBack) << "Stop came back within its bound";

  // The next song while the thread is still stuck in its read, then once it is let go.
  bool playing = m.Play(next.c_str()) == 0;
  EXPECT_EQ(g_opensUnderRead.load(), 0) << "the source the stuck thread reads was opened again under it";
  HoldReads(false);
  for (int i = 0; i < 2000 && !playing; ++i) {
    Sleep(5);
    playing = m.Play(next.c_str()) == 0;
  }
  ASSERT_TRUE(playing) << "the next song plays once the stuck thread is gone";
  ASSERT_EQ(bound.WaitForEndOfStream(), 0);
  m.Stop();
  EXPECT_EQ(bound.output().written - beforeStuck, whole) << "the next song whole, and nothing of the stuck one";
  EXPECT_FALSE(bound.EndOfStreamPosted()) << "one end of stream";
  EXPECT_EQ(g_closes.load(), g_opens.load()) << "every source opened is closed once";
  EXPECT_EQ(g_readsInside.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Decoders, StopLeavesItsThread, ::testing::ValuesIn(kLeftCases),
                         [](const ::testing::TestParamInfo<LeftCase>& info) { return std::string(info.param.name); });

}  // namespace
