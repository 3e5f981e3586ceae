// The pages that list plug-in modules: the Vis page with the visualisation library loaded and
// with none, its label texts; the DSP page hosting a module's own dialog, closing it with IDOK
// before the next, and falling back to "Configure"; the Plugins page's entries and Configure;
// and the inventory text of the real plug-in libraries, kept as a golden file.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/modules/module_lists.h"
#include "core/modules/plugin_scan.h"
#include "core/tests/support/module_lists_scope.h"
#include "core/player/player_core.h"
#include "device/text.h"
#include "gwes/menus/menu_popup.h"
#include "options_test_kit.h"
#include "settingsui/options/options_pages.h"
#include "settingsui/options/plugin_inventory.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

// Each test starts and ends with no settings object, so a value one page stores cannot reach the
// next test; the members hold the module lists and the device the pages read for the whole test.
class PluginPages : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCommonControls();
    DestroySettings();
  }
  void TearDown() override { DestroySettings(); }
  // Copies a built plug-in library from PLUGINS_FOLDER into the device's program folder,
  // overwriting any copy an earlier test left, and loads it by its device path "\Program
  // Files\Zonbrel\<name>"; the result is nullptr when LoadLibraryW fails.
  HMODULE LoadCopy(const char* name) {
    fs::copy_file(fs::path(PLUGINS_FOLDER) / name, device_.ProgramFile(name), fs::copy_options::overwrite_existing);
    return LoadLibraryW((u"\\Program Files\\Zonbrel\\" + zb::FromUtf8(name)).c_str());
  }
  // Reads one combo entry; the plug-in lists show a module's description followed by its library
  // in brackets, so the buffer is larger than the one Text uses.
  static std::u16string Entry(HWND combo, int index) {
    WCHAR text[600] = {};
    SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
    return text;
  }
  static std::u16string Text(HWND page, int id) {
    WCHAR text[100] = {};
    GetDlgItemTextW(page, id, text, 100);
    return text;
  }
  ModuleListsScope lists_;
  ProductDevice device_;
};

// Control ids of the Vis page: the module list, its Configure button, and the two track bars, each
// with the label that shows its value.
constexpr int kVisList = 1051, kVisConfigure = 1044, kSpeedLabel = 1055, kSpeed = 1050, kCycleLabel = 1056, kCycle = 1052;

TEST_F(PluginPages, VisPageWithoutALibraryOffersNoneAndStoresAnEmptyChoice) {
  // The stored choice names a library that is never loaded, so the page has nothing to offer, and
  // apply replaces the choice with an empty file name and index 0.
  GetSettings()->SaveVisPlugin(u"vis_gone.dll", 3);
  LonePage page(513, VisPageProc);
  EXPECT_EQ(Entry(page.item(kVisList), 0), u"No plugins found");
  EXPECT_FALSE(IsWindowEnabled(page.item(kVisList)));
  EXPECT_FALSE(IsWindowEnabled(page.item(kVisConfigure)));
  page.Apply();
  WCHAR file[MAX_PATH] = {};
  EXPECT_EQ(GetSettings()->GetVisPlugin(file), 0u);
  EXPECT_EQ(file[0], 0);
}

TEST_F(PluginPages, VisPageListsTheLoadedLibrarysModulesAndSelectsTheStoredOne) {
  ASSERT_NE(LoadCopy("vis_omnia.dll"), nullptr);
  // The name is stored in capitals, yet the page still selects that module (item data 2) and apply
  // stores "vis_omnia.dll" as the library names it, so the match ignores case.
  GetSettings()->SaveVisPlugin(u"VIS_OMNIA.DLL", 2);
  LonePage page(513, VisPageProc);
  HWND list = page.item(kVisList);
  ASSERT_GT(SendMessageW(list, CB_GETCOUNT, 0, 0), 2);
  const LRESULT selected = SendMessageW(list, CB_GETCURSEL, 0, 0);
  ASSERT_GE(selected, 0);
  EXPECT_EQ(SendMessageW(list, CB_GETITEMDATA, selected, 0), 2);
  const std::u16string text = Entry(list, static_cast<int>(selected));
  // 16 is the length of " [vis_omnia.dll]": the space and the opening bracket, the 13 letters of
  // the name, and the closing bracket.
  EXPECT_EQ(text.substr(text.size() - 16), u" [vis_omnia.dll]");
  page.Apply();
  WCHAR file[MAX_PATH] = {};
  EXPECT_EQ(GetSettings()->GetVisPlugin(file), 2u);
  EXPECT_EQ(std::u16string(file), u"vis_omnia.dll");
}

TEST_F(PluginPages, VisLabelsShowTheFrameRateAndTheCyclingSpeed) {
  LonePage page(513, VisPageProc);
  struct Case {
    int bar, label, position;
    const char16_t* text;
  } const cases[] = {{kSpeed, kSpeedLabel, 10, u"Speed: 10 fps"}, {kCycle, kCycleLabel, 0, u"Cycle Colors: Off"},
                     {kCycle, kCycleLabel, 10, u"Cycle Colors: Slow"}, {kCycle, kCycleLabel, 11, u"Cycle Colors: Fast"}};
  for (const Case& c : cases) {
    // TB_THUMBPOSITION carries the position in the high word of wParam, which the page turns into
    // the label: speed 10 gives "10 fps", cycle 0 "Off", 10 "Slow" and 11 "Fast".
    SendMessageW(page.page(), WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, c.position), reinterpret_cast<LPARAM>(page.item(c.bar)));
    EXPECT_EQ(Text(page.page(), c.label), c.text);
  }
}

