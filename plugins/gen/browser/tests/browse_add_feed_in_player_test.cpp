// Browse > Podcasts > "Add Podcast Feed" in the running player, at 240x320 and 480x640: the Add
// URL box it opens is left as a user expects, by Escape and by ok with its field empty, each
// back to the Podcasts list with no feed added; an address typed and confirmed with ok is added.
#include <string>

#include "browse_on_display.h"

namespace zb::testing {
namespace {

class BrowseAddFeedInPlayer : public BrowseOnDisplay, public ::testing::WithParamInterface<NamedScreen> {
 protected:
  void SetUp() override {
    device.WriteProfile(ScreenProfile(GetParam().width, GetParam().height, GetParam().dpi));
    BrowseOnDisplay::SetUp();
    ASSERT_TRUE(MakeTaggedMp3(device.card() / "song.mp3", 1, "Morning", "Ruby Lane", "1"));
    ScanCard();
    Start({"\\Storage Card\\song.mp3"});
    ASSERT_EQ(AskUntil(window, 125, 1), 1);
  }
  // The Add URL box, opened from the Podcasts list's first row.
  HWND OpenAddUrl(HWND box) {
    Keys({"Right"});
    return AwaitWindow(u"Add URL");
  }
  // The feeds the browser keeps, as bytes of its stored list; empty when none was stored.
  static std::string StoredFeeds() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kBrowserSettingsKey, 0, 0, &key) != ERROR_SUCCESS) return {};
    BYTE bytes[4096];
    DWORD size = sizeof bytes, type = 0;
    const LONG read = RegQueryValueExW(key, u"podcast_feeds", nullptr, &type, bytes, &size);
    RegCloseKey(key);
    return read == ERROR_SUCCESS ? std::string(reinterpret_cast<char*>(bytes), size) : std::string();
  }
  static bool HoldsFeed(const std::string& stored, const std::string& url) {
    std::string wide;
    for (char c : url) wide += c, wide += '\0';
    return stored.find(wide) != std::string::npos;
  }
};

TEST_P(BrowseAddFeedInPlayer, EscapeAndAnEmptyOkLeaveTheBoxAndAnAddressIsAdded) {
  Tap(OnSkin(kListButton));
  HWND box = AwaitWindow(u"Browse");
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(ShowsRows(box));
  Keys({"Down", "Down", "Down", "Down", "Down", "Down", "Right"});
  ASSERT_TRUE(TitleBecomes(box, u"Podcasts"));
  const std::string before = StoredFeeds();

  HWND add = OpenAddUrl(box);
  ASSERT_NE(add, nullptr) << "Add Podcast Feed opened the Add URL box";
  KeepScreen(std::string(SCREENSHOT_FOLDER) + "/browser/add-url-" + GetParam().name + ".png");
  Keys({"Escape"});
  EXPECT_TRUE(Gone(add)) << "Escape left the box";
  EXPECT_TRUE(TitleBecomes(box, u"Podcasts"));
  EXPECT_EQ(StoredFeeds(), before) << "no feed added";

  add = OpenAddUrl(box);
  ASSERT_NE(add, nullptr);
  ASSERT_TRUE(BackInFront(add));
  Tap(OnSkin(kTitleOk));
  EXPECT_TRUE(Gone(add)) << "ok with the field empty left the box";
  EXPECT_TRUE(TitleBecomes(box, u"Podcasts"));
  EXPECT_EQ(StoredFeeds(), before) << "no feed added";

  add = OpenAddUrl(box);
  ASSERT_NE(add, nullptr);
  ASSERT_TRUE(BackInFront(add));
  const std::string url = "http://127.0.0.1:9/feed.rss";
  Type(url);
  Tap(OnSkin(kTitleOk));
  EXPECT_TRUE(Gone(add)) << "ok with an address left the box";
  EXPECT_TRUE(HoldsFeed(StoredFeeds(), url)) << "the address was added";
  EXPECT_EQ(player->Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, BrowseAddFeedInPlayer, ::testing::Values(kSmallScreen, kLargeScreen),
                         ScreenTestName<NamedScreen>);

}  // namespace
}  // namespace zb::testing
