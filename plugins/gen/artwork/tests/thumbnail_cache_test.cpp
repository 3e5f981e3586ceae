// Thumbnails through the cache in the library's service items: a hit decodes nothing (the
// decodes the player is asked for are counted), sizes including the picture's own (width 0), a
// new key for a changed file size or current instance, read-back pixel for pixel and top-down,
// damaged entries refused and rebuilt, and query rows whose empty tags each keep their own place.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "artwork_fixture.h"
#include "medialibrary.h"
#include "plugins/gen/artwork/artwork_imaging.h"
#include "plugins/gen/artwork/artwork_service.h"
#include "plugins/gen/artwork/artwork_source.h"
#include "plugins/gen/artwork/artwork_tags.h"
#include "plugins/gen/artwork/thumbnail_record.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

// The media type every thumbnail request in this file names, and the one StoreWithPictures gives
// each kept entry.
constexpr GUID kMusic{0xD21EF878, 0x87BC, 0x4277, {0x92, 0xEA, 0x58, 0x5E, 0x16, 0xC7, 0xAF, 0xD9}};

// Thumbnails are asked of the service by media type and tag values, and read straight from the
// cache through the imaging service.
class ThumbnailCache : public ArtworkDevice {
 protected:
  void SetUp() override {
    ArtworkDevice::SetUp();
    ASSERT_EQ(CreateArtworkService(SERVICE_ARTWORK, service_.vout()), S_OK);
    ASSERT_EQ(CreateArtworkImaging(SERVICE_ARTWORK_IMAGE, imaging_.vout()), S_OK);
  }
  // The album row's icon: S_OK or not, the size reported, and how many decodes it took.
  struct Icon {
    HRESULT answer;
    SIZE size;
    int decodes;
  };
  // Asks for the icon of the row whose album equals the given name.
  Icon AlbumIcon(const char16_t* album, SIZE size) {
    const DWORD tags[] = {TAG_ALBUM};
    const WCHAR* values[] = {album};
    return RowIcon(1, tags, values, size);
  }
  Icon RowIcon(int count, const DWORD* tags, const WCHAR* const* values, SIZE size) {
    // DecodeCount is read before and after, so the difference is the decodes this one request
    // caused.
    const int before = DecodeCount();
    HICON icon = nullptr;
    // size goes in as the requested size and comes back as the icon's actual size.
    const HRESULT answer = service_->GetThumbnailIcon(kMusic, count, tags, values, &size, &icon);
    // An icon comes with S_OK and only then; it is destroyed at once, since only its size and the
    // decode count are checked.
    EXPECT_EQ(answer == S_OK, icon != nullptr);
    if (icon) DestroyIcon(icon);
    return Icon{answer, size, DecodeCount() - before};
  }
  // A library entry kept by hand: its tags and the pictures the library holds for it.
  void StoreWithPictures(const char16_t* source, std::vector<const char*> pictures, const char16_t* album,
                         const char16_t* genre, LONG current = -1) {
    Ref<IMediaItem> item;
    item.p = DetachedItem(source);
    ASSERT_NE(item.get(), nullptr);
    // Picture n is stored as instance n with picture type 3.
    for (DWORD n = 0; n < pictures.size(); ++n) {
      const auto bytes = ReadBytes(fs::path(ARTWORK_FIXTURES) / pictures[n]);
      ASSERT_EQ(item->SetInstance(TAG_ARTWORK_DATA, n, bytes.data(), static_cast<DWORD>(bytes.size())), S_OK);
      const LONG type = 3;
      ASSERT_EQ(item->SetInstance(TAG_ARTWORK_TYPE, n, &type, sizeof type), S_OK);
    }
    if (current >= 0) {
      ASSERT_EQ(item->SetInt(TAG_ARTWORK_CURRENT_INSTANCE, current), S_OK);
    }
    ASSERT_EQ(item->SetGuid(TAG_MEDIA_TYPE, kMusic), S_OK);
    ASSERT_EQ(item->SetString(TAG_ARTIST, u"Kept"), S_OK);
    // A null album or genre leaves that tag unset, which the row tests rely on.
    if (album) {
      ASSERT_EQ(item->SetString(TAG_ALBUM, album), S_OK);
    }
    if (genre) {
      ASSERT_EQ(item->SetString(TAG_GENRE, genre), S_OK);
    }
    // Storing through the player puts the entry in the library; storing the same source again, as
    // one test does, makes its new current instance count.
    ASSERT_EQ(PlayerCallback(PLAYER_MSG_STORE_ITEM, item.get(), sizeof(void*), nullptr, 0), 0);
  }
  Ref<IArtworkService> service_;
  Ref<IArtworkImaging> imaging_;
};

