// What a Local Content scan leaves in the library, row by row: the same as storing each file on
// its own, and nothing moved by a second scan but the marks of files back or gone. The library is
// dumped by source and value (never by row numbers), leaving out only the clock's dates.
#include "local_content_fixture.h"

#include <algorithm>
#include <vector>

#include "core/player/core_media_library.h"
#include "player_items.h"
#include "utf8_text.h"

namespace {

using namespace lctest;

constexpr DWORD kFirstStoreDate = 0x00047918, kLastStoreDate = 0x00047919;

// Every row of the library as text, sorted; each value named by the entry's source. The dates of
// the first and last store are the clock's, left out unless asked for.
std::vector<std::string> Dump(CMediaLibrary* library, bool storeDates = false) {
  const std::u16string clock = storeDates ? u""
                                          : u" and t.tag not in (" + Utf8ToWide(std::to_string(kFirstStoreDate)) + u"," +
                                                Utf8ToWide(std::to_string(kLastStoreDate)) + u")";
  const std::u16string queries[] = {
      u"select 'media|'||source||'|'||valid||'|'||filesize||'|'||filedatelow||'|'||filedatehigh from media",
      u"select 'int|'||m.source||'|'||t.tag||'|'||t.instance||'|'||quote(t.value) from int_tags t join media m using(mid)",
      u"select 'real|'||m.source||'|'||t.tag||'|'||t.instance||'|'||quote(t.value) from real_tags t join media m "
      u"using(mid)",
      u"select 'guid|'||m.source||'|'||t.tag||'|'||t.instance||'|'||quote(t.value) from guid_tags t join media m "
      u"using(mid)",
      u"select 'date|'||m.source||'|'||t.tag||'|'||t.instance||'|'||quote(t.dvalue)||'|'||quote(t.svalue) from "
      u"date_tags t join media m using(mid) where 1" + clock,
      u"select 'str|'||m.source||'|'||t.tag||'|'||t.instance||'|'||quote(d.value) from str_tags t join media m "
      u"using(mid) join str_data d using(strid)",
      u"select 'blob|'||m.source||'|'||t.tag||'|'||t.instance||'|'||quote(d.value) from blob_tags t join media m "
      u"using(mid) join blob_data d using(blobid)",
      u"select 'strdata|'||quote(value)||'|'||slen||'|'||refcnt from str_data",
      u"select 'blobdata|'||quote(value)||'|'||bsize||'|'||bcrc||'|'||refcnt from blob_data",
      // Staged values all reach the main tables by the scan's end.
      u"select 'staged|'||mid||'|'||tag from temp_int_tags union all select 'staged|'||mid||'|'||tag from "
      u"temp_real_tags union all select 'staged|'||mid||'|'||tag from temp_date_tags union all "
      u"select 'staged|'||mid||'|'||tag from temp_guid_tags",
  };
  CLibraryLock lock(library);
  std::vector<std::string> rows;
  for (const std::u16string& sql : queries) {
    for (CSqlQuery row = library->Database()->ExecQuery(sql.c_str()); !row.Eof(); row.NextRow())
      rows.push_back(row.GetUtf8(0) ? row.GetUtf8(0) : "(null)");
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

// The rows only one of the dumps holds, for a readable failure.
std::string Difference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::vector<std::string> onlyA, onlyB;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(onlyA));
  std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(onlyB));
  std::string text;
  for (const std::string& row : onlyA) text += "  scan only:      " + row + "\n";
  for (const std::string& row : onlyB) text += "  reference only: " + row + "\n";
  return text;
}

class LocalContentContents : public LocalContentTest {
 protected:
  // Two folders of files, copies among them (shared strings), a name beyond ASCII with an
  // apostrophe, and one file that is not music.
  std::vector<std::u16string> PutMusic() {
    std::vector<std::u16string> sources;
    const struct {
      const fs::path& fixture;
      const char* where;
    } kFiles[] = {
        {TestMusic().mp3, "Music/Band/alpha.mp3"},   {TestMusic().ogg, "Music/Band/beta.ogg"},
        {TestMusic().other, "Music/Band/gamma.mp3"}, {TestMusic().mp3, "Music/Other/alpha copy.mp3"},
        {TestMusic().ogg, "Music/Other/beta.ogg"},   {TestMusic().other, "Music/gamma.mp3"},
        {TestMusic().ogg, "M\xc3\xbasica/it's \xc3\xbc.ogg"},
    };
    for (const auto& file : kFiles) sources.push_back(OnCardUtf8(file.fixture, file.where));
    OnCard(TestMusic().mp3, "Music/readme.txt");
    std::sort(sources.begin(), sources.end());
    return sources;
  }

