// The player program with a playlist of which nothing plays, repeat on, as a real process: after
// one pass over the list it stops and says so in a box, instead of failing play after play for
// as long as it runs; a list with one good file among the bad ones plays on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "gwes/dialogs/message_box.h"
#include "player_process.h"
#include "testing/env_scope.h"
#include "testing/test_device.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kSaid[] = u"None of the items in the playlist could be played.";

class Unplayable : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryW(u"\\Music", nullptr);
    std::ofstream(device.Host("Music/noise.mp3"), std::ios::binary) << std::string(4096, '\x5A');
    std::ofstream(device.Host("Music/words.ogg"), std::ios::binary) << "not a song at all\n";
    KeepClosableWhilePlaying();
    WriteSettingText(u"Repeat", u"1");
    zb::wm::ClearMessageBoxScript();
    zb::wm::ClearShownMessageBoxes();
    zb::wm::ScriptMessageBox(u"Zonbrel", IDOK);
  }
  void TearDown() override { zb::wm::ClearMessageBoxScript(); }

  // The debug log's lines that hold `text`.
  int Logged(const std::string& text) {
    std::ifstream log(device.Host(".zonbrel/debug.log"), std::ios::binary);
    int count = 0;
    for (std::string line; std::getline(log, line);) count += line.find(text) != std::string::npos;
    return count;
  }
  // "\Music\<name>.m3u" listing `entries` of the music folder; its device path.
  std::string List(const std::string& name, std::initializer_list<const char*> entries) {
    std::ofstream list(device.Host("Music/" + name + ".m3u"), std::ios::binary);
    for (const char* entry : entries) list << "\\Music\\" << entry << "\r\n";
    return "\\Music\\" + name + ".m3u";
  }
  // The boxes the player showed with `text`.
  int Said(std::u16string_view text) {
    int count = 0;
    for (const auto& box : zb::wm::ShownMessageBoxes()) count += box.caption == u"Zonbrel" && box.text == text;
    return count;
  }

  TestDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

TEST_F(Unplayable, AfterAWholePassWithNothingPlayableThePlayerStopsAndSaysSo) {
  PlayerProcess player({List("bad", {"noise.mp3", "words.ogg", "missing.mp3"})});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(AskUntil(window, 106, 1), 1) << "repeat is on";
  EXPECT_EQ(ReadUntil([&] { return static_cast<LRESULT>(Said(kSaid)); }, [](LRESULT n) { return n > 0; }), 1)
      << "the player says that nothing could be played";
  EXPECT_EQ(AskUntil(window, 121, 0), 0) << "and it does not report playing";
  EXPECT_EQ(player.Stop(), 0);
  EXPECT_EQ(Logged("Cannot play"), 3) << "one pass over the three items, and no play tried after it";
  EXPECT_EQ(Said(kSaid), 1);
}

// In order and shuffled: a shuffled pass can fail more times in a row than the list is long, as
// the good file may come first in one pass and last in the next.
TEST_F(Unplayable, AGoodFileAmongTheBadOnesPlaysOn) {
  ASSERT_TRUE(MakeMp3(device.Host("Music/song.mp3"), 1));
  for (const char16_t* shuffle : {u"0", u"1"}) {
    SCOPED_TRACE(shuffle[0] == u'1' ? "shuffled" : "in order");
    WriteSettingText(u"Shuffle", shuffle);
    const int before = Logged("Cannot play");
    PlayerProcess player({List("mixed", {"noise.mp3", "words.ogg", "song.mp3", "gone.mp3"})});
    HWND window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    // Round and round: the good file plays on every pass.
    EXPECT_GE(ReadUntil([&] { return static_cast<LRESULT>(Logged("Cannot play") - before); },
                        [](LRESULT n) { return n >= 12; }),
              12)
        << "four passes began";
    EXPECT_EQ(Said(kSaid), 0) << "nothing said while something plays";
    EXPECT_EQ(player.Stop(), 0);
  }
}

}  // namespace
}  // namespace zb::testing
