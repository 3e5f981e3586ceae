// The player on a full store, on a display as a user sees it, at 240x320 and 480x640: it wears
// its built-in skin as it does with room (nothing of the skin is written anywhere), it says on
// screen that its library could not be made and that a playlist, the favourites, a saved
// playlist the user adds rows to or a copy made in Organize Playlists could not be saved, and
// what it stored while there was room stays whole. The screens are kept as PNG files for a person to look at.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "device_screen.h"
#include "gwes/dialogs/message_box.h"
#include "playlist_dialog_in_player.h"
#include "player_process.h"
#include "product_device.h"
#include "save_playlist_as.h"
#include "testing/small_store.h"
#include "x_display.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

// The built-in skin's play button ring, at 240x320 (in proportion on a larger screen).
constexpr uint32_t kAccent = 0x4C9EFF;
constexpr POINT kPlayRing{98, 206};

// The share of pixels two screens have alike; 0 when they differ in size.
double AlikeShare(const zb::screen::Picture& a, const zb::screen::Picture& b) {
  if (a.pixels.empty() || a.pixels.size() != b.pixels.size()) return 0;
  size_t alike = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) alike += a.pixels[i] == b.pixels[i];
  return static_cast<double>(alike) / static_cast<double>(a.pixels.size());
}

// The visible message box of this caption on the device, once it shows.
HWND AwaitBox(const char16_t* caption) {
  for (const Deadline deadline;;) {
    HWND box = FindWindowW(u"ZbMessageBox", caption);
    if (box && IsWindowVisible(box)) return box;
    if (deadline.Passed()) return nullptr;
    RealSleep(100);
  }
}

// What the device's boxes of this caption said, oldest first.
std::vector<std::u16string> Said(const char16_t* caption) {
  std::vector<std::u16string> texts;
  for (const zb::wm::ShownMessageBox& box : zb::wm::ShownMessageBoxes())
    if (box.caption == caption) texts.push_back(box.text);
  return texts;
}

// The box of this caption that shows on the screen shown on `shownOn`, kept by `shoot`, answered
// as a user does (the Return key on the device's keyboard); what it said, empty when none showed.
std::u16string AnswerBox(const char16_t* caption, const std::string& shownOn, const std::function<void()>& shoot) {
  HWND box = AwaitBox(caption);
  if (!box) return {};
  shoot();
  EXPECT_EQ(RunTool({"xdotool", "key", "--window", shownOn, "Return"}).status, 0);
  for (const Deadline deadline; IsWindow(box) && IsWindowVisible(box) && !deadline.Passed();) RealSleep(100);
  EXPECT_FALSE(IsWindow(box) && IsWindowVisible(box)) << "the box went with its answer";
  const std::vector<std::u16string> said = Said(caption);
  return said.empty() ? u"" : said.back();
}

// The store is made before the display's device: it takes the test's thread into a namespace of
// its own, and the device made after it has its folder there.
struct StoreFirst {
  SmallStore store{64 << 20};
};

class FullStoreOnScreen : public StoreFirst, public OnXDisplay, public ::testing::WithParamInterface<ScreenSize> {
 protected:
  EnvScope audio{"ZONBREL_AUDIO", "null"};
  fs::path shots = fs::path(SCREENSHOT_FOLDER) / "full-store";
  std::string shownOn;

  void SetUp() override {
    if (!store.unavailable().empty()) GTEST_SKIP() << store.unavailable();
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    UseScreen(device, GetParam());
    fs::create_directories(shots);
  }
  // Whether the screen shows the built-in skin's play button where it has it.
  bool ShowsPlayButton(const zb::screen::Picture& p) const {
    const int k = GetParam().width / 240;
    return p.width > kPlayRing.x * k && p.height > kPlayRing.y * k && NearOnScreen(At(p, kPlayRing.x * k, kPlayRing.y * k), kAccent);
  }
  std::string Png(const std::string& what) const { return (shots / (what + "-" + SizeName(GetParam()) + ".png")).string(); }
  void Shot(const std::string& what) { KeepScreen(Png(what)); }
  // The screen once it shows the skin as `like` does, as long as a loaded machine needs.
  zb::screen::Picture ShownLike(const zb::screen::Picture& like, const std::string& what) {
    return ScreenShowing(Png(what), [&](const zb::screen::Picture& now) { return AlikeShare(like, now) >= 0.95; });
  }
  // A first start with room makes the device's shared tables, which a full store keeps, and shows
  // the built-in skin as it looks; its end stores the player's state.
  zb::screen::Picture StartedWithRoom() {
    PlayerProcess first({});
    EXPECT_NE(ShownPlayerWindow(&shownOn), nullptr);
    zb::screen::Picture shown =
        ScreenShowing(Png("1-with-room"), [this](const zb::screen::Picture& p) { return ShowsPlayButton(p); });
    EXPECT_EQ(first.Stop(), 0);
    return shown;
  }
  // The box of this caption that shows on the screen, kept as `shot`, answered as a user does
  // (the Return key on the device's keyboard); what it said, empty when none showed.
  std::u16string BoxSaid(const char16_t* caption, const std::string& shot) {
    if (!AwaitBox(caption)) return {};
    if (shownOn.empty()) {
      const std::optional<std::string> presenter = PresenterWindow();
      if (!presenter) return {};
      shownOn = *presenter;
    }
    return AnswerBox(caption, shownOn, [&] { Shot(shot); });
  }
};

