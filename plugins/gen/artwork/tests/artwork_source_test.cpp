// The artwork source on a device of real files: keys and picture-file candidates in their order,
// the instance chosen for an item, streams over pictures the library keeps or that lie inside
// the media file (reads past and across the region's end), and a rewritten file whose recorded
// first bytes no longer match.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <vector>

#include "artwork_fixture.h"
#include "plugins/gen/artwork/artwork_find.h"
#include "plugins/gen/artwork/artwork_service.h"
#include "plugins/gen/artwork/artwork_source.h"
#include "plugins/gen/artwork/artwork_streams.h"
#include "plugins/gen/artwork/artwork_tags.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh artwork source and service over the fixture's device; SetUp stops the
// test if either factory fails.
class ArtworkSource : public ArtworkDevice {
 protected:
  void SetUp() override {
    ArtworkDevice::SetUp();
    ASSERT_EQ(CreateArtworkSource(SERVICE_ARTWORK_CACHE, source_.vout()), S_OK);
    ASSERT_EQ(CreateArtworkService(SERVICE_ARTWORK, service_.vout()), S_OK);
  }
  // The picture a key opens, decoded at its own size.
  HBITMAP Decoded(const char16_t* key) {
    Ref<IStream> stream;
    // A key that opens no stream gives nullptr instead of a decode attempt.
    if (FAILED(source_->OpenArtworkStream(key, stream.out()))) return nullptr;
    return DecodeArtwork(stream.get(), 0, 0);
  }
  static std::vector<BYTE> ReadAll(IStream* stream) {
    std::vector<BYTE> all;
    BYTE piece[1000];
    ULONG got = 0;
    while (SUCCEEDED(stream->Read(piece, sizeof piece, &got)) && got) all.insert(all.end(), piece, piece + got);
    return all;
  }
  // Stores a LONG as the given instance of a tag, failing the test if the item refuses it.
  static void SetInt(IMediaItem* item, DWORD tag, DWORD instance, LONG value) {
    ASSERT_EQ(item->SetInstance(tag, instance, &value, sizeof value), S_OK);
  }
  Ref<IArtworkSource> source_;
  Ref<IArtworkService> service_;
};

