// The player asked to end while its library scan of a card of a few thousand songs runs, with
// the scan's batches and their analysis under way: it ends within five seconds, cleanly, with
// the setting the user changed saved, and the library it leaves is whole, with what the scan had
// stored.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "close_saved.h"
#include "player_process.h"
#include "product_device.h"
#include "testing/env_scope.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kScannedSongs = 2500;
constexpr uint32_t kScannedSongSeconds = 180;
constexpr LRESULT kStoredBytes = 256 * 1024;  // a few of the scan's batches

class ScanClose : public ::testing::TestWithParam<CloseKind> {
 protected:
  void SetUp() override {
    WriteSettingText(u"metadataLocation", u"\\Storage Card\\Library\\");
    fs::create_directories(device.card() / "Library");
    const fs::path music = device.card() / "Music";
    fs::create_directories(music);
    ASSERT_TRUE(MakeTaggedMp3(music / "0.mp3", kScannedSongSeconds, "Song", "Ann Alder", "1"));
    // The same song under every name: a card of thousands of songs of minutes, stored once.
    for (int i = 1; i < kScannedSongs; ++i) fs::create_hard_link(music / "0.mp3", music / (std::to_string(i) + ".mp3"));
  }

  std::string Library(const std::string& sql) const {
    return RunTool({"sqlite3", (device.card() / "Library" / "metadata.db").string(), sql}).out;
  }

  ProductDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

TEST_P(ScanClose, EndsWithinFiveSecondsSavedAndLeavesTheLibraryWhole) {
  const DWORD off = 0;
  WriteSetting(u"autoResume", REG_DWORD, &off, sizeof off);
  {
    PlayerProcess player({});
    HWND window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    // The scan's batches reach the library file as it goes.
    const fs::path file = device.card() / "Library" / "metadata.db";
    const auto stored = [&] {
      std::error_code error;
      const auto size = fs::file_size(file, error);
      return static_cast<LRESULT>(error ? 0 : size);
    };
    ASSERT_GE(ReadUntil(stored, [](LRESULT size) { return size >= kStoredBytes; }), kStoredBytes) << "the scan stores";
    ASSERT_TRUE(ChangeSettingNow(window));
    ExpectEndWithinFiveSecondsSaved(player, window, GetParam());
  }
  EXPECT_EQ(Library("pragma integrity_check;"), "ok\n") << "the library is whole";
  const int kept = std::atoi(Library("select count(*) from media;").c_str());
  EXPECT_GT(kept, 0) << "what the scan stored before the close is kept";
  EXPECT_LT(kept, kScannedSongs) << "the close came while the scan ran";
}

INSTANTIATE_TEST_SUITE_P(Closes, ScanClose, ::testing::ValuesIn(kCloseKinds), CloseKindName);

}  // namespace
}  // namespace zb::testing
