// A host file read where it lies: the tools that read one file (zbtags, zbdecode, zbtitle) run
// on a device of their own in a temporary folder, with the file's folder mounted as its storage
// card, so nothing is ever written beside the file; the device goes when the tool ends.
#pragma once
#include <filesystem>
#include <string>

class CScratchDevice {
 public:
  CScratchDevice() = default;
  ~CScratchDevice();
  CScratchDevice(const CScratchDevice&) = delete;
  CScratchDevice& operator=(const CScratchDevice&) = delete;

  // Makes the device and gives the file's device path; false (with a message on stderr naming
  // `tool`) when the file is no regular file or no device can be made. Called before anything
  // else of the device is used.
  bool MountFileFolder(const char* tool, const std::string& hostFile, std::u16string* devicePath);

 private:
  std::filesystem::path folder_;
};
