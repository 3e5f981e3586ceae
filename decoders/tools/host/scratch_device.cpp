// The scratch device of the one-file tools (see scratch_device.h): a folder under the host's
// temporary folder whose profile names the file's folder as the only storage card.
#include "scratch_device.h"

#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <system_error>

#include "device/names.h"
#include "device/text.h"

namespace {

constexpr char kCard[] = "Storage Card";

}  // namespace

bool CScratchDevice::MountFileFolder(const char* tool, const std::string& hostFile, std::u16string* devicePath) {
  std::error_code ec;
  const std::filesystem::path file = std::filesystem::absolute(hostFile, ec);
  if (ec || !std::filesystem::is_regular_file(file, ec)) {
    std::fprintf(stderr, "%s: no such file: %s\n", tool, hostFile.c_str());
    return false;
  }
  std::string pattern = (std::filesystem::temp_directory_path(ec) / (std::string(tool) + "-device-XXXXXX")).string();
  if (ec || !mkdtemp(pattern.data())) {
    std::fprintf(stderr, "%s: cannot make a device folder under %s\n", tool, pattern.c_str());
    return false;
  }
  folder_ = pattern;
  std::filesystem::create_directory(folder_ / ".zonbrel", ec);
  std::ofstream profile(folder_ / ".zonbrel" / "profile.ini");
  profile << "[storage cards]\n" << kCard << " = " << file.parent_path().lexically_normal().string() << "\n";
  profile.close();
  if (!profile) {
    std::fprintf(stderr, "%s: cannot write the profile of %s\n", tool, folder_.c_str());
    return false;
  }
  setenv("ZONBREL_DEVICE", folder_.c_str(), 1);
  // The file by the name the device sees it under ("AC:DC.mp3" holds a character it refuses).
  *devicePath = u"\\" + zb::FromUtf8(kCard) + u"\\" + zb::device::DeviceNameOf(zb::FromUtf8(file.filename().string()));
  return true;
}

CScratchDevice::~CScratchDevice() {
  std::error_code ec;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
}
