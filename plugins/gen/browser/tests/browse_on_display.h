// The browse window of the running player on a private X display, driven as a user drives it:
// the player with gen_omnia in its folder, Browse opened from the built-in skin's list button,
// keys and taps through the presenter's window, and what the user can tell back: the browse
// window's title, the boxes and menus on screen, and the player's playlist.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "device/text.h"
#include "device_screen.h"
#include "plugins/gen/testing/gen_core_fixture.h"
#include "device_windows.h"
#include "x_display.h"

namespace zb::testing {

// Where the built-in skin and the browse window put what is tapped, in 240x320 points.
constexpr POINT kListButton{90, 296};
// The browse window's soft keys: "Back" on the left, "Menu" on the right.
constexpr POINT kBrowseBackKey{60, 308}, kBrowseMenuKey{180, 308};
// The "ok" box at the right of the title bar across the top.
constexpr POINT kTitleOk{223, 13};
// The browser's settings key in the player, named for gen_omnia's file.
constexpr WCHAR kBrowserSettingsKey[] = u"Software\\Kestrane\\Zonbrel\\Plugins\\gen_omnia";

// The text of a window of any process of the device.
inline std::u16string WindowTitle(HWND window) {
  WCHAR text[300] = {};
  GetWindowTextW(window, text, 300);
  return text;
}

// The first visible top-level window with this title, once it shows; null when it never came.
inline HWND AwaitWindow(const char16_t* title) {
  for (const Deadline deadline; !deadline.Passed(); RealSleep(50)) {
    HWND found = FindWindowW(nullptr, title);
    if (found && IsWindowVisible(found)) return found;
  }
  return nullptr;
}

// Whether the window has gone.
inline bool Gone(HWND window) {
  for (const Deadline deadline; !deadline.Passed() && IsWindow(window);) RealSleep(50);
  return !IsWindow(window);
}

// The popup menus shown on the device now.
inline int Popups() { return zb::testing::CountOfClass(u"ZbPopupMenu"); }
// Whether `n` popup menus come to be shown.
inline bool PopupsBecome(int n) {
  for (const Deadline deadline; !deadline.Passed() && Popups() != n;) RealSleep(100);
  return Popups() == n;
}

// Whether `window` comes in front again, with what its coming there had to paint painted.
inline bool BackInFront(HWND window) {
  for (const Deadline deadline; !deadline.Passed() && GetForegroundWindow() != window;) RealSleep(50);
  AwaitShownWindowsLoops();
  return GetForegroundWindow() == window;
}

// Whether the display's keyboard repeats a key held down, as set now. The keys Browse is driven
// by are taps, yet a loaded machine can hold xdotool between a key's press and its release past
// the repeat delay, and the server's repeats would step the list on past the row sought: the
// fixture turns repeats off, and a test that holds a key on purpose turns them on for the hold.
inline bool KeysRepeat(bool on) {
  return RunOnDisplay("(x.XAutoRepeatOn if sys.argv[1] == 'on' else x.XAutoRepeatOff)(d)\n"
                      "x.XSync(d, 0)\n",
                      on ? "on" : "off");
}

class BrowseOnDisplay : public OnXDisplay {
 protected:
  void SetUp() override {
    CreateDirectoryW(u"\\Program Files", nullptr);
    CreateDirectoryW(u"\\Program Files\\Zonbrel", nullptr);
    std::filesystem::copy_file(GEN_OMNIA_PATH, device.ProgramFile("gen_omnia.dll"),
                               std::filesystem::copy_options::overwrite_existing);
    KeepClosableWhilePlaying();
    // The test's songs are far smaller than the files the library lists by default.
    const DWORD any = 0;
    WriteSetting(u"minimumSizeAudioFile", REG_DWORD, &any, sizeof any);
  }

