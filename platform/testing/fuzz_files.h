// For fuzz targets whose readers only take files: one device of their own for the whole run, and
// the input written to a file of it. Header only, so a target needs no more than zbtesting.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "testing/test_device.h"

namespace zb::testing {

// Made at the first call; the profile puts the program's folder where the readers expect it.
inline TestDevice& FuzzDevice() {
  static TestDevice device;
  static const bool folders = [] {
    std::filesystem::create_directories(device.Host("Program Files/Zonbrel"));
    std::filesystem::create_directories(device.Host("Temp"));
    return true;
  }();
  (void)folders;
  return device;
}

// Writes the bytes to the device file at `relative` ("/" separators), making its folders.
inline void WriteFuzzFile(const std::string& relative, const uint8_t* data, size_t size) {
  const std::filesystem::path file = FuzzDevice().Host(relative);
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace zb::testing
