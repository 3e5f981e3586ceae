// The device folder on its first use: made with the folders a device has from its first start,
// so that what is saved to "My Documents" (the player's playlists) has somewhere to go; a folder
// already in use as a device gets nothing added.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "device/device.h"
#include "testing/test_device.h"

namespace zb::device {
namespace {

namespace fs = std::filesystem;

TEST(DeviceFolder, ANewDeviceHasTheFoldersOfAFirstStart) {
  testing::TestDevice device;
  for (const char* folder : {"My Documents", "Program Files", "Temp", "Windows", "Application Data"}) {
    EXPECT_TRUE(fs::is_directory(device.Host(folder))) << folder;
  }
}

TEST(DeviceFolder, ADeviceInUseGetsNothingAdded) {
  testing::TestDevice device;
  const fs::path used = device.root().string() + "-used";
  fs::create_directories(used / ".zonbrel");
  fs::create_directories(used / "Mine");
  UseRoot(used);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(used)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".zonbrel", "Mine"}));
  UseRoot(device.root());
  fs::remove_all(used);
}

}  // namespace
}  // namespace zb::device
