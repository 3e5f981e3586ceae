// Album thumbnails through the real artwork plug-in: a library of more albums than a page holds,
// their covers embedded by lame, and the album list's rows below the page given their own covers
// without being scrolled to, as the loader goes on past the page by itself.
#include <commctrl.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>

#include "browser_fixture.h"
#include "plugins/uikit/uberlist/uberlist.h"

namespace zb::testing {
namespace {

bool Reddish(DWORD p) { return ((p >> 16) & 0xFF) > 150 && ((p >> 8) & 0xFF) < 90 && (p & 0xFF) < 90; }
bool Bluish(DWORD p) { return ((p >> 16) & 0xFF) < 90 && ((p >> 8) & 0xFF) < 120 && (p & 0xFF) > 150; }

// The pixels of thumbnail `index` of the browser's list that pass `test`.
int CountInThumbnail(int index, bool (*test)(DWORD)) {
  const SIZE cell = Browser().thumbCell;
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), cell.cx, -cell.cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) {
    DeleteDC(dc);
    return -1;
  }
  HGDIOBJ old = SelectObject(dc, bitmap);
  ImageList_Draw(Browser().thumbIcons, index, dc, 0, 0, ILD_NORMAL);
  int n = 0;
  const DWORD* pixels = static_cast<const DWORD*>(bits);
  for (int i = 0; i < cell.cx * cell.cy; ++i) n += test(pixels[i]);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return n;
}

class BrowserThumbnails : public BrowserTest {
 protected:
  // Fourteen albums of one song each, "Album 01" to "Album 14": red covers on the odd ones, blue
  // on the even ones, and none on the last.
  void StartWithCoveredAlbums() {
    const std::filesystem::path card = device_.card();
    Shell("ffmpeg -loglevel error -y -f lavfi -i color=c=red:s=96x96 -frames:v 1 '" + (card / "red.jpg").string() + "'");
    Shell("ffmpeg -loglevel error -y -f lavfi -i color=c=blue:s=96x96 -frames:v 1 '" + (card / "blue.jpg").string() + "'");
    ASSERT_TRUE(std::filesystem::exists(card / "red.jpg") && std::filesystem::exists(card / "blue.jpg"));
    std::filesystem::copy_file(std::filesystem::path(DEFAULT_PICTURE_FOLDER) / "small_album.jpg",
                               device_.ProgramFile("small_album.jpg"), std::filesystem::copy_options::overwrite_existing);
    std::vector<Song> songs;
    for (int i = 1; i <= kAlbums; ++i) {
      const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
      songs.push_back({"song" + number + ".mp3", "Song " + number, "Painter", "Album " + number, "Painter", "Rock", "2000", 1});
      if (i < kAlbums) covers_[songs.back().file] = i % 2 ? "red.jpg" : "blue.jpg";
    }
    StartBrowserWith(songs);
    GenModule& artwork = GenRecordAt(kArtworkPlugin);
    artwork.hostCallback = PlayerCallback;
    artwork.hDllInstance = GetModuleHandleW(nullptr);
    artwork.hwndParent = window_.Handle();
    artwork.Init();
    artwork_ = &artwork;
    // The player's window is ready: the browser takes the artwork service (and opens nothing).
    DWORD show = 0;
    UINT size = sizeof show;
    core_->DispatchToHooks(PLAYER_EVENT_LIBRARY_ON_START, &show, sizeof show, &show, &size);
  }
  void TearDown() override {
    BrowserTest::TearDown();  // the browser lets go of the service first
    if (artwork_) artwork_->Quit();
    GenRecordAt(kArtworkPlugin).hostCallback = nullptr;
  }

  static constexpr int kAlbums = 14;
  GenModule* artwork_ = nullptr;
};

