// The DSP page in the real player, as a user chooses a module on it: a tap drops the module list,
// a tap on "Bass Boost" closes it, and the module's own controls show in the page where the list
// lay. What the screen then shows is what the page paints afresh (shown again after another
// page): nothing of the dropped list stays under the new controls. At 240x320 and 480x640; the
// screens are kept as PNG files for a person to look at.
#include <gtest/gtest.h>

#include <commctrl.h>
#include <prsht.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "core/tests/support/device_screen.h"
#include "core/tests/support/sheet_in_player.h"

namespace zb::testing {
namespace {

constexpr int kDspPage = 5, kGeneralPage = 0, kDspList = 1051, kHostFrame = 1121, kHosted = 1122;

class DspPageRepaint : public SheetInPlayer {
 protected:
  DspPageRepaint() : SheetInPlayer("dsp-page-repaint") {}
  // Pixels of the page's area that differ between two screens.
  static int DifferingIn(const zb::screen::Picture& a, const zb::screen::Picture& b, const RECT& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom && y < a.height && y < b.height; ++y)
      for (int x = r.left; x < r.right && x < a.width && x < b.width; ++x) n += At(a, x, y) != At(b, x, y);
    return n;
  }
};

TEST_F(DspPageRepaint, TheDroppedListLeavesNothingUnderTheModulesControls) {
  for (const ScreenSize size : {ScreenSize{240, 320}, ScreenSize{480, 640}}) {
    SCOPED_TRACE(SizeName(size));
    const std::string name = SizeName(size);
    UseScreen(size.width, size.height, 96 * size.width / 240);
    std::filesystem::copy_file(std::filesystem::path(PLUGINS_FOLDER) / "dsp_omnia.dll", device.ProgramFile("dsp_omnia.dll"),
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_NO_FATAL_FAILURE(Start());
    HWND sheet = OpenSheet();
    ASSERT_NE(sheet, nullptr) << "the Options menu opened the settings sheet";
    HWND page = ShowPage(sheet, kDspPage);
    ASSERT_NE(page, nullptr);
    ChooseInBox(GetDlgItem(page, kDspList), 0);  // "DSP Disabled"
    RealSleep(500);
    TapWindow(GetDlgItem(page, kDspList));
    HWND dropped = nullptr;
    ReadUntil([&] { return reinterpret_cast<LRESULT>(dropped = FindWindowW(u"ComboLBox", nullptr)); },
              [&](LRESULT) { return dropped && IsWindowVisible(dropped); });
    ASSERT_TRUE(dropped && IsWindowVisible(dropped)) << "the list dropped";
    Shot(name + "-1-dropped");
    // The second row of the dropped list: "Bass Boost", after "DSP Disabled".
    RECT list{};
    ASSERT_TRUE(GetWindowRect(dropped, &list));
    const int rowHeight = static_cast<int>(SendMessageW(dropped, LB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(rowHeight, 0);
    Tap(POINT{(list.left + list.right) / 2, list.top + rowHeight + rowHeight / 2});
    ASSERT_EQ(ReadUntil([&] { return static_cast<LRESULT>(GetDlgItem(GetDlgItem(page, kHostFrame), kHosted) != nullptr); },
                        [](LRESULT v) { return v != 0; }),
              1)
        << "Bass Boost's controls show in the page";
    // The page with the module's controls drawn in it, the list gone.
    auto controlsDrawn = [&](const zb::screen::Picture& p) {
      HWND hosted = GetDlgItem(GetDlgItem(page, kHostFrame), kHosted);
      RECT r{};
      return hosted && IsWindowVisible(hosted) && !IsWindowVisible(dropped) && GetWindowRect(hosted, &r) &&
             !NothingWrittenIn(p, r);
    };
    const zb::screen::Picture chosen = ShotShowing(name + "-2-bass-boost-chosen", controlsDrawn);
    // The same page painted afresh: another page, then this one again.
    ShowPage(sheet, kGeneralPage);
    RealSleep(300);
    ShowPage(sheet, kDspPage);
    const zb::screen::Picture afresh = ShotShowing(name + "-3-painted-afresh", controlsDrawn);
    RECT area{};
    ASSERT_TRUE(GetWindowRect(page, &area));
    EXPECT_EQ(DifferingIn(chosen, afresh, area), 0) << "the page shows what it paints afresh";
    PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);  // the cancel the shell's bar sends
    EXPECT_EQ(player->Stop(), 0);
    player.reset();
  }
}

}  // namespace
}  // namespace zb::testing
