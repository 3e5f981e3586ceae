// The browser module through the real core: its record and event hook (the "Browse..." entry of
// the main menu), the feed lists in the settings (their layout, the split into ".1", ".2" chunks on
// a device whose registry takes only small values, damaged and lying values), the list colours,
// and the guide messages of the hidden window with the callers they trust.
#include <atomic>
#include <fstream>
#include <functional>
#include <thread>

#include "browser_fixture.h"
#include "plugins/gen/browser/feed_list_store.h"
#include "plugins/gen/browser/guide_window.h"

namespace zb::testing {
namespace {

std::vector<BrowserFeed> Feeds(int count, size_t urlLength) {
  std::vector<BrowserFeed> feeds;
  for (int i = 0; i < count; ++i) {
    std::u16string url = u"http://127.0.0.1/feed" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u"/";
    url.resize(urlLength, u'x');
    feeds.push_back({url, u"Feed " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26))});
  }
  return feeds;
}

// Equal only when both lists have the same length and each position matches in URL and name, so
// order counts.
bool SameFeeds(const std::vector<BrowserFeed>& a, const std::vector<BrowserFeed>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].url != b[i].url || a[i].name != b[i].name) return false;
  return true;
}

// Asks for the size alone by passing no data buffer; 0xFFFFFFFF stands for a value that cannot be
// read, which the tests take as absent, while a present empty value gives 0.
DWORD ValueSize(HKEY key, const char16_t* name) {
  DWORD size = 0;
  return RegQueryValueExW(key, name, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS ? size : 0xFFFFFFFF;
}

class BrowserModuleTest : public BrowserTest {};

TEST_F(BrowserModuleTest, TheFeedListLayoutAsATable) {
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
    std::vector<BrowserFeed> feeds;
  };
  // A count of 1 as a little-endian 32-bit number, then per feed a 32-bit length in UTF-16
  // characters followed by those characters: 2 for "ht" (4 bytes), 1 for "N" (2 bytes).
  const std::vector<BYTE> one = {1, 0, 0, 0, 2, 0, 0, 0, 'h', 0, 't', 0, 1, 0, 0, 0, 'N', 0};
  // The damaged cases expect the decoder to keep the feeds read whole and stop at the first field
  // that does not fit: a count of two with one feed held gives that one, and the huge count over
  // zero lengths gives the one empty feed its 8 bytes hold.
  const Case cases[] = {
      {"one feed", one, {{u"ht", u"N"}}},
      {"no value", {}, {}},
      {"a count alone", {0, 0, 0, 0}, {}},
      {"a count claiming two, one held", {2, 0, 0, 0, 2, 0, 0, 0, 'h', 0, 't', 0, 1, 0, 0, 0, 'N', 0}, {{u"ht", u"N"}}},
      {"a URL length past the end", {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 'h', 0}, {}},
      {"a name length past the end", {1, 0, 0, 0, 1, 0, 0, 0, 'h', 0, 9, 0, 0, 0, 'N', 0}, {}},
      {"a count of four billion", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}, {{u"", u""}}},
      {"half a character", {1, 0, 0, 0, 1, 0, 0, 0, 'h'}, {}},
  };
  // Each case is decoded on its own; the case name is printed when it fails.
  for (const Case& c : cases) EXPECT_TRUE(SameFeeds(DecodeFeedList(c.bytes), c.feeds)) << c.name;
  // Encoding must give back exactly the bytes of `one`, so the layout is fixed both ways.
  EXPECT_EQ(EncodeFeedList({{u"ht", u"N"}}), one);
}