TEST_F(BrowserThumbnails, AlbumRowsBelowThePageGetTheirCoversWithoutScrolling) {
  StartWithCoveredAlbums();
  ASSERT_NE(Browser().artwork, nullptr) << "the browser took the artwork service";
  ASSERT_NE(Browser().thumbIcons, nullptr);
  ASSERT_GE(Browser().defaultAlbumIcon, 0) << "the default album picture beside the program";
  int top = -1, bottom = -1;
  std::vector<int> icons;
  RunBrowser({
      [&](HWND dialog) { Open(dialog, u"Album"); },
      [&](HWND dialog) {
        HWND list = BrowseList();
        top = UberListGetTopIndex(list);
        bottom = top + UberListGetCountPerPage(list);
        // Each row's thumbnail arrives from the loader thread as a posted message, seen here on
        // its way; reading a row's image would ask for it, so nothing is read until all came.
        // Bounded, as the machine may be slow.
        std::set<WPARAM> ready;
        for (int round = 0; round < 1500 && static_cast<int>(ready.size()) < RowCount(); ++round) {
          MSG msg;
          while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.hwnd == dialog && msg.message == kThumbnailReady) ready.insert(msg.wParam);
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
          }
          Sleep(10);
        }
        for (int row = 0; row < RowCount(); ++row) icons.push_back(RowIcon(row));
        EXPECT_EQ(UberListGetTopIndex(list), top) << "nothing scrolled";
      },
  });
  ASSERT_EQ(static_cast<int>(icons.size()), kAlbums) << "one row an album";
  ASSERT_GE(top, 0);
  ASSERT_LT(bottom, kAlbums - 3) << "the albums run well past the page";
  for (int row = bottom + 1; row < kAlbums; ++row) {
    SCOPED_TRACE("off-page row " + std::to_string(row));
    const int icon = icons[static_cast<size_t>(row)];
    if (row == kAlbums - 1) {
      EXPECT_EQ(icon, Browser().defaultAlbumIcon) << "an album without a cover gets the default picture";
      continue;
    }
    EXPECT_GE(icon, 15) << "a thumbnail of its own after the small icons";
    EXPECT_NE(icon, Browser().defaultAlbumIcon);
    // Row r is "Album r+1": odd albums red, even ones blue.
    const bool red = (row + 1) % 2 == 1;
    const int cell = Browser().thumbCell.cx * Browser().thumbCell.cy;
    EXPECT_GT(CountInThumbnail(icon, red ? Reddish : Bluish), cell / 3) << "the album's own cover";
    EXPECT_EQ(CountInThumbnail(icon, red ? Bluish : Reddish), 0) << "not another album's";
  }
  for (int row = 0; row + 1 < kAlbums; ++row)
    for (int other = row + 1; other + 1 < kAlbums; ++other)
      EXPECT_NE(icons[static_cast<size_t>(row)], icons[static_cast<size_t>(other)]) << "each album its own thumbnail";
}

