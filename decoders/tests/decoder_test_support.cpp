// Helpers of the decoder tests.
#include "decoder_test_support.h"

#include <fstream>
#include <random>

#include "device/text.h"
#include "file_source_io.h"
#include "testing/file_bytes.h"

namespace zbtest {

std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(size);
  // Each byte keeps the low 8 bits of one generator draw, so the same seed and size always give
  // the same bytes, and a size of 0 gives an empty vector.
  for (auto& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

void WriteHostFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  // The parent folders are created first so that a file can be written under a folder the device
  // does not have yet.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> ReadHostFile(const std::filesystem::path& path) { return zb::testing::FileBytes<uint8_t>(path); }

std::u16string DevicePath(const std::string& name) { return u"\\" + zb::FromUtf8(name); }

void RegisterMediaExtension(const char16_t* extension, const char16_t* kind) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\MediaPlayer\\MLS\\Extensions", 0, nullptr, 0, 0,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const std::u16string text = kind;
  // The size counts the terminating null: "audio" is 5 characters, so 6 × 2 = 12 bytes.
  RegSetValueExW(key, extension, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 DWORD((text.size() + 1) * sizeof(char16_t)));
  RegCloseKey(key);
}
std::string Narrow(const std::u16string& text) { return zb::ToUtf8(text); }

// Settings are destroyed before each test so that no test sees values an earlier one set.
void DeviceTest::SetUp() { DestroySettings(); }

void DeviceTest::TearDown() {
  // Passes nullptr, as FaultyIo's destructor does, so that an I/O table a test installed is not
  // left for the next test.
  SetFileSourceIo(nullptr);
  DestroySettings();
}

}  // namespace zbtest