// DSP modules of the test's own file: two with a page of their own and no function, one with both.
std::vector<std::string> g_dspLog;
// Logs each command the hosted dialog receives, with its id, and its destruction, so the test can
// see which came first; only WM_INITDIALOG returns TRUE.
INT_PTR CALLBACK FirstPage(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_COMMAND) g_dspLog.push_back("first " + std::to_string(LOWORD(wParam)));
  if (message == WM_DESTROY) g_dspLog.push_back("first destroyed");
  return message == WM_INITDIALOG;
}
INT_PTR CALLBACK SecondPage(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }
// Records that the page called the module's own configure function instead of hosting its dialog.
void ThirdConfig(HWND) { g_dspLog.push_back("third configured"); }

// All three modules carry ZB_DSP_FLAG_CONFIG_PAGE and a dialog template (515, 516, 517); only
// "Third" also fills the configure-function slot.
DSPModule g_dsp[] = {
    {1, ZB_DSP_FLAG_CONFIG_PAGE, u"First", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
     515, FirstPage, nullptr, nullptr},
    {1, ZB_DSP_FLAG_CONFIG_PAGE, u"Second", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
     nullptr, 516, SecondPage, nullptr, nullptr},
    {1, ZB_DSP_FLAG_CONFIG_PAGE, u"Third", nullptr, nullptr, ThirdConfig, nullptr, nullptr, nullptr, nullptr, nullptr,
     nullptr, 517, SecondPage, nullptr, nullptr},
};

constexpr int kDspList = 1051, kOn = 1045, kAbout = 1119, kConfigure = 1120, kFrame = 1121, kHosted = 1122;

