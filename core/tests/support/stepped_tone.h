// An episode whose sound tells where in it the player is: second k of it is a tone of
// 300 + 40k Hz, so a recording of what the device played says which second each part came from,
// and a jump shows as a jump in what was heard, whatever the player's clock says.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "player_process.h"

namespace zb::testing {

inline constexpr int kSteppedRate = 44100, kSteppedBaseHz = 300, kSteppedStepHz = 40;

// `seconds` of the stepped tone, mono, as a 64 kbit/s MP3 at `mp3` encoded by lame once a build
// tree, tagged as episodes are: the title "Episode" and the genre "Podcast".
inline bool MakeSteppedMp3(const std::filesystem::path& mp3, int seconds) {
  const std::string key = "stepped tone 300+40k Hz, " + std::to_string(seconds) + " s, lame -m m -b 64, Episode, Podcast";
  return CachedFixture(key, mp3, [&](const std::filesystem::path& made) {
    const std::filesystem::path raw = std::filesystem::path(made).concat(".raw");
    std::vector<int16_t> samples(static_cast<size_t>(kSteppedRate) * seconds);
    double phase = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
      phase += 2 * M_PI * (kSteppedBaseHz + kSteppedStepHz * static_cast<int>(i / kSteppedRate)) / kSteppedRate;
      samples[i] = static_cast<int16_t>(8000 * std::sin(phase));
    }
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
    const bool encoded = RunTool({"lame", "--quiet", "-r", "-s", "44.1", "--bitwidth", "16", "--signed", "--little-endian",
                                  "-m", "m", "-b", "64", "--tt", "Episode", "--tg", "Podcast", raw.string(), made.string()})
                             .status == 0;
    std::filesystem::remove(raw);
    return encoded;
  });
}

// The same episode as a WAVE file (lame's decoding of the MP3) or, from that, an Ogg Vorbis file
// made by oggenc: `extension` ".mp3", ".wav" or ".ogg".
inline bool MakeSteppedEpisode(const std::filesystem::path& file, int seconds, const std::string& extension) {
  if (extension == ".mp3") return MakeSteppedMp3(file, seconds);
  const std::string key = "stepped tone 300+40k Hz, " + std::to_string(seconds) + " s, as " + extension;
  return CachedFixture(key, file, [&](const std::filesystem::path& made) {
    const std::filesystem::path mp3 = std::filesystem::path(made).concat(".mp3"),
                                wave = std::filesystem::path(made).concat(".wav");
    bool ok = MakeSteppedMp3(mp3, seconds) && RunTool({"lame", "--quiet", "--decode", mp3.string(), wave.string()}).status == 0;
    if (ok && extension == ".ogg") ok = RunTool({"oggenc", "-Q", "-q", "2", "-o", made.string(), wave.string()}).status == 0;
    else if (ok) std::filesystem::rename(wave, made);
    std::filesystem::remove(mp3);
    std::filesystem::remove(wave);
    return ok;
  });
}

// What a recording of the stepped tone holds, a quarter of a second at a time: the second of the
// episode each quarter came from (counted by the first channel's zero crossings), -1 for quiet.
inline std::vector<int> SecondsHeard(const std::filesystem::path& wave) {
  const std::vector<char> bytes = FileBytes(wave);
  std::vector<int> heard;
  if (bytes.size() < 44) return heard;
  auto word = [&](size_t at) { return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8; };
  const int channels = word(22), rate = word(24) | word(26) << 16;
  if (channels < 1 || rate < 8000 || word(34) != 16) return heard;
  const size_t frames = (bytes.size() - 44) / (2 * static_cast<size_t>(channels)), quarter = static_cast<size_t>(rate) / 4;
  auto sample = [&](size_t frame) { return static_cast<int16_t>(word(44 + frame * 2 * static_cast<size_t>(channels))); };
  for (size_t start = 0; start + quarter <= frames; start += quarter) {
    int crossings = 0, loudest = 0;
    for (size_t f = start; f < start + quarter; ++f) {
      loudest = std::max(loudest, std::abs(static_cast<int>(sample(f))));
      crossings += f > start && (sample(f - 1) < 0) != (sample(f) < 0);
    }
    const double hz = crossings * 2.0;  // two crossings a period, four quarters a second
    heard.push_back(loudest < 1000 ? -1 : static_cast<int>(std::lround((hz - kSteppedBaseHz) / kSteppedStepHz)));
  }
  return heard;
}

}  // namespace zb::testing
