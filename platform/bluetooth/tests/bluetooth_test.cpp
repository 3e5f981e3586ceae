// The Bluetooth stand-in: the "BAG0:" driver present or absent by the profile and what its
// control codes do to the route, the headset's hardware-state values, the stack's ROM library
// file, and the headphone buttons clicked on the media player's window at the skin's buttons.
#include <gtest/gtest.h>
#include <windows.h>
#include <winioctl.h>

#include <fstream>

#include "bluetooth/test_bluetooth.h"
#include "testing/test_device.h"

namespace zb::bluetooth {
namespace {

class Bluetooth : public ::testing::Test {
 protected:
  void SetUp() override { device_.WriteProfile("[libraries]\nbthag = present\n"); }
  static BOOL Control(DWORD code) {
    HANDLE gateway = CreateFileW(u"BAG0:", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (gateway == INVALID_HANDLE_VALUE) return FALSE;
    DWORD returned = 7;
    const BOOL ok = DeviceIoControl(gateway, code, nullptr, 0, nullptr, 0, &returned, nullptr);
    EXPECT_EQ(returned, 0u);
    CloseHandle(gateway);
    return ok;
  }
  zb::testing::TestDevice device_;
};

TEST_F(Bluetooth, TheGatewayIsThereOnlyWhenTheProfileSaysSo) {
  HANDLE gateway = CreateFileW(u"BAG0:", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(gateway, INVALID_HANDLE_VALUE);
  CloseHandle(gateway);
  EXPECT_EQ(CreateFileW(u"BAG1:", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE) << "one gateway";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEV_NOT_EXIST));
  EXPECT_EQ(CreateFileW(u"XYZ0:", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  device_.WriteProfile("[libraries]\nbthag = absent\n");
  EXPECT_EQ(CreateFileW(u"BAG0:", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_FALSE(DeviceIoControl(reinterpret_cast<HANDLE>(0x1234), 1, nullptr, 0, nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(Bluetooth, ControlCodesMoveTheSoundWhileAHeadsetIsConnected) {
  struct Step {
    const char* name;
    int connect;  // -1 leaves the headset as it is
    DWORD code;
    BOOL ok;
    Route route;
  };
  const Step steps[] = {
      {"no headset: the sound stays", -1, 1, FALSE, Route::kDevice},
      {"a headset takes it", 1, 1, TRUE, Route::kHeadset},
      {"code 2 brings it back", -1, 2, TRUE, Route::kDevice},
      {"and 1 again", -1, 1, TRUE, Route::kHeadset},
      {"an unknown code changes nothing", -1, 3, FALSE, Route::kHeadset},
      {"a disconnect drops the link", 0, 2, TRUE, Route::kDevice},
  };
  for (const Step& s : steps) {
    if (s.connect >= 0) ConnectHeadset(s.connect == 1);
    EXPECT_EQ(Control(s.code), s.ok) << s.name;
    EXPECT_EQ(CurrentRoute(), s.route) << s.name;
  }
  EXPECT_EQ(ControlLog(), (std::vector<unsigned>{1, 1, 2, 1, 2})) << "the codes the driver took";
}

TEST_F(Bluetooth, TheHeadsetIsInTheHardwareStateValues) {
  EXPECT_FALSE(HeadsetConnected());
  ConnectHeadset(true);
  EXPECT_TRUE(HeadsetConnected());
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", 0, 0, &key), ERROR_SUCCESS);
  DWORD value = 0, size = sizeof value;
  RegQueryValueExW(key, u"Bluetooth", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
  EXPECT_EQ(value & 0x10, 0x10u);
  RegCloseKey(key);
  ConnectHeadset(false);
  EXPECT_FALSE(HeadsetConnected());
}

TEST_F(Bluetooth, TheStacksLibraryIsAFileOfTheDevice) {
  EXPECT_NE(GetFileAttributesW(u"\\Windows\\BTCEAVIF.DLL"), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(GetFileAttributesW(u"\\Windows\\BTCEAVIF.DLL") & FILE_ATTRIBUTE_INROM, 0u);
  EXPECT_EQ(GetFileAttributesW(u"\\Windows\\nosuchlib.dll"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesW(u"\\Other\\btceavif.dll"), INVALID_FILE_ATTRIBUTES);
  device_.WriteProfile("[libraries]\nbtceavif = absent\n");
  EXPECT_EQ(GetFileAttributesW(u"\\Windows\\BTCEAVIF.DLL"), INVALID_FILE_ATTRIBUTES);
}

std::vector<LPARAM> g_clicks;
LRESULT CALLBACK RecordClicks(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP) g_clicks.push_back(message == WM_LBUTTONDOWN ? lParam : -lParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(Bluetooth, HeadphoneButtonsClickTheSkinsButtonsOnThePlayersWindow) {
  EXPECT_FALSE(PressHeadphoneButton(u"Next")) << "no media player window";
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = RecordClicks;
  windowClass.lpszClassName = u"WMP for Mobile Devices";
  RegisterClassW(&windowClass);
  HWND player = CreateWindowExW(0, u"WMP for Mobile Devices", u"Windows Media", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(player, nullptr);
  EXPECT_FALSE(PressHeadphoneButton(u"Next")) << "no skin";
  CreateDirectoryW(u"\\Skins", nullptr);
  std::ofstream(device_.Host("Skins/test.skn"), std::ios::binary)
      << "[Other]\r\nnext NA 1,1,1,1\r\n[ Buttons ]\r\n  Next   NA  128,32,32,32\r\n\tPREV NA 64,32,10,20\r\n[End]\r\nmute NA 0,0,2,2\r\n";
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows Media Player\\Parameters", 0, nullptr, 0, 0, nullptr, &key,
                  nullptr);
  const char16_t dir[] = u"\\Skins\\", file[] = u"test.skn";
  RegSetValueExW(key, u"SkinDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(dir), sizeof dir);
  RegSetValueExW(key, u"SkinFile", 0, REG_SZ, reinterpret_cast<const BYTE*>(file), sizeof file);
  RegCloseKey(key);
  EXPECT_TRUE(PressHeadphoneButton(u"Next"));
  EXPECT_TRUE(PressHeadphoneButton(u"prev"));
  EXPECT_FALSE(PressHeadphoneButton(u"Mute")) << "outside the button section";
  EXPECT_EQ(g_clicks, (std::vector<LPARAM>{(48 << 16) | 144, -((48 << 16) | 144), (42 << 16) | 69, -((42 << 16) | 69)}));
  DestroyWindow(player);
}

}  // namespace
}  // namespace zb::bluetooth