TEST_F(BrowserModuleTest, AFeedListTooLongForOneValueIsSplitAndReadBackWhole) {
  // The device profile caps a registry value at 2048 bytes, which forces the split.
  device_.WriteProfile("[program]\nhost = /nonexistent/zonbrel-test-program\n[registry]\nvalue limit = 2048\n");
  StartBrowserWith({});
  // 4 + 10 feeds of (4 + 2 x 133 + 4 + 2 x 6) bytes: 2864.
  const std::vector<BrowserFeed> feeds = Feeds(10, 133);
  const std::vector<BYTE> bytes = EncodeFeedList(feeds);
  ASSERT_GT(bytes.size(), 2 * kFeedChunkBytes - 2048u);
  StoreFeedList(u"podcast_feeds", feeds);
  HKEY key = OpenPluginSettings(*record_);
  ASSERT_NE(key, nullptr);
  // Once the list needs chunks, no unsplit value is left under the plain name.
  EXPECT_EQ(ValueSize(key, u"podcast_feeds"), 0xFFFFFFFFu) << "no plain value";
  EXPECT_EQ(ValueSize(key, u"podcast_feeds.1"), 2048u);
  // The second chunk holds the rest: 2864 - 2048 = 816 bytes.
  EXPECT_EQ(ValueSize(key, u"podcast_feeds.2"), bytes.size() - 2048u);
  // Chunks are numbered from 1 with none past the last one needed.
  EXPECT_EQ(ValueSize(key, u"podcast_feeds.3"), 0xFFFFFFFFu);
  EXPECT_TRUE(SameFeeds(LoadFeedList(u"podcast_feeds"), feeds)) << "read back whole";
  // A shorter list fits one value again: the chunks go.
  StoreFeedList(u"podcast_feeds", Feeds(2, 20));
  // The plain value is back now that the list fits in one.
  EXPECT_NE(ValueSize(key, u"podcast_feeds"), 0xFFFFFFFFu);
  EXPECT_EQ(ValueSize(key, u"podcast_feeds.1"), 0xFFFFFFFFu);
  EXPECT_TRUE(SameFeeds(LoadFeedList(u"podcast_feeds"), Feeds(2, 20)));
  RegCloseKey(key);
}

TEST_F(BrowserModuleTest, AThreeThousandByteValueIsStoredAsChunksOf2048And952) {
  device_.WriteProfile("[program]\nhost = /nonexistent/zonbrel-test-program\n[registry]\nvalue limit = 2048\n");
  StartBrowserWith({});
  HKEY key = OpenPluginSettings(*record_);
  std::vector<BYTE> bytes(3000);
  // Varied bytes (i * 7 wrapping at 256) so a misordered or shifted chunk would not compare equal.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<BYTE>(i * 7);
  ASSERT_TRUE(WriteSplitValue(key, u"favorite_feeds", bytes));
  EXPECT_EQ(ValueSize(key, u"favorite_feeds.1"), 2048u);
  // 3000 - 2048 = 952 bytes in the second chunk.
  EXPECT_EQ(ValueSize(key, u"favorite_feeds.2"), 952u);
  EXPECT_EQ(ReadSplitValue(key, u"favorite_feeds"), bytes);
  RegCloseKey(key);
}

TEST_F(BrowserModuleTest, ADamagedSplitIsReadAsFarAsItIsWhole) {
  StartBrowserWith({});
  const std::vector<BrowserFeed> feeds = Feeds(10, 133);
  const std::vector<BYTE> bytes = EncodeFeedList(feeds);
  HKEY key = OpenPluginSettings(*record_);
  // Chunks 1 and 3 without 2: only the first chunk's whole feeds come back.
  RegSetValueExW(key, u"podcast_feeds.1", 0, REG_BINARY, bytes.data(), 2048);
  // Chunk 3 holds the next 100 bytes but chunk 2 is missing, so reading is expected to stop at the
  // gap and ignore it.
  RegSetValueExW(key, u"podcast_feeds.3", 0, REG_BINARY, bytes.data() + 2048, 100);
  const std::vector<BrowserFeed> read = LoadFeedList(u"podcast_feeds");
  // 286 bytes per feed; (2048 - 4) / 286 = 7 whole feeds, and the part of the eighth in chunk 1 is
  // dropped.
  const size_t perFeed = 4 + 2 * 133 + 4 + 2 * 6;
  ASSERT_EQ(read.size(), (2048 - 4) / perFeed);
  EXPECT_TRUE(SameFeeds(read, std::vector<BrowserFeed>(feeds.begin(), feeds.begin() + static_cast<long>(read.size()))));
  RegCloseKey(key);
}