TEST_P(FullStoreOnScreen, WearsTheBuiltInSkinAndSaysWhatCouldNotBeStored) {
  const zb::screen::Picture withRoom = StartedWithRoom();
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(ShowsPlayButton(withRoom)) << "the built-in skin shows with room";
  // What the first end stored: the equaliser presets beside the program, the settings.
  const std::vector<BYTE> presets = ReadBytes(device.ProgramFile("Presets.EQF"));
  const std::vector<BYTE> registry = ReadBytes(device.root() / ".zonbrel" / "registry.txt");
  ASSERT_FALSE(presets.empty());
  ASSERT_FALSE(registry.empty());
  for (const char* name : {"metadata.db", "metadata.db-journal"}) fs::remove(device.ProgramFile(name));
  store.Fill();
  zb::wm::ClearShownMessageBoxes();

  // The library that cannot be made is said in a box on the screen, before the player goes on.
  PlayerProcess player({});
  shownOn.clear();
  const std::u16string library = BoxSaid(u"Library", "2-library-box");
  EXPECT_NE(library.find(u"could not be opened or created (\\Program Files\\Zonbrel\\metadata.db)"), std::u16string::npos)
      << "the library that cannot be made is said on screen";
  EXPECT_NE(library.find(u"there is no room left on the storage"), std::u16string::npos);
  HWND window = ShownPlayerWindow(&shownOn);
  ASSERT_NE(window, nullptr);
  const zb::screen::Picture full = ShownLike(withRoom, "3-full-store");
  EXPECT_GE(AlikeShare(withRoom, full), 0.95) << "the built-in skin is worn as with room";
  EXPECT_TRUE(ShowsPlayButton(full)) << "the built-in skin's play button, not a black window";

  // Save Playlist As, named by typing: the save that finds no room is said on screen.
  HWND name = OpenSaveAs(window);
  ASSERT_NE(name, nullptr) << "Save Playlist As opened";
  ASSERT_EQ(RunTool({"xdotool", "type", "--delay", "80", "Kept"}).status, 0);
  const LRESULT typed = ReadUntil(
      [&] {
        WCHAR text[MAX_PATH] = {};
        GetWindowTextW(name, text, MAX_PATH);
        return LRESULT{std::u16string(text) == u"Kept"};
      },
      [](LRESULT v) { return v != 0; });
  ASSERT_EQ(typed, 1);
  ASSERT_EQ(RunTool({"xdotool", "key", "--window", shownOn, "Return"}).status, 0);
  EXPECT_EQ(BoxSaid(u"Zonbrel", "4-save-box"),
            u"'\\My Documents\\Kept.m3u' could not be saved: there is no room left on the storage.");
  EXPECT_FALSE(fs::exists(device.Host("My Documents/Kept.m3u")));
  EXPECT_EQ(player.Stop(), 0);

  // What was stored with room is whole, and read back once there is room again.
  EXPECT_EQ(ReadBytes(device.ProgramFile("Presets.EQF")), presets) << "the presets as the first end stored them";
  EXPECT_EQ(ReadBytes(device.root() / ".zonbrel" / "registry.txt"), registry) << "the settings as the first end stored them";
  store.Free();
  PlayerProcess again({});
  ASSERT_NE(ShownPlayerWindow(&shownOn), nullptr);
  EXPECT_GE(AlikeShare(withRoom, ShownLike(withRoom, "5-room-again")), 0.95);
  EXPECT_EQ(again.Stop(), 0);
  EXPECT_EQ(Said(u"Library").size(), 1u) << "with room the library is made without a word";
}

