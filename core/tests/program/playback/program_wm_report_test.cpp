// The Windows Media module in the running player: an item that plays through the hosted control
// has its stream format reported by the runtime's thread to the main window, which takes the
// report (the bit rate, rate and channels reach the status, the visualisation is set up) and
// frees it, so the player ends clean. Its debug log shows the report and no refused buffer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "crash_support.h"
#include "player_process.h"
#include "product_device.h"
#include "testing/env_scope.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

void SetMachineValue(const WCHAR* key, const WCHAR* name, const std::u16string& value) {
  HKEY handle = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, 0, nullptr, &handle, nullptr), ERROR_SUCCESS);
  RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
  RegCloseKey(handle);
}

void SetSetting(const WCHAR* name, DWORD value) {
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr);
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

// Two seconds of a 22.05 kHz mono 16-bit tone as a WAVE file.
void WriteTone(const fs::path& file) {
  const uint32_t frames = 22050 * 2;
  std::ofstream out(file, std::ios::binary);
  auto word = [&](uint32_t v, int bytes) { out.write(reinterpret_cast<const char*>(&v), bytes); };
  out.write("RIFF", 4);
  word(36 + frames * 2, 4);
  out.write("WAVEfmt ", 8);
  word(16, 4), word(1, 2), word(1, 2), word(22050, 4), word(44100, 4), word(2, 2), word(16, 2);
  out.write("data", 4);
  word(frames * 2, 4);
  for (uint32_t i = 0; i < frames; ++i) word(static_cast<uint16_t>(static_cast<int16_t>(6000 * std::sin(i * 0.125))), 2);
}

TEST(WindowsMediaReport, TheRuntimesFormatReportReachesTheModuleThroughTheMainWindow) {
  ProductDevice device("[libraries]\nwmcore = present\nwmpocx = present\n");
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  EnvScope audio{"ZONBREL_AUDIO", "wav:" + device.Host("out.wav").string()};
  // Files named ".wm" are Windows Media audio to the platform: they play through the control.
  SetMachineValue(u"SOFTWARE\\Microsoft\\MediaPlayer\\MLS\\Extensions", u"wm", u"audio");
  KeepClosableWhilePlaying();
  CreateDirectoryW(u"\\Music", nullptr);
  WriteTone(device.Host("Music/tone.wm"));

  for (DWORD gapless : {1u, 0u}) {
    SCOPED_TRACE(gapless ? "gapless" : "the runtime's own device");
    SetSetting(u"gaplessPlayback", gapless);
    fs::remove(device.Host(".zonbrel/debug.log"));
    PlayerProcess player({"\\Music\\tone.wm"});
    HWND window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(AskUntil(window, 121, 1), 1) << "playing";
    std::vector<std::string> reports;
    for (int waited = 0; waited < 20000 && reports.empty(); waited += 50) {
      reports = LogLines(device.root(), "WmDecoder: ");
      RealSleep(50);
    }
    EXPECT_EQ(reports, std::vector<std::string>{"WmDecoder: 22050 Hz, 1 channels, 352 kbit/s"});
    EXPECT_EQ(player.Stop(), 0) << "ended clean, nothing left behind";
    EXPECT_EQ(LogLines(device.root(), "Control message: buffer refused"), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace zb::testing