// CB_SETCURSEL sends no CBN_SELCHANGE, so the notification the page acts on is sent by hand after
// the selection is set.
void Select(const LonePage& page, int index) {
  SendMessageW(page.item(kDspList), CB_SETCURSEL, index, 0);
  SendMessageW(page.page(), WM_COMMAND, MAKEWPARAM(kDspList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(page.item(kDspList)));
}

TEST_F(PluginPages, DspPageHostsAModulesDialogAndClosesItWithOkBeforeTheNext) {
  for (DSPModule& m : g_dsp) RegisterDSPModule(&m, GetModuleHandleW(nullptr), nullptr);
  g_dspLog.clear();
  LonePage page(530, DspPageProc);
  // Four entries: "DSP Disabled" at index 0, then the three registered modules at 1 to 3.
  ASSERT_EQ(SendMessageW(page.item(kDspList), CB_GETCOUNT, 0, 0), 4);
  EXPECT_EQ(Entry(page.item(kDspList), 0), u"DSP Disabled");
  Select(page, 1);
  // A module with a page and no function gets its dialog hosted inside the frame as child 1122,
  // and the Configure button stays hidden.
  EXPECT_NE(GetDlgItem(page.item(kFrame), kHosted), nullptr);
  EXPECT_FALSE(IsWindowVisible(page.item(kConfigure)));
  EXPECT_TRUE(IsWindowEnabled(page.item(kAbout)));
  Select(page, 2);
  // IDOK reaches the first module's dialog before it goes.
  const auto ok = std::find(g_dspLog.begin(), g_dspLog.end(), "first 1");
  const auto gone = std::find(g_dspLog.begin(), g_dspLog.end(), "first destroyed");
  ASSERT_NE(ok, g_dspLog.end());
  ASSERT_NE(gone, g_dspLog.end());
  EXPECT_LT(ok - g_dspLog.begin(), gone - g_dspLog.begin());
  Select(page, 3);  // a function and a page: the button
  EXPECT_TRUE(IsWindowVisible(page.item(kConfigure)));
  EXPECT_EQ(GetDlgItem(page.item(kFrame), kHosted), nullptr);
  SendMessageW(page.page(), WM_COMMAND, MAKEWPARAM(kConfigure, BN_CLICKED), reinterpret_cast<LPARAM>(page.item(kConfigure)));
  EXPECT_EQ(g_dspLog.back(), "third configured");
  Select(page, 0);
  // Choosing "DSP Disabled" disables "On" and clears the stored library at once, before any apply.
  EXPECT_FALSE(IsWindowEnabled(page.item(kOn)));
  EXPECT_EQ(GetSettings()->DSPPluginFile[0], 0);
  Select(page, 2);
  page.Apply();
  WCHAR file[MAX_PATH] = {};
  // List entry 2 is module index 1, one less, because entry 0 is "DSP Disabled".
  EXPECT_EQ(GetSettings()->GetDSPPlugin(file), 1u);
  // The registry is read through zbreg, so the check covers what was written, not only the
  // settings object.
  const std::string stored = RunZbreg({"get", "HKCU\\Software\\Kestrane\\Zonbrel\\2.0", "DSPPluginIndex"});
  EXPECT_NE(stored.find('1'), std::string::npos) << stored;
}

TEST_F(PluginPages, DspPageCancelPutsTheChoiceBack) {
  for (DSPModule& m : g_dsp) RegisterDSPModule(&m, GetModuleHandleW(nullptr), nullptr);
  LonePage page(530, DspPageProc);
  Select(page, 2);
  EXPECT_NE(GetSettings()->DSPPluginFile[0], 0);
  // PSN_RESET is the sheet's cancel: a selection writes the library into the settings at once, and
  // the reset puts back the empty value the page opened with.
  page.Notify(PSN_RESET);
  EXPECT_EQ(GetSettings()->DSPPluginFile[0], 0);
}

std::vector<std::string> g_genLog;
void FirstGenConfig(HWND) { g_genLog.push_back("first"); }
void SecondGenConfig(HWND) { g_genLog.push_back("second"); }
// Two general-purpose modules, each with a configure function that logs its own name, so the log
// shows which one ran.
GenModule g_gen[] = {
    {1, u"Gen one", nullptr, nullptr, FirstGenConfig, nullptr, nullptr, nullptr, {0, 0}, nullptr, nullptr},
    {1, u"Gen two", nullptr, nullptr, SecondGenConfig, nullptr, nullptr, nullptr, {0, 0}, nullptr, nullptr},
};
// A decoder registered from the test's own module with only a description, used to show that the
// Plugins page leaves it out.
DecModule g_builtIn{};

TEST_F(PluginPages, PluginsPageListsModulesByLibraryAndConfiguresTheOneChosen) {
  for (GenModule& m : g_gen) RegisterGenModule(&m, GetModuleHandleW(nullptr), nullptr);
  g_builtIn.description = u"Built in";
  RegisterDecModule(&g_builtIn, GetModuleHandleW(nullptr), nullptr);
  g_genLog.clear();
  LonePage page(532, PluginsPageProc);
  HWND list = page.item(1023);
  ASSERT_EQ(ListView_GetItemCount(list), 2);  // the built-in decoder is not a plug-in
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = 1;
  ListView_GetItem(list, &item);
  // The row's lParam is the module's index, so row 1 names "Gen two".
  EXPECT_EQ(item.lParam, 1);
  // The scripted popup answers with item 1; activating row 1 then opens the menu and calls
  // SecondGenConfig only.
  zb::wm::ScriptPopupMenu(1);  // "Configure"
  NMITEMACTIVATE activate{};
  activate.hdr = NMHDR{list, 1023, static_cast<UINT>(LVN_ITEMACTIVATE)};
  activate.iItem = 1;
  SendMessageW(page.page(), WM_NOTIFY, 1023, reinterpret_cast<LPARAM>(&activate));
  EXPECT_EQ(g_genLog, std::vector<std::string>{"second"});
  EXPECT_FALSE(IsWindowVisible(page.item(1044)));  // no updater service: no link
}

TEST_F(PluginPages, InventoryOfTheRealLibrariesMatchesItsGolden) {
  for (const char* name : {"gen_omnia.dll", "dsp_omnia.dll", "vis_omnia.dll"})
    fs::copy_file(fs::path(PLUGINS_FOLDER) / name, device_.ProgramFile(name));
  // The scan picks up the three libraries just copied into the program folder, and the inventory
  // text is built from what it registered.
  ScanPlugins(GetModuleHandleW(nullptr), nullptr, PlayerCallback);
  const std::string text = zb::ToUtf8(PluginInventoryText());
  const fs::path golden = fs::path(GOLDEN_FOLDER) / "plugin_inventory.txt";
  std::ifstream in(golden, std::ios::binary);
  std::stringstream expected;
  expected << in.rdbuf();
  // On a mismatch the text made is written next to the screenshot folder for comparison; the
  // golden file is read in binary, so line endings are compared as stored.
  if (expected.str() != text) std::ofstream(fs::path(SCREENSHOT_FOLDER).parent_path() / "plugin_inventory.actual.txt") << text;
  EXPECT_EQ(text, expected.str()) << "the text made is in build/plugin_inventory.actual.txt";
}

TEST(PlatformText, IsThePlatformTypeAndTheSystemsVersion) {
  struct Case {
    const char* profile;
    const char16_t* text;
  } const cases[] = {{"[os]\nplatform = PocketPC\nmajor = 5\nminor = 1\n", u"PocketPC 5.1"},
                     {"[os]\nplatform = SmartPhone\nmajor = 4\nminor = 21\n", u"SmartPhone 4.21"}};
  for (const Case& c : cases) {
    ProductDevice device(c.profile);
    EXPECT_EQ(GetPlatformText(), c.text) << c.profile;
  }
}

// The test executable carries no version resource, so the text falls back to "0".
TEST(FileVersionText, IsZeroWithoutAVersionResource) {
  EXPECT_EQ(GetFileVersionText(GetModuleHandleW(nullptr)), u"0");
}

}  // namespace
}  // namespace zb::testing
