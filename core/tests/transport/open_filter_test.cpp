// The open dialog's type filter (its entries, their order, the omitted types), the upper-case
// extension list the folder scans use, and the path specifications the dialogs hand back, read
// into the playlist by AddFilesFromPath and EnqueuePath over real files on the device.
#include "core/transport/open_filter.h"
#include "transport_fixture.h"

namespace zb::testing {
namespace {

using Pairs = std::vector<std::pair<std::u16string, std::u16string>>;

DecModule Decoder(const char16_t* description, const char16_t* filter) {
  DecModule record{};
  record.version = DEC_MODULE_VERSION;
  record.description = description;
  record.fileExtensions = filter;
  return record;
}

// The filter's pairs, read back from the zero-separated block.
Pairs ReadFilter(std::span<DecModule* const> decoders, DWORD flags) {
  const size_t length = BuildOpenFilterFrom(decoders, flags, nullptr);
  std::u16string block(length, u'\xFFFF');
  EXPECT_EQ(BuildOpenFilterFrom(decoders, flags, block.data()), length);
  EXPECT_EQ(block.back(), 0);
  Pairs pairs;
  // Each pass reads two zero-terminated strings, description then pattern, stepping past each
  // terminator. An empty description is the extra zero that closes the block, so the loop ends
  // there even when the measured length would allow more.
  for (size_t at = 0; at < length && block[at];) {
    std::u16string description(block.c_str() + at);
    at += description.size() + 1;
    std::u16string pattern(block.c_str() + at);
    at += pattern.size() + 1;
    pairs.emplace_back(description, pattern);
  }
  return pairs;
}

class OpenFilter : public TransportTest {
 protected:
  // nameless_ has a null description, and the expected lists never show "*.XYZ", neither as an
  // entry nor in the joined list. A decoder without a description adds nothing to the filter.
  DecModule mp3_ = Decoder(u"MP3 audio", u"*.MP3;*.MP2");
  DecModule ogg_ = Decoder(u"Ogg Vorbis", u"*.OGG");
  DecModule nameless_ = Decoder(nullptr, u"*.XYZ");
  std::vector<DecModule*> decoders_ = {&mp3_, &ogg_, &nameless_};
  // Writes straight into the settings buffer that BuildOpenFilterFrom consults. Lists are
  // semicolon-delimited, and the ";M3U;" case shows that matching ignores case.
  void Omit(const char16_t* list) {
    wcscpy(GetSettings()->omittedExtensions, list);
  }
};

TEST_F(OpenFilter, EntriesComeInTheirOrderForTheFlags) {
  Omit(u"");
  const std::u16string playlists = u"*.m3u;*.m3u8;*.pspl;*.pls;*.asx;*.lst;*.plt";
  const Pairs expected = {
      // The joined list holds the entries of "Playlist files" and the media types, in that order.
      {u"All supported types", playlists + u";*.MP3;*.MP2;*.OGG"},
      {u"Playlist files", playlists},
      {u"M3U Playlist", u"*.m3u"},   {u"M3U8 Playlist", u"*.m3u8"}, {u"PSPL Playlist", u"*.pspl"},
      {u"PLS Playlist", u"*.pls"},   {u"ASX Playlist", u"*.asx"},   {u"LST Playlist", u"*.lst"},
      {u"PLT Playlist", u"*.plt"},   {u"MP3 audio", u"*.MP3;*.MP2"}, {u"Ogg Vorbis", u"*.OGG"},
      {u"All files (*.*)", u"*.*"},
  };
  EXPECT_EQ(ReadFilter(decoders_, 0x1F), expected);
  // OPEN_FILTER_MEDIA alone yields only the decoders' own entries, without the joined "All
  // supported types" or the trailing "All files" pair.
  EXPECT_EQ(ReadFilter(decoders_, OPEN_FILTER_MEDIA), Pairs(expected.begin() + 9, expected.begin() + 11));
  EXPECT_EQ(BuildOpenFilterFrom(decoders_, 0, nullptr), 1u);  // the closing zero alone
}

TEST_F(OpenFilter, OmittedTypesLeaveOutOnlyTheirOwnEntries) {
  const struct {
    const char16_t* omitted;
    std::vector<std::u16string> left;
  } cases[] = {
      // "m3u8" is not "m3u": each omits its own entry only.
      {u";m3u8;", {u"*.m3u", u"*.pspl", u"*.pls", u"*.asx", u"*.lst", u"*.plt"}},
      {u";M3U;", {u"*.m3u8", u"*.pspl", u"*.pls", u"*.asx", u"*.lst", u"*.plt"}},
      {u";pls;lst;", {u"*.m3u", u"*.m3u8", u"*.pspl", u"*.asx", u"*.plt"}},
  };
  for (const auto& c : cases) {
    Omit(c.omitted);
    std::vector<std::u16string> left;
    // Only the patterns are compared, so each case checks which playlist types remain and that
    // their order is kept.
    for (const auto& [description, pattern] : ReadFilter(decoders_, OPEN_FILTER_PLAYLISTS)) left.push_back(pattern);
    EXPECT_EQ(left, c.left) << ToUtf8(c.omitted);
  }
  Omit(u";ogg;");
  EXPECT_EQ(ReadFilter(decoders_, OPEN_FILTER_MEDIA), (Pairs{{u"MP3 audio", u"*.MP3;*.MP2"}}));
}

TEST_F(OpenFilter, TheExtensionListJoinsThePatternsInUpperCase) {
  Omit(u"");
  // The string is built full of zeros, so the block written into it is still properly closed when
  // passed as c_str(). UpperExtensionList joins every pattern in block order, playlists before
  // media, with semicolons.
  std::u16string block(BuildOpenFilterFrom(decoders_, OPEN_FILTER_MEDIA | OPEN_FILTER_PLAYLISTS, nullptr), 0);
  BuildOpenFilterFrom(decoders_, OPEN_FILTER_MEDIA | OPEN_FILTER_PLAYLISTS, block.data());
  EXPECT_EQ(UpperExtensionList(block.c_str()),
            u"*.M3U;*.M3U8;*.PSPL;*.PLS;*.ASX;*.LST;*.PLT;*.MP3;*.MP2;*.OGG");
  EXPECT_EQ(UpperExtensionList(u"\0"), u"");
  EXPECT_EQ(UpperExtensionList(nullptr), u"");
  // The core's playable types: every registered decoder's patterns.
  const std::u16string playable = core_->GetPlayableExtensions();
  EXPECT_NE(playable.find(u"*.FAKE"), std::u16string::npos);
  EXPECT_NE(playable.find(u"*.WMA"), std::u16string::npos);
}

TEST_F(OpenFilter, DialogResultsBecomeSpecifications) {
  // FileSpec puts "*" before each non-empty path and concatenates, skipping empty ones. FolderSpec
  // writes "*" and then "*" for a folder taken with its subfolders or "?" for one without. For
  // example, {"\\Talk", false} gives "*?\\Talk".
  const std::vector<std::u16string> files = {u"\\a.mp3", u"", u"\\b c.ogg"};
  EXPECT_EQ(FileSpec(files), u"*\\a.mp3*\\b c.ogg");
  const std::vector<std::pair<std::u16string, bool>> folders = {{u"\\Music", true}, {u"", true}, {u"\\Talk", false}};
  EXPECT_EQ(FolderSpec(folders), u"**\\Music*?\\Talk");
  EXPECT_EQ(FileSpec({}), u"");
  EXPECT_EQ(ShowOpenFileDialog(7, nullptr), u"");  // no such mode
}

TEST_F(OpenFilter, UserInterfaceCommandsAreOfferedToTheHooksFirst) {
  // The value 1 set here is what arrives as the input of event 38 when command 26 is sent.
  GetSettings()->showLibraryOnStartup = 1;
  int text = 0;
  for (int id : {6, 26, 29, 22}) core_->SendUiCommand(id, &text);
  // 26 goes as event 38 with the setting; 29 is not offered; the others as 39 with their id.
  EXPECT_EQ(ScriptedHooks().TakeSeen(), (std::vector<std::string>{"event 39 in 6 out", "event 38 in 1 out", "event 39 in 22 out"}));
}

class PlaylistEntry : public TransportTest {
 protected:
  void SetUp() override {
    TransportTest::SetUp();
    // The tree gives one nested folder, a second top-level folder and a non-playable notes.txt
    // that no scan may add.
    for (const char16_t* folder : {u"\\Music", u"\\Music\\Live", u"\\Talk"}) CreateDirectoryW(folder, nullptr);
    for (const char16_t* file : {u"\\Music\\one.fake", u"\\Music\\two.fake", u"\\Music\\notes.txt",
                                 u"\\Music\\Live\\three.fake", u"\\Talk\\four.fake"}) {
      HANDLE handle = CreateFileW(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      DWORD written = 0;
      WriteFile(handle, "data", 4, &written, nullptr);
      CloseHandle(handle);
    }
  }
  std::vector<std::u16string> Paths() {
    std::vector<std::u16string> out;
    for (int i = 0; i < core_->GetItemCount(); ++i) out.push_back(core_->GetItemPath(i));
    return out;
  }
};

TEST_F(PlaylistEntry, ASpecificationAddsFilesAndFoldersWithOrWithoutSubfolders) {
  // A single specification mixes a recursive folder, a flat folder and a file that does not exist
  // on the device, which is still added. The subfolder's file comes before the folder's own files,
  // and a specification with at least one entry returns zero or more.
  EXPECT_GE(core_->AddFilesFromPath(u"**\\Music*?\\Talk*\\Elsewhere\\x.fake"), 0);
  EXPECT_EQ(Paths(), (std::vector<std::u16string>{u"\\Music\\Live\\three.fake", u"\\Music\\one.fake",
                                                  u"\\Music\\two.fake", u"\\Talk\\four.fake",
                                                  u"\\Elsewhere\\x.fake"}));
  Playlist().Clear();
  core_->AddFilesFromPath(u"*?\\Music");  // without its subfolders
  EXPECT_EQ(Paths(), (std::vector<std::u16string>{u"\\Music\\one.fake", u"\\Music\\two.fake"}));
  Playlist().Clear();
  core_->AddFilesFromPath(u"\\Talk\\four.fake");  // a plain path
  EXPECT_EQ(Paths(), std::vector<std::u16string>{u"\\Talk\\four.fake"});
  // A lone "*" names no path at all, and that is the only case here that returns -1.
  EXPECT_EQ(core_->AddFilesFromPath(u"*"), -1);  // no entry at all
}

TEST_F(PlaylistEntry, EnqueueReplacesThePlaylistAndPlaysTheItemItsLastEntryGave) {
  AddItems({u"\\Old\\gone.fake"});
  // The old item is dropped rather than kept, and the current item becomes the one the last "*"
  // entry named.
  core_->EnqueuePath(u"*\\Music\\one.fake*\\Music\\two.fake", TRUE);
  EXPECT_EQ(Paths(), (std::vector<std::u16string>{u"\\Music\\one.fake", u"\\Music\\two.fake"}));
  EXPECT_TRUE(core_->IsPlaying());
  EXPECT_EQ(Current(), u"\\Music\\two.fake");
  // A folder's entry gives its first item.
  core_->EnqueuePath(u"*?\\Music", TRUE);
  EXPECT_EQ(Current(), u"\\Music\\one.fake");
  EXPECT_EQ(Script().playing, u"\\Music\\one.fake");
  // Without play the item is only shown.
  core_->EnqueuePath(u"\\Talk\\four.fake", FALSE);
  EXPECT_FALSE(core_->IsPlaying());
  EXPECT_EQ(Current(), u"\\Talk\\four.fake");
  // The Local Content key names the list and adds nothing.
  core_->EnqueuePath(u"-", FALSE);
  EXPECT_EQ(core_->GetItemCount(), 0);
  EXPECT_EQ(core_->GetPlaylistFileName(), u"-");
}

TEST_F(PlaylistEntry, APathAlreadyListedIsSelectedInsteadOfAddedAgain) {
  core_->EnqueuePath(u"*\\Music\\one.fake*\\Music\\two.fake", FALSE);
  EXPECT_EQ(Current(), u"\\Music\\two.fake");
  // Matching ignores case. Asking for the path that is already current, even with play requested,
  // neither plays nor changes anything.
  core_->AddPathOrSelect(u"\\MUSIC\\TWO.FAKE", TRUE);  // the current path: nothing to do
  EXPECT_FALSE(core_->IsPlaying());
  core_->AddPathOrSelect(u"\\MUSIC\\ONE.FAKE", TRUE);
  EXPECT_EQ(core_->GetItemCount(), 2);
  EXPECT_EQ(Current(), u"\\Music\\one.fake");
  EXPECT_TRUE(core_->IsPlaying());
  // A path not yet listed replaces the list, as EnqueuePath does, leaving a single item.
  core_->AddPathOrSelect(u"\\Talk\\four.fake", FALSE);
  EXPECT_EQ(core_->GetItemCount(), 1);
  EXPECT_EQ(Current(), u"\\Talk\\four.fake");
}

TEST_F(PlaylistEntry, WrappersCheckTheirIndex) {
  AddItems({u"\\Music\\one.fake", u"\\Music\\two.fake"});
  // Indexes outside 0..count-1, including negative ones, return 0 and change nothing.
  EXPECT_EQ(core_->RemoveItem(2), 0);
  EXPECT_EQ(core_->RemoveItem(-1), 0);
  EXPECT_EQ(core_->ClearItemInfo(5, u"\\Music\\one.fake"), 0);
  EXPECT_EQ(core_->RefreshItemInfo(2), 0);
  Playlist().SetItemInfo(1, u"\\Music\\two.fake", u"Two", 4321);
  EXPECT_EQ(core_->ClearItemInfo(1, u"\\Music\\two.fake"), 1);
  // Clearing the info resets the item's length to -2, the same value InsertItem is given for items
  // not yet read.
  EXPECT_EQ(Playlist().GetItemLength(1), -2);
  // With the index truncated to 0, three.fake goes to the front, so the append at -1 lands at
  // index 3. Removing index 0 then leaves one.fake first again.
  EXPECT_EQ(core_->InsertItem(0x10000, u"\\Music\\three.fake"), 0);  // the index is taken as 16 bits
  EXPECT_EQ(core_->InsertItem(-1, u"\\Music\\last.fake"), 3);
  EXPECT_EQ(core_->RemoveItem(0), 1);
  EXPECT_EQ(core_->GetItemPath(0), u"\\Music\\one.fake");
}

}  // namespace
}  // namespace zb::testing
