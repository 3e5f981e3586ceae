// A stop that had to leave its decode thread stuck beyond reach (a read on a card that does not
// answer) leaves that thread the source it reads: the core's copy of the file source. The next
// item binds a copy of its own rather than release and reuse the one the stuck thread still
// reads, and the stuck song's file is closed once the thread is gone. Here the MP3 module's
// thread sticks in a read while an Ogg file plays next through its own decoder, with the real
// modules and the WAVE-file sound device.
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "core/transport/transport_neighbours.h"
#include "decode_stop.h"
#include "file_source.h"
#include "mp3_decoder.h"
#include "transport_fixture.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

// The file reader's reads on threads other than the test's wait while held, where no end of a
// thread reaches them; each notes whether the copy it read through was given another file meanwhile.
std::mutex g_heldLock;
std::condition_variable g_heldChanged;
bool g_holdReads = false;
DWORD g_testThread = 0;
std::atomic<int> g_readsInside{0}, g_opens{0}, g_closes{0}, g_switched{0};

int HeldRead(InputSource* source, void* buffer, int size, int count) {
  if (GetCurrentThreadId() != g_testThread) {
    void* const state = source->state;
    ++g_readsInside;
    {
      std::unique_lock lock(g_heldLock);
      g_heldChanged.wait(lock, [] { return !g_holdReads; });
    }
    if (source->state != state) ++g_switched;
    --g_readsInside;
  }
  return FileReader.Read(source, buffer, size, count);
}
int CountedOpen(InputSource* source, LPCWSTR path) {
  const int opened = FileReader.Open(source, path);
  if (opened == 0) ++g_opens;
  return opened;
}
void CountedClose(InputSource* source) {
  if (source->state) ++g_closes;
  FileReader.Close(source);
}
void HoldReads(bool hold) {
  {
    std::lock_guard lock(g_heldLock);
    g_holdReads = hold;
  }
  g_heldChanged.notify_all();
}

class StuckDecodeSource : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryW(u"\\Music", nullptr);
    fs::copy_file(fs::path(MP3_FIXTURE_FOLDER) / "one.mp3", device_.Host("Music/one.mp3"));
    fs::copy_file(fs::path(OGG_FIXTURE_FOLDER) / "s44k_q3.ogg", device_.Host("Music/two.ogg"));
    g_testThread = GetCurrentThreadId();
    g_readsInside = g_opens = g_closes = g_switched = 0;
    InputSource& reader = *FileReaderSource();
    reader.Read = HeldRead;
    reader.Open = CountedOpen;
    reader.Close = CountedClose;
    core_ = std::make_unique<CPlayerCore>(GetModuleHandleW(nullptr), window_.Handle(), nullptr);
    for (LPCWSTR path : {u"\\Music\\one.mp3", u"\\Music\\two.ogg"})
      core_->GetPlaylist()->InsertItem(path, -1, nullptr, -2);
  }
  void TearDown() override {
    HoldReads(false);
    core_.reset();
    *FileReaderSource() = FileReader;
    DestroySettings();
  }
  ProductDevice device_;
  EnvScope audio_{"ZONBREL_AUDIO", "wav:" + device_.Host("played.wav").string()};
  StandInWindow window_;
  std::unique_ptr<CPlayerCore> core_;
};

TEST_F(StuckDecodeSource, TheNextItemReadsACopyOfItsOwnAndTheStuckSongsFileIsClosedOnceItIsGone) {
  HoldReads(true);
  core_->Play(FALSE);
  ASSERT_TRUE(core_->IsPlaying());
  ASSERT_TRUE(PumpMessagesUntil([] { return g_readsInside > 0; })) << "the MP3 decode thread reads";
  core_->Stop(TRUE);  // leaves the thread, stuck in its read, after its bound
  ASSERT_EQ(g_readsInside.load(), 1) << "the thread is still in its read";

  core_->SelectItem(1);
  core_->Play(FALSE);
  ASSERT_TRUE(core_->IsPlaying()) << "the Ogg file plays through its own decoder";
  HoldReads(false);
  ASSERT_TRUE(PumpMessagesUntil([&] { return !core_->IsPlaying(); })) << "the Ogg file plays to its end";
  ASSERT_TRUE(PumpMessagesUntil([] { return !DecodeThreadLeft(Mp3Decoder); })) << "the stuck thread goes";
  EXPECT_EQ(g_switched.load(), 0) << "the stuck thread's copy was given the next item's file under it";
  core_.reset();
  EXPECT_EQ(g_closes.load(), g_opens.load()) << "every file opened is closed once, the stuck song's too";
}

}  // namespace
}  // namespace zb::testing
