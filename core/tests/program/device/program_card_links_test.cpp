// The player's own Local Content scan, started at its start as on a user's device, on a card
// whose folders hold links: to the folder itself, to the card from inside it, and to a folder off
// the card. The scan never enters them: each file is stored once, nothing from off the card is
// stored, and the scan ends (the list stays as it is).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/settings/settings.h"
#include "player_process.h"
#include "product_device.h"
#include "testing/env_scope.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

TEST(CardLinks, ThePlayersScanStoresEachFileOnceAndNothingFromOffTheCard) {
  ProductDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  EnvScope audio{"ZONBREL_AUDIO", "null"};
  const fs::path elsewhere = device.root().parent_path() / (device.root().filename().string() + "-elsewhere");
  struct Cleanup {
    fs::path folder;
    ~Cleanup() { fs::remove_all(folder); }
  } cleanup{elsewhere};
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
  const DWORD everySize = 0;  // the songs are short
  RegSetValueExW(key, u"minimumSizeAudioFile", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&everySize), sizeof everySize);
  RegCloseKey(key);
  const fs::path music = device.card() / "Music";
  fs::create_directories(music / "Live");
  fs::create_directories(elsewhere);
  ASSERT_TRUE(MakeMp3(music / "a.mp3", 1));
  fs::copy_file(music / "a.mp3", music / "Live" / "b.mp3");
  fs::copy_file(music / "a.mp3", elsewhere / "c.mp3");
  fs::create_directory_symlink(music, music / "Again");
  fs::create_directory_symlink(device.card(), music / "Live" / "Up");
  fs::create_directory_symlink(elsewhere, device.card() / "Elsewhere");

  PlayerProcess player({});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(AskUntil(window, 125, 2), 2) << "the scan at start listed the card's two songs";
  RealSleep(3000);  // a scan that walked into a link would go on adding
  EXPECT_EQ(SendMessageW(window, 1428, 125, 3), 2);
  EXPECT_EQ(player.Stop(), 0);

  const ToolRun stored =
      RunTool({"sqlite3", device.ProgramFile("metadata.db").string(), "select source from media order by source;"});
  EXPECT_EQ(stored.status, 0);
  EXPECT_EQ(stored.out, "\\Storage Card\\Music\\a.mp3\n\\Storage Card\\Music\\Live\\b.mp3\n");
}

}  // namespace
}  // namespace zb::testing