TEST_F(ThumbnailCache, ASecondRequestAtTheSameSizeDecodesNothing) {
  Put("tagged.mp3", "Music/a/tagged.mp3");
  Ref<IMediaItem> item;
  item.p = LibraryItem(u"\\Music\\a\\tagged.mp3");
  ASSERT_NE(item.get(), nullptr);
  struct Case {
    SIZE asked;
    SIZE made;  // the 120 x 90 cover fitted into the size, or its own for width 0
  };
  // The cover is 120 x 90, fitted and never enlarged: 48 x 48 scales by 0.4 to 48 x 36, 100 x 50
  // by 50/90 to 66 x 50 (66.7 cut down), and 200 x 200 stays 120 x 90. Width 0 gives its own size
  // whatever the height.
  const Case cases[] = {{{48, 48}, {48, 36}}, {{32, 32}, {32, 24}}, {{100, 50}, {66, 50}}, {{0, 0}, {120, 90}},
                        {{0, 40}, {120, 90}}, {{200, 200}, {120, 90}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.asked.cx) + "x" + std::to_string(c.asked.cy));
    const Icon first = AlbumIcon(u"Cover Album", c.asked);
    ASSERT_EQ(first.answer, S_OK);
    // Each asked size makes its own entry, even {0, 40} after {0, 0} though both give 120 x 90, so
    // each first request decodes once.
    EXPECT_EQ(first.decodes, 1);
    EXPECT_EQ(first.size.cx, c.made.cx);
    EXPECT_EQ(first.size.cy, c.made.cy);
    const Icon again = AlbumIcon(u"Cover Album", c.asked);
    ASSERT_EQ(again.answer, S_OK);
    EXPECT_EQ(again.decodes, 0) << "from the cache";
    EXPECT_EQ(again.size.cx, c.made.cx);
    EXPECT_EQ(again.size.cy, c.made.cy);
  }
  // The entry holds the picture itself, the right way up.
  Bstr key;
  Ref<IArtworkSource> source;
  ASSERT_EQ(CreateArtworkSource(SERVICE_ARTWORK_CACHE, source.vout()), S_OK);
  ASSERT_EQ(source->GetArtworkKey(item.get(), key.out()), S_OK);
  Bitmap cached;
  // ThumbnailName(key, 0, 0) names the entry made for the picture's own size; reading it back must
  // give the cover itself.
  ASSERT_EQ(imaging_->LoadThumbnail(ThumbnailName(key.text, 0, 0).c_str(), cached.out()), S_OK);
  EXPECT_TRUE(Shows(cached.h, kMp3Cover));
  // An album no entry has gives no picture.
  EXPECT_EQ(AlbumIcon(u"No Such Album", {48, 48}).answer, E_FAIL);
}