  // The card's songs into the library, as zblibrary scans them.
  void ScanCard() {
    int status = 0;
    const std::string out = Shell(std::string(ZBLIBRARY_PATH) + " scan", &status);
    ASSERT_EQ(status, 0) << out;
  }
  // The podcast feed list as the browser stores it: a count, then per feed its address and its
  // name, each a length in characters and the UTF-16 characters.
  static void WritePodcastFeeds(const std::u16string& url, const std::u16string& name) {
    std::vector<BYTE> bytes;
    auto word = [&](uint32_t v) {
      for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<BYTE>(v >> (8 * i)));
    };
    auto text = [&](const std::u16string& t) {
      word(static_cast<uint32_t>(t.size()));
      for (char16_t c : t) bytes.push_back(static_cast<BYTE>(c)), bytes.push_back(static_cast<BYTE>(c >> 8));
    };
    word(1);
    text(url);
    text(name);
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, kBrowserSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr);
    RegSetValueExW(key, u"podcast_feeds", 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
    RegCloseKey(key);
  }
  static void WriteBrowserText(const WCHAR* name, const std::u16string& text) {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, kBrowserSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr);
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
  }

  void Start(std::vector<std::string> args) {
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    player = std::make_unique<PlayerProcess>(std::move(args));
    window = ShownPlayerWindow(&shownOn);
    ASSERT_NE(window, nullptr) << "no player on the display";
    // Once the player is the server's client: the server starts afresh, repeats on, whenever its
    // last client leaves.
    ASSERT_TRUE(KeysRepeat(false));
  }
  void Tap(POINT at) { ASSERT_TRUE(TapScreen(shownOn, at)); }
  // Keys as the host's keyboard sends them to the presenter's window ("Up", "Return", "Escape").
  void Keys(std::vector<std::string> keys) {
    keys.insert(keys.begin(), {"xdotool", "key", "--delay", "60"});
    ASSERT_EQ(RunTool(keys).status, 0);
  }
  void Type(const std::string& text) {
    ASSERT_TRUE(GiveKeysFor(text));
    ASSERT_EQ(RunTool({"xdotool", "type", "--delay", "80", text}).status, 0);
  }

  // The browse window opened with the list button, once its list shows the home list's rows;
  // null when it did not come. Keys sent before the rows are there would find an empty list.
  HWND OpenBrowse() {
    Tap(OnSkin(kListButton));  // the built-in skin scaled to the screen: the same at 240x320
    HWND box = AwaitWindow(u"Browse");
    if (!box || !ShowsRows(box)) return nullptr;
    return box;
  }
  // Browse opened and its Search level, with `text` typed into the field and the list showing
  // `rows` rows; *found is the browse window then.
  void SearchFor(const std::string& text, int rows, HWND* found) {
    HWND box = OpenBrowse();
    ASSERT_NE(box, nullptr) << "Browse did not open";
    Keys({"Up", "Up", "Right"});  // round to "Now Playing", then up to "Search"
    ASSERT_TRUE(TitleBecomes(box, u"Search Results")) << "opened instead: " << zb::ToUtf8(WindowTitle(box));
    Type(text);
    ASSERT_TRUE(RowsBecome(box, rows)) << "the search for " << text << " lists " << RowsShown(box) << " rows";
    *found = box;
  }
  // Whether the list comes to show rows.
  static bool ShowsRows(HWND box) {
    for (const Deadline deadline; !deadline.Passed(); RealSleep(50))
      if (RowsIn(box, DeviceScreen()) > 0) return true;
    return false;
  }
  // How many rows the list shows in `p`, 0 while it shows none. The selected first row's bar
  // gives the rows' height and the last line drawn on the background the rows' end. The list's
  // left edge holds the bar and then the background alone: an empty list ("Loading...", "No
  // Results" in its middle) has no bar, and a window not yet drawn, whose place still shows the
  // player under it, has no such edge.
  static int RowsIn(HWND box, const zb::screen::Picture& p) {
    RECT list{};
    if (!GetWindowRect(GetDlgItem(box, 1000), &list) || list.bottom - list.top < 24) return 0;
    if (p.width < list.right || p.height < list.bottom) return 0;
    const int x = list.left + 2;
    const uint32_t bar = At(p, x, list.top + 1);
    int height = 0;
    while (list.top + height < list.bottom && At(p, x, list.top + height) == bar) ++height;
    if (height < 8 || 2 * height > list.bottom - list.top) return 0;
    const uint32_t background = At(p, x, list.top + height);
    for (int y = list.top + height; y < list.bottom; ++y)
      if (At(p, x, y) != background) return 0;
    int end = list.top;
    for (int y = list.top; y < list.bottom; ++y)
      for (int col = x; col < list.right - 20; ++col)
        if (At(p, col, y) != background) end = y + 1;
    return (end - list.top + height - 1) / height;
  }
  // How many rows the list shows once the screen stays the same.
  static int RowsShown(HWND box) { return RowsIn(box, StillPicture()); }
  // Whether the list comes to show `n` rows, on a screen that stays so.
  static bool RowsBecome(HWND box, int n) {
    for (const Deadline deadline; !deadline.Passed(); RealSleep(50))
      if (RowsIn(box, DeviceScreen()) == n && RowsShown(box) == n) return true;
    return false;
  }
  // Whether the browse window's title comes to read `want`; the title it kept when it does not.
  static ::testing::AssertionResult TitleBecomes(HWND box, const std::u16string& want) {
    for (const Deadline deadline; !deadline.Passed() && IsWindow(box); RealSleep(50))
      if (WindowTitle(box) == want) return ::testing::AssertionSuccess();
    if (WindowTitle(box) == want) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the title reads \"" << zb::ToUtf8(WindowTitle(box)) << "\""
                                         << (IsWindow(box) ? "" : " (the window is gone)");
  }
  // The player's playlist: its length, as a remote program asks for it.
  LRESULT PlaylistLength() { return SendMessageW(window, 1428, 125, 3); }
  // The now-playing title once it holds `want`, else the last one read.
  std::u16string NowPlayingTitle(const std::u16string& want) {
    TitleReader titles;
    return titles.Until(window, [&](const std::u16string& t) { return t.find(want) != std::u16string::npos; });
  }

  std::unique_ptr<PlayerProcess> player;
  HWND window = nullptr;
  std::string shownOn;
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

inline std::string Utf8(const std::u16string& text) { return zb::ToUtf8(text); }

}  // namespace zb::testing
