// The browse window's search as it shows on a 240x320 and a 480x640 screen: the text typed into
// the search field a character at a time, the results in the list above it. Kept as PNG files
// (build/screens/browser) for a person to look at.
#include <filesystem>

#include "browser_fixture.h"
#include "core/tests/support/device_screen.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

void Pump(int rounds) {
  for (int i = 0; i < rounds; ++i) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(20);
  }
}

// The device's screen, set before the fixture's device is made; a VGA device draws at twice the
// dpi of a QVGA one.
template <int kWidth, int kHeight>
struct ScreenOfSize {
  ScreenOfSize() {
    NextDeviceScreen() = "[screen]\nwidth = " + std::to_string(kWidth) + "\nheight = " + std::to_string(kHeight) +
                         "\ndpi = " + std::to_string(96 * kWidth / 240) + "\n";
  }
};

template <int kWidth, int kHeight>
class BrowseSearchOnScreen : private ScreenOfSize<kWidth, kHeight>, public BrowserTest {
 protected:
  void Search() {
    const int width = kWidth, height = kHeight;
    StartBrowserWith(LibrarySongs());
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const fs::path png = fs::path(SCREENSHOT_FOLDER) / "browser" / ("search-" + size + ".png");
    fs::create_directories(png.parent_path());
    RECT screen{}, list{}, field{};
    std::u16string typed;
    std::string rows;
    RunBrowser({
        [&](HWND dialog) { Open(dialog, u"Search"); },
        [&](HWND dialog) {
          // The user's keys, as the field gets them from the keyboard or the input panel.
          HWND edit = GetDlgItem(dialog, kSearchField);
          for (char16_t c : std::u16string(u"the")) {
            SendMessageW(edit, WM_CHAR, c, 1);
            Pump(2);
          }
          Pump(60);  // the typing rests and the search runs
          WCHAR text[64] = {};
          GetWindowTextW(edit, text, 64);
          typed = text;
          rows = Joined(Rows());
          GetWindowRect(dialog, &screen);
          GetWindowRect(BrowseList(), &list);
          GetWindowRect(edit, &field);
          for (HWND w = GetWindow(dialog, GW_HWNDLAST); w; w = GetWindow(w, GW_HWNDPREV))
            if (IsWindowVisible(w)) PaintNow(w);
          PaintNow(dialog);
          Pump(25);  // the page transition ends
          PaintNow(dialog);
          const zb::screen::Picture picture = DeviceScreen();
          ASSERT_EQ(picture.width, width);
          ASSERT_EQ(picture.height, height);
          EXPECT_TRUE(zb::screen::WritePng(picture, png));
        },
    });
    EXPECT_EQ(Narrow(typed), "the") << "each character typed lands in the field";
    // Each song once, however many of the common tags hold the text: "The Beatles" as artist
    // and album artist, "Together", and the artist "Other".
    EXPECT_EQ(rows, "Come Together|Help|Yesterday|Rain");
    EXPECT_GT(field.bottom - field.top, 0) << "the field is shown";
    EXPECT_LE(list.bottom, field.top) << "the list ends above the field";
    EXPECT_LE(field.bottom, screen.bottom) << "the field is on the screen";
    EXPECT_EQ(field.right - field.left, screen.right - screen.left) << "the field spans the window";
  }
};

using BrowseSearchAt240x320 = BrowseSearchOnScreen<240, 320>;
using BrowseSearchAt480x640 = BrowseSearchOnScreen<480, 640>;

TEST_F(BrowseSearchAt240x320, TypedTextAndItsResults) { Search(); }

TEST_F(BrowseSearchAt480x640, TypedTextAndItsResults) { Search(); }

}  // namespace
}  // namespace zb::testing
