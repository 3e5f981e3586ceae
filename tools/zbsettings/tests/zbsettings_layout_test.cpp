// Every settings page as zbsettings shows it on the 240x320 and the 480x640 screen: its controls
// lie inside the page, and each row of them that starts at the left margin and runs more than
// half across ends at the right margin (as wide on the right as on the left), and no two controls say opposite things (the DSP page's "On" is not ticked beside "DSP
// Disabled"). The screens are kept for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "device_screen.h"
#include "device_windows.h"
#include "player_process.h"
#include "testing/test_device.h"
#include "x_display.h"

namespace zb::testing {
namespace {

struct PageScreen {
  const char* page;
  int width, height, dpi;
};

void PrintTo(const PageScreen& s, std::ostream* out) { *out << s.page << " at " << s.width << "x" << s.height; }

std::string PageScreenName(const ::testing::TestParamInfo<PageScreen>& info) {
  return std::string(info.param.page) + std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

std::vector<PageScreen> AllPages() {
  std::vector<PageScreen> all;
  for (const char* page : {"General", "Library", "Skins", "Buttons", "Vis", "DSP", "Plugins", "Associations", "Advanced"})
    for (const PageScreen s : {PageScreen{page, 240, 320, 96}, PageScreen{page, 480, 640, 192}}) all.push_back(s);
  return all;
}

RECT InWindow(HWND window, HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The shown controls of `window` lie inside it, and a row of them that begins at the left margin
// and runs more than half across ends at the right margin: the layout spans the window rather
// than keeping to a narrower one.
void ExpectLaidOutAcross(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  std::vector<std::pair<int, RECT>> shown;
  for (HWND w = GetWindow(window, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (!IsWindowVisible(w)) continue;
    const RECT r = InWindow(window, w);
    EXPECT_GE(r.left, 0) << "control " << GetDlgCtrlID(w);
    EXPECT_GE(r.top, 0) << "control " << GetDlgCtrlID(w);
    EXPECT_LE(r.right, client.right) << "control " << GetDlgCtrlID(w);
    EXPECT_LE(r.bottom, client.bottom) << "control " << GetDlgCtrlID(w);
    shown.push_back({GetDlgCtrlID(w), r});
  }
  ASSERT_FALSE(shown.empty()) << "the window shows controls";
  int margin = client.right;
  for (const auto& [id, r] : shown) margin = std::min<int>(margin, r.left);
  for (const auto& [id, r] : shown) {
    if (r.left > margin + 1) continue;
    int rowRight = r.right;
    for (const auto& [other, o] : shown)
      if (o.top < r.bottom && o.bottom > r.top) rowRight = std::max<int>(rowRight, o.right);
    if (2 * (rowRight - r.left) <= client.right) continue;
    EXPECT_GE(rowRight, client.right - margin - 2) << "the row of control " << id << " ends short of the right margin";
  }
}

// The page the tool shows, once its sheet is on the screen.
HWND ShownToolPage() {
  return reinterpret_cast<HWND>(ReadUntil(
      [] {
        HWND sheet = FindWindowW(nullptr, u"Zonbrel Settings");
        return sheet ? reinterpret_cast<LRESULT>(ShownPage(sheet)) : 0;
      },
      [](LRESULT page) { return page != 0; }));
}

// Row `index` of the page's drop-down list box `id` chosen as a person chooses it, since another
// program's selection and commands do not reach the tool's controls: a tap on the device's screen
// drops the list, the arrow keys go to the row and Return takes it.
void ChooseInBox(HWND page, int id, int index) {
  HWND box = GetDlgItem(page, id);
  RECT r{};
  ASSERT_TRUE(GetWindowRect(box, &r));
  const int now = static_cast<int>(SendMessageW(box, CB_GETCURSEL, 0, 0));
  const POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  zb::input::Deliver({zb::input::Kind::StylusDown, at.x, at.y});
  zb::input::Deliver({zb::input::Kind::StylusUp, at.x, at.y});
  ASSERT_EQ(ReadUntil([box] { return SendMessageW(box, CB_GETDROPPEDSTATE, 0, 0); }, [](LRESULT v) { return v != 0; }), 1)
      << "the box's list dropped";
  const auto press = [](uint32_t vk) {
    zb::input::Event key{zb::input::Kind::KeyDown};
    key.vk = vk;
    zb::input::Deliver(key);
    key.kind = zb::input::Kind::KeyUp;
    zb::input::Deliver(key);
  };
  for (int step = now; step != index; step += index > now ? 1 : -1) press(index > now ? VK_DOWN : VK_UP);
  press(VK_RETURN);
  EXPECT_EQ(ReadUntil([box] { return SendMessageW(box, CB_GETCURSEL, 0, 0); },
                      [index](LRESULT v) { return v == index; }),
            index)
      << "the row chosen";
  ReadUntil([box] { return SendMessageW(box, CB_GETDROPPEDSTATE, 0, 0); }, [](LRESULT v) { return v == 0; });
}

// The screen kept for a person to look at, once it stays the same.
void KeepPage(const std::string& name) {
  const std::filesystem::path shots = std::filesystem::path(SCREENSHOT_FOLDER) / "zbsettings-pages";
  std::filesystem::create_directories(shots);
  KeepScreen((shots / (name + ".png")).string());
}

// A device whose screen is the parameter's.
class PageOnScreen : public ::testing::TestWithParam<PageScreen> {
 protected:
  void SetUp() override {
    const PageScreen& s = GetParam();
    device.WriteProfile("[screen]\nwidth = " + std::to_string(s.width) + "\nheight = " + std::to_string(s.height) +
                        "\ndpi = " + std::to_string(s.dpi) + "\n");
  }
  TestDevice device;
};

class ZbsettingsPageLayout : public PageOnScreen {};

TEST_P(ZbsettingsPageLayout, ControlsSpanThePageInsideIt) {
  const PageScreen& s = GetParam();
  ChildProcess tool(ZBSETTINGS_PATH, {s.page});
  HWND page = ShownToolPage();
  ASSERT_NE(page, nullptr) << "the sheet showed";
  RECT client{};
  GetClientRect(page, &client);
  EXPECT_EQ(client.right, s.width) << "the page is as wide as the screen";
  KeepPage(std::string(s.page) + "-" + std::to_string(s.width) + "x" + std::to_string(s.height));
  ExpectLaidOutAcross(page);
  PostMessageW(GetParent(page), WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(tool.Wait(kLoadedMachineMs), 1);
}

INSTANTIATE_TEST_SUITE_P(Pages, ZbsettingsPageLayout, ::testing::ValuesIn(AllPages()), PageScreenName);

// A DSP module's own page, hosted inside the DSP page, is laid out by the same rule.
class ZbsettingsHostedDspPage : public PageOnScreen {};

TEST_P(ZbsettingsHostedDspPage, TheModulesPageSpansTheFrame) {
  const PageScreen& s = GetParam();
  constexpr int kList = 1051, kFrame = 1121, kHosted = 1122;
  ChildProcess tool(ZBSETTINGS_PATH, {"DSP"});
  HWND page = ShownToolPage();
  ASSERT_NE(page, nullptr);
  ChooseInBox(page, kList, 1);  // the first module, Bass Boost, which has a page of its own
  HWND frame = GetDlgItem(page, kFrame);
  HWND hosted = reinterpret_cast<HWND>(ReadUntil([frame] { return reinterpret_cast<LRESULT>(GetDlgItem(frame, kHosted)); },
                                                 [](LRESULT v) { return v != 0; }));
  ASSERT_NE(hosted, nullptr) << "the module's page is hosted";
  KeepPage(std::string("DSP-hosted-") + std::to_string(s.width) + "x" + std::to_string(s.height));
  ExpectLaidOutAcross(page);
  ExpectLaidOutAcross(hosted);
  PostMessageW(GetParent(page), WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(tool.Wait(kLoadedMachineMs), 1);
}

INSTANTIATE_TEST_SUITE_P(Screens, ZbsettingsHostedDspPage,
                         ::testing::Values(PageScreen{"DSP", 240, 320, 96}, PageScreen{"DSP", 480, 640, 192}),
                         PageScreenName);

// With "DSP Disabled" chosen nothing runs: "On" is greyed and not ticked, though the stored
// setting is on; choosing a module shows the setting again.
TEST(ZbsettingsDspPage, OnIsNotTickedBesideDspDisabled) {
  TestDevice device;
  constexpr int kList = 1051, kOn = 1045;
  ChildProcess tool(ZBSETTINGS_PATH, {"DSP"});
  HWND page = ShownToolPage();
  ASSERT_NE(page, nullptr);
  HWND list = GetDlgItem(page, kList);
  ASSERT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), 0) << "DSP Disabled, as on a fresh device";
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, kOn)));
  EXPECT_EQ(IsDlgButtonChecked(page, kOn), static_cast<UINT>(BST_UNCHECKED)) << "not ticked beside \"DSP Disabled\"";
  // A module chosen as the user chooses one: "On" shows the stored setting (on by default).
  ChooseInBox(page, kList, 1);
  EXPECT_EQ(ReadUntil([page] { return static_cast<LRESULT>(IsWindowEnabled(GetDlgItem(page, kOn))); },
                      [](LRESULT v) { return v != 0; }),
            TRUE);
  EXPECT_EQ(IsDlgButtonChecked(page, kOn), static_cast<UINT>(BST_CHECKED));
  PostMessageW(GetParent(page), WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(tool.Wait(kLoadedMachineMs), 1);
}

}  // namespace
}  // namespace zb::testing
