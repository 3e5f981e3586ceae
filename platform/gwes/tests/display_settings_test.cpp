// The display's orientation: a query answers the orientations and the one now; a quarter turn
// swaps the screen's width and height, for the metrics, the work area and the screen's picture,
// and every top-level window hears WM_SETTINGCHANGE with SETTINGCHANGE_RESET; turning to the
// orientation it has changes nothing and tells nobody; bad records are refused.
#include <gtest/gtest.h>
#include <windows.h>
#include <winuser_display.h>

#include <vector>

#include "gwes/drawing/gdi_host.h"
#include "testing/test_device.h"

namespace {

// Holds every WM_SETTINGCHANGE wParam the listener hears, in order; the test clears it before each
// step so each check sees only that step's notices.
std::vector<WPARAM>& Heard() {
  static std::vector<WPARAM> heard;
  return heard;
}

// Records WM_SETTINGCHANGE and leaves all handling to DefWindowProcW.
LRESULT CALLBACK Listener(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTINGCHANGE) Heard().push_back(wParam);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Dispatches queued messages until none remain, so queued notices reach the listener before
// Heard() is checked.
void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// Builds a DEVMODEW with only the given fields marked and dmSize set to the full structure, which
// one refused case below shrinks.
DEVMODEW Mode(DWORD fields, DWORD orientation = DMDO_0) {
  DEVMODEW mode{};
  mode.dmSize = sizeof mode;
  mode.dmFields = fields;
  mode.dmDisplayOrientation = orientation;
  return mode;
}

TEST(DisplaySettings, AQuarterTurnSwapsTheScreenAndTellsEveryTopLevelWindow) {
  zb::testing::TestDevice device;
  WNDCLASSW klass{};
  klass.lpfnWndProc = Listener;
  klass.lpszClassName = u"DisplayListener";
  ASSERT_NE(RegisterClassW(&klass), 0);
  HWND window = CreateWindowExW(0, u"DisplayListener", u"", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr,
                                nullptr);
  ASSERT_NE(window, nullptr);
  // Cleared once the window exists, so only notices caused by the orientation changes count.
  Heard().clear();

  DEVMODEW query = Mode(DM_DISPLAYQUERYORIENTATION);
  // With DM_DISPLAYQUERYORIENTATION and CDS_TEST nothing changes; dmDisplayOrientation comes back
  // as the mask of supported orientations, upright and a quarter turn.
  EXPECT_EQ(ChangeDisplaySettingsEx(nullptr, &query, nullptr, CDS_TEST, nullptr), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(query.dmDisplayOrientation, static_cast<DWORD>(DMDO_0 | DMDO_90));
  // Starting with a value that is no orientation shows that the query really overwrote the field
  // with the current one.
  DEVMODEW now = Mode(DM_DISPLAYORIENTATION, 99);
  EXPECT_EQ(ChangeDisplaySettingsEx(nullptr, &now, nullptr, CDS_TEST, nullptr), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(now.dmDisplayOrientation, static_cast<DWORD>(DMDO_0)) << "upright";

  DEVMODEW turn = Mode(DM_DISPLAYORIENTATION, DMDO_90);
  // CDS_RESET applies the turn: the 240 by 320 screen becomes 320 by 240.
  ASSERT_EQ(ChangeDisplaySettingsEx(nullptr, &turn, nullptr, CDS_RESET, nullptr), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 320);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 240);
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work.right, 320) << "the work area spans the turned screen";
  EXPECT_EQ(work.bottom, 240);
  EXPECT_EQ(zb::gdi::CurrentScreenMode().width, 320) << "and so does the screen's picture";
  Pump();
  // Exactly one notice, SETTINGCHANGE_RESET, reaches the single top-level window.
  EXPECT_EQ(Heard(), std::vector<WPARAM>{SETTINGCHANGE_RESET});
  now = Mode(DM_DISPLAYORIENTATION);
  ChangeDisplaySettingsEx(nullptr, &now, nullptr, CDS_TEST, nullptr);
  EXPECT_EQ(now.dmDisplayOrientation, static_cast<DWORD>(DMDO_90));

  Heard().clear();
  DEVMODEW again = Mode(DM_DISPLAYORIENTATION, DMDO_270);
  // DMDO_270 is accepted, but the screen stays 320 by 240, so no notice is sent.
  EXPECT_EQ(ChangeDisplaySettingsEx(nullptr, &again, nullptr, CDS_RESET, nullptr), DISP_CHANGE_SUCCESSFUL);
  Pump();
  EXPECT_TRUE(Heard().empty()) << "the other quarter turn has the same shape: nothing changed";

  DEVMODEW back = Mode(DM_DISPLAYORIENTATION, DMDO_0);
  // Back upright, the width returns to 240 and one notice is sent again.
  ASSERT_EQ(ChangeDisplaySettingsEx(nullptr, &back, nullptr, CDS_RESET, nullptr), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 240);
  Pump();
  EXPECT_EQ(Heard(), std::vector<WPARAM>{SETTINGCHANGE_RESET});

  DEVMODEW odd = Mode(DM_DISPLAYORIENTATION, 3);
  EXPECT_EQ(ChangeDisplaySettingsEx(nullptr, &odd, nullptr, CDS_RESET, nullptr), DISP_CHANGE_BADMODE);
  DEVMODEW small = Mode(DM_DISPLAYORIENTATION, DMDO_90);
  // A dmSize of 8 is far smaller than the structure, and a null record gives nothing to read; both
  // are refused as bad parameters.
  small.dmSize = 8;
  EXPECT_EQ(ChangeDisplaySettingsEx(nullptr, &small, nullptr, CDS_RESET, nullptr), DISP_CHANGE_BADPARAM);
  EXPECT_EQ(ChangeDisplaySettingsEx(nullptr, nullptr, nullptr, CDS_RESET, nullptr), DISP_CHANGE_BADPARAM);
  // None of the refused calls changed the width set by the return to upright.
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 240) << "nothing refused changed the screen";
  DestroyWindow(window);
  UnregisterClassW(u"DisplayListener", nullptr);
}

}  // namespace
