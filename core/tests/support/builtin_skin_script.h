// The built-in skin as committed beside its generator: the controls its script places for a
// screen, and the golden picture of it that a person looked at, to tell from the device's screen
// that the skin's variant for the screen is worn whole, every control where its script puts it.
#pragma once
#include <windows.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "device_screen.h"

namespace zb::testing {

struct SkinControl {
  std::string line;  // the script line's keyword and name
  RECT area;         // the area that takes its taps, in the screen's own pixels
};

inline std::string BuiltInVariantName(int width, int height) {
  return "calm-" + std::to_string(width) + "-" + std::to_string(height);
}

// Every control of the built-in skin's script for a screen of that size (buttons, on/off buttons,
// sliders).
inline std::vector<SkinControl> BuiltInScriptControls(int width, int height) {
  std::ifstream script(std::filesystem::path(BUILTIN_SKIN_FOLDER) / BuiltInVariantName(width, height) / "script.txt");
  const std::regex control(R"(^(BUTTON|ONOFF|SLIDER) .*RECT\[(\d+);(\d+);(\d+);(\d+)\])");
  std::vector<SkinControl> found;
  std::smatch m;
  for (std::string line; std::getline(script, line);)
    if (std::regex_search(line, m, control))
      found.push_back({line.substr(0, line.find(',')),
                       RECT{std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5])}});
  return found;
}

// The golden of the built-in skin's variant for a screen of that size, as zbskin shot renders it;
// empty when it cannot be read.
inline zb::screen::Picture BuiltInSkinGolden(int width, int height) {
  const std::string file =
      (std::filesystem::path(BUILTIN_SKIN_FOLDER) / "goldens" / (BuiltInVariantName(width, height) + ".png")).string();
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  zb::screen::Picture p;
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) p.pixels.push_back(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
  return p;
}

// The controls of the built-in skin's variant for the screen that the screen does not show as the
// golden does; empty when it shows every one. Where the volume's thumb sits is the player's volume,
// not the skin's: the slider counts as shown when its track and its thumb are there.
inline std::vector<std::string> ControlsNotShown(const zb::screen::Picture& screen) {
  const zb::screen::Picture golden = BuiltInSkinGolden(screen.width, screen.height);
  const std::vector<SkinControl> controls = BuiltInScriptControls(screen.width, screen.height);
  if (golden.pixels.empty() || controls.empty()) return {"no golden or script for the screen's size"};
  std::vector<std::string> missing;
  for (const SkinControl& c : controls) {
    const RECT r = c.area;
    int differ = 0, white = 0, track = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const uint32_t shown = At(screen, x, y);
        differ += !NearOnScreen(shown, At(golden, x, y));
        white += NearOnScreen(shown, 0xFFFFFF);
        track += NearOnScreen(shown, 0x282C38) || NearOnScreen(shown, 0x489CF8);
      }
    // The thumb is a disc 16 pixels across at 240 pixels to the screen's narrow side.
    const int area = (r.right - r.left) * (r.bottom - r.top), thumb = 16 * std::min(screen.width, screen.height) / 240;
    const bool shown = c.line == "SLIDER VOLUME" ? white >= thumb * thumb / 3 && track >= r.right - r.left
                                                 : differ * 50 <= area;  // 2% for the edges of a 16-bit screen
    if (!shown) missing.push_back(c.line);
  }
  return missing;
}

}  // namespace zb::testing
