// The Today screen with item libraries of the tests' own: the enabled custom items of the items
// key load in their order and stack as high as they say (again when one changes), their
// questions about colours and the background are answered, the keys move the selection through
// and between them, the tray's icons show on the screen's bar and pass taps on, an item's options
// dialog opens, and registering a library runs its DllRegisterServer.
#include <gtest/gtest.h>

#include <aygshell.h>
#include <objbase.h>
#include <zbproc.h>

#include <string>
#include <vector>

#include "aygshell/tray_store.h"
#include "gwes/input/input.h"
#include "testing/test_clock.h"
#include "testing/message_pump.h"
#include "testing/screen_turn.h"
#include "testing/test_device.h"
#include "today/today_items.h"
#include "today/today_screen.h"

namespace {

using zb::testing::PumpUntil;
// Lets the screen and its items handle whatever waits in the message queue before a test checks
// the result.
void Pump() { zb::testing::PumpMessages(); }



// One subkey's values under the items key. ReadItems never reads the three Fixture values; they
// steer the test library's item instead.
struct ItemKey {
  const char16_t* name;
  const char16_t* dll;
  DWORD type, enabled, order, selectability;
  DWORD height;  // FixtureHeight
  DWORD inner;   // FixtureInner
  DWORD noWindow;
};

// Creates the subkey TODAY_ITEMS_KEY\name under HKEY_LOCAL_MACHINE and writes every value of `k`,
// with Options always 1. A failed create returns from WriteItem alone, not from the test.
void WriteItem(const ItemKey& k) {
  const std::u16string path = std::u16string(TODAY_ITEMS_KEY) + u"\\" + k.name;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
  // The size is in bytes and counts the terminating zero: "fixture_item.dll" is 16 characters, so
  // (16 + 1) * 2 = 34 bytes.
  RegSetValueExW(key, u"DLL", 0, REG_SZ, reinterpret_cast<const BYTE*>(k.dll),
                 static_cast<DWORD>((std::char_traits<char16_t>::length(k.dll) + 1) * 2));
  const struct {
    const char16_t* name;
    DWORD value;
  } words[] = {{u"Type", k.type},           {u"Enabled", k.enabled},           {u"Order", k.order},
               {u"Options", 1},             {u"Selectability", k.selectability}, {u"FixtureHeight", k.height},
               {u"FixtureInner", k.inner},  {u"FixtureNoWindow", k.noWindow}};
  // Each value goes in as exactly 4 bytes; ReadDword falls back to its default for any other size.
  for (const auto& w : words) RegSetValueExW(key, w.name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&w.value), 4);
  RegCloseKey(key);
}

// Changes only the height the item will report. The screen sees it only when it next asks the item
// whether it changed.
void SetHeight(const char16_t* name, DWORD height) {
  const std::u16string path = std::u16string(TODAY_ITEMS_KEY) + u"\\" + name;
  HKEY key = nullptr;
  RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, 0, &key);
  RegSetValueExW(key, u"FixtureHeight", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&height), 4);
  RegCloseKey(key);
}

// Each call returns what the fixture library has logged since the previous call, so a call with no
// check empties the log. It gives "(no fixture)" when the library or its export is absent, and the
// comparison then fails instead of crashing.
std::string TakeLog() {
  // GetModuleHandleW loads nothing, so this finds the library only while the screen or the test
  // holds it.
  HMODULE fixture = GetModuleHandleW(u"fixture_item.dll");
  auto take = ProcAs<const char* (*)()>(GetProcAddressW(fixture, u"FixtureTakeLog"));
  return take ? take() : "(no fixture)";
}

// Screen coordinates, so the result can be compared with the work area and with other windows.
RECT ScreenRectOf(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return r;
}