TEST_F(ThumbnailCache, AChangedFileSizeOrCurrentInstanceMakesANewEntry) {
  Put("plain.mp3", "Music/b/plain.mp3");
  Put("Folder.jpg", "Music/b/Folder.jpg");
  Ref<IMediaItem> plain;
  plain.p = LibraryItem(u"\\Music\\b\\plain.mp3");
  // The first request decodes Folder.jpg; the second is served from the cache.
  ASSERT_EQ(AlbumIcon(u"Bare Album", {40, 40}).decodes, 1);
  ASSERT_EQ(AlbumIcon(u"Bare Album", {40, 40}).decodes, 0);
  // Another picture of the same size in bytes keeps the old entry.
  auto bytes = ReadBytes(device_.Host("Music/b/Folder.jpg"));
  const auto large = ReadBytes(fs::path(ARTWORK_FIXTURES) / "AlbumArtLarge.jpg");
  // The large picture's bytes cut or padded with zeros to the old file's length; the result need
  // not decode, since it never is.
  std::vector<BYTE> same(large.begin(), large.end());
  same.resize(bytes.size(), 0);
  WriteBytes(device_.Host("Music/b/Folder.jpg"), same);
  const Icon kept = AlbumIcon(u"Bare Album", {40, 40});
  EXPECT_EQ(kept.decodes, 0) << "the key names the size only";
  // 40 x 40 is what the old 50 x 50 picture gives, so the cached entry is still used.
  EXPECT_EQ(kept.size.cx, 40) << "still the 50 x 50 picture's thumbnail";
  // Another size in bytes is another picture.
  WriteBytes(device_.Host("Music/b/Folder.jpg"), large);
  const Icon fresh = AlbumIcon(u"Bare Album", {40, 40});
  EXPECT_EQ(fresh.decodes, 1);
  EXPECT_EQ(AlbumIcon(u"Bare Album", {40, 40}).decodes, 0);

  // Two pictures kept for one entry: moving its current instance makes a new key.
  StoreWithPictures(u"\\Music\\b\\two.mp3", {"cover_ogg.png", "cover_wma.jpg"}, u"Two Pictures", nullptr);
  // With no current instance the first picture, 80 wide, is used.
  const Icon zero = AlbumIcon(u"Two Pictures", {0, 0});
  EXPECT_EQ(zero.decodes, 1);
  EXPECT_EQ(zero.size.cx, 80);
  // The same entry stored again, now with current instance 1.
  StoreWithPictures(u"\\Music\\b\\two.mp3", {"cover_ogg.png", "cover_wma.jpg"}, u"Two Pictures", nullptr, 1);
  const Icon one = AlbumIcon(u"Two Pictures", {0, 0});
  EXPECT_EQ(one.decodes, 1);
  EXPECT_EQ(one.size.cx, 64) << "the second picture, 64 x 48";
  EXPECT_EQ(one.size.cy, 48);
  EXPECT_EQ(AlbumIcon(u"Two Pictures", {0, 0}).decodes, 0);
}

// A bitmap of each kind the cache takes, with a pixel pattern that shows any row or column moved.
struct Kind {
  const char* name;
  int bits;       // 0: a device bitmap
  bool topDown;
};

// Fills every pixel with RGB(x * 8, y * 8, (x + y) * 4), so red and green give its column and row;
// at 13 x 7 they reach at most 96 and 48.
HBITMAP MakePattern(const Kind& kind, int width, int height) {
  HDC screen = GetDC(nullptr);
  HBITMAP made = nullptr;
  if (kind.bits == 0) {
    made = CreateCompatibleBitmap(screen, width, height);
  } else {
    void* bits = nullptr;
    // 16-bit sections use bit fields with the 5-6-5 masks; 24-bit ones plain RGB.
    made = MakeSection(kind.bits, width, height, kind.topDown, kind.bits == 16 ? BI_BITFIELDS : BI_RGB, k565Masks, &bits);
  }
  ReleaseDC(nullptr, screen);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, made);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) SetPixel(dc, x, y, RGB(x * 8, y * 8, (x + y) * 4));
  SelectObject(dc, old);
  DeleteDC(dc);
  return made;
}

TEST_F(ThumbnailCache, ACachedThumbnailReadsBackPixelForPixelAndTopDown) {
  const Kind kinds[] = {{"24-bit bottom-up", 24, false}, {"24-bit top-down", 24, true}, {"565 bottom-up", 16, false},
                        {"565 top-down", 16, true},      {"device bitmap", 0, false}};
  // Rows are padded to four bytes: 13 pixels take 39 bytes at 24 bits, padded to 40, and 26 at 16
  // bits, padded to 28.
  const int width = 13, height = 7;  // rows padded in both depths
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    Bitmap stored(MakePattern(kind, width, height));
    ASSERT_NE(stored.h, nullptr);
    const std::u16string name = u"pattern-" + zb::FromUtf8(kind.name);
    ASSERT_EQ(imaging_->SaveThumbnail(name.c_str(), stored.h), S_OK);
    Bitmap back;
    ASSERT_EQ(imaging_->LoadThumbnail(name.c_str(), back.out()), S_OK);
    DIBSECTION section{};
    // GetObjectW fills a whole DIBSECTION only for a DIB section, so the loaded thumbnail must be
    // one.
    ASSERT_EQ(GetObjectW(back.h, sizeof section, &section), static_cast<int>(sizeof section));
    // A negative height means top-down, whatever row order the stored bitmap had.
    EXPECT_LT(section.dsBmih.biHeight, 0) << "top-down";
    EXPECT_EQ(section.dsBm.bmWidth, width);
    EXPECT_EQ(-section.dsBmih.biHeight, height);
    // Sections keep their depth; the device bitmap's depth follows the screen, so it is not
    // checked.
    if (kind.bits) {
      EXPECT_EQ(section.dsBmih.biBitCount, kind.bits);
    }
    int wrong = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) wrong += PixelOf(back.h, x, y) != PixelOf(stored.h, x, y);
    EXPECT_EQ(wrong, 0);
  }
  Bitmap none;
  // A name never saved fails without a bitmap, and saving a null bitmap under a null name fails.
  EXPECT_EQ(imaging_->LoadThumbnail(u"never stored", none.out()), E_FAIL);
  EXPECT_EQ(none.h, nullptr);
  EXPECT_EQ(imaging_->SaveThumbnail(nullptr, none.h), E_FAIL);
}