  // As OnCard, for a name in UTF-8.
  std::u16string OnCardUtf8(const fs::path& fixture, const std::string& relative) {
    const fs::path host = device_.card() / fs::u8path(relative);
    fs::create_directories(host.parent_path());
    fs::copy_file(fixture, host, fs::copy_options::overwrite_existing);
    std::u16string path = u"\\Storage Card\\" + Utf8ToWide(relative);
    std::replace(path.begin(), path.end(), u'/', u'\\');
    return path;
  }

  // A library on a fresh database, with the files stored one at a time in the given order.
  std::vector<std::string> StoredOneByOne(const std::vector<std::u16string>& sources) {
    link_->Release();
    link_ = CreateCoreMediaLibrary(GetModuleHandleW(nullptr));
    library_ = link_->Object();
    DeleteFileW(GetLibraryDatabasePath(*settings_).c_str());
    EXPECT_EQ(OpenLibrary(library_, settings_, nullptr, nullptr, 0), S_OK);
    for (const std::u16string& source : sources)
      EXPECT_EQ(RefreshLibraryEntry(CoreItemHost(), library_, source.c_str()), S_OK);
    return Dump(library_);
  }
};

TEST_F(LocalContentContents, AScanStoresWhatStoringEachFileAloneStores) {
  const std::vector<std::u16string> sources = PutMusic();
  ASSERT_EQ(RunLocalContentScan(u"\\Storage Card", nullptr, nullptr), static_cast<int>(sources.size()));
  const std::vector<std::string> scanned = Dump(library_);
  // The dump is the real thing: each file's title is in it, in the form it has in the library.
  for (const char* title : {"Alpha", "Beta", "Gamma"}) {
    EXPECT_TRUE(std::any_of(scanned.begin(), scanned.end(),
                            [&](const std::string& row) { return row.find("|'" + std::string(title) + "'") != row.npos; }))
        << title;
  }
  EXPECT_EQ(std::count_if(scanned.begin(), scanned.end(), [](const std::string& r) { return r.rfind("media|", 0) == 0; }),
            static_cast<long>(sources.size()));
  const std::vector<std::string> reference = StoredOneByOne(sources);
  EXPECT_EQ(scanned, reference) << Difference(scanned, reference);
}

TEST_F(LocalContentContents, ASecondScanChangesOnlyTheRowsOfFilesBackOrGone) {
  const std::vector<std::u16string> sources = PutMusic();
  ASSERT_EQ(RunLocalContentScan(u"\\Storage Card", nullptr, nullptr), static_cast<int>(sources.size()));
  // One entry marked missing (its file came back) and one file gone while the player was off.
  ASSERT_EQ(library_->MarkInvalid(sources[0].c_str(), FALSE), S_OK);
  // The store dates come too: a file found as it was is not read and stored again.
  const std::vector<std::string> before = Dump(library_, true);
  ASSERT_NE(before, std::vector<std::string>{});
  const std::string missing = "media|" + WideToUtf8(sources[0]) + "|0|";
  ASSERT_TRUE(std::any_of(before.begin(), before.end(), [&](const std::string& r) { return r.rfind(missing, 0) == 0; }));
  fs::remove(device_.card() / "Music" / "gamma.mp3");
  // Past the whole second of the store dates, so a store made again would show.
  Sleep(1100);
  ASSERT_EQ(RunLocalContentScan(u"\\Storage Card", nullptr, nullptr), static_cast<int>(sources.size()) - 1);
  // Seen again; and the file gone is its entry marked missing, kept with all it holds.
  const std::string gone = "media|\\Storage Card\\Music\\gamma.mp3|1|";
  std::vector<std::string> expected = before;
  for (std::string& row : expected) {
    if (row.rfind(missing, 0) == 0) row.replace(missing.size() - 2, 1, "1");
    if (row.rfind(gone, 0) == 0) row.replace(gone.size() - 2, 1, "0");
  }
  std::sort(expected.begin(), expected.end());
  const std::vector<std::string> after = Dump(library_, true);
  EXPECT_EQ(after, expected) << Difference(after, expected);
}

}  // namespace