class TodayScreenTest : public ::testing::Test {
 protected:
  // The keys are written before any test makes its screen. Of the seven, only B (order 10) and A
  // (order 20) end up shown.
  void SetUp() override {
    // B first by its order; C disabled; D not a custom item; E's library is missing, F's has no
    // item export, G's item shows no window.
    const ItemKey keys[] = {
        {u"A", u"fixture_item.dll", tlitCustom, 1, 20, 2, 30, 0, 0},
        {u"B", u"\\Program Files\\Zonbrel\\fixture_item.dll", tlitCustom, 1, 10, 2, 40, 1, 0},
        {u"C", u"fixture_item.dll", tlitCustom, 0, 5, 2, 20, 0, 0},
        {u"D", u"fixture_item.dll", tlitTasks, 1, 6, 2, 20, 0, 0},
        {u"E", u"\\nowhere\\item.dll", tlitCustom, 1, 7, 2, 20, 0, 0},
        {u"F", u"fixture_plain.dll", tlitCustom, 1, 8, 2, 20, 0, 0},
        {u"G", u"fixture_item.dll", tlitCustom, 1, 9, 2, 20, 0, 1},
    };
    for (const ItemKey& k : keys) WriteItem(k);
  }
  // Destroying the screen runs its WM_DESTROY, which unloads every item's window and library; the
  // pump lets anything posted meanwhile run out.
  void TearDown() override {
    if (screen_ && IsWindow(screen_)) DestroyWindow(screen_);
    Pump();
  }

  // Names in stacking order, which is the ReadItems order of the items that loaded.
  std::vector<std::u16string> ShownNames() {
    std::vector<std::u16string> names;
    for (TODAYLISTITEM* item : zb::today::ShownItems(screen_)) names.push_back(item->szName);
    return names;
  }
  // Null for a name the screen does not show.
  HWND ItemWindow(const char16_t* name) {
    for (TODAYLISTITEM* item : zb::today::ShownItems(screen_))
      if (std::u16string_view(item->szName) == name) return item->hwndCustom;
    return nullptr;
  }
  // Sends straight to the screen's procedure, so the key arrives whether or not the screen has the
  // focus.
  void Key(WPARAM key) {
    SendMessageW(screen_, WM_KEYDOWN, key, 0);
    Pump();
  }

  zb::testing::TestDevice device_;
  HWND screen_ = nullptr;
};

// The screen has no frame, so its client area is the work area. B (40) sits at the top and A (30)
// directly below it, from work.top to work.top + 40 and then on to work.top + 70.
TEST_F(TodayScreenTest, EnabledCustomItemsLoadInTheirOrderAndStackAsHighAsTheySay) {
  screen_ = zb::today::CreateTodayScreen();
  ASSERT_NE(screen_, nullptr);
  EXPECT_EQ(ShownNames(), (std::vector<std::u16string>{u"B", u"A"}));
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const RECT shown = ScreenRectOf(screen_);
  EXPECT_TRUE(EqualRect(&work, &shown)) << "the screen covers the work area";
  const RECT b = ScreenRectOf(ItemWindow(u"B")), a = ScreenRectOf(ItemWindow(u"A"));
  EXPECT_EQ(b.top, work.top);
  EXPECT_EQ(b.bottom - b.top, 40);
  EXPECT_EQ(a.top, b.bottom);
  EXPECT_EQ(a.bottom - a.top, 30);
  // Layout gives every item the client's full width.
  EXPECT_EQ(a.right - a.left, work.right - work.left);
  // The screen takes heights only from cyp, so 40 here shows that the library filled in the record
  // it was handed.
  EXPECT_EQ(zb::today::ShownItems(screen_)[0]->cyp, 40u) << "the item wrote its height into its record";
}

// The device's desktop follows a turn of the screen both ways: it covers the new work area, its
// items span its width and its bar lies along the new screen's foot.
TEST_F(TodayScreenTest, ATurnOfTheScreenTakesTheDesktopWithItsItemsAndBarToTheNewScreen) {
  screen_ = zb::today::CreateTodayScreen();
  ASSERT_NE(screen_, nullptr);
  // Turns the screen a quarter and back, so both directions are checked and the device ends
  // upright for later tests.
  for (const DWORD orientation : {DWORD{DMDO_90}, DWORD{DMDO_0}}) {
    SCOPED_TRACE(orientation);
    ASSERT_EQ(zb::testing::TurnScreen(orientation), DISP_CHANGE_SUCCESSFUL);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The desktop follows a turn through messages, so the test pumps until the rectangle matches
    // rather than checking once.
    EXPECT_TRUE(PumpUntil([&] {
      const RECT shown = ScreenRectOf(screen_);
      return EqualRect(&work, &shown) != FALSE;
    })) << "the desktop covers the new work area";
    const RECT a = ScreenRectOf(ItemWindow(u"A"));
    // WM_SIZE lays the items out again at the new client width.
    EXPECT_EQ(a.right - a.left, work.right - work.left) << "an item spans the desktop";
    // TrayBarRect maps the bar from client to screen coordinates, so it can be compared with the
    // screen metrics.
    const RECT bar = zb::today::TrayBarRect(screen_);
    EXPECT_EQ(bar.bottom, GetSystemMetrics(SM_CYSCREEN)) << "the bar lies along the screen's foot";
    EXPECT_EQ(bar.right - bar.left, GetSystemMetrics(SM_CXSCREEN));
  }
}