TEST_F(ThumbnailCache, ADamagedEntryIsRefusedAndRebuilt) {
  Put("tagged.mp3", "Music/a/tagged.mp3");
  Ref<IMediaItem> item;
  item.p = LibraryItem(u"\\Music\\a\\tagged.mp3");
  ASSERT_EQ(AlbumIcon(u"Cover Album", {48, 48}).decodes, 1);
  // The service item holding that 48 x 48 thumbnail: zb.thumbs. followed by the key and the size.
  const std::u16string entry = u"zb.thumbs.\\Music\\a\\tagged.mp3?i0.4&d48.48";
  Ref<IMediaLibrary> library;
  ASSERT_EQ(PlayerCallback(PLAYER_MSG_GET_MEDIA_LIBRARY, nullptr, 0, library.out(), sizeof(void*)), S_OK);
  std::vector<BYTE> header(kThumbnailHeaderSize), bits;
  {
    Ref<IMediaItem> kept;
    BOOL create = FALSE;
    // create is FALSE so the existing entry is opened, not made.
    ASSERT_EQ(library->OpenServiceItem(entry.c_str(), kept.out(), &create), S_OK);
    DWORD size = static_cast<DWORD>(header.size());
    ASSERT_EQ(kept->GetBytes(TAG_THUMBNAIL_HEADER, header.data(), &size), S_OK);
    // A null buffer asks only for the size of the stored rows.
    ASSERT_EQ(kept->GetBytes(TAG_THUMBNAIL_BITS, nullptr, &size), S_OK);
    bits.resize(size);
    ASSERT_EQ(kept->GetBytes(TAG_THUMBNAIL_BITS, bits.data(), &size), S_OK);
  }
  // Returns a copy of the bytes with value written little-endian over the four bytes starting at
  // at.
  auto with = [](std::vector<BYTE> bytes, size_t at, DWORD value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<BYTE>(value >> (8 * i));
    return bytes;
  };
  struct Damage {
    const char* name;
    std::vector<BYTE> header, bits;
  };
  // Each damage starts from the good header and rows. As the names show, offsets 4 and 28 hold the
  // width, 32 the height (stored negative, so 36 is bottom-up), 24 the header size, 44 the image
  // size, and 18 and 38 the depth; each entry must fail the load.
  const Damage damages[] = {
      {"header cut short", std::vector<BYTE>(header.begin(), header.begin() + 40), bits},
      {"rows cut short", header, std::vector<BYTE>(bits.begin(), bits.end() - 1)},
      {"rows too long", header, [&] { auto b = bits; b.push_back(0); return b; }()},
      {"a wider picture than its rows", with(with(header, 28, 480), 4, 480), bits},
      {"a bottom-up height", with(header, 32, 36), bits},
      {"another header size", with(header, 24, 12), bits},
      {"an image size that is not the rows'", with(header, 44, 1), bits},
      {"a huge picture", with(with(with(header, 28, 40000), 4, 40000), 44, 0), bits},
      {"another depth", [&] { auto h = header; h[38] = 8; h[18] = 8; return h; }(), bits},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    {
      Ref<IMediaItem> kept;
      BOOL create = FALSE;
      ASSERT_EQ(library->OpenServiceItem(entry.c_str(), kept.out(), &create), S_OK);
      ASSERT_EQ(kept->SetBytes(TAG_THUMBNAIL_HEADER, d.header.data(), static_cast<DWORD>(d.header.size())), S_OK);
      ASSERT_EQ(kept->SetBytes(TAG_THUMBNAIL_BITS, d.bits.data(), static_cast<DWORD>(d.bits.size())), S_OK);
    }
    Bitmap refused;
    // substr(10) drops the ten characters of zb.thumbs., leaving the name LoadThumbnail takes.
    EXPECT_EQ(imaging_->LoadThumbnail(entry.substr(10).c_str(), refused.out()), E_FAIL);
    EXPECT_EQ(refused.h, nullptr);
    // The refused entry is decoded again and written back whole, so the next request is a hit.
    const Icon rebuilt = AlbumIcon(u"Cover Album", {48, 48});
    EXPECT_EQ(rebuilt.answer, S_OK);
    EXPECT_EQ(rebuilt.decodes, 1) << "decoded again";
    EXPECT_EQ(AlbumIcon(u"Cover Album", {48, 48}).decodes, 0) << "and kept whole";
  }
}

