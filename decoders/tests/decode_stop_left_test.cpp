// A stop that had to leave its decode thread stuck beyond reach (a read on a card that does not
// answer, a plug-in's call) comes back within its bound, as does a stream's open stuck so. The next song of the same decoder must
// not take what that thread still uses: its source is not opened again under the stuck read, and
// once the thread is gone the song plays whole, as it does after a plain stop, every source
// opened is closed once, and nothing of the stuck song reaches the output, whatever the thread
// comes back from.
#include <algorithm>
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
#include "wma_decoder.h"

namespace {

using namespace zbtest;

// The file source, but its reads on any thread other than the test's wait while held, where no
// end of a thread reaches them. Asked, it passes for a stream (seeks nothing). It counts its opens and closes, and the opens that came while such
// a read was inside it.
std::mutex g_heldLock;
std::condition_variable g_heldChanged;
bool g_holdReads = false;
std::atomic<bool> g_stream{false};
DWORD g_testThread = 0;
std::atomic<int> g_readsInside{0}, g_opens{0}, g_closes{0}, g_opensUnderRead{0};
std::atomic<bool> g_holdChain{false};  // the sample chain's calls are held, not the reads
// What a held read gives once let go: the data read, or what an abandoned stream's read gives.
constexpr int kGivesData = 1;
std::atomic<int> g_heldReadGives{kGivesData};
InputSource g_file;

int HeldRead(InputSource* source, void* buffer, int size, int count) {
  if (GetCurrentThreadId() == g_testThread || g_holdChain) return g_file.Read(source, buffer, size, count);
  ++g_readsInside;
  {
    std::unique_lock lock(g_heldLock);
    g_heldChanged.wait(lock, [] { return !g_holdReads; });
  }
  const int got = g_file.Read(source, buffer, size, count);
  --g_readsInside;
  const int gives = g_heldReadGives;
  return gives == kGivesData ? got : gives;
}
int StreamOrFile(InputSource* source) { return g_stream ? 0 : g_file.IsSeekable(source); }
int CountedOpen(InputSource* source, LPCWSTR path) {
  ++g_opens;
  if (g_readsInside > 0) ++g_opensUnderRead;
  return g_file.Open(source, path);
}
void CountedClose(InputSource* source) {
  ++g_closes;
  g_file.Close(source);
}
// The sample chain's call, held instead of the reads: a plug-in's call that does not come back.
std::atomic<int> g_chainInside{0};
int HeldChain(void*, int samples, int, int, int) {
  if (GetCurrentThreadId() == g_testThread || !g_holdChain) return samples;
  ++g_chainInside;
  {
    std::unique_lock lock(g_heldLock);
    g_heldChanged.wait(lock, [] { return !g_holdReads; });
  }
  --g_chainInside;
  return samples;
}
int SameCount(int samples) { return samples; }

// The output's Write, held on the first thread that writes while writes are held: an output
// plug-in's call that does not come back, where no end of a thread reaches it.
std::atomic<bool> g_holdWrites{false};
std::atomic<DWORD> g_heldWriter{0};
std::atomic<int> g_writesInside{0};
int (*g_recordWrite)(void*, int) = nullptr;
int HeldWrite(void* data, int bytes) {
  DWORD none = 0;
  const DWORD self = GetCurrentThreadId();
  if (g_holdWrites && (g_heldWriter.compare_exchange_strong(none, self) || none == self)) {
    ++g_writesInside;
    std::unique_lock lock(g_heldLock);
    g_heldChanged.wait(lock, [] { return !g_holdWrites; });
    --g_writesInside;
  }
  return g_recordWrite(data, bytes);
}
void HoldWrites(bool hold) {
  {
    std::lock_guard lock(g_heldLock);
    g_holdWrites = hold;
  }
  g_heldChanged.notify_all();
}

void HoldReads(bool hold) {
  {
    std::lock_guard lock(g_heldLock);
    g_holdReads = hold;
  }
  g_heldChanged.notify_all();
}

// Runs `call` while the device's clock is moved on, so that its bounds pass in moments. False when
// it did not come back within them; the reads are then let go so that it does.
bool ComesBackWithinBounds(const std::function<void()>& call) {
  zb::testing::TakeOverClock(5000000);
  std::atomic<bool> back{false};
  std::thread caller([&] {
    call();
    back = true;
  });
  for (int i = 0; i < 400 && !back; ++i) {
    zb::testing::AdvanceClock(250);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  zb::testing::ReleaseClock();
  const bool cameBack = back;
  if (!cameBack) {
    HoldReads(false);
    HoldWrites(false);
    g_holdChain = false;
  }
  caller.join();
  return cameBack;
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
    {"wma", &WmaDecoder,
     [](zb::testing::TestDevice& device, const std::string& name) {
       EXPECT_TRUE(EncodeWma(device.Host(name + ".wma"), "wmav2", 44100, 2, 128, 44100));
       return DevicePath(name + ".wma");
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
    source_.IsSeekable = StreamOrFile;
    g_stream = false;
    g_testThread = GetCurrentThreadId();
    g_readsInside = g_opens = g_closes = g_opensUnderRead = 0;
    g_heldReadGives = kGivesData;
    if (Module().Init) Module().Init();
  }
  void TearDown() override {
    HoldReads(false);
    HoldWrites(false);
    g_holdChain = false;
    if (Module().Quit) Module().Quit();
    DeviceTest::TearDown();
  }
  DecModule& Module() { return *GetParam().module; }
  // Plays `path` to its end and stops: what reached the output, 0 when it did not play.
  long long PlayedWhole(BoundDecoder& bound, const std::u16string& path) {
    const long long before = bound.output().written;
    if (Module().Play(path.c_str()) != 0 || bound.WaitForEndOfStream() != 0) return 0;
    Module().Stop();
    return bound.output().written - before;
  }
  // Plays `path` while a thread is stuck in its read, then once the read is let go; whether it
  // plays at last.
  bool PlaysOnceLetGo(const std::u16string& path) {
    bool playing = Module().Play(path.c_str()) == 0;
    EXPECT_EQ(g_opensUnderRead.load(), 0) << "the source the stuck thread reads was opened again under it";
    HoldReads(false);
    for (int i = 0; i < 2000 && !playing; ++i) {
      Sleep(5);
      playing = Module().Play(path.c_str()) == 0;
    }
    return playing;
  }
  InputSource source_;
};

TEST_P(StopLeavesItsThread, TheNextSongPlaysWholeOnceTheStuckThreadIsGone) {
  DecModule& m = Module();
  const std::u16string stuck = GetParam().make(device_, "stuck"), next = GetParam().make(device_, "next");
  BoundDecoder bound(m, &source_);
  // The next song as a plain play gives it, for what the output must get after the stuck one.
  const long long whole = PlayedWhole(bound, next);
  ASSERT_GT(whole, 0);

  HoldReads(true);
  ASSERT_EQ(m.Play(stuck.c_str()), 0);
  for (int i = 0; i < 3000 && g_readsInside == 0; ++i) Sleep(5);
  ASSERT_EQ(g_readsInside.load(), 1) << "the decode thread reads";
  const long long beforeStuck = bound.output().written;
  ASSERT_TRUE(ComesBackWithinBounds([&] { m.Stop(); })) << "Stop came back within its bound";

  ASSERT_TRUE(PlaysOnceLetGo(next)) << "the next song plays once the stuck thread is gone";
  ASSERT_EQ(bound.WaitForEndOfStream(), 0);
  m.Stop();
  EXPECT_EQ(bound.output().written - beforeStuck, whole) << "the next song whole, and nothing of the stuck one";
  EXPECT_FALSE(bound.EndOfStreamPosted()) << "one end of stream";
  EXPECT_EQ(g_closes.load(), g_opens.load()) << "every source opened is closed once";
  EXPECT_EQ(g_readsInside.load(), 0);
}

TEST_P(StopLeavesItsThread, AStreamsOpenStuckKeepsItsSourceUntilItIsGone) {
  DecModule& m = Module();
  const std::u16string stuck = GetParam().make(device_, "stuck"), next = GetParam().make(device_, "next");
  BoundDecoder bound(m, &source_);
  const long long whole = PlayedWhole(bound, next);
  ASSERT_GT(whole, 0);

  // The stream's open past its bound and its end, its read still held.
  HoldReads(true);
  g_stream = true;
  int played = 0;
  ASSERT_TRUE(ComesBackWithinBounds([&] { played = m.Play(stuck.c_str()); })) << "Play came back within its bound";
  EXPECT_NE(played, 0);
  ASSERT_EQ(g_readsInside.load(), 1) << "the open's thread is stuck in its read";
  g_stream = false;
  m.Stop();  // as the transport does after a failed Play
  const long long beforeNext = bound.output().written;

  ASSERT_TRUE(PlaysOnceLetGo(next)) << "the next song plays once the stuck open is gone";
  ASSERT_EQ(bound.WaitForEndOfStream(), 0);
  m.Stop();
  EXPECT_EQ(bound.output().written - beforeNext, whole) << "the next song whole";
  EXPECT_EQ(g_closes.load(), g_opens.load()) << "every source opened is closed once, the stuck open's too";
  EXPECT_EQ(g_readsInside.load(), 0);
}

// What the stuck thread does once it comes back (from its read, or from the sample chain's call
// just before its write), after the stop closed the output and the next song (another decoder's,
// say) opened it again: none of it reaches that output.
TEST_P(StopLeavesItsThread, TheStuckThreadComingBackReachesNothingOfTheOutput) {
  DecModule& m = Module();
  const std::u16string stuck = GetParam().make(device_, "stuck");
  const struct {
    const char* name;
    bool inChain;  // else in its read
    int gives;     // what the read gives once let go
  } kComesBack[] = {{"its read gives its data", false, kGivesData},
                    {"its read gives the end", false, 0},
                    {"its read fails", false, -1},
                    {"the sample chain's call returns", true, kGivesData}};
  for (const auto& back : kComesBack) {
    SCOPED_TRACE(back.name);
    BoundDecoder bound(m, &source_);
    g_heldReadGives = back.gives;
    if (back.inChain) {
      m.HostDSPAdjust = SameCount;
      m.HostProcessSamples = HeldChain;
    }
    g_holdChain = back.inChain;
    HoldReads(true);
    ASSERT_EQ(m.Play(stuck.c_str()), 0);
    const std::atomic<int>& inside = back.inChain ? g_chainInside : g_readsInside;
    for (int i = 0; i < 3000 && inside == 0; ++i) Sleep(5);
    ASSERT_EQ(inside.load(), 1) << "the decode thread is held";
    ASSERT_TRUE(ComesBackWithinBounds([&] { m.Stop(); })) << "Stop came back within its bound";
    RecordedOutput& out = bound.output();
    ASSERT_GT(m.outModule->Open(44100, 2, 16), 0) << "the next song opens the output";
    const long long written = out.written;
    const int opens = out.opens, closes = out.closes, flushes = out.flushes, asked = out.canWriteCalls;

    HoldReads(false);
    bool gone = false;
    for (int i = 0; i < 6000 && !(gone = !DecodeThreadLeft(m)); ++i) Sleep(5);
    ASSERT_TRUE(gone) << "the stuck thread ended once its read came back";
    EXPECT_EQ(out.written.load(), written) << "nothing written";
    EXPECT_EQ(out.opens.load(), opens);
    EXPECT_EQ(out.closes.load(), closes) << "the next song's output is not closed under it";
    EXPECT_EQ(out.flushes.load(), flushes);
    EXPECT_EQ(out.canWriteCalls.load(), asked) << "nor is its queue moved along";
    m.outModule->Close();
    EXPECT_FALSE(bound.EndOfStreamPosted()) << "nor is the end of the stopped song told";
    g_holdChain = false;
  }
}

// A write that does not come back from the output itself: the stop waits for the stuck thread
// once, within a plain wait's bound, and while that thread is still there another decoder's song
// stops as soon as its own thread ends, song after song.
TEST_P(StopLeavesItsThread, AWriteStuckInTheOutputHoldsUpNoOtherStop) {
  DecModule& m = Module();
  const LeftCase& otherCase = *std::find_if(std::begin(kLeftCases), std::end(kLeftCases),
                                            [&](const LeftCase& c) { return c.module != &m; });
  DecModule& other = *otherCase.module;
  const std::u16string stuck = GetParam().make(device_, "stuck"), next = otherCase.make(device_, "next");
  BoundDecoder bound(m, &source_);
  OutputModule held = *m.outModule;
  g_recordWrite = held.Write;
  held.Write = HeldWrite;
  m.outModule = &held;
  g_heldWriter = 0;
  HoldWrites(true);
  ASSERT_EQ(m.Play(stuck.c_str()), 0);
  for (int i = 0; i < 3000 && g_writesInside == 0; ++i) Sleep(5);
  ASSERT_EQ(g_writesInside.load(), 1) << "the decode thread is held in the output's Write";
  using Clock = std::chrono::steady_clock;
  const auto msSince = [](Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  };
  // The device's clock runs fast here: the thread's own bound passes in moments.
  auto start = Clock::now();
  ASSERT_TRUE(ComesBackWithinBounds([&] { m.Stop(); })) << "Stop came back within its bound";
  EXPECT_LT(msSince(start), kDecodeStopWaitMs) << "the stop waited for the stuck write past the thread's own bound";
  ASSERT_TRUE(DecodeThreadLeft(m));

  // Another decoder, bound as the core binds it, to the same output.
  const DecModule saved = other;
  InputSource otherSource = MakeFileSource();
  other.hwndParent = m.hwndParent;
  other.source = &otherSource;
  other.outModule = &held;
  other.PlayerCallback = m.PlayerCallback;
  other.HostSetThreadPriority = m.HostSetThreadPriority;
  other.HostDSPAdjust = m.HostDSPAdjust;
  other.HostProcessSamples = m.HostProcessSamples;
  if (other.Init) other.Init();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const long long before = bound.output().written;
    ASSERT_EQ(other.Play(next.c_str()), 0);
    for (int i = 0; i < 3000 && bound.output().written == before; ++i) Sleep(5);
    EXPECT_GT(bound.output().written.load(), before) << "the other decoder plays";
    start = Clock::now();
    other.Stop();
    EXPECT_LT(msSince(start), kDecodeStopWaitMs) << "its stop waited for the stuck thread's write";
  }
  if (other.Quit) other.Quit();
  other = saved;

  HoldWrites(false);
  bool gone = false;
  for (int i = 0; i < 6000 && !(gone = !DecodeThreadLeft(m)); ++i) Sleep(5);
  EXPECT_TRUE(gone) << "the stuck thread ended once its write came back";
}

INSTANTIATE_TEST_SUITE_P(Decoders, StopLeavesItsThread, ::testing::ValuesIn(kLeftCases),
                         [](const ::testing::TestParamInfo<LeftCase>& info) { return std::string(info.param.name); });

}  // namespace