TEST_F(BrowserModuleTest, TheMainMenuGetsBrowseAndItsChoiceOpensTheWindow) {
  StartBrowserWith(LibrarySongs());
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 100, u"First");
  AppendMenuW(menu, MF_STRING, 101, u"Second");
  // The hook is expected to insert "Browse..." with ID 2401 at position 1, between the two items
  // already there.
  core_->RunMenuHooks(menu, 0, 0, 0);
  ASSERT_EQ(GetMenuItemCount(menu), 3);
  EXPECT_EQ(MenuText(menu, 1), u"Browse...");
  EXPECT_EQ(GetMenuItemID(menu, 1), 2401u);
  // A playlist entry's menu is left alone.
  HMENU entry = CreatePopupMenu();
  core_->RunMenuHooks(entry, 1, 0, 0);
  EXPECT_EQ(GetMenuItemCount(entry), 0);
  DestroyMenu(entry);
  // Choosing it opens the browse window; the timer sees it and closes it.
  static bool opened = false;
  // Static so the captureless lambda can convert to a TIMERPROC; reset here so a value left by an
  // earlier test does not pass this one.
  opened = false;
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
    if (Browser().dialog) {
      opened = true;
      EndDialog(Browser().dialog, IDCANCEL);
    }
  });
  // Choosing 2401 runs the browse window modally, so this call returns only after the timer has
  // ended the dialog.
  core_->RunMenuHooks(menu, 0, 1, 2401);
  KillTimer(nullptr, timer);
  EXPECT_TRUE(opened);
  DestroyMenu(menu);
}

TEST_F(BrowserModuleTest, TheCommandHookNamesAndRunsTheCommand) {
  StartBrowserWith(LibrarySongs());
  DWORD id = GenCommandId(kBrowserPlugin);
  ASSERT_NE(id, 0u);
  WCHAR name[64] = {};
  // The name is written into the caller's buffer, here 64 WCHARs, and the call returns 0.
  EXPECT_EQ(record_->CommandHook(GEN_CMD_GET_NAME, &id, sizeof id, name, 64), 0);
  EXPECT_EQ(std::u16string(name), u"Browse for content");
  static bool opened = false;
  opened = false;
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
    if (Browser().dialog) {
      opened = true;
      EndDialog(Browser().dialog, IDCANCEL);
    }
  });
  // Running the command opens the window and returns only after the timer closes it; the test
  // expects -1 from it.
  EXPECT_EQ(record_->CommandHook(GEN_CMD_RUN, &id, sizeof id, nullptr, 0), -1);
  KillTimer(nullptr, timer);
  EXPECT_TRUE(opened);
}

TEST_F(BrowserModuleTest, ColoursTooCloseToTheirPartnerAreMovedAway) {
  // The expected values show each channel here moved 48 away from its partner (240 - 48 = 192),
  // and reflected about the partner when that would leave 0 to 255.
  EXPECT_EQ(SeparateColor(RGB(240, 240, 240), RGB(250, 250, 250)), RGB(192, 192, 192));
  EXPECT_EQ(SeparateColor(RGB(250, 250, 250), RGB(240, 240, 240)), RGB(182, 182, 182)) << "298 reflected about 240";
  EXPECT_EQ(SeparateColor(RGB(10, 10, 10), RGB(20, 20, 20)), RGB(78, 78, 78)) << "-38 reflected about 20";
  EXPECT_EQ(SeparateColor(RGB(100, 100, 100), RGB(0, 0, 0)), RGB(100, 100, 100)) << "far enough";
  // Closeness needs every channel to be near; one channel 30 apart is already far enough to leave
  // the colour as it is.
  EXPECT_EQ(SeparateColor(RGB(10, 100, 10), RGB(20, 130, 20)), RGB(10, 100, 10)) << "one channel 30 apart";
}

// The guide messages through the hidden window, sent as the in-process components send them.
class GuideMessagesTest : public BrowserTest {
 protected:
  LRESULT Send(UINT message, const char16_t* w, const char16_t* l) {
    // Sent synchronously on this thread, so the texts' pointers stay valid while the window reads
    // them.
    return SendMessageW(Browser().hidden, message, reinterpret_cast<WPARAM>(w), reinterpret_cast<LPARAM>(l));
  }
  static std::string Guide() {
    std::string out;
    // Joins the guide entries in their order as "name=url", separated by "|".
    for (const GuideEntry& e : Browser().guide) out += (out.empty() ? "" : "|") + Narrow(e.name) + "=" + Narrow(e.url);
    return out;
  }
};

