// The Buttons page in the real player, as a user works it: a tap-and-hold on the second of three
// buttons mapped to "Play/Pause" and "Reset" in its menu clear that row and the one below it,
// while the row above keeps its button and the action's default buttons come back; the player
// keeps the map the sheet's "ok" took.
#include <vector>

#include "gwes/controls/ctl_common.h"
#include "options_in_player.h"

namespace zb::testing {
namespace {

constexpr int kButtonsPage = 3, kList = 1023, kStoredSlots = 20;
constexpr DWORD kPlayPause = 1;

std::vector<DWORD> StoredButtonCommands() {
  std::vector<DWORD> commands(kStoredSlots, 0xFFFFFFFF);
  ReadSetting(u"buttoncommands", commands.data(), kStoredSlots * sizeof(DWORD));
  return commands;
}

class ButtonsInPlayer : public OptionsInPlayer {
 protected:
  // The stylus held down at `at` until the hold's menu shows, then lifted.
  void Hold(POINT at) {
    const std::string out = RunTool({"xdotool", "getwindowgeometry", shownOn}).out;
    const size_t geometry = out.find("Geometry: ");
    ASSERT_NE(geometry, std::string::npos);
    const int shownWidth = std::stoi(out.substr(geometry + 10)), width = GetSystemMetrics(SM_CXSCREEN);
    auto shown = [&](int device) { return std::to_string((2 * device + 1) * shownWidth / (2 * width)); };
    ASSERT_EQ(RunTool({"xdotool", "mousemove", "--window", shownOn, shown(at.x), shown(at.y), "mousedown", "1"}).status, 0);
    EXPECT_EQ(ReadUntil([] { return static_cast<LRESULT>(PopupsShown()); }, [](LRESULT n) { return n == 1; }), 1)
        << "the hold's menu opened";
    ASSERT_EQ(RunTool({"xdotool", "mouseup", "1"}).status, 0);
    RealSleep(150);
  }
  void TapOk(HWND sheet) {
    RECT bar{};
    ASSERT_TRUE(GetWindowRect(FindWindowW(u"HHTaskBar", nullptr), &bar));
    const RECT ok = zb::wm::TitleOkBox(bar);
    Tap(POINT{(ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2});
    EXPECT_EQ(ReadUntil([sheet] { return static_cast<LRESULT>(IsWindow(sheet)); }, [](LRESULT v) { return !v; }), 0)
        << "the sheet closed";
  }
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

TEST_F(ButtonsInPlayer, ResetOnARowClearsItAndTheRowsBelowAndKeepsTheRowsAbove) {
  // Buttons 1, 2 and 3 of the device (slots 5, 6, 7) play and pause, nothing else is mapped.
  std::vector<DWORD> map(kStoredSlots, 0);
  for (int slot : {5, 6, 7}) map[static_cast<size_t>(slot)] = kPlayPause;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
  RegSetValueExW(key, u"buttoncommands", 0, REG_BINARY, reinterpret_cast<const BYTE*>(map.data()),
                 static_cast<DWORD>(map.size() * sizeof(DWORD)));
  RegCloseKey(key);
  ASSERT_NO_FATAL_FAILURE(Start());
  HWND sheet = OpenSheet();
  ASSERT_NE(sheet, nullptr) << "the Options menu opened the settings sheet";
  HWND page = ShowPage(sheet, kButtonsPage);
  ASSERT_NE(page, nullptr);
  HWND list = GetDlgItem(page, kList);
  ASSERT_NE(list, nullptr);
  RealSleep(300);
  Shot("buttons-1-page");
  // Rows: the "Play/Pause" header, then buttons 1, 2 and 3; the second button's row is the third.
  RECT r{};
  ASSERT_TRUE(GetWindowRect(list, &r));
  const int row = GetSystemMetrics(SM_CYSMICON) + 2 * (GetSystemMetrics(SM_CXSCREEN) / 240);
  Hold(POINT{(r.left + r.right) / 2, r.top + row * 2 + row / 2});
  Shot("buttons-2-hold-menu");
  Key("Down");  // Ressign
  Key("Down");  // Add
  Key("Down");  // Reset
  Key("Return");
  RealSleep(300);
  Shot("buttons-3-after-reset");
  TapOk(sheet);
  EXPECT_EQ(player->Stop(), 0);
  const std::vector<DWORD> kept = StoredButtonCommands();
  EXPECT_EQ(kept[5], kPlayPause) << "the row above keeps its button";
  EXPECT_EQ(kept[6], 0u) << "the chosen row is cleared";
  EXPECT_EQ(kept[7], 0u) << "and the row below it";
  EXPECT_EQ(kept[0], kPlayPause) << "the action's default buttons come back";
  EXPECT_EQ(kept[15], kPlayPause);
}

}  // namespace
}  // namespace zb::testing
