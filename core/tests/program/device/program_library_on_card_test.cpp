// A library the user moved to the storage card, as a real player process: with the card out at
// the start the player asks whether to open one in its own folder, and told no, the library opens
// when the card is back, without a restart, and takes the songs played from then on; its songs
// are listed in Local Content then, with automatic scanning ticked or not. Left unanswered, the
// question goes once the card is back, as what it says is then no longer true.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gwes/dialogs/message_box.h"
#include "player_process.h"
#include "product_device.h"
#include "testing/env_scope.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kSongSeconds = 30;  // above the scan's least size for a song, as the user's are

class LibraryOnCard : public ::testing::Test {
 protected:
  void SetUp() override {
    zb::wm::ClearMessageBoxScript();
    zb::wm::ClearShownMessageBoxes();
    WriteSettingText(u"metadataLocation", u"\\Storage Card\\Library\\");
    fs::create_directories(device.card() / "Library");
    fs::create_directories(device.card() / "Music");
  }
  void TearDown() override { zb::wm::ClearMessageBoxScript(); }

  // The debug log's lines that hold `text`.
  int Logged(const std::string& text) const {
    std::ifstream log(device.Host(".zonbrel/debug.log"), std::ios::binary);
    int count = 0;
    for (std::string line; std::getline(log, line);) count += line.find(text) != std::string::npos;
    return count;
  }
  static LRESULT Ask(HWND window, WORD query) { return SendMessageW(window, 1428, query, 3); }
  // The sources the library on the card holds, a line each (read once the player is closed: it
  // keeps its library to itself while it runs).
  std::string Stored() const {
    return RunTool({"sqlite3", (device.card() / "Library" / "metadata.db").string(), "select source from media order by source;"})
        .out;
  }

  ProductDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

TEST_F(LibraryOnCard, OutAtTheStartItOpensWhenTheCardIsBackWithoutARestart) {
  const fs::path music = device.card() / "Music";
  ASSERT_TRUE(MakeMp3(music / "a.mp3", kSongSeconds));
  {
    // A song played is stored as it opens.
    PlayerProcess player({"\\Storage Card\\Music\\a.mp3"});
    HWND window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing";
    ASSERT_EQ(player.Stop(), 0);
    ASSERT_EQ(Stored(), "\\Storage Card\\Music\\a.mp3\n") << "in the library on the card";
  }
  const fs::path away = device.card().string() + ".out";
  fs::rename(device.card(), away);
  ASSERT_TRUE(zb::wm::ScriptMessageBox(u"Library", IDNO));

  PlayerProcess player({});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  auto asked = [] {
    LRESULT boxes = 0;
    for (const auto& box : zb::wm::ShownMessageBoxes())
      boxes += box.caption == u"Library" && box.text.find(u"will remain unavailable until the folder comes back") != std::u16string::npos;
    return boxes;
  };
  ASSERT_EQ(ReadUntil(asked, [](LRESULT boxes) { return boxes > 0; }), 1)
      << "asked whether to open one in the program's folder, and told no";
  fs::copy_file(away / "Music" / "a.mp3", away / "Music" / "b.mp3");
  fs::rename(away, device.card());
  EXPECT_EQ(ReadUntil([&] { return static_cast<LRESULT>(Logged("The media library is open again")); },
                      [](LRESULT lines) { return lines > 0; }),
            1)
      << "the library opened with the card back";
  // A song from the card now, handed over by a second start as another program would: stored too.
  PlayerProcess second({"\\Storage Card\\Music\\b.mp3"});
  EXPECT_EQ(second.Wait(kLoadedMachineMs), 0);
  EXPECT_EQ(ReadUntil([&] { return Ask(window, 121) ? Ask(window, 125) : 0; }, [](LRESULT n) { return n == 1; }), 1);
  EXPECT_EQ(player.Stop(), 0);
  EXPECT_EQ(Stored(), "\\Storage Card\\Music\\a.mp3\n\\Storage Card\\Music\\b.mp3\n") << "the library took it";
}

// Local Content lists the library's songs once the card is back, as after a start with it in:
// with automatic scanning the scan runs again, and without it the list is what the library holds.
TEST_F(LibraryOnCard, OutAtTheStartItsSongsAreListedWhenTheCardIsBack) {
  const fs::path music = device.card() / "Music";
  for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) {
    ASSERT_TRUE(MakeMp3(music / name, kSongSeconds));
    // A song played is stored as it opens.
    PlayerProcess player({std::string("\\Storage Card\\Music\\") + name});
    HWND window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing";
    ASSERT_EQ(player.Stop(), 0);
  }
  ASSERT_EQ(Stored(), "\\Storage Card\\Music\\a.mp3\n\\Storage Card\\Music\\b.mp3\n\\Storage Card\\Music\\c.mp3\n");
  // The next start shows Local Content, as a first start does.
  WriteSettingText(u"Source", u"-");
  const fs::path away = device.card().string() + ".out";
  for (const DWORD scanningOff : {0u, 1u}) {
    SCOPED_TRACE(scanningOff ? "automatic scanning unticked" : "automatic scanning ticked");
    WriteSetting(u"disableLocalContent", REG_DWORD, &scanningOff, sizeof scanningOff);
    fs::rename(device.card(), away);
    zb::wm::ClearShownMessageBoxes();
    ASSERT_TRUE(zb::wm::ScriptMessageBox(u"Library", IDNO));
    const int opened = Logged("The media library is open again");
    PlayerProcess player({});
    HWND window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(ReadUntil([] { return static_cast<LRESULT>(zb::wm::ShownMessageBoxes().size()); },
                        [](LRESULT boxes) { return boxes > 0; }),
              1)
        << "told the library is unavailable";
    EXPECT_EQ(Ask(window, 125), 0) << "nothing listed while the card is out";
    fs::rename(away, device.card());
    ASSERT_EQ(ReadUntil([&] { return static_cast<LRESULT>(Logged("The media library is open again") - opened); },
                        [](LRESULT lines) { return lines > 0; }),
              1);
    EXPECT_EQ(AskUntil(window, 125, 3), 3) << "the card's songs listed";
    EXPECT_EQ(player.Stop(), 0);
  }
}

// The question left standing while the card goes back in: it says the library will remain
// unavailable until the folder comes back, and the folder is back. The box goes without a tap, and
// the library opens where the user put it, not in the program's folder.
TEST_F(LibraryOnCard, TheQuestionGoesOnceTheCardIsBackAndTheLibraryOpensOnTheCard) {
  const fs::path away = device.card().string() + ".out";
  fs::rename(device.card(), away);
  ASSERT_TRUE(MakeMp3(away / "Music" / "a.mp3", kSongSeconds));
  PlayerProcess player({});
  HWND box = nullptr;
  ReadUntil([&] { return reinterpret_cast<LRESULT>(box = FindWindowW(u"ZbMessageBox", u"Library")); },
            [](LRESULT w) { return w != 0; });
  ASSERT_NE(box, nullptr) << "the player asks whether to open a library in its own folder";
  fs::rename(away, device.card());
  EXPECT_EQ(ReadUntil([&] { return static_cast<LRESULT>(IsWindow(box)); }, [](LRESULT shown) { return !shown; }), 0)
      << "the question still stands with the card back";
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  PlayerProcess second({"\\Storage Card\\Music\\a.mp3"});
  EXPECT_EQ(second.Wait(kLoadedMachineMs), 0);
  EXPECT_EQ(AskUntil(window, 121, 1), 1) << "playing";
  EXPECT_EQ(player.Stop(), 0);
  EXPECT_EQ(Stored(), "\\Storage Card\\Music\\a.mp3\n") << "the library on the card took the song";
  EXPECT_FALSE(fs::exists(device.Host("Program Files/Zonbrel/metadata.db"))) << "no library in the program's folder";
}

}  // namespace
}  // namespace zb::testing