// The player's artwork service, but the first ask for one album's thumbnail waits where no end of
// a thread reaches it (its cover read from a card that stopped answering) until the test lets it go. It counts its
// references, and whether it was let go of while the held call was still inside it.
class HeldArtwork final : public IArtworkService {
 public:
  HeldArtwork(IArtworkService* inner, std::u16string album) : inner_(inner), album_(std::move(album)) {}
  STDMETHODIMP QueryInterface(REFIID, void** object) override {
    if (object) *object = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++refs); }
  STDMETHODIMP_(ULONG) Release() override {
    const LONG left = --refs;
    if (left == 0) {
      if (inside > 0) releasedUnderCall = true;
      inner_->Release();
    }
    return static_cast<ULONG>(left);
  }
  STDMETHODIMP GetDefaultArtwork(int width, int height, HBITMAP* bitmap) override {
    return inner_->GetDefaultArtwork(width, height, bitmap);
  }
  STDMETHODIMP Reserved() override { return inner_->Reserved(); }
  STDMETHODIMP GetThumbnailIcon(GUID type, int count, const DWORD* tags, const WCHAR* const* values, SIZE* size,
                                HICON* icon) override {
    bool album = false;
    for (int i = 0; i < count; ++i) album |= values[i] && album_ == values[i];
    const bool held = album && !heldOnce_.exchange(true);  // the first ask only
    if (held) {
      ++inside;
      std::unique_lock lock(lock_);
      changed_.wait(lock, [&] { return !holding_; });
    }
    const HRESULT made = refs > 0 ? inner_->GetThumbnailIcon(type, count, tags, values, size, icon) : E_FAIL;
    if (held) --inside;
    return made;
  }
  STDMETHODIMP GetArtworkBitmap(IMediaItem* item, BOOL isQuery, int width, int height, HBITMAP* bitmap) override {
    return inner_->GetArtworkBitmap(item, isQuery, width, height, bitmap);
  }
  STDMETHODIMP LoadImageFile(const WCHAR* path, int width, int height, HBITMAP* bitmap) override {
    return inner_->LoadImageFile(path, width, height, bitmap);
  }
  void LetGo() {
    {
      std::lock_guard hold(lock_);
      holding_ = false;
    }
    changed_.notify_all();
  }

  std::atomic<LONG> refs{1};
  std::atomic<int> inside{0};
  std::atomic<bool> releasedUnderCall{false};

 private:
  IArtworkService* inner_;
  std::u16string album_;
  std::atomic<bool> heldOnce_{false};
  std::mutex lock_;
  std::condition_variable changed_;
  bool holding_ = true;
};

// Browse closed while the loader is held in the artwork service by one album's cover: the close
// comes back within its bound, the next browse still gets its albums' thumbnails, and the service
// the held loader is in is not let go under it when the browser ends.
class BrowserHeldThumbnail : public BrowserThumbnails {
 protected:
  void TearDown() override {
    BrowserThumbnails::TearDown();
    if (!held_) return;
    const bool releasedUnder = held_->releasedUnderCall;
    held_->LetGo();
    for (int i = 0; i < 2000 && held_->inside > 0; ++i) Sleep(5);
    EXPECT_FALSE(releasedUnder) << "the service was let go of while the held loader was inside it";
    for (int i = 0; i < 2000 && held_->refs > 0; ++i) Sleep(5);
    EXPECT_EQ(held_->refs.load(), 0) << "the loader let go of the service once it came back";
  }
  std::unique_ptr<HeldArtwork> held_;
};

TEST_F(BrowserHeldThumbnail, TheNextBrowseGetsItsThumbnailsAndTheHeldLoaderKeepsItsService) {
  StartWithCoveredAlbums();
  ASSERT_NE(Browser().artwork, nullptr);
  held_ = std::make_unique<HeldArtwork>(Browser().artwork, u"Album 01");
  Browser().artwork = held_.get();  // the browser's reference is the wrapper's now
  RunBrowser({
      [&](HWND dialog) { Open(dialog, u"Album"); },
      [&](HWND) {
        for (int i = 0; i < 3000 && held_->inside == 0; ++i) {
          MSG msg;
          while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
          Sleep(5);
        }
      },
  });
  ASSERT_EQ(held_->inside.load(), 1) << "the loader is held by the first album's cover";

  std::set<WPARAM> ready;
  RunBrowser({
      [&](HWND dialog) { Open(dialog, u"Album"); },
      [&](HWND dialog) {
        for (int round = 0; round < 1500 && ready.size() < 3; ++round) {
          MSG msg;
          while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.hwnd == dialog && msg.message == kThumbnailReady && msg.wParam > 0) ready.insert(msg.wParam);
            DispatchMessageW(&msg);
          }
          Sleep(10);
        }
      },
  });
  EXPECT_GE(ready.size(), 3u) << "the next browse's rows got their thumbnails beside the held loader";
}

}  // namespace
}  // namespace zb::testing