// The refresh timer is set at creation with a 2000 ms period. Advancing 1999 ms leaves it one
// short, and the next 1 ms makes it due.
TEST_F(TodayScreenTest, AnItemThatChangesIsLaidOutAgainAtTheNextRefresh) {
  zb::testing::TakeOverClock(1000);
  screen_ = zb::today::CreateTodayScreen();
  ASSERT_NE(screen_, nullptr);
  SetHeight(u"B", 55);
  zb::testing::AdvanceClock(1999);
  Pump();
  EXPECT_EQ(ScreenRectOf(ItemWindow(u"B")).bottom - ScreenRectOf(ItemWindow(u"B")).top, 40) << "not asked yet";
  zb::testing::AdvanceClock(1);
  Pump();
  const RECT b = ScreenRectOf(ItemWindow(u"B")), a = ScreenRectOf(ItemWindow(u"A"));
  EXPECT_EQ(b.bottom - b.top, 55);
  // Layout stacks from the top again, so A's top follows B's new bottom at 55.
  EXPECT_EQ(a.top, b.bottom) << "the next item moved down";
  zb::testing::ReleaseClock();
}

// TODAYM_GETCOLOR passes every id to ThemeColour. The last id is one the screen is expected to
// answer with CLR_INVALID.
TEST_F(TodayScreenTest, ColoursAndTheBackgroundUnderAnItemAreTheScreens) {
  screen_ = zb::today::CreateTodayScreen();
  ASSERT_NE(screen_, nullptr);
  const struct {
    DWORD id;
    COLORREF colour;
  } colours[] = {{TODAYCOLOR_TEXT, zb::today::ThemeColour(TODAYCOLOR_TEXT)},
                 {TODAYCOLOR_HIGHLIGHT, GetSysColor(COLOR_HIGHLIGHT)},
                 {TODAYCOLOR_HIGHLIGHTEDTEXT, GetSysColor(COLOR_HIGHLIGHTTEXT)},
                 {0x10000099, CLR_INVALID}};
  for (const auto& c : colours)
    EXPECT_EQ(static_cast<COLORREF>(SendMessageW(screen_, TODAYM_GETCOLOR, c.id, 0)), c.colour) << std::hex << c.id;
  // Without this, the first row could pass with both sides CLR_INVALID.
  EXPECT_NE(zb::today::ThemeColour(TODAYCOLOR_TEXT), CLR_INVALID);

  // A's background, drawn through the message at A's own coordinates, is the screen's at A's
  // place (B above it is 40 high).
  const int width = 50, height = 30;
  // Draws into a 32-bit top-down DIB (the negative height keeps row 0 at the top), `width` wide
  // and `rows` high. It then samples every 9th column and 7th row of `height` rows starting at row
  // `top`: 6 by 5, or 30 pixels.
  auto sample = [&](auto drawInto, int top, int rows) {
    HDC screenDc = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screenDc);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -rows, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    // A memory bitmap, so GetPixel reads what was drawn here and not what is on the screen.
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    drawInto(dc);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < height; y += 7)
      for (int x = 0; x < width; x += 9) pixels.push_back(GetPixel(dc, x, y + top));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screenDc);
    return pixels;
  };
  // A's background, drawn at A's own origin through the message, against the screen's background
  // drawn 70 rows high and sampled from row 40 down, where A sits under B. They match only if
  // DrawBackground offsets by the item's place.
  const std::vector<COLORREF> underA = sample(
      [&](HDC dc) {
        TODAYDRAWWATERMARKINFO info{dc, RECT{0, 0, width, height}, ItemWindow(u"A")};
        // The screen answers 1 whenever the info carries a DC.
        EXPECT_EQ(SendMessageW(screen_, TODAYM_DRAWWATERMARK, 0, reinterpret_cast<LPARAM>(&info)), 1);
      },
      0, height);
  const std::vector<COLORREF> shifted =
      sample([&](HDC dc) { zb::today::DrawBackground(screen_, dc, RECT{0, 0, width, 40 + height}, screen_); }, 40, 40 + height);
  EXPECT_EQ(underA, shifted);
  EXPECT_EQ(underA.front(), RGB(232, 238, 248)) << "the screen's light ground";
}

