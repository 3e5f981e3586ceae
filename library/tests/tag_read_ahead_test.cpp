// The scan's tag read-ahead when one file holds its read for good (a card that no longer answers
// for it, a plug-in's tag reader that hangs): the scan's steps wait for the reader on the
// interface thread, and each wait has a bound. One file that holds the reader costs the scan one
// bound, not one for every file after it: those are read the usual way at once, and the reader
// goes on once the file lets it go.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "local_content_fixture.h"
#include "local_content_library.h"
#include "media_item.h"
#include "player_items.h"
#include "tag_read_ahead.h"
#include "testing/test_clock.h"

namespace lctest {
namespace {

// The player's own tag reading, but for one file whose read waits where no end of a thread
// reaches it, until the test lets it go.
class OneFileHeldHost : public IPlayerItemHost {
 public:
  OneFileHeldHost(IPlayerItemHost* inner, std::u16string held) : inner_(inner), held_(std::move(held)) {}
  IMediaItem* CurrentItem() override { return inner_->CurrentItem(); }
  std::u16string CurrentPath() override { return inner_->CurrentPath(); }
  bool PlaylistEntryPath(int index, std::u16string* path) override { return inner_->PlaylistEntryPath(index, path); }
  HRESULT ReadTags(LPCWSTR source, CMediaItem* item) override {
    if (held_ == source) {
      ++inside;
      std::unique_lock lock(lock_);
      changed_.wait(lock, [&] { return !holding_; });
    }
    return inner_->ReadTags(source, item);
  }
  BOOL EnsureBothArtistValues() override { return inner_->EnsureBothArtistValues(); }
  void OfferToHooks(UINT code, void* data, UINT size) override { inner_->OfferToHooks(code, data, size); }

  void LetGo() {
    {
      std::lock_guard hold(lock_);
      holding_ = false;
    }
    changed_.notify_all();
  }

  std::atomic<int> inside{0};

 private:
  IPlayerItemHost* inner_;
  std::u16string held_;
  std::mutex lock_;
  std::condition_variable changed_;
  bool holding_ = true;
};

// Runs `call` on a thread of its own while the device's clock stands still: whether it came back
// without the clock moving (the real time allowed is generous). One that did not is let out by
// moving the clock, so that the test goes on.
template <class Call>
bool BackWithoutTheClock(Call call) {
  std::atomic<bool> back{false};
  std::thread caller([&] {
    call();
    back = true;
  });
  for (int i = 0; i < 2000 && !back; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const bool atOnce = back;
  for (int i = 0; i < 400 && !back; ++i) {
    zb::testing::AdvanceClock(250);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  caller.join();
  return atOnce;
}

class TagReadAheadTest : public LocalContentTest {};

TEST_F(TagReadAheadTest, AFileThatHoldsTheReaderCostsOneBoundNotOneForEveryFileAfterIt) {
  const std::u16string held = OnCard(TestMusic().mp3, "Music/00 held.mp3");
  std::vector<std::u16string> after;
  for (int i = 1; i <= 6; ++i)
    after.push_back(OnCard(i % 2 ? TestMusic().ogg : TestMusic().other, "Music/0" + std::to_string(i) + (i % 2 ? ".ogg" : ".mp3")));
  OneFileHeldHost host(LocalContentItemHost(), held);
  {
    CTagReadAhead reader(&host);
    reader.Want(held);
    for (const std::u16string& path : after) reader.Want(path);
    reader.Resume();
    for (int i = 0; i < 2000 && host.inside == 0; ++i) Sleep(5);
    ASSERT_EQ(host.inside.load(), 1) << "the reader is on the held file";

    zb::testing::TakeOverClock(5000000);
    HRESULT read = E_FAIL;
    CMediaItem* item = nullptr;
    // The held file: its wait runs out its bound (the clock moved for it), and nothing is handed out.
    BackWithoutTheClock([&] { item = reader.Take(held, &read); });
    EXPECT_EQ(item, nullptr);
    // The files after it are no longer waited for while the reader still holds the same file.
    for (const std::u16string& path : after) {
      SCOPED_TRACE(std::string(path.begin(), path.end()));
      item = nullptr;
      EXPECT_TRUE(BackWithoutTheClock([&] { item = reader.Take(path, &read); }))
          << "Take waited again for a reader held by the same file";
      if (item) reader.Recycle(item);
    }
    EXPECT_TRUE(BackWithoutTheClock([&] { reader.Pause(); })) << "Pause waited again for the held file";
    zb::testing::ReleaseClock();

    // Once the file lets it go the reader goes on: a file wanted now is read ahead again.
    const std::u16string later = OnCard(TestMusic().mp3, "Music/10 later.mp3");
    host.LetGo();
    reader.Resume();
    reader.Want(later);
    for (int i = 0; i < 6000 && !reader.IsRead(later); ++i) Sleep(5);
    item = reader.Take(later, &read);
    ASSERT_NE(item, nullptr) << "the reader reads again";
    EXPECT_EQ(read, S_OK);
    BSTR title = nullptr;
    EXPECT_TRUE(SUCCEEDED(item->GetString(TAG_SONG_TITLE, &title)) && title && std::u16string(title) == u"Alpha");
    SysFreeString(title);
    reader.Recycle(item);
    reader.Pause();
  }
}

}  // namespace
}  // namespace lctest
