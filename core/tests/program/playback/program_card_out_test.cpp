// The player playing a list from the storage card, as a real process, when the card is taken
// out, or was out before the start: play stops on the entry it was at and keeps it, the player
// says so once, and that entry plays when the card is back, from where it was cut off in any
// format, the box gone. A file missing from the card while it is in is passed over.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "device/text.h"
#include "gwes/dialogs/message_box.h"
#include "player_process.h"
#include "product_device.h"
#include "testing/env_scope.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kEntries = 30;
constexpr int kMissing = 2;  // the entry whose file is not on the card
// Long enough that an entry's play is seen before the next one begins on a busy machine.
constexpr uint32_t kCardSongSeconds = 3;

// "07.mp3" for the entry at index 6.
std::string SongName(int index) {
  char name[16];
  std::snprintf(name, sizeof name, "%02d.mp3", index + 1);
  return name;
}

class CardOut : public ::testing::Test {
 protected:
  void SetUp() override {
    KeepClosableWhilePlaying();
    zb::wm::ClearMessageBoxScript();
    zb::wm::ClearShownMessageBoxes();
  }

  // The debug log's lines that hold `text`.
  int Logged(const std::string& text) {
    std::ifstream log(device.Host(".zonbrel/debug.log"), std::ios::binary);
    int count = 0;
    for (std::string line; std::getline(log, line);) count += line.find(text) != std::string::npos;
    return count;
  }
  LRESULT Ask(HWND window, WORD query) { return SendMessageW(window, 1428, query, 3); }
  // "\My Documents\card.m3u", a list of kEntries songs of the card's "Music" folder, each
  // `seconds` long, the one at `missing` (-1: none) named but not on the card.
  void PutListOnCard(uint32_t seconds, int missing) {
    const fs::path music = device.card() / "Music";
    fs::create_directories(music);
    ASSERT_TRUE(MakeMp3(music / SongName(0), seconds));
    std::ofstream list(device.Host("My Documents/card.m3u"), std::ios::binary);
    for (int i = 0; i < kEntries; ++i) {
      if (i > 0 && i != missing) fs::copy_file(music / SongName(0), music / SongName(i));
      list << "\\Storage Card\\Music\\" << SongName(i) << "\r\n";
    }
  }
  static HWND ShownBox() { return FindWindowW(u"ZbMessageBox", nullptr); }

  ProductDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

TEST_F(CardOut, PlayWaitsOnItsEntryForTheCardAndGoesOnFromThereWhenItIsBack) {
  ASSERT_NO_FATAL_FAILURE(PutListOnCard(kCardSongSeconds, kMissing));

  PlayerProcess player({"\\My Documents\\card.m3u"});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(AskUntil(window, 125, kEntries), kEntries);
  // The missing file on the card that is in is passed over, as any bad entry.
  ASSERT_GT(ReadUntil([&] { return Ask(window, 121) ? Ask(window, 123) : -1; }, [](LRESULT i) { return i > kMissing; }),
            kMissing);
  EXPECT_EQ(Logged("Cannot play"), 1);
  EXPECT_EQ(Logged("Cannot play \"\\Storage Card\\Music\\" + SongName(kMissing) + "\""), 1);

  const fs::path away = device.card().string() + ".out";
  fs::rename(device.card(), away);
  // One failed play is all it takes; without a stop every entry of the card would fail in turn.
  ReadUntil([&] { return static_cast<LRESULT>(ShownBox() != nullptr || Logged("Cannot play") > 3); },
            [](LRESULT done) { return done != 0; });
  ASSERT_NE(ShownBox(), nullptr) << "the player says the card is out";
  EXPECT_EQ(Ask(window, 121), 0) << "and has stopped";
  const LRESULT stoppedAt = Ask(window, 123);
  ASSERT_GT(stoppedAt, kMissing);
  ASSERT_LT(stoppedAt, kEntries);
  EXPECT_EQ(Logged("Cannot play"), 2) << "one more failed play: the entry it stopped on";
  EXPECT_EQ(Logged("Cannot play \"\\Storage Card\\Music\\" + SongName(static_cast<int>(stoppedAt)) + "\""), 1);

  fs::rename(away, device.card());
  // The card's return plays the entry it stopped on without waiting for the box, and takes the
  // box away: what it says is no longer true.
  EXPECT_EQ(ReadUntil([&] { return Ask(window, 121) ? Ask(window, 123) : -1; }, [](LRESULT i) { return i >= 0; }),
            stoppedAt)
      << "the entry it stopped on plays again with the card back";
  EXPECT_GT(ReadUntil([&] { return Ask(window, 123); }, [&](LRESULT i) { return i > stoppedAt; }), stoppedAt)
      << "and goes on through the list";
  EXPECT_EQ(Logged("Cannot play"), 2);
  EXPECT_EQ(ReadUntil([&] { return reinterpret_cast<LRESULT>(ShownBox()); }, [](LRESULT w) { return w == 0; }), 0)
      << "the box went with the card's return";
  EXPECT_EQ(player.Stop(), 0);

  // The box said it once.
  int said = 0;
  for (const auto& box : zb::wm::ShownMessageBoxes()) {
    if (box.caption != u"Zonbrel") continue;
    ++said;
    EXPECT_NE(box.text.find(u"Storage Card is not in the device"), std::u16string::npos) << ToUtf8(box.text);
  }
  EXPECT_EQ(said, 1);
}

// A 30-song list from the card, left at its ninth entry; the card taken out while the player is
// closed, then the player started and Play tapped: whether the card is in is asked at the failed
// play, whatever this run saw, so play stops on that entry, says so once, and goes on from there
// when the card is back.
TEST_F(CardOut, ACardOutBeforeTheStartStopsPlayOnItsEntryAndItGoesOnWhenTheCardIsBack) {
  constexpr int kLeftAt = 8;
  constexpr uint32_t kUserSongSeconds = 20;
  ASSERT_NO_FATAL_FAILURE(PutListOnCard(kUserSongSeconds, -1));
  {
    PlayerProcess player({"\\My Documents\\card.m3u"});
    HWND window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(AskUntil(window, 125, kEntries), kEntries);
    PressButton(window, 4);
    ASSERT_EQ(AskUntil(window, 121, 0), 0) << "stopped";
    ASSERT_EQ(SendMessageW(window, 1428, MAKEWPARAM(124, kLeftAt), 3), 1);
    ASSERT_EQ(Ask(window, 123), kLeftAt) << "left at the ninth entry";
    ASSERT_EQ(player.Stop(), 0);
  }
  const fs::path away = device.card().string() + ".out";
  fs::rename(device.card(), away);

  PlayerProcess player({});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(AskUntil(window, 125, kEntries), kEntries);
  ASSERT_EQ(AskUntil(window, 123, kLeftAt), kLeftAt) << "the list as it was left";
  PressButton(window, 2);
  ReadUntil([&] { return static_cast<LRESULT>(ShownBox() != nullptr || Logged("Cannot play") > 3); },
            [](LRESULT done) { return done != 0; });
  ASSERT_NE(ShownBox(), nullptr) << "the player says the card is out";
  EXPECT_EQ(Ask(window, 121), 0) << "and has stopped";
  EXPECT_EQ(Ask(window, 123), kLeftAt) << "on the entry it was left at";
  EXPECT_EQ(Logged("Cannot play"), 1) << "one failed play: that entry's";

  fs::rename(away, device.card());
  EXPECT_EQ(ReadUntil([&] { return Ask(window, 121) ? Ask(window, 123) : -1; }, [](LRESULT i) { return i >= 0; }), kLeftAt)
      << "the entry it stopped on plays with the card back";
  EXPECT_GE(ReadUntil([&] { return Ask(window, 105); }, [](LRESULT ms) { return ms >= 2000; }), 2000) << "and plays on";
  EXPECT_EQ(Logged("Cannot play"), 1);
  EXPECT_EQ(player.Stop(), 0);
  int said = 0;
  for (const auto& box : zb::wm::ShownMessageBoxes())
    said += box.caption == u"Zonbrel" && box.text.find(u"Storage Card is not in the device") != std::u16string::npos;
  EXPECT_EQ(said, 1) << "said once";
}

// The card taken out while a song from it plays: its reads give out before the file's end, as a
// file cut to nothing under the open handle gives them out here, and the library hears a few
// seconds later that the card's files are gone. Neither moves play on: every decoder hears the
// reads giving out as an end cut short, play stops on that song, and goes on inside it.
TEST_F(CardOut, ASongCutOffByTheCardGoesOnFromWhereItWasInEveryFormat) {
  constexpr int kSongSeconds = 30;
  constexpr LRESULT kPlayedMs = 1500;
  for (const char* extension : {".wav", ".ogg", ".wma", ".mp3"}) {
    SCOPED_TRACE(extension);
    zb::wm::ClearShownMessageBoxes();
    const fs::path music = device.card() / "Music";
    fs::remove_all(music);
    fs::create_directories(music);
    const fs::path whole = device.Host(std::string("My Documents/whole") + extension);
    ASSERT_TRUE(MakeNoiseSong(whole, kSongSeconds, extension));
    std::ofstream list(device.Host("My Documents/card.m3u"), std::ios::binary);
    for (int i = 0; i < 3; ++i) {
      const std::string name = std::to_string(i + 1) + extension;
      fs::copy_file(whole, music / name);
      list << "\\Storage Card\\Music\\" << name << "\r\n";
    }
    list.close();

    PlayerProcess player({"\\My Documents\\card.m3u"});
    HWND window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_GE(ReadUntil([&] { return Ask(window, 121) && Ask(window, 123) == 0 ? Ask(window, 105) : -1; },
                        [](LRESULT ms) { return ms >= kPlayedMs; }),
              kPlayedMs);
    const fs::path away = device.card().string() + ".out";
    fs::rename(device.card(), away);
    fs::resize_file(away / "Music" / (std::string("1") + extension), 0);
    ASSERT_NE(ReadUntil([&] { return static_cast<LRESULT>(ShownBox() != nullptr); }, [](LRESULT shown) { return shown != 0; }), 0)
        << "the player says the card is out";
    EXPECT_EQ(Ask(window, 121), 0) << "and has stopped";
    EXPECT_EQ(Ask(window, 123), 0) << "on the song the card's removal cut off";

    fs::copy_file(whole, away / "Music" / (std::string("1") + extension), fs::copy_options::overwrite_existing);
    fs::rename(away, device.card());
    ASSERT_EQ(ReadUntil([&] { return Ask(window, 121) ? Ask(window, 123) : -1; }, [](LRESULT i) { return i >= 0; }), 0)
        << "the song cut off plays again with the card back";
    // From where it was cut off, past kPlayedMs: played from its start, the time would need as
    // long to get there.
    const auto back = std::chrono::steady_clock::now();
    ASSERT_GE(ReadUntil([&] { return Ask(window, 105); }, [](LRESULT ms) { return ms >= kPlayedMs; }), kPlayedMs);
    EXPECT_LT(std::chrono::steady_clock::now() - back, std::chrono::milliseconds(kPlayedMs)) << "from where it was cut off";
    EXPECT_EQ(player.Stop(), 0);
    EXPECT_EQ(Logged("Cannot play"), 0) << "no entry failed to open";
  }
}

}  // namespace
}  // namespace zb::testing
