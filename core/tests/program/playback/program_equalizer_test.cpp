// The player program as a user drives its equaliser: it plays noise into the WAVE-file device,
// the user drags the skin's 60 Hz slider with the stylus, and the recording's low end changes
// from then on while the middle stays; the preset is then "Custom". After a restart the curve,
// the on switch and both preset files are as they were left.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "player_process.h"
#include "settingsui/eq_preset_list.h"
#include "x_display.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kRate = 44100;
// How far ahead of the position the player's output holds sound already through the equaliser
// (its 1.5 s buffer in whole blocks, with a decoded chunk on top).
constexpr double kLead = 3;

void WriteNoise(const fs::path& file, int seconds) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> sample(-6000, 6000);
  std::vector<int16_t> samples(static_cast<size_t>(kRate) * 2 * seconds);
  for (int16_t& s : samples) s = static_cast<int16_t>(sample(random));
  std::ofstream out(file, std::ios::binary);
  auto word = [&](uint32_t v, int bytes) { out.write(reinterpret_cast<const char*>(&v), bytes); };
  const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
  out.write("RIFF", 4), word(36 + bytes, 4), out.write("WAVEfmt ", 8);
  word(16, 4), word(1, 2), word(2, 2), word(kRate, 4), word(kRate * 4, 4), word(4, 2), word(16, 2);
  out.write("data", 4), word(bytes, 4);
  out.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

// The mean power of the left channel around `hz` (five bins 5 Hz apart) over blocks of a second
// of the recording from `from` to `to` seconds.
double BandPower(const std::vector<char>& data, double from, double to, double hz) {
  const auto* pcm = reinterpret_cast<const int16_t*>(data.data());
  const size_t frames = data.size() / 4;
  double total = 0;
  int blocks = 0;
  for (double start = from; start + 1 <= to && (start + 1) * kRate <= frames; start += 1, ++blocks) {
    for (int k = -2; k <= 2; ++k) {
      const double f = hz + 5.0 * k;
      double re = 0, im = 0;
      for (int n = 0; n < kRate; ++n) {
        const double v = pcm[(static_cast<size_t>(start * kRate) + n) * 2];
        re += v * std::cos(2 * M_PI * f * n / kRate);
        im -= v * std::sin(2 * M_PI * f * n / kRate);
      }
      total += re * re + im * im;
    }
  }
  return blocks ? total / blocks : 0;
}

class ProgramEqualizer : public OnXDisplay {
 protected:
  LRESULT Ask(WORD command, WORD argument = 0) { return SendMessageW(window, 1428, MAKELONG(command, argument), 3); }
  // A button's command as a key gives it: down, then up.
  void Press(WORD command) {
    SendMessageW(window, 1428, command, 1);
    SendMessageW(window, 1428, command, 2);
  }
  int Scale() {
    const std::string out = RunTool({"xdotool", "getwindowgeometry", shownOn}).out;
    const size_t at = out.find("Geometry: ");
    return at == std::string::npos ? 0 : std::stoi(out.substr(at + 10)) / 240;
  }
  std::string X(int device) { return std::to_string(device * scale + scale / 2); }
  void Tap(POINT at) {
    RunTool({"xdotool", "mousemove", "--window", shownOn, X(at.x), X(at.y), "click", "1"});
  }
  // Stylus down at `from`, moved in steps to `to`, lifted there.
  void Drag(POINT from, POINT to) {
    RunTool({"xdotool", "mousemove", "--window", shownOn, X(from.x), X(from.y), "mousedown", "1"});
    for (int step = 1; step <= 8; ++step) {
      const int y = from.y + (to.y - from.y) * step / 8;
      RunTool({"xdotool", "mousemove", "--window", shownOn, X(to.x), X(y)});
      RealSleep(30);
    }
    RunTool({"xdotool", "mouseup", "1"});
  }

  HWND window = nullptr;
  std::string shownOn;
  int scale = 1;
};