TEST_F(TodayScreenTest, KeysMoveTheSelectionThroughAndBetweenItems) {
  screen_ = zb::today::CreateTodayScreen();
  ASSERT_NE(screen_, nullptr);
  // Empties what loading and the first refresh logged, so each step sees only its own lines.
  TakeLog();
  // A log line names the item, then the message, then the key code from wParam: 40 is down, 39
  // right, 38 up.
  const struct {
    WPARAM key;
    const char* told;
    const char16_t* selected;
  } steps[] = {
      {VK_DOWN, "B received 40\n", u"B"},
      {VK_DOWN, "B navigation 40 kept\n", u"B"},  // B keeps one key for itself
      {VK_DOWN, "B navigation 40 let go\nB lost\nA received 40\n", u"A"},
      {VK_DOWN, "A navigation 40 let go\n", u"A"},  // nothing below A
      {VK_RIGHT, "A navigation 39 let go\n", u"A"},
      {VK_RETURN, "A action\n", u"A"},
      {VK_UP, "A navigation 38 let go\nA lost\nB received 38\n", u"B"},
  };
  for (const auto& step : steps) {
    Key(step.key);
    EXPECT_EQ(TakeLog(), step.told) << step.key;
    EXPECT_EQ(zb::today::SelectedItem(screen_), ItemWindow(step.selected)) << step.key;
  }
  // An item that was tapped takes the selection itself.
  PostMessageW(screen_, TODAYM_TOOKSELECTION, reinterpret_cast<WPARAM>(ItemWindow(u"A")), 0);
  Pump();
  EXPECT_EQ(TakeLog(), "B lost\nA received 0\n");
  EXPECT_EQ(zb::today::SelectedItem(screen_), ItemWindow(u"A"));
}

// Records the lParam of callbacks for icon id 3 alone. The vector comes from GWL_USERDATA, which
// stays null until the test sets it.
LRESULT CALLBACK TrayOwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP + 5) {
    auto* heard = reinterpret_cast<std::vector<LPARAM>*>(GetWindowLongW(window, GWL_USERDATA));
    if (heard && wParam == 3) heard->push_back(lParam);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// A 16 by 16 solid red icon. The all-black mask makes every pixel opaque, so the middle pixel
// shows the colour bitmap's red.
HICON MakeIcon() {
  HDC screen = GetDC(nullptr);
  HBITMAP colour = CreateCompatibleBitmap(screen, 16, 16);
  HBITMAP mask = CreateCompatibleBitmap(screen, 16, 16);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, colour);
  RECT all{0, 0, 16, 16};
  HBRUSH red = CreateSolidBrush(RGB(200, 20, 20));
  FillRect(dc, &all, red);
  SelectObject(dc, mask);
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  ICONINFO info{TRUE, 0, 0, mask, colour};
  HICON icon = CreateIconIndirect(&info);
  // CreateIconIndirect copies the bitmaps, so the brush and both bitmaps can go once the icon
  // exists.
  DeleteObject(red);
  DeleteObject(colour);
  DeleteObject(mask);
  return icon;
}

