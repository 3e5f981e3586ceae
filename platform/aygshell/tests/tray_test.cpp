// The device's tray as the shell keeps it: icons listed in the order they came with their callback
// message and tip, changed and taken away by Shell_NotifyIcon, gone with their owner window, and
// drawn again, from the kept pixels, exactly as the icon itself draws; the navigation bar shows
// them except while the Today screen, which has a bar of its own for them, is in front.
#include <gtest/gtest.h>

#include <string>

#include "aygshell/shell_state.h"
#include "aygshell/tray_store.h"
#include "coredll/tests/support.h"
#include "shell_support.h"

namespace {

using namespace stest;

// A 16 x 16 icon: a blue square with a clear border of 3 pixels and a white dot in its middle.
HICON MakeIcon() {
  HDC screen = GetDC(nullptr);
  HBITMAP colour = CreateCompatibleBitmap(screen, 16, 16);
  HBITMAP mask = CreateBitmap(16, 16, 1, 1, nullptr);
  HDC dc = CreateCompatibleDC(screen);
  const RECT all{0, 0, 16, 16}, inner{3, 3, 13, 13}, dot{7, 7, 9, 9};
  HGDIOBJ old = SelectObject(dc, colour);
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(dc, &inner, blue);
  FillRect(dc, &dot, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SelectObject(dc, mask);
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  FillRect(dc, &inner, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  ICONINFO info{TRUE, 0, 0, mask, colour};
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(blue);
  DeleteObject(colour);
  DeleteObject(mask);
  return icon;
}

// What `draw` leaves on a 16 x 16 picture filled with `fill` first.
template <class Draw>
std::vector<uint32_t> Drawn(COLORREF fill, Draw draw) {
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 16, -16, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HBRUSH brush = CreateSolidBrush(fill);
  const RECT all{0, 0, 16, 16};
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  draw(dc);
  const auto* p = static_cast<const uint32_t*>(bits);
  std::vector<uint32_t> out(p, p + 256);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return out;
}

class TrayTest : public ShellTest {
 protected:
  // An icon of the sink window's; with a callback message and a tip when given.
  NOTIFYICONDATA Data(UINT id, UINT message = 0, const char16_t* tip = nullptr) {
    NOTIFYICONDATA data{};
    data.cbSize = sizeof data;
    data.hWnd = sink_;
    data.uID = id;
    data.uFlags = (message ? NIF_MESSAGE : 0) | (tip ? NIF_TIP : 0);
    data.uCallbackMessage = message;
    if (tip) wcscpy(data.szTip, tip);
    return data;
  }
};

TEST_F(TrayTest, IconsAreListedInTheirOrderWithWhatWasLastSaidOfThem) {
  NOTIFYICONDATA first = Data(7, kTrayMessage, u"First");
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &first));
  NOTIFYICONDATA second = Data(2, kTrayMessage + 1);
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &second));
  second.uCallbackMessage = kTrayMessage + 2;
  ASSERT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &second));

  std::vector<zb::shell::tray::Entry> icons = zb::shell::tray::Icons();
  ASSERT_EQ(icons.size(), 2u);
  EXPECT_EQ(icons[0].id, 7u);
  EXPECT_EQ(icons[0].message, kTrayMessage);
  EXPECT_EQ(icons[0].tip, u"First");
  EXPECT_FALSE(icons[0].hasIcon);
  EXPECT_EQ(icons[1].id, 2u);
  EXPECT_EQ(icons[1].message, kTrayMessage + 2) << "the message as modified";

  ASSERT_TRUE(Shell_NotifyIcon(NIM_DELETE, &first));
  icons = zb::shell::tray::Icons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].id, 2u);
}

TEST_F(TrayTest, AnIconGoesWithItsOwnerWindow) {
  HWND other = CreateWindowExW(0, u"ShellSink", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  NOTIFYICONDATA data = Data(1);
  data.hWnd = other;
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
  EXPECT_EQ(zb::shell::tray::Icons().size(), 1u);
  DestroyWindow(other);
  EXPECT_TRUE(zb::shell::tray::Icons().empty());
  EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &data)) << "gone already";
}

