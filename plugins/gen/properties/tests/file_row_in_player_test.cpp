// Media Properties in the running player on a display, for a song whose file name holds
// characters a device's names refuse ("Hi" <Now>.mp3, kept on the device with look-alike
// stand-ins): the "File" row shows the name as the user wrote it, the very characters the "File
// name" row below it shows. The rows are told apart on the screen: the "File name" row's text,
// pixel for pixel, is found inside the "File" row's. At 240x320 and at 480x640; the screens are
// kept for a person to look at.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "device_screen.h"
#include "device_windows.h"
#include "plugins/gen/testing/gen_core_fixture.h"
#include "x_display.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

// The built-in skin's "..." in 240x320 points.
constexpr POINT kPlayerMenuButton{210, 296};
// "Hi" <Now>.mp3 as the host keeps it, and as the device names it: ʺHiʺ ﹤Now﹥.mp3.
constexpr char kHostName[] = "\"Hi\" <Now>.mp3";
constexpr char kDeviceName[] = "\xca\xba" "Hi" "\xca\xba" " " "\xef\xb9\xa4" "Now" "\xef\xb9\xa5" ".mp3";
// The Tags page's rows: each tag's name, then its value; by tag number, the file's first.
constexpr int kFileValueRow = 1, kFileNameValueRow = 5;

// A row's text as ink: the pixels of its band that stand out from the list's background.
struct RowInk {
  int width = 0, height = 0;
  std::vector<bool> on;
  bool At(int x, int y) const { return on[static_cast<size_t>(y) * width + x]; }
};

RowInk InkOf(const zb::screen::Picture& p, RECT r) {
  RowInk ink{r.right - r.left, r.bottom - r.top, {}};
  if (ink.width <= 0 || ink.height <= 0 || p.width < r.right || p.height < r.bottom) return RowInk{};
  const uint32_t background = zb::testing::At(p, r.right - 1, r.top);
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) ink.on.push_back(!NearOnScreen(zb::testing::At(p, x, y), background));
  return ink;
}

// The columns of `ink` from its first inked one to its last.
RowInk Trimmed(const RowInk& ink) {
  int first = ink.width, last = -1;
  for (int x = 0; x < ink.width; ++x)
    for (int y = 0; y < ink.height; ++y)
      if (ink.At(x, y)) first = std::min(first, x), last = std::max(last, x);
  RowInk out{last - first + 1, ink.height, {}};
  if (last < first) return RowInk{};
  for (int y = 0; y < ink.height; ++y)
    for (int x = first; x <= last; ++x) out.on.push_back(ink.At(x, y));
  return out;
}

// Whether `part` stands somewhere in `whole`, the rows' tops aligned: glyphs drawn alike at any
// place, a pixel or two where a neighbour's edge touches them set aside.
bool Holds(const RowInk& whole, const RowInk& part) {
  if (part.width == 0 || part.height != whole.height || part.width > whole.width) return false;
  const int inked = static_cast<int>(std::count(part.on.begin(), part.on.end(), true));
  for (int at = 0; at + part.width <= whole.width; ++at) {
    int differing = 0;
    for (int y = 0; y < part.height && differing <= inked / 50; ++y)
      for (int x = 0; x < part.width; ++x) differing += whole.At(at + x, y) != part.At(x, y);
    if (differing <= inked / 50) return true;
  }
  return false;
}

class FileRowInPlayer : public OnXDisplay, public ::testing::WithParamInterface<ScreenSize> {
 protected:
  void SetUp() override {
    UseScreen(device, GetParam());
    fs::create_directories(shots);
    fs::copy_file(GEN_OMNIA_PATH, device.ProgramFile("gen_omnia.dll"), fs::copy_options::overwrite_existing);
    ASSERT_TRUE(MakeMp3(device.card() / kHostName, 60));
    KeepClosableWhilePlaying();
  }

  void Tap(POINT at) { ASSERT_TRUE(TapScreen(shownOn, at)); }
  void Key(const char* key) { ASSERT_EQ(RunTool({"xdotool", "key", "--window", shownOn, key}).status, 0); }
  // The topmost popup menu shown, once it is another than `before`.
  static HWND MenuOtherThan(HWND before) {
    for (const Deadline deadline; !deadline.Passed(); RealSleep(100)) {
      const std::vector<HWND> shown = ShownTopLevel(u"ZbPopupMenu");
      if (!shown.empty() && shown[0] != before) return shown[0];
    }
    return nullptr;
  }
  static HWND AwaitTags() {
    for (const Deadline deadline; !deadline.Passed(); RealSleep(100)) {
      HWND dialog = FindWindowW(nullptr, u"Tags");
      if (dialog && IsWindowVisible(dialog) && GetDlgItem(dialog, 1000)) return dialog;
    }
    return nullptr;
  }
  // The label of a row of `list` on the screen.
  static RECT RowOnScreen(HWND list, int row) {
    RECT r{LVIR_LABEL, 0, 0, 0};
    EXPECT_TRUE(SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r)));
    MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }

  fs::path shots = fs::path(SCREENSHOT_FOLDER) / "properties";
  EnvScope audio{"ZONBREL_AUDIO", "null"};
  std::string shownOn;
};

TEST_P(FileRowInPlayer, TheFileRowShowsTheNameAsTheUserWroteIt) {
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  PlayerProcess player({std::string("\\Storage Card\\") + kDeviceName});
  HWND window = ShownPlayerWindow(&shownOn);
  ASSERT_NE(window, nullptr) << "no player on the display";
  ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing";

  // Menu > Current Track... > Media Properties, by the menu button and the d-pad.
  Tap(OnSkin(kPlayerMenuButton));
  HWND menu = MenuOtherThan(nullptr);
  ASSERT_NE(menu, nullptr) << "the menu";
  for (int i = 0; i < 3; ++i) Key("Down");  // Full Screen, Browse..., Current Track...
  Key("Return");
  ASSERT_NE(MenuOtherThan(menu), nullptr) << "Current Track's menu";
  for (int i = 0; i < 2; ++i) Key("Down");  // Stop, Media Properties
  Key("Return");
  HWND tags = AwaitTags();
  ASSERT_NE(tags, nullptr) << "Media Properties opened the Tags page";
  HWND list = GetDlgItem(tags, 1000);
  ASSERT_GT(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), kFileNameValueRow);

  const RECT file = RowOnScreen(list, kFileValueRow), name = RowOnScreen(list, kFileNameValueRow);
  const std::string png = (shots / ("file-row-" + SizeName(GetParam()) + ".png")).string();
  ScreenShowing(png, [&](const zb::screen::Picture& p) {
    const RowInk named = Trimmed(InkOf(p, name));
    return named.width > 0 && Holds(InkOf(p, file), named);
  });
  EXPECT_EQ(player.Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, FileRowInPlayer, ::testing::Values(ScreenSize{240, 320}, ScreenSize{480, 640}),
                         [](const ::testing::TestParamInfo<ScreenSize>& info) { return SizeName(info.param); });

}  // namespace
}  // namespace zb::testing