// Add to Favorites of the item that plays: the favourites that cannot be written are said on
// screen, and no file is left half written.
TEST_P(FullStoreOnScreen, SaysTheFavoritesCouldNotBeSaved) {
  CreateDirectoryW(u"\\Music", nullptr);
  ASSERT_TRUE(MakeMp3(device.Host("Music/a.mp3"), 20));
  KeepClosableWhilePlaying();
  StartedWithRoom();
  ASSERT_FALSE(HasFailure());
  store.Fill();
  zb::wm::ClearShownMessageBoxes();
  PlayerProcess player({"\\Music\\a.mp3"});
  HWND window = ShownPlayerWindow(&shownOn);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing";
  // The playing song's row of the playlist dialog, added to the favourites from its hold menu.
  HWND rows = OpenPlaylistRows(window);
  ASSERT_NE(rows, nullptr) << "the playlist dialog's rows";
  ASSERT_TRUE(AddFirstRowTo(rows, 2)) << "the row's menu";
  EXPECT_EQ(BoxSaid(u"Zonbrel", "6-favorites-box"),
            u"'\\Program Files\\Zonbrel\\Favorites.dat' could not be saved: there is no room left on the storage.")
      << "the favourites that could not be saved are said on screen";
  EXPECT_FALSE(fs::exists(device.ProgramFile("Favorites.dat")));
  EXPECT_EQ(SendMessageW(window, 1428, 121, 3), 1) << "plays on";
  EXPECT_EQ(player.Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, FullStoreOnScreen, ::testing::Values(ScreenSize{240, 320}, ScreenSize{480, 640}),
                         [](const ::testing::TestParamInfo<ScreenSize>& info) { return SizeName(info.param); });

// The playlist dialog's rows in the real player while the store fills.
class FullStoreRows : public StoreFirst, public PlaylistDialogInPlayer, public ::testing::WithParamInterface<PlayerScreen> {
 protected:
  void SetUp() override {
    if (!store.unavailable().empty()) GTEST_SKIP() << store.unavailable();
    PlaylistDialogInPlayer::SetUp();
    UseScreen(GetParam());
  }
  // The hold menu of the dialog's first row, then "Add To Playlist" and its third item, the first
  // saved playlist (after "New Playlist" and "Favorites"), with the keys.
  void AddFirstRowToFirstSaved(HWND rows) {
    ASSERT_NO_FATAL_FAILURE(HoldRow(rows, 0));
    // Play, Remove from list, Invert selection, Playlist Entry, Add To Playlist.
    Key("Down", 5);
    Key("Right");
    ASSERT_EQ(ReadUntil([] { return static_cast<LRESULT>(PopupsShown()); }, [](LRESULT n) { return n >= 2; }), 2)
        << "Add To Playlist opened";
    Key("Down", 3);
    Shot("add-to-playlist");
    Key("Return");
    EXPECT_EQ(ReadUntil([] { return static_cast<LRESULT>(PopupsShown()); }, [](LRESULT n) { return n == 0; }), 0)
        << "the menu closed";
  }
};

// Add To Playlist into a saved playlist: with room the row is appended; once the store is full
// the user is told on screen that the playlist could not be saved, and the file keeps what it held.
TEST_P(FullStoreRows, AddToPlaylistThatFindsNoRoomIsSaidAndTheSavedPlaylistKeepsWhatItHeld) {
  MakeCardSong("Alpha.mp3", 20);
  const fs::path mix = device.Host("My Documents/Mix.m3u");
  WriteDeviceFile(u"\\My Documents\\Mix.m3u", "#EXTM3U\r\nold.mp3\r\n");
  Start();
  ASSERT_EQ(ReadUntil([this] { return Ask(125); }, [](LRESULT n) { return n == 1; }), 1) << "the scan found the song";
  HWND dialog = OpenPlaylistDialog();
  ASSERT_NE(dialog, nullptr);
  HWND rows = AwaitRows(dialog);
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(ReadUntil([&] { return SendMessageW(rows, LVM_GETITEMCOUNT, 0, 0); }, [](LRESULT n) { return n == 1; }), 1);
  Shot("rows");

  // With room: the row goes into the saved playlist, after what it held.
  ASSERT_NO_FATAL_FAILURE(AddFirstRowToFirstSaved(rows));
  auto holds = [&](const char* entry) {
    const std::vector<BYTE> bytes = ReadBytes(mix);
    return std::string(bytes.begin(), bytes.end()).find(entry);
  };
  ASSERT_EQ(ReadUntil([&] { return static_cast<LRESULT>(holds("Alpha.mp3") != std::string::npos); },
                      [](LRESULT v) { return v != 0; }),
            1)
      << "with room the row was added to the saved playlist";
  EXPECT_LT(holds("old.mp3"), holds("Alpha.mp3"));
  const std::vector<BYTE> stored = ReadBytes(mix);

  // The store fills: the same choice is said on screen, and the file stays as it was.
  store.Fill();
  zb::wm::ClearShownMessageBoxes();
  ASSERT_NO_FATAL_FAILURE(AddFirstRowToFirstSaved(rows));
  EXPECT_EQ(AnswerBox(u"Zonbrel", shownOn, [&] { Shot("add-to-playlist-box"); }),
            u"'\\My Documents\\Mix.m3u' could not be saved: there is no room left on the storage.")
      << "the saved playlist that could not be written is said on screen";
  EXPECT_EQ(ReadBytes(mix), stored) << "the saved playlist keeps what it held";
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  Stop();
  store.Free();
}

// Create Copy of a saved playlist in Organize Playlists (the hold menu of its entry): with room a
// copy is made beside it; once the store is full the user is told on screen that the copy could
// not be saved, and nothing of it is left.
TEST_P(FullStoreRows, CreateCopyThatFindsNoRoomIsSaidAndLeavesNothing) {
  constexpr int kSelectBar = 1070, kNameList = 1023;
  WriteDeviceFile(u"\\My Documents\\Mix.m3u", "#EXTM3U\r\nold.mp3\r\n");
  Start();
  HWND dialog = OpenPlaylistDialog();
  ASSERT_NE(dialog, nullptr);
  HWND bar = GetDlgItem(dialog, kSelectBar);
  ASSERT_NE(bar, nullptr);
  // The bar drawn where it lies: a tap on a dialog still being laid out can miss it.
  ShotShowing("organise-dialog", [&](const zb::screen::Picture& p) {
    RECT r{};
    return GetWindowRect(bar, &r) && !NothingWrittenIn(p, r);
  });
  // The sheet's list, once it lists the saved playlist (the scan finds it in its own time).
  auto organise = [&]() -> HWND {
    for (const Deadline deadline; !deadline.Passed(); RealSleep(500)) {
      ChooseFromMenu([&] { TapWindow(bar, 25); }, 0, 1);  // the menu's last row
      HWND sheet = Await(u"Organize Playlists");
      HWND page = sheet ? ShownPage(sheet) : nullptr;
      HWND list = page ? GetDlgItem(page, kNameList) : nullptr;
      if (list && ReadUntil([&] { return SendMessageW(list, LB_GETCOUNT, 0, 0); }, [](LRESULT n) { return n > 0; }) > 0)
        return list;
      if (page) PostMessageW(page, WM_COMMAND, IDCANCEL, 0);
      ReadUntil([] { return reinterpret_cast<LRESULT>(FindWindowW(nullptr, u"Organize Playlists")); },
                [](LRESULT w) { return w == 0; });
    }
    return nullptr;
  };
  // "Create Copy", the first row of the hold menu of the list's first entry ("Mix").
  auto copyFirst = [&](HWND list, const std::string& shot) {
    RECT row{};
    ASSERT_NE(SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)), LB_ERR);
    MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&row), 2);
    ChooseFromMenu(
        [&] {
          Hold(POINT{row.left + (row.right - row.left) / 3, (row.top + row.bottom) / 2});
          Shot(shot);
        },
        1);
  };
  HWND list = organise();
  ASSERT_NE(list, nullptr) << "Organize Playlists lists the saved playlist";
  ASSERT_NO_FATAL_FAILURE(copyFirst(list, "organise-menu"));
  const fs::path copy = device.Host("My Documents/Playlist.m3u");
  ASSERT_EQ(ReadUntil([&] { return static_cast<LRESULT>(fs::exists(copy)); }, [](LRESULT v) { return v != 0; }), 1)
      << "with room the copy is made";
  EXPECT_EQ(ReadBytes(copy), ReadBytes(device.Host("My Documents/Mix.m3u")));

  store.Fill();
  zb::wm::ClearShownMessageBoxes();
  ASSERT_NO_FATAL_FAILURE(copyFirst(list, "organise-menu-full"));
  EXPECT_EQ(AnswerBox(u"Zonbrel", shownOn, [&] { Shot("organise-copy-box"); }),
            u"'\\My Documents\\Playlist #2.m3u' could not be saved: there is no room left on the storage.")
      << "the copy that could not be written is said on screen";
  EXPECT_FALSE(fs::exists(device.Host("My Documents/Playlist #2.m3u"))) << "nothing of the copy is left";
  PostMessageW(GetParent(list), WM_COMMAND, IDCANCEL, 0);
  ReadUntil([] { return reinterpret_cast<LRESULT>(FindWindowW(nullptr, u"Organize Playlists")); },
            [](LRESULT w) { return w == 0; });
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  Stop();
  store.Free();
}

INSTANTIATE_TEST_SUITE_P(Screens, FullStoreRows,
                         ::testing::Values(PlayerScreen{"full-store-240x320", 240, 320, 96, false},
                                           PlayerScreen{"full-store-480x640", 480, 640, 192, false}),
                         ScreenTestName<PlayerScreen>);

}  // namespace
}  // namespace zb::testing