TEST_F(ProgramEqualizer, ASliderDraggedOnTheSkinChangesTheSoundAndStaysAfterARestart) {
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  const fs::path folder = fs::temp_directory_path() / ("zonbrel-eq-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const fs::path recording = folder / "out.wav";
  // Written at the device's pace, so that the player's position keeps to the clock and the song
  // outlasts the drag on a loaded machine as on an idle one.
  EnvScope audio{"ZONBREL_AUDIO", "pacedwav:" + recording.string()};
  CreateDirectoryW(u"\\Music", nullptr);
  WriteNoise(device.Host("Music/noise.wav"), 30);
  // The presets the player finds at start-up: a flat one, and an auto-load entry for another file.
  CEqPresetList presets, autoLoad;
  const BYTE flat[10] = {31, 31, 31, 31, 31, 31, 31, 31, 31, 31}, warm[10] = {40, 38, 35, 31, 31, 31, 30, 28, 27, 26};
  presets.SetPreset(u"Flat", 31, flat);
  autoLoad.SetPreset(u"other.mp3", 29, warm);
  ASSERT_TRUE(presets.SaveEqf(u"Presets.EQF"));
  ASSERT_TRUE(autoLoad.SaveEqf(u"AutoLoad.EQF"));
  KeepClosableWhilePlaying();

  double draggedFrom = 0, draggedTo = 0;
  int band = 31;
  {
    PlayerProcess player({"\\Music\\noise.wav"});
    window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    const std::optional<std::string> presenter = PresenterWindow();
    ASSERT_TRUE(presenter) << "no window on the display";
    shownOn = *presenter;
    scale = Scale();
    ASSERT_GT(scale, 0);
    ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing";
    Press(27);  // the next preset: "Flat", which also switches the equaliser on
    EXPECT_EQ(Ask(112), 1);
    ReadUntil([this] { return Ask(105); }, [](LRESULT v) { return v >= 3000; });
    Tap(POINT{30, 296});  // the equaliser panel, shown with its switch lit
    ASSERT_TRUE(NearOnScreen(At(ShownScreen(0x4A9EFF, 14, 46), 14, 46), 0x4A9EFF)) << "the equaliser panel is shown";
    // Everything played up to here went through the flat curve.
    draggedFrom = Ask(105) / 1000.0;
    Drag(POINT{47, 153}, POINT{47, 74});  // the 60 Hz slider, from its middle to its top
    // The top is the band's highest gain; a step of the way seen first would be left behind.
    band = static_cast<int>(ReadUntil([this] { return Ask(114, 0); }, [](LRESULT v) { return v == 0; }));
    draggedTo = Ask(105) / 1000.0;
    ReadUntil([this] { return Ask(105); }, [draggedTo](LRESULT v) { return v >= (draggedTo + kLead + 2.5) * 1000; });
    EXPECT_EQ(player.Stop(), 0);
  }
  EXPECT_NE(band, 31) << "the drag moved the 60 Hz band";
  const std::vector<fs::path> written = Recordings(recording);
  ASSERT_FALSE(written.empty());
  const std::vector<char> data = WaveData(written.front());
  // The low band against the middle, before the drag and once the output's buffer has played
  // out after it: only the low end moved.
  const double before = BandPower(data, 0.5, draggedFrom, 60) / BandPower(data, 0.5, draggedFrom, 1000);
  const double after = BandPower(data, draggedTo + kLead, draggedTo + kLead + 2.5, 60) /
                       BandPower(data, draggedTo + kLead, draggedTo + kLead + 2.5, 1000);
  const double db = 10 * std::log10(after / before);
  EXPECT_GT(std::fabs(db), 4) << "the 60 Hz band moved by " << db << " dB";
  // Values run from +12 dB at 0 to -12 dB at 63: a slider pulled up lowers the value.
  EXPECT_EQ(band < 31, db > 0) << "in the slider's direction";

  // What the player left: "Custom" in the settings, both preset files whole.
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Kestrane\\Zonbrel\\2.0", 0, KEY_READ, &key), ERROR_SUCCESS);
  WCHAR name[64] = {};
  DWORD size = sizeof name;
  RegQueryValueExW(key, u"eqName", nullptr, nullptr, reinterpret_cast<BYTE*>(name), &size);
  RegCloseKey(key);
  EXPECT_EQ(std::u16string(name), u"Custom");
  CEqPresetList savedPresets, savedAutoLoad;
  ASSERT_TRUE(savedPresets.LoadEqf(u"Presets.EQF"));
  ASSERT_TRUE(savedAutoLoad.LoadEqf(u"AutoLoad.EQF"));
  EXPECT_EQ(savedPresets.IndexOf(u"Flat"), 0);
  EXPECT_EQ(savedAutoLoad.IndexOf(u"other.mp3"), 0);

  // And after a restart.
  {
    PlayerProcess player({});
    window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Ask(112), 1);
    EXPECT_EQ(Ask(114, 0), band);
    EXPECT_EQ(Ask(116), 31);
    EXPECT_EQ(player.Stop(), 0);
  }
  CEqPresetList again;
  ASSERT_TRUE(again.LoadEqf(u"Presets.EQF"));
  EXPECT_EQ(again.GetCount(), 1);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace zb::testing