// An icon is its owner's program's: another program neither changes its callback and tip, nor
// takes it away, nor adds one for a window of this program.
TEST_F(TrayTest, AnotherProgramNeitherChangesNorTakesAwayThisProgramsIcon) {
  NOTIFYICONDATA data = Data(4, kTrayMessage, u"Mine");
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
  const std::string owner = std::to_string(reinterpret_cast<uintptr_t>(sink_));
  for (const char* id : {"4", "5"}) {
    const pid_t helper = zb::testing::SpawnHelper({"touch-icon", owner, id}, "aygshell_helper");
    EXPECT_EQ(zb::testing::ReapHelper(helper), 0) << "calls taken on icon " << id << " of another program";
  }
  const std::vector<zb::shell::tray::Entry> icons = zb::shell::tray::Icons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].id, 4u);
  EXPECT_EQ(icons[0].message, kTrayMessage) << "the callback this program gave";
  EXPECT_EQ(icons[0].tip, u"Mine");
  EXPECT_TRUE(Shell_NotifyIcon(NIM_DELETE, &data)) << "this program's own to take away";
}

TEST_F(TrayTest, AKeptIconDrawsAsTheIconItselfOverAnyBackground) {
  HICON icon = MakeIcon();
  ASSERT_NE(icon, nullptr);
  NOTIFYICONDATA data = Data(4);
  data.uFlags = NIF_ICON;
  data.hIcon = icon;
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
  for (COLORREF fill : {RGB(0, 0, 0), RGB(255, 255, 255), RGB(30, 140, 60)}) {
    const auto original = Drawn(fill, [&](HDC dc) { DrawIconEx(dc, 0, 0, icon, 16, 16, 0, nullptr, DI_NORMAL); });
    const auto kept = Drawn(fill, [&](HDC dc) { EXPECT_TRUE(zb::shell::tray::Draw(dc, RECT{0, 0, 16, 16}, sink_, 4)); });
    EXPECT_EQ(kept, original) << std::hex << fill;
    EXPECT_NE(original[0], original[8 * 16 + 5]) << "border and square differ";
  }
  DestroyIcon(icon);
  // An icon taken away leaves nothing to draw.
  data.hIcon = nullptr;
  ASSERT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &data));
  Drawn(RGB(0, 0, 0), [&](HDC dc) { EXPECT_FALSE(zb::shell::tray::Draw(dc, RECT{0, 0, 16, 16}, sink_, 4)); });
  EXPECT_FALSE(zb::shell::tray::Icons().front().hasIcon);
}

TEST_F(TrayTest, TheNavigationBarLeavesTheIconsToTheTodayScreenWhileItIsInFront) {
  NOTIFYICONDATA data = Data(5);
  data.uFlags = NIF_MESSAGE;
  data.uCallbackMessage = kTrayMessage;
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
  ASSERT_TRUE(PumpUntil([&] {
    const RECT r = zb::shell::TrayIconRect(sink_, 5);
    return !IsRectEmpty(&r);
  })) << "on the bar while the sink is in front";
  WNDCLASSW klass{};
  klass.lpfnWndProc = DefWindowProcW;
  klass.lpszClassName = zb::shell::kTodayScreenClass;
  RegisterClassW(&klass);
  HWND today = CreateWindowExW(0, zb::shell::kTodayScreenClass, u"Today", WS_POPUP | WS_VISIBLE, 0, 26, 240, 294,
                               nullptr, nullptr, nullptr, nullptr);
  SetForegroundWindow(today);
  EXPECT_TRUE(PumpUntil([&] {
    const RECT r = zb::shell::TrayIconRect(sink_, 5);
    return IsRectEmpty(&r) != FALSE;
  })) << "not while the Today screen is in front";
  DestroyWindow(today);
  SetForegroundWindow(sink_);
  EXPECT_TRUE(PumpUntil([&] {
    const RECT r = zb::shell::TrayIconRect(sink_, 5);
    return !IsRectEmpty(&r);
  })) << "back when it has gone";
}

}  // namespace