TEST_F(TodayScreenTest, TrayIconsShowOnTheScreensBarAndTheirTapsReachTheirOwner) {
  WNDCLASSW klass{};
  klass.lpfnWndProc = TrayOwnerProc;
  klass.lpszClassName = u"TrayOwner";
  RegisterClassW(&klass);
  // A hidden 1 by 1 popup that exists only to receive the tray's callback messages.
  HWND owner = CreateWindowExW(0, u"TrayOwner", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  std::vector<LPARAM> heard;
  SetWindowLongW(owner, GWL_USERDATA, reinterpret_cast<LONG_PTR>(&heard));
  screen_ = zb::today::CreateTodayScreen();
  ASSERT_NE(screen_, nullptr);
  NOTIFYICONDATA data{};
  data.cbSize = sizeof data;
  data.hWnd = owner;
  data.uID = 3;
  data.uFlags = NIF_MESSAGE | NIF_ICON;
  data.uCallbackMessage = WM_APP + 5;
  data.hIcon = MakeIcon();
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
  DestroyIcon(data.hIcon);  // the tray keeps its own copy
  RECT icon{};
  // The bar picks up tray changes on its 500 ms timer and records its icons only while painting,
  // so the rectangle stays empty until a paint after the add.
  ASSERT_TRUE(PumpUntil([&] {
    icon = zb::today::TrayIconRect(screen_, owner, 3);
    return !IsRectEmpty(&icon);
  }));
  const RECT bar = zb::today::TrayBarRect(screen_);
  EXPECT_EQ(bar.bottom, GetSystemMetrics(SM_CYSCREEN)) << "the bar lies along the screen's foot";
  EXPECT_TRUE(icon.top >= bar.top && icon.bottom <= bar.bottom);
  // The icon is drawn as it looks: red where it is red.
  Pump();
  HDC dc = GetDC(nullptr);
  const COLORREF middle = GetPixel(dc, (icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2);
  ReleaseDC(nullptr, dc);
  // Loose thresholds accept a red that was scaled or blended rather than an exact RGB(200, 20,
  // 20).
  EXPECT_TRUE(GetRValue(middle) > 150 && GetGValue(middle) < 60 && GetBValue(middle) < 60) << std::hex << middle;

  // The centre of the icon in screen coordinates. The stylus lift reaches the screen as
  // WM_LBUTTONUP, and TrayBar::Tap hands it to the tray.
  const POINT at{(icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2};
  zb::input::Deliver({zb::input::Kind::StylusDown, at.x, at.y});
  zb::input::Deliver({zb::input::Kind::StylusUp, at.x, at.y});
  // Waits for both callbacks before comparing, so a partial list does not fail early.
  ASSERT_TRUE(PumpUntil([&] { return heard.size() >= 2; }));
  EXPECT_EQ(heard, (std::vector<LPARAM>{WM_LBUTTONDOWN, WM_LBUTTONUP}));

  // The owner's end takes its icon off the bar.
  DestroyWindow(owner);
  // TrayIconRect returns an all-zero rectangle once the icon is gone from the last paint. The bar
  // notices the removal on its timer and then repaints.
  EXPECT_TRUE(PumpUntil([&] {
    Pump();
    return zb::today::TrayIconRect(screen_, owner, 3).right == 0;
  }));
}

TEST_F(TodayScreenTest, AnItemsOptionsDialogRunsWithItsRecord) {
  HMODULE fixture = LoadLibraryW(u"fixture_item.dll");  // its log lives on past the dialog
  TakeLog();
  // ReadItems(false) also lists disabled items, though only A is opened here.
  for (const TODAYLISTITEM& item : zb::today::ReadItems(false)) {
    if (std::u16string_view(item.szName) == u"A") {
      EXPECT_EQ(zb::today::ShowOptions(nullptr, item), 7);
    }
  }
  EXPECT_EQ(TakeLog(), "options A\n");
  FreeLibrary(fixture);
  // A record with nothing but a DLL path: the library loads, but it has no options ordinal.
  TODAYLISTITEM plain{};
  wcscpy(plain.szDLLPath, u"fixture_plain.dll");
  EXPECT_EQ(zb::today::ShowOptions(nullptr, plain), -1) << "no options procedure";
}

TEST_F(TodayScreenTest, RegisteringALibraryRunsItsRegistrationThroughTheRegistrar) {
  ASSERT_EQ(zb::today::RegisterLibrary(u"fixture_item.dll", false), S_OK);
  bool found = false;
  // The registered item is disabled, so only a read that keeps disabled items finds it.
  for (const TODAYLISTITEM& item : zb::today::ReadItems(false)) {
    if (std::u16string_view(item.szName) != u"Fixture") continue;
    found = true;
    EXPECT_EQ(std::u16string(item.szDLLPath), u"\\Program Files\\Zonbrel\\fixture_item.dll");
    EXPECT_EQ(item.tlit, tlitCustom);
    EXPECT_FALSE(item.fEnabled);
  }
  EXPECT_TRUE(found);
  // This library loads, so the error is the one RegisterLibrary gives for a missing export.
  EXPECT_EQ(zb::today::RegisterLibrary(u"fixture_plain.dll", false), HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND));
  // The file does not exist, so the result comes from the loader's own error.
  EXPECT_EQ(zb::today::RegisterLibrary(u"\\nowhere.dll", false), HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
}

}  // namespace