TEST_F(GuideMessagesTest, EntriesAreAddedRenamedUpdatedAndRemoved) {
  StartBrowserWith({});
  const GuideMessages& m = GetGuideMessages();
  ASSERT_NE(Browser().hidden, nullptr);
  Send(m.add, u"Jazz", u"http://127.0.0.1/jazz");
  Send(m.add, u"Talk", u"http://127.0.0.1/talk");
  EXPECT_EQ(Guide(), "Jazz=http://127.0.0.1/jazz|Talk=http://127.0.0.1/talk");
  // The add carries a URL already in the guide, so that entry takes the new name and keeps its
  // place.
  Send(m.add, u"Smooth Jazz", u"http://127.0.0.1/jazz");
  EXPECT_EQ(Guide(), "Smooth Jazz=http://127.0.0.1/jazz|Talk=http://127.0.0.1/talk") << "a known URL renames";
  // Update takes the old URL and the new one; the name stays.
  Send(m.update, u"http://127.0.0.1/talk", u"http://127.0.0.1/news");
  EXPECT_EQ(Guide(), "Smooth Jazz=http://127.0.0.1/jazz|Talk=http://127.0.0.1/news");
  // Remove takes the URL in lParam and returns 0 whether or not an entry had it.
  EXPECT_EQ(Send(m.remove, nullptr, u"http://127.0.0.1/unknown"), 0);
  EXPECT_EQ(Guide(), "Smooth Jazz=http://127.0.0.1/jazz|Talk=http://127.0.0.1/news") << "an unknown URL changes nothing";
  EXPECT_EQ(Send(m.remove, nullptr, u"http://127.0.0.1/jazz"), 0);
  EXPECT_EQ(Guide(), "Talk=http://127.0.0.1/news");
}

TEST_F(GuideMessagesTest, AnIconSetTwiceForOneUrlLeavesOneEntryWithTheNewerIcon) {
  StartBrowserWith({});
  const GuideMessages& m = GetGuideMessages();
  const int before = ImageList_GetImageCount(Browser().smallIcons);
  HDC screen = GetDC(nullptr);
  ICONINFO info{TRUE, 0, 0, CreateCompatibleBitmap(screen, 8, 8), CreateCompatibleBitmap(screen, 8, 8)};
  ReleaseDC(nullptr, screen);
  HICON icon = CreateIconIndirect(&info);
  // CreateIconIndirect copies the bitmaps, so they can be freed at once.
  DeleteObject(info.hbmMask);
  DeleteObject(info.hbmColor);
  SendMessageW(Browser().hidden, m.setMainIcon, reinterpret_cast<WPARAM>(icon), reinterpret_cast<LPARAM>(u"http://a/"));
  SendMessageW(Browser().hidden, m.setMainIcon, reinterpret_cast<WPARAM>(icon), reinterpret_cast<LPARAM>(u"http://a/"));
  ASSERT_EQ(Browser().mainIcons.size(), 1u);
  // Both sends add an image to the list, so the one entry points at the second image, one past the
  // count taken before.
  EXPECT_EQ(Browser().mainIcons[0].index, before + 1) << "the second icon's index";
  SendMessageW(Browser().hidden, m.setFolderIcon, reinterpret_cast<WPARAM>(icon), reinterpret_cast<LPARAM>(u"http://a/"));
  EXPECT_EQ(Browser().folderIcons.size(), 1u);
  DestroyIcon(icon);
}

