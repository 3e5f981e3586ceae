// The album art as a test's player shows it: its library and the player's default covers beside
// the player, with covers looked for on the web only at a port of this machine where nothing
// answers, so a test never waits on the network.
#pragma once
#include <filesystem>
#include <string>

#include "product_device.h"

namespace zb::testing {

inline void InstallAlbumArtOffline(const ProductDevice& device) {
  const std::filesystem::path built = std::filesystem::path(ZONBREL_PATH).parent_path();
  for (const char* file : {"vis_omnia.dll", "default_album.jpg", "default_album_hidpi.jpg"})
    std::filesystem::copy_file(built / file, device.ProgramFile(file), std::filesystem::copy_options::overwrite_existing);
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Kestrane\\Zonbrel\\Plugins\\vis_omnia", 0, nullptr, 0, 0, nullptr, &key,
                  nullptr);
  const std::u16string nowhere = u"127.0.0.1:9";
  RegSetValueExW(key, u"artServiceHost", 0, REG_SZ, reinterpret_cast<const BYTE*>(nowhere.c_str()),
                 static_cast<DWORD>((nowhere.size() + 1) * sizeof(WCHAR)));
  RegCloseKey(key);
}

}  // namespace zb::testing
