// zbsettings on a test's device: the pages the sheet shows for the plug-in libraries beside the
// program (seven without any, nine with the DSP and general-purpose libraries), a page shown on
// the device's screen whose OK stores what it shows and whose Cancel stores nothing, and a page
// name it does not know refused with status 2.
#include <gtest/gtest.h>

#include <commctrl.h>
#include <prsht.h>

#include <filesystem>
#include <string>

#include "device_windows.h"
#include "player_process.h"
#include "product_device.h"
#include "testing/test_device.h"

namespace zb::testing {
namespace {

constexpr char kSeven[] = "General\nLibrary\nSkins\nButtons\nVis\nAssociations\nAdvanced\n";
constexpr char kNine[] = "General\nLibrary\nSkins\nButtons\nVis\nDSP\nPlugins\nAssociations\nAdvanced\n";

TEST(Zbsettings, ListsSevenPagesWithoutPluginsAndNineWithThem) {
  const std::filesystem::path binaries = std::filesystem::path(ZBSETTINGS_PATH).parent_path();
  {
    // A program folder of its own, holding the tool alone.
    TestDevice device;
    const std::filesystem::path alone = device.root().string() + "-program";
    std::filesystem::create_directories(alone);
    std::filesystem::copy_file(ZBSETTINGS_PATH, alone / "zbsettings");
    device.WriteProfile("[program]\nhost = " + alone.string() + "\n");
    const ToolRun run = RunTool({(alone / "zbsettings").string(), "--list-pages"});
    std::filesystem::remove_all(alone);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, kSeven);
  }
  {
    TestDevice device;  // the program folder over the binaries' folder, with the plug-ins
    const ToolRun run = RunTool({(binaries / "zbsettings").string(), "--list-pages"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, kNine);
  }
}

// The page the tool shows, once its sheet is on the device's screen (null after 20 s). The sheet
// is titled before its first page is made, so the page is waited for too.
HWND ToolPage() {
  return reinterpret_cast<HWND>(ReadUntil(
      [] {
        HWND sheet = FindWindowW(nullptr, u"Zonbrel Settings");
        return sheet ? reinterpret_cast<LRESULT>(ShownPage(sheet)) : 0;
      },
      [](LRESULT page) { return page != 0; }));
}

TEST(Zbsettings, ShowsAPageWhoseOkStoresWhatItShowsAndWhoseCancelStoresNothing) {
  TestDevice device;
  constexpr int kCrossfade = 1046;
  const char* key = "HKCU\\Software\\Kestrane\\Zonbrel\\2.0";
  for (const bool ok : {false, true}) {
    ChildProcess tool(ZBSETTINGS_PATH, {"General"});
    HWND page = ToolPage();
    ASSERT_NE(page, nullptr) << "the sheet showed";
    WCHAR text[64] = {};
    GetWindowTextW(GetDlgItem(page, kCrossfade), text, 64);
    EXPECT_EQ(std::u16string(text).substr(0, 10), u"Crossfade:") << "the General page";
    // Checked as a person checks it, with a tap: another program's BM_SETCHECK does not reach it.
    RECT box{};
    ASSERT_TRUE(GetWindowRect(GetDlgItem(page, kCrossfade), &box));
    const POINT at{box.left + 6, (box.top + box.bottom) / 2};
    zb::input::Deliver({zb::input::Kind::StylusDown, at.x, at.y});
    zb::input::Deliver({zb::input::Kind::StylusUp, at.x, at.y});
    ASSERT_EQ(ReadUntil([&] { return SendDlgItemMessageW(page, kCrossfade, BM_GETCHECK, 0, 0); },
                        [](LRESULT v) { return v == BST_CHECKED; }),
              BST_CHECKED);
    PostMessageW(GetParent(page), WM_COMMAND, ok ? IDOK : IDCANCEL, 0);  // as the shell's bar sends them
    EXPECT_EQ(tool.Wait(kLoadedMachineMs), ok ? 0 : 1);
    const std::string stored = RunTool({ZBREG_PATH, "get", key, "gaplessPlayback"}).out;
    if (ok)
      EXPECT_NE(stored.find("00000001"), std::string::npos) << stored;
    else
      EXPECT_EQ(stored.find("00000001"), std::string::npos) << "Cancel stored nothing: " << stored;
  }
}

TEST(Zbsettings, RefusesAnUnknownPage) {
  TestDevice device;
  const ToolRun run = RunTool({ZBSETTINGS_PATH, "Colours"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("zbsettings --list-pages"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace zb::testing
