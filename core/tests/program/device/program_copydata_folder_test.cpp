// WM_COPYDATA 231 from another program with a folder's path, without the main window's "--" mark:
// the running player adds the folder's files and those of its subfolders, and they play; a
// file's path still adds that file alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "device/text.h"
#include "player_process.h"
#include "product_device.h"
#include "testing/env_scope.h"

namespace zb::testing {
namespace {

constexpr ULONG_PTR kAddFiles = 231;

class CopyDataFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"Music/a.mp3", "Music/b.mp3", "Music/Live/c.mp3"}) {
      std::filesystem::create_directories(device.Host(name).parent_path());
      ASSERT_TRUE(MakeMp3(device.Host(name), 60)) << name;
    }
    player = std::make_unique<PlayerProcess>(std::vector<std::string>{});
    window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
  }
  LRESULT AddFiles(const std::u16string& path) {
    COPYDATASTRUCT record{kAddFiles, static_cast<DWORD>((path.size() + 1) * sizeof(WCHAR)),
                          const_cast<WCHAR*>(path.c_str())};
    return SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record));
  }

  ProductDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  EnvScope audio{"ZONBREL_AUDIO", "null"};
  std::unique_ptr<PlayerProcess> player;
  HWND window = nullptr;
};

TEST_F(CopyDataFolder, AFoldersPathAddsItsFilesWhichPlay) {
  const struct {
    const char16_t* path;
    LRESULT count;
  } cases[] = {
      {u"\\Music", 3},
      {u"\\Music\\Live\\", 4},         // a trailing backslash names the same folder
      {u"\\Music\\a.mp3", 5},          // a file is one entry
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.path));
    AddFiles(c.path);
    EXPECT_EQ(AskUntil(window, 125, c.count), c.count) << "the playlist's entries";
  }
  // The first entry, a song of the folder, plays.
  EXPECT_EQ(SendMessageW(window, 1428, MAKEWPARAM(124, 0), 3), 1);
  SendMessageW(window, 1428, 2, 1);
  SendMessageW(window, 1428, 2, 2);
  EXPECT_EQ(AskUntil(window, 121, 1), 1) << "playing";
  EXPECT_EQ(player->Stop(), 0);
}

}  // namespace
}  // namespace zb::testing
