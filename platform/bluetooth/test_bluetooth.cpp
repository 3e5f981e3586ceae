// The Bluetooth test interface (see test_bluetooth.h). The button press reads the media player's
// skin the way the stack does: its registry settings name the file, and the file's button
// section gives each button's rectangle, whose centre is clicked.
#include "bluetooth/test_bluetooth.h"

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

#include "device/paths.h"
#include "device/text.h"

namespace zb::bluetooth {
namespace {

constexpr char16_t kHardwareKey[] = u"System\\State\\Hardware";
constexpr char16_t kPlayerKey[] = u"SOFTWARE\\Microsoft\\Windows Media Player\\Parameters";

DWORD ReadHardware(HKEY key, const char16_t* name) {
  DWORD value = 0, size = sizeof value, type = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS) value = 0;
  return value;
}

std::u16string PlayerValue(HKEY key, const char16_t* name) {
  WCHAR text[MAX_PATH] = {};
  DWORD size = sizeof text - sizeof(WCHAR), type = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS || type != REG_SZ)
    return {};
  return text;
}

// The skin file the media player uses now, as its settings name it.
std::u16string PlayerSkin() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPlayerKey, 0, 0, &key) != ERROR_SUCCESS) return {};
  std::u16string skin = PlayerValue(key, u"SkinDir") + PlayerValue(key, u"SkinFile");
  if (PlayerValue(key, u"SkinFile").empty()) skin = PlayerValue(key, u"DefaultPortraitSkin");
  if (skin.empty()) skin = PlayerValue(key, u"DefaultLandscapeSkin");
  RegCloseKey(key);
  return skin;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The centre of the button's rectangle in the skin's button section.
bool ButtonCentre(const std::u16string& skin, std::u16string_view name, int* x, int* y) {
  auto host = device::ToHost(skin);
  if (!host) return false;
  std::ifstream in(*host, std::ios::binary);
  const std::string wanted = Lower(ToUtf8(name));
  bool inSection = false;
  for (std::string line; std::getline(in, line);) {
    line = Lower(line.substr(0, line.find_last_not_of("\r\n \t") + 1));
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) continue;
    line = line.substr(start);
    if (line[0] == '[') {
      if (inSection) return false;
      inSection = line.find("buttons") != std::string::npos;
      continue;
    }
    std::istringstream words(line);
    std::string verb, ignored, box;
    if (!inSection || !(words >> verb >> ignored >> box) || verb != wanted) continue;
    int left = 0, top = 0, width = 0, height = 0;
    if (std::sscanf(box.c_str(), "%d,%d,%d,%d", &left, &top, &width, &height) != 4) return false;
    *x = left + width / 2;
    *y = top + height / 2;
    return true;
  }
  return false;
}

}  // namespace

void ConnectHeadset(bool connected) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kHardwareKey, 0, nullptr, 0, 0, nullptr, &key, nullptr) != ERROR_SUCCESS) return;
  const DWORD handsfree = connected ? 1 : 0;
  DWORD bluetooth = ReadHardware(key, u"Bluetooth");
  bluetooth = connected ? (bluetooth | 0x10) : (bluetooth & ~0x10u);
  RegSetValueExW(key, u"Handsfree", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&handsfree), sizeof handsfree);
  RegSetValueExW(key, u"Bluetooth", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&bluetooth), sizeof bluetooth);
  RegCloseKey(key);
  if (!connected) SetRoute(Route::kDevice);
}

bool PressHeadphoneButton(std::u16string_view name) {
  HWND player = FindWindowW(u"WMP for Mobile Devices", u"Windows Media");
  int x = 0, y = 0;
  if (!player || !ButtonCentre(PlayerSkin(), name, &x, &y)) return false;
  const LPARAM point = (static_cast<LPARAM>(y) << 16) | (x & 0xFFFF);
  SendMessageW(player, WM_LBUTTONDOWN, MK_LBUTTON, point);
  SendMessageW(player, WM_LBUTTONUP, 0, point);
  return true;
}

}  // namespace zb::bluetooth