TEST_F(ArtworkSource, EachFileKindGivesTheKeyOfItsOwnPicture) {
  Put("tagged.mp3", "Music/a/tagged.mp3");
  Put("tagged.ogg", "Music/b/tagged.ogg");
  Put("tagged.wma", "Music/c/tagged.wma");
  Put("plain.mp3", "Music/d/plain.mp3");
  Put("Folder.jpg", "Music/d/Folder.jpg");
  Put("plain.mp3", "Music/e/plain.mp3");
  const auto folderSize = fs::file_size(device_.Host("Music/d/Folder.jpg"));
  struct Case {
    const char16_t* media;
    HRESULT answer;
    std::u16string key;
    Colour shows;
  };
  // A file with its own tag picture gets its path plus ?i, the instance and 4; a file without one
  // gets the picture file beside it with ?s and that file's size in bytes; the last has neither,
  // so the call fails and leaves the key unset, written here as (null).
  const Case cases[] = {
      {u"\\Music\\a\\tagged.mp3", S_OK, u"\\Music\\a\\tagged.mp3?i0.4", kMp3Cover},
      {u"\\Music\\b\\tagged.ogg", S_OK, u"\\Music\\b\\tagged.ogg?i0.4", kOggCover},
      {u"\\Music\\c\\tagged.wma", S_OK, u"\\Music\\c\\tagged.wma?i0.4", kWmaCover},
      {u"\\Music\\d\\plain.mp3", S_OK, u"\\Music\\d\\Folder.jpg?s" + zb::FromUtf8(std::to_string(folderSize)), kFolderArt},
      {u"\\Music\\e\\plain.mp3", E_FAIL, u"(null)", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(zb::ToUtf8(c.media));
    Ref<IMediaItem> item;
    item.p = LibraryItem(c.media);
    ASSERT_NE(item.get(), nullptr);
    Bstr key;
    EXPECT_EQ(source_->GetArtworkKey(item.get(), key.out()), c.answer);
    EXPECT_EQ(key.str(), c.key);
    if (c.answer != S_OK) continue;
    // The key must open a stream that decodes to the file's own picture.
    Bitmap picture(Decoded(key.text));
    EXPECT_TRUE(Shows(picture.h, c.shows)) << std::hex << PixelOf(picture.h, 0, 0);
    Ref<IStream> direct;
    // OpenItemArtwork goes from the item straight to a stream without a key, and must reach the
    // same picture.
    ASSERT_EQ(source_->OpenItemArtwork(item.get(), direct.out()), S_OK);
    Bitmap same(DecodeArtwork(direct.get(), 0, 0));
    EXPECT_TRUE(Shows(same.h, c.shows)) << "the item's own stream is the same picture";
  }
}

TEST_F(ArtworkSource, PictureFilesAreTriedInTheirOrderAndTheFirstPresentWins) {
  Put("plain.mp3", "Music/f/plain.mp3");
  Ref<IMediaItem> item;
  item.p = LibraryItem(u"\\Music\\f\\plain.mp3");
  ASSERT_NE(item.get(), nullptr);
  // The album's name with .jpg comes first (Bare Album is plain.mp3's album), then the fixed
  // names, JPEG before GIF at each.
  const std::vector<std::u16string> order = {u"Bare Album.jpg",    u"AlbumArtLarge.jpg", u"AlbumArtLarge.gif", u"Folder.jpg",
                                             u"Folder.gif",        u"AlbumArtSmall.jpg", u"AlbumArtSmall.gif"};
  EXPECT_EQ(ArtworkFileCandidates(item.get(), u"\\Music\\f\\"), order);
  // Each present file in turn, the earlier ones removed: the first present is always found.
  for (const auto& name : order) Put("guid.jpg", "Music/f/" + zb::ToUtf8(name));
  // Each pass expects the earliest name still present and then deletes it, so the seven passes
  // walk the whole order; a file found out of order fails the pass that meets it.
  for (const auto& name : order) {
    Bstr path;
    ASSERT_EQ(source_->FindArtworkFile(item.get(), path.out()), S_OK);
    EXPECT_EQ(path.str(), u"\\Music\\f\\" + name);
    fs::remove(device_.Host("Music/f/" + zb::ToUtf8(name)));
  }
  Bstr none;
  // With every candidate gone the search fails and leaves the path unset.
  EXPECT_EQ(source_->FindArtworkFile(item.get(), none.out()), E_FAIL);
  EXPECT_EQ(none.text, nullptr);
}

TEST_F(ArtworkSource, IdentifierNamesComeFirstAndTheAlbumNameKeepsItsSlash) {
  Put("plain.mp3", "Music/g/plain.mp3");
  Put("AlbumArtLarge.jpg", "Music/g/AlbumArtLarge.jpg");
  Ref<IMediaItem> item;
  // The tags set below decide which identifier and album names are tried.
  item.p = DetachedItem(u"\\Music\\g\\plain.mp3");
  ASSERT_NE(item.get(), nullptr);
  const GUID content{0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
  const GUID collection{0xA0B0C0D0, 0x1111, 0x2222, {0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA}};
  ASSERT_EQ(item->SetGuid(TAG_CONTENT_ID, content), S_OK);
  ASSERT_EQ(item->SetGuid(TAG_COLLECTION_ID, collection), S_OK);
  ASSERT_EQ(item->SetString(TAG_ALBUM, u"AC/DC?"), S_OK);
  // No identifier picture yet: the last name tried stands first, and fails again.
  auto names = ArtworkFileCandidates(item.get(), u"\\Music\\g\\");
  // Checked first so the three lookups below cannot read past the list.
  ASSERT_GE(names.size(), 3u);
  // The collection id appears in braces with upper-case hex, in the same group layout as the GUID
  // literal above.
  EXPECT_EQ(names[0], u"AlbumArt_{A0B0C0D0-1111-2222-3344-5566778899AA}_Small.jpg");
  EXPECT_EQ(names[1], u"AC/DC_.jpg") << "'/' kept, '?' replaced";
  EXPECT_EQ(names[2], u"AlbumArtLarge.jpg");
  Bstr path;
  ASSERT_EQ(source_->FindArtworkFile(item.get(), path.out()), S_OK);
  // None of the identifier or album files exist yet, so the fixed name AlbumArtLarge.jpg is found.
  EXPECT_EQ(path.str(), u"\\Music\\g\\AlbumArtLarge.jpg");
  // The album's picture stands before AlbumArtLarge.jpg.
  Put("acdc.jpg", "Music/g/AC/DC_.jpg");
  ASSERT_EQ(source_->FindArtworkFile(item.get(), path.out()), S_OK);
  EXPECT_EQ(path.str(), u"\\Music\\g\\AC/DC_.jpg");
  Bstr key;
  // The key built from the found file opens the album's picture.
  ASSERT_EQ(source_->GetArtworkKey(item.get(), key.out()), S_OK);
  Bitmap acdc(Decoded(key.text));
  EXPECT_TRUE(Shows(acdc.h, kAcdcArt));
  // The collection's small picture is found before anything else; the content's large one
  // would be found before it.
  Put("guid.jpg", "Music/g/AlbumArt_{A0B0C0D0-1111-2222-3344-5566778899AA}_Small.jpg");
  ASSERT_EQ(source_->FindArtworkFile(item.get(), path.out()), S_OK);
  EXPECT_EQ(path.str(), u"\\Music\\g\\AlbumArt_{A0B0C0D0-1111-2222-3344-5566778899AA}_Small.jpg");
  // Once the content id's large picture exists it wins over the collection's small one already
  // present.
  Put("guid.jpg", "Music/g/AlbumArt_{01234567-89AB-CDEF-0123-456789ABCDEF}_Large.jpg");
  ASSERT_EQ(source_->FindArtworkFile(item.get(), path.out()), S_OK);
  EXPECT_EQ(path.str(), u"\\Music\\g\\AlbumArt_{01234567-89AB-CDEF-0123-456789ABCDEF}_Large.jpg");
}

TEST_F(ArtworkSource, TheCurrentInstanceIsTriedThenInstanceZeroOnce) {
  struct Case {
    const char* name;
    LONG current;  // -1: no current instance
    std::vector<DWORD> types;
    std::u16string key;
  };
  // Each case sets the current instance or not and gives the listed instances a picture type of 3;
  // the key names the current instance if it has a type, otherwise instance 0 if that has one, and
  // no other instance is tried, so types only at 1 give nothing.
  const Case cases[] = {
      {"no current: instance 0", -1, {0}, u"\\Music\\none.mp3?i0.4"},
      {"current 1 present", 1, {0, 1}, u"\\Music\\none.mp3?i1.4"},
      {"current 2 gone: instance 0", 2, {0}, u"\\Music\\none.mp3?i0.4"},
      {"types only at 1: nothing", -1, {1}, u"(null)"},
      {"current 2 gone, types only at 1: nothing", 2, {1}, u"(null)"},
      {"no types at all", 0, {}, u"(null)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<IMediaItem> item;
    item.p = DetachedItem(u"\\Music\\none.mp3");
    ASSERT_NE(item.get(), nullptr);
    if (c.current >= 0) {
      ASSERT_EQ(item->SetInt(TAG_ARTWORK_CURRENT_INSTANCE, c.current), S_OK);
    }
    for (DWORD t : c.types) SetInt(item.get(), TAG_ARTWORK_TYPE, t, 3);
    Bstr key;
    // A (null) key marks the cases that must fail.
    EXPECT_EQ(source_->GetArtworkKey(item.get(), key.out()), c.key == u"(null)" ? E_FAIL : S_OK);
    EXPECT_EQ(key.str(), c.key);
  }
  // The key follows the instance, not the picture type's value.
  Ref<IMediaItem> item;
  item.p = DetachedItem(u"\\Music\\none.mp3");
  SetInt(item.get(), TAG_ARTWORK_TYPE, 0, 3);
  SetInt(item.get(), TAG_ARTWORK_TYPE, 1, 3);
  Bstr first, second, third;
  // Return values are not checked here; only whether the three keys match.
  source_->GetArtworkKey(item.get(), first.out());
  SetInt(item.get(), TAG_ARTWORK_TYPE, 0, 4);
  source_->GetArtworkKey(item.get(), second.out());
  item->SetInt(TAG_ARTWORK_CURRENT_INSTANCE, 1);
  source_->GetArtworkKey(item.get(), third.out());
  // Changing instance 0's type from 3 to 4 leaves the key as it was; moving the current instance
  // to 1 changes it.
  EXPECT_EQ(first.str(), second.str());
  EXPECT_NE(second.str(), third.str());
}

TEST_F(ArtworkSource, KeysOpenInstancesAndFilesAndOtherKeysFail) {
  // A library entry with two kept pictures, the second the MP3's cover.
  Put("plain.mp3", "Music/h/two.mp3");
  Ref<IMediaItem> item;
  item.p = DetachedItem(u"\\Music\\h\\two.mp3");
  const auto png = ReadBytes(fs::path(ARTWORK_FIXTURES) / "cover_ogg.png");
  const auto jpeg = ReadBytes(fs::path(ARTWORK_FIXTURES) / "cover_mp3.jpg");
  // two.mp3 keeps the Ogg cover PNG as instance 0 and the MP3 cover JPEG as instance 1, each given
  // its own type below.
  ASSERT_EQ(item->SetInstance(TAG_ARTWORK_DATA, 0, png.data(), static_cast<DWORD>(png.size())), S_OK);
  ASSERT_EQ(item->SetInstance(TAG_ARTWORK_DATA, 1, jpeg.data(), static_cast<DWORD>(jpeg.size())), S_OK);
  SetInt(item.get(), TAG_ARTWORK_TYPE, 0, 3);
  SetInt(item.get(), TAG_ARTWORK_TYPE, 1, 4);
  // Storing the item through the player puts it in the library, so the ?i keys below find its kept
  // pictures by path.
  ASSERT_EQ(PlayerCallback(PLAYER_MSG_STORE_ITEM, item.get(), sizeof(void*), nullptr, 0), 0);
  Put("Folder.jpg", "Music/h/Folder.jpg");
  const std::u16string folderKey = u"\\Music\\h\\Folder.jpg?s" + zb::FromUtf8(std::to_string(fs::file_size(device_.Host("Music/h/Folder.jpg"))));
  struct Case {
    std::u16string key;
    HRESULT answer;
    Colour shows;
  };
  // The number after the dot need not match the stored type: ?i1.3 opens instance 1, typed 4. The
  // failing keys name a missing instance, a path with no entry, no ?, an unknown letter, no
  // numbers, and a picture file that is not there.
  const Case cases[] = {
      {u"\\Music\\h\\two.mp3?i1.3", S_OK, kMp3Cover},
      {u"\\Music\\h\\two.mp3?i0.4", S_OK, kOggCover},
      {folderKey, S_OK, kFolderArt},
      {u"\\Music\\h\\two.mp3?i7.4", E_FAIL, {}},
      {u"\\Music\\h\\missing.mp3?i0.4", E_FAIL, {}},
      {u"\\Music\\h\\Folder.jpg", E_FAIL, {}},
      {u"\\Music\\h\\two.mp3?x0.4", E_FAIL, {}},
      {u"\\Music\\h\\two.mp3?i", E_FAIL, {}},
      {u"\\Music\\h\\nothing.jpg?s10", E_FAIL, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(zb::ToUtf8(c.key));
    Ref<IStream> stream;
    EXPECT_EQ(source_->OpenArtworkStream(c.key.c_str(), stream.out()), c.answer);
    // A stream is handed out exactly when the call succeeds.
    EXPECT_EQ(stream.get() != nullptr, c.answer == S_OK);
    if (!stream.get()) continue;
    Bitmap picture(DecodeArtwork(stream.get(), 0, 0));
    EXPECT_TRUE(Shows(picture.h, c.shows));
  }
  Ref<IStream> stream;
  // A null key or a null out pointer is refused as E_POINTER.
  EXPECT_EQ(source_->OpenArtworkStream(nullptr, stream.out()), E_POINTER);
  EXPECT_EQ(source_->OpenArtworkStream(u"x?s1", nullptr), E_POINTER);
  int instance = 9, size = 9;
  // Both outputs start at 9 so the test sees them written: the stored entry, with no current
  // instance set, reports instance 0 and 4.
  EXPECT_EQ(source_->GetArtworkInstance(u"\\Music\\h\\two.mp3", &instance, &size), S_OK);
  EXPECT_EQ(instance, 0);
  EXPECT_EQ(size, 4);
  // A null path fails but still writes zeros to both outputs.
  EXPECT_EQ(source_->GetArtworkInstance(nullptr, &instance, &size), E_FAIL) << "nothing plays";
  EXPECT_EQ(instance, 0);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(source_->GetArtworkInstance(u"\\Music\\h\\unknown.mp3", &instance, &size), E_FAIL) << "no library entry";
}

// Runs against tagged.mp3 in the library, whose picture is recorded by its offset inside the media
// file; cover_ holds the fixture the region must match byte for byte.
class EmbeddedPicture : public ArtworkSource {
 protected:
  void SetUp() override {
    ArtworkSource::SetUp();
    Put("tagged.mp3", "Music/a/tagged.mp3");
    item_.p = LibraryItem(u"\\Music\\a\\tagged.mp3");
    ASSERT_NE(item_.get(), nullptr);
    DWORD size = sizeof offset_;
    // offset_ is the picture's first byte in the file, used below to damage or cut the file at
    // that place.
    ASSERT_EQ(item_->GetInstance(TAG_ARTWORK_EMBEDDED_OFFSET, 0, &offset_, &size), S_OK) << "the picture stays in the file";
    cover_ = ReadBytes(fs::path(ARTWORK_FIXTURES) / "cover_mp3.jpg");
  }
  Ref<IMediaItem> item_;
  DWORD offset_ = 0;
  std::vector<BYTE> cover_;
};

TEST_F(EmbeddedPicture, TheRegionStreamReadsThePictureAndNothingAroundIt) {
  Ref<IStream> stream;
  ASSERT_EQ(source_->OpenArtworkInstance(u"\\Music\\a\\tagged.mp3", 0, stream.out()), S_OK);
  // A full read from the start must give exactly the picture, with no tag bytes before or after.
  EXPECT_EQ(ReadAll(stream.get()), cover_);
  const LONG n = static_cast<LONG>(cover_.size());
  struct Step {
    const char* name;
    LONGLONG move;
    DWORD origin;
    HRESULT seek;
    LONGLONG at;
    ULONG want;
    HRESULT read;
    ULONG got;
  };
  // The steps run in order on one stream, each seek from where the last read left it: 5 from the
  // start reads 4 bytes to 9, so 3 from here lands at 12. Seeking past either end succeeds;
  // reading before the start fails, and at or past the end gives S_FALSE with nothing read. An
  // unknown origin or a move of 2^31 or more fails the seek.
  const Step steps[] = {
      {"from the start", 5, 0, S_OK, 5, 4, S_OK, 4},
      {"from here", 3, 1, S_OK, 12, 4, S_OK, 4},
      {"across the end is clipped", -10, 2, S_OK, n - 10, 100, S_OK, 10},
      {"at the end", 0, 2, S_OK, n, 10, S_FALSE, 0},
      {"past the end", 50, 2, S_OK, n + 50, 10, S_FALSE, 0},
      {"before the start", -5, 0, S_OK, -5, 10, E_FAIL, 0},
      {"another origin", 0, 3, E_INVALIDARG, -1, 0, S_OK, 0},
      {"beyond 31 bits", LONGLONG{1} << 31, 0, E_INVALIDARG, -1, 0, S_OK, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    LARGE_INTEGER move;
    move.QuadPart = s.move;
    // Zeroed so a failed seek cannot leave a stale position.
    ULARGE_INTEGER at{};
    ASSERT_EQ(stream->Seek(move, s.origin, &at), s.seek);
    if (s.seek != S_OK) continue;
    EXPECT_EQ(static_cast<LONGLONG>(at.QuadPart), s.at);
    BYTE buffer[100] = {};
    // got starts at 99 so each step proves Read writes the count, 0 included.
    ULONG got = 99;
    EXPECT_EQ(stream->Read(buffer, s.want, &got), s.read);
    EXPECT_EQ(got, s.got);
    // A successful read at position p must match the picture's bytes from p, which shows position
    // 0 is the picture's first byte.
    if (s.read == S_OK && s.at >= 0) {
      EXPECT_EQ(std::memcmp(buffer, cover_.data() + s.at, got), 0) << "the picture's own bytes";
    }
  }
  // A null buffer is refused; the stream cannot be written, Commit succeeds without doing
  // anything, and sizing and Stat are not provided.
  EXPECT_EQ(stream->Read(nullptr, 4, nullptr), E_INVALIDARG);
  EXPECT_EQ(stream->Write("x", 1, nullptr), E_FAIL);
  EXPECT_EQ(stream->Commit(0), S_OK);
  ULARGE_INTEGER any{};
  EXPECT_EQ(stream->SetSize(any), E_NOTIMPL);
  EXPECT_EQ(stream->Stat(nullptr, 0), E_NOTIMPL);
  // The stream answers IUnknown, IStream and IID_FileStream, yet not ISequentialStream.
  for (const GUID& id : {IID_IUnknown, IID_IStream, IID_FileStream}) {
    Ref<IUnknown> asked;
    EXPECT_EQ(stream->QueryInterface(id, asked.vout()), S_OK);
  }
  Ref<IUnknown> other;
  EXPECT_EQ(stream->QueryInterface(IID_ISequentialStream, other.vout()), E_NOINTERFACE);
  EXPECT_EQ(other.get(), nullptr);
}

TEST_F(EmbeddedPicture, ARewrittenFileGivesNoStream) {
  // Another program rewrote the tag: the recorded place now holds other bytes.
  {
    // Opened for reading and writing so only the four bytes at the offset change; the block closes
    // the file before the source opens it.
    std::fstream file(device_.Host("Music/a/tagged.mp3"), std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(offset_);
    const char other[4] = {'J', 'U', 'N', 'K'};
    file.write(other, sizeof other);
  }
  Ref<IStream> stream;
  // The bytes at the recorded offset no longer match what was recorded, so the instance gives no
  // stream.
  EXPECT_EQ(source_->OpenArtworkInstance(u"\\Music\\a\\tagged.mp3", 0, stream.out()), E_FAIL);
  EXPECT_EQ(stream.get(), nullptr);
  EXPECT_EQ(source_->OpenItemArtwork(item_.get(), stream.out()), E_FAIL) << "and no picture file beside it";
  Bitmap none;
  // The service's bitmap fails too, since neither the embedded picture nor a picture file is
  // available.
  EXPECT_EQ(service_->GetArtworkBitmap(item_.get(), FALSE, 48, 48, none.out()), E_FAIL);
  // A file cut before the picture gives none either.
  fs::resize_file(device_.Host("Music/a/tagged.mp3"), offset_ + 8);
  EXPECT_EQ(source_->OpenArtworkInstance(u"\\Music\\a\\tagged.mp3", 0, stream.out()), E_FAIL);
}

TEST_F(EmbeddedPicture, AStatedSizePastTheFileEndsAtTheFileQuickly) {
  // The item says the picture runs on for 100 MB; the stream ends where the file does.
  Ref<IMediaItem> item;
  item.p = DetachedItem(u"\\Music\\a\\tagged.mp3");
  // The cover's first 16 bytes are what the file holds at offset_, so the recorded header matches.
  const BYTE* header = cover_.data();
  SetInt(item.get(), TAG_ARTWORK_TYPE, 0, 3);
  SetInt(item.get(), TAG_ARTWORK_EMBEDDED_OFFSET, 0, static_cast<LONG>(offset_));
  // 100 << 20 is 104857600 bytes, far past the end of this file.
  SetInt(item.get(), TAG_ARTWORK_EMBEDDED_SIZE, 0, 100 << 20);
  ASSERT_EQ(item->SetInstance(TAG_ARTWORK_EMBEDDED_HEADER, 0, header, 16), S_OK);
  Ref<IStream> stream;
  ASSERT_EQ(source_->OpenItemArtwork(item.get(), stream.out()), S_OK);
  const auto start = std::chrono::steady_clock::now();
  // The read ends at the file's end, returning the file size minus the offset rather than the
  // stated size.
  EXPECT_EQ(ReadAll(stream.get()).size(), fs::file_size(device_.Host("Music/a/tagged.mp3")) - offset_);
  // A read that ends at the file must finish well within 5 seconds.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // A tag whose picture frame claims 4 MB in a file of a few kilobytes: read without harm.
  Put("past_end.mp3", "Music/a/past_end.mp3");
  Ref<IMediaItem> damaged;
  damaged.p = LibraryItem(u"\\Music\\a\\past_end.mp3");
  // The library may give no item for this file; when it does, success must come with a bitmap and
  // failure without one.
  if (damaged.get()) {
    Bitmap picture;
    const HRESULT made = service_->GetArtworkBitmap(damaged.get(), FALSE, 32, 32, picture.out());
    EXPECT_EQ(made == S_OK, picture.h != nullptr);
  }
}

TEST_F(ArtworkSource, QueriesTakeTheFirstResultWithArt) {
  Put("plain.mp3", "Music/q/plain.mp3");
  Put("tagged.mp3", "Music/q/tagged.mp3");
  Ref<IMediaItem> plain, tagged;
  plain.p = LibraryItem(u"\\Music\\q\\plain.mp3");
  tagged.p = LibraryItem(u"\\Music\\q\\tagged.mp3");
  // The query item matches library entries by the tags set on it; here the artist, which both
  // files share.
  Ref<IMediaItem> query;
  ASSERT_EQ(PlayerCallback(PLAYER_MSG_CREATE_QUERY_ITEM, nullptr, 0, query.out(), sizeof(void*)), 0);
  ASSERT_EQ(query->SetString(TAG_ARTIST, u"Test Artist"), S_OK);
  Bstr key;
  // The first matching entry with art gives the key, so tagged.mp3's own picture key comes back.
  ASSERT_EQ(source_->GetQueryArtworkKey(query.get(), key.out()), S_OK);
  EXPECT_EQ(key.str(), u"\\Music\\q\\tagged.mp3?i0.4") << "the item without art is passed over";
  Ref<IStream> stream;
  ASSERT_EQ(source_->OpenQueryArtwork(query.get(), stream.out()), S_OK);
  Bitmap picture(DecodeArtwork(stream.get(), 0, 0));
  EXPECT_TRUE(Shows(picture.h, kMp3Cover));
  ASSERT_EQ(query->SetString(TAG_ARTIST, u"Nobody"), S_OK);
  // An artist no entry has matches nothing, so the call fails.
  EXPECT_EQ(source_->GetQueryArtworkKey(query.get(), key.out()), E_FAIL);
}

}  // namespace
}  // namespace zb::testing