// The senders of guide messages are components in the player's process: a send from another
// thread of the player is taken (its sender waits while its texts are read). A posted message,
// whose texts may be gone, and a send from another process, whose pointers mean nothing here,
// change nothing, and the debug log names what was refused.
TEST_F(GuideMessagesTest, SendsFromThePlayersThreadsAreTakenPostsAndOtherProcessesRefused) {
  StartBrowserWith({});
  const GuideMessages& m = GetGuideMessages();
  HWND hidden = Browser().hidden;
  // Runs `work` on a thread of its own while this thread serves its window.
  auto serveWhile = [](const std::function<void()>& work) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
      work();
      done = true;
    });
    for (int i = 0; i < 4000 && !done; ++i) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      Sleep(5);
    }
    worker.join();
  };
  serveWhile([&] {
    SendMessageW(hidden, m.add, reinterpret_cast<WPARAM>(u"Sent"), reinterpret_cast<LPARAM>(u"http://127.0.0.1/sent"));
  });
  EXPECT_EQ(Guide(), "Sent=http://127.0.0.1/sent") << "a send from another thread of the player";

  // Static so the texts still exist when the post is dispatched, so only the check can keep the
  // post out.
  static const char16_t kName[] = u"Posted";
  static const char16_t kUrl[] = u"http://127.0.0.1/posted";
  PostMessageW(hidden, m.add, reinterpret_cast<WPARAM>(kName), reinterpret_cast<LPARAM>(kUrl));
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  EXPECT_EQ(Guide(), "Sent=http://127.0.0.1/sent") << "a posted message";

  // Another process sends the very numbers of texts that live here: still refused.
  ToolRun run;
  serveWhile([&] {
    // The tool sends the add message to the window of class ZonbrelBrowser from its own process,
    // passing this process's addresses of the two texts as numbers.
    run = RunTool({ZBDEV_PATH, "send", "ZonbrelBrowser", std::to_string(m.add),
                   std::to_string(reinterpret_cast<uintptr_t>(kName)), std::to_string(reinterpret_cast<uintptr_t>(kUrl))});
  });
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Guide(), "Sent=http://127.0.0.1/sent") << "a send from another process";

  std::ifstream log(device_.root() / ".zonbrel" / "debug.log", std::ios::binary);
  std::vector<std::string> refused;
  for (std::string line; std::getline(log, line);) {
    // The log may end lines with CR LF; the CR is dropped before matching.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("ZonbrelBrowser: ", 0) == 0 || line.find("class ZonbrelBrowser") != std::string::npos)
      refused.push_back(line);
  }
  // The post is the window's own to refuse; the other process's send never reaches it.
  const std::string head = "ZonbrelBrowser: guide message " + std::to_string(m.add) + " refused ";
  // Exactly two refusals, in this order: the window's own for the post, then the system's line
  // naming the other process.
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_EQ(refused[0], head + "(posted)");
  const std::string sent = "gwes: message " + std::to_string(m.add) + " to a window of class ZonbrelBrowser from process ";
  EXPECT_EQ(refused[1].rfind(sent, 0), 0u) << refused[1];
  EXPECT_TRUE(refused[1].ends_with(" refused")) << refused[1];
}

TEST_F(GuideMessagesTest, AddAndRemoveRefreshTheOpenHomeListAndKeepItsSelection) {
  StartBrowserWith(LibrarySongs());
  const GuideMessages& m = GetGuideMessages();
  std::vector<std::string> seen;
  RunBrowser({
      [&](HWND) {
        // Selects Search before the guide grows, so the row index of the selection shifts while
        // its row must stay selected.
        SelectRow(FindRow(u"Search"));
        Send(m.add, u"Jazz", u"http://127.0.0.1/jazz");
      },
      [&](HWND) { seen.push_back(Joined(Rows()) + " @" + Narrow(RowText(SelectedRow()))); },
      [&](HWND) { Send(m.remove, nullptr, u"http://127.0.0.1/jazz"); },
      [&](HWND) { seen.push_back(Joined(Rows()) + " @" + Narrow(RowText(SelectedRow()))); },
  });
  ASSERT_EQ(seen.size(), 2u);
  // The added entry sits between Web Guide and Search, and the selection has followed Search one
  // row down.
  EXPECT_EQ(seen[0],
            "All Music|Album Artist|Contributing Artist|Album|Genre|Release Date|Podcasts|Playlists|Web Guide|Jazz|"
            "Search|Now Playing @Search");
  EXPECT_EQ(seen[1],
            "All Music|Album Artist|Contributing Artist|Album|Genre|Release Date|Podcasts|Playlists|Web Guide|Search|"
            "Now Playing @Search");
}

}  // namespace
}  // namespace zb::testing