TEST_F(ThumbnailCache, EveryEmptyTagOfARowKeepsItsOwnPlace) {
  // X lacks only the album, Z only the genre, Y both: a row empty in both is Y's alone.
  StoreWithPictures(u"\\Music\\c\\x.mp3", {"cover_ogg.png"}, nullptr, u"Rock");
  StoreWithPictures(u"\\Music\\c\\z.mp3", {"guid.jpg"}, u"Some Album", nullptr);
  StoreWithPictures(u"\\Music\\c\\y.mp3", {"cover_wma.jpg"}, nullptr, nullptr);
  // A null value and an empty string both stand for an empty tag.
  const WCHAR* none[] = {nullptr, u""};
  // Both tag orders must pick Y, the only entry empty in album and genre alike; X and Z each lack
  // one of them only.
  for (const auto& tags : {std::vector<DWORD>{TAG_ALBUM, TAG_GENRE}, std::vector<DWORD>{TAG_GENRE, TAG_ALBUM}}) {
    const Icon icon = RowIcon(2, tags.data(), none, {0, 0});
    ASSERT_EQ(icon.answer, S_OK);
    EXPECT_EQ(icon.size.cx, 64) << "Y's 64 x 48 picture";
    EXPECT_EQ(icon.size.cy, 48);
  }
  const DWORD album[] = {TAG_ALBUM};
  const WCHAR* someAlbum[] = {u"Some Album"};
  // Some Album is Z's album, and Z's guid.jpg is 36 wide.
  EXPECT_EQ(RowIcon(1, album, someAlbum, {0, 0}).size.cx, 36) << "a value is matched as it is";
  // With no tags at all the request still finds a picture by media type alone.
  EXPECT_EQ(RowIcon(0, nullptr, nullptr, {0, 0}).answer, S_OK) << "no tags: the media type alone";
}

// What this process has read from files so far (the kernel's count of its reads).
uint64_t BytesRead() {
  // Scans key and value pairs for rchar:, returning 0 if the file cannot be read or the line is
  // missing.
  std::ifstream io("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

TEST_F(ThumbnailCache, PicturesTooLargeToDecodeGiveNoThumbnail) {
  Put("plain.mp3", "Music/d/plain.mp3");
  Ref<IMediaItem> plain;
  plain.p = LibraryItem(u"\\Music\\d\\plain.mp3");
  Put("huge.png", "Music/d/Folder.jpg");
  // huge.png sits under the Folder.jpg name, so the plain item's folder picture is too large to
  // decode.
  EXPECT_EQ(AlbumIcon(u"Bare Album", {48, 48}).answer, E_FAIL) << "20000 x 20000 is past the decoder's limits";
  // A picture file of 100 MB is not read whole (a count of bytes, not of seconds, which a busy
  // machine stretches).
  constexpr uint64_t kFileSize = uint64_t{100} << 20;
  // Growing the file changes its size in the ?s key, so the request opens the file again.
  fs::resize_file(device_.Host("Music/d/Folder.jpg"), kFileSize);
  const uint64_t before = BytesRead();
  // A zero count would mean /proc/self/io gave nothing, leaving the check below meaningless.
  ASSERT_GT(before, 0u) << "the process's count of what it read";
  EXPECT_EQ(AlbumIcon(u"Bare Album", {48, 48}).answer, E_FAIL);
  // The request fails having read fewer bytes than the file holds.
  EXPECT_LT(BytesRead() - before, kFileSize);
  Bitmap none;
  // Loading the file directly fails too, as does a path with no file.
  EXPECT_EQ(service_->LoadImageFile(u"\\Music\\d\\Folder.jpg", 0, 0, none.out()), E_FAIL);
  EXPECT_EQ(service_->LoadImageFile(u"\\Music\\d\\missing.jpg", 0, 0, none.out()), E_FAIL);
}

}  // namespace
}  // namespace zb::testing
