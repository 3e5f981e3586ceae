// The command-line probe standing in for the player the item starts: "zonbrel.exe" in the
// device's "\Zonbrel" folder, which writes its command line to "\cmdline.txt" and ends, and the
// install key that names the folder, for the tests of what starts the player.
#pragma once
#include <windows.h>

#include <filesystem>

#include "testing/test_device.h"

namespace today_test {

// The probe in its folder and the install key; the key names the folder when `named`.
inline void InstallTheProbeAsThePlayer(const zb::testing::TestDevice& device, bool named) {
  std::filesystem::create_directories(device.Host("Zonbrel"));
  std::error_code ignored;  // there already when the key is named after a first look
  std::filesystem::create_symlink(CMDLINE_PROBE_PATH, device.Host("Zonbrel/zonbrel.exe"), ignored);
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Apps\\Kestrane Zonbrel", 0, nullptr, 0, 0, nullptr, &key, nullptr);
  const char16_t folder[] = u"\\Zonbrel";
  if (named) RegSetValueExW(key, u"InstlDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder), sizeof folder);
  RegCloseKey(key);
}

}  // namespace today_test
