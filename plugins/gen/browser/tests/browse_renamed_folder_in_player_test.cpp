// An album's folder renamed on the card, with the player running and with it closed, as a user
// renames one on a computer: once the player has listed the songs under their new names and its
// library is up to date again, Browse's All Music shows each song once, as many rows as before,
// and the library holds the new names only (the old ones' entries kept, marked missing).
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "browse_on_display.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kScanStatusLine = 1002;

// The parameter: renamed while the player runs, or while it is closed.
class BrowseRenamedFolder : public BrowseOnDisplay, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    BrowseOnDisplay::SetUp();
    fs::create_directories(device.card() / "Old Name");
    fs::create_directories(device.card() / "Other");
    const struct {
      const char* file;
      const char* title;
    } songs[] = {{"Old Name/01.mp3", "Song A"}, {"Old Name/02.mp3", "Song B"}, {"Old Name/03.mp3", "Song C"},
                 {"Other/04.mp3", "Song D"}};
    for (const auto& s : songs) ASSERT_TRUE(MakeTaggedMp3(device.card() / s.file, 1, s.title, "Ann Alder", "1")) << s.file;
  }

  // The player's playlist (its Local Content) as it lists the card's songs, saved where no scan
  // looks, once it names `folder` `times` times and the other folder's song; the text last read.
  std::string ListedOnceIn(const std::string& folder, int times) {
    const auto count = [](const std::string& text, const std::string& part) {
      int n = 0;
      for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
      return n;
    };
    return SavedPlaylistText(window, u"\\Temp\\listed.m3u", device.Host("Temp/listed.m3u"), [&](const std::string& text) {
      return count(text, "\\" + folder + "\\") == times && count(text, "\\Other\\") == 1 &&
             count(text, ".mp3") == times + 1;
    });
  }

  // All Music's rows once the library caught up with the list (Browse says nothing of a scan);
  // 0 when Browse did not come or did not show its rows. Browse is closed again.
  int AllMusicRows(int want = -1) {
    HWND box = OpenBrowse();
    if (!box) return 0;
    HWND status = GetDlgItem(box, kScanStatusLine);
    for (const Deadline deadline; !deadline.Passed() && IsWindowVisible(status);) RealSleep(50);
    int rows = 0;
    if (!IsWindowVisible(status)) {
      Keys({"Right"});
      if (TitleBecomes(box, u"Song title") && ShowsRows(box)) {
        if (want >= 0) RowsBecome(box, want);  // the library's last changes reach the list, bounded
        rows = RowsShown(box);
      }
    }
    Tap(kTitleOk);
    EXPECT_TRUE(Gone(box)) << "ok closed Browse";
    return rows;
  }

  // The sources of the library's present entries (with `all`, the missing ones too), sorted, as
  // zblibrary lists them with the player closed, and their count.
  static std::vector<std::string> Sources(bool all = false) {
    const ToolRun run = all ? RunTool({ZBLIBRARY_PATH, "query", "--all"}) : RunTool({ZBLIBRARY_PATH, "query"});
    std::vector<std::string> lines;
    std::istringstream in(run.out + run.err);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
  }
};

TEST_P(BrowseRenamedFolder, AllMusicShowsEachSongOnceAndTheLibraryOnlyTheNewNames) {
  ASSERT_NO_FATAL_FAILURE(Start({}));
  const std::string first = ListedOnceIn("Old Name", 3);
  ASSERT_NE(first.find("\\Storage Card\\Old Name\\01.mp3"), std::string::npos) << "the first scan listed the songs:\n" << first;
  const int rows = AllMusicRows();
  ASSERT_GT(rows, 0) << "All Music shows the four songs";

  const bool running = GetParam();
  if (!running) {
    ASSERT_EQ(player->Stop(), 0);
  }
  fs::rename(device.card() / "Old Name", device.card() / "New Name");
  if (!running) {
    ASSERT_NO_FATAL_FAILURE(Start({}));
  }

  const std::string listed = ListedOnceIn("New Name", 3);
  EXPECT_EQ(listed.find("\\Old Name\\"), std::string::npos) << "the playlist still names the old folder:\n" << listed;
  EXPECT_NE(listed.find("\\Storage Card\\New Name\\01.mp3"), std::string::npos) << listed;
  EXPECT_EQ(AllMusicRows(rows), rows) << "each song once in All Music";
  ASSERT_EQ(player->Stop(), 0);
  EXPECT_EQ(Sources(), (std::vector<std::string>{"4 items", "\\Storage Card\\New Name\\01.mp3",
                                                 "\\Storage Card\\New Name\\02.mp3", "\\Storage Card\\New Name\\03.mp3",
                                                 "\\Storage Card\\Other\\04.mp3"}));
  EXPECT_EQ(Sources(true).front(), "7 items") << "the old names' entries are kept, marked missing";
}

INSTANTIATE_TEST_SUITE_P(Renames, BrowseRenamedFolder, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
  return std::string(info.param ? "while_running" : "while_closed");
});

}  // namespace
}  // namespace zb::testing
