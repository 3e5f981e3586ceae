// Real media files for the plug-ins' tests: a tone made by sox, encoded by lame (MP3 with ID3v2
// frames) or by oggenc (Ogg Vorbis with comments), carrying the tags the test names.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "plugins/gen/testing/gen_core_fixture.h"

namespace zb::testing {

// Every field but the file may be left out of a designated list: an empty tag is not written.
struct MediaFile {
  std::string file;  // relative to the card, with "/" between folders; ".mp3" or ".ogg"
  std::string title = {}, artist = {}, album = {}, albumArtist = {}, genre = {};
  int track = 0;
  std::string category = {};     // MP3 only (TCAT)
  std::string podcastFlag = {};  // MP3 only (PCST), as text; empty: no frame
  double seconds = 0.4;
};

inline std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Encodes `m` onto the card; false (with the tools' words in `why`) when a tool failed.
inline bool EncodeMedia(const std::filesystem::path& card, const MediaFile& m, std::string* why) {
  const std::filesystem::path target = card / m.file;
  std::filesystem::create_directories(target.parent_path());
  const std::filesystem::path wav = std::filesystem::temp_directory_path() / ("zbtone_" + std::to_string(getpid()) + ".wav");
  int status = 0;
  *why = Shell("sox -n -r 8000 -c 1 -b 16 " + Quoted(wav.string()) + " synth " + std::to_string(m.seconds) + " sine 440",
               &status);
  if (status != 0) return false;
  std::string command;
  auto tag = [&](const std::string& option, const std::string& value) {
    if (!value.empty()) command += " " + option + " " + Quoted(value);
  };
  if (target.extension() == ".ogg") {
    command = "oggenc -Q";
    tag("-t", m.title);
    tag("-a", m.artist);
    tag("-l", m.album);
    tag("-G", m.genre);
    if (!m.albumArtist.empty()) tag("-c", "ALBUMARTIST=" + m.albumArtist);
    if (m.track) tag("-N", std::to_string(m.track));
    command += " -o " + Quoted(target.string()) + " " + Quoted(wav.string());
  } else {
    command = "lame --quiet -b 32 --id3v2-only";
    tag("--tt", m.title);
    tag("--ta", m.artist);
    tag("--tl", m.album);
    if (!m.genre.empty()) tag("--tv", "TCON=" + m.genre);
    if (!m.albumArtist.empty()) tag("--tv", "TPE2=" + m.albumArtist);
    if (!m.category.empty()) tag("--tv", "TCAT=" + m.category);
    if (!m.podcastFlag.empty()) tag("--tv", "PCST=" + m.podcastFlag);
    if (m.track) tag("--tn", std::to_string(m.track));
    command += " " + Quoted(wav.string()) + " " + Quoted(target.string());
  }
  *why = Shell(command, &status);
  std::filesystem::remove(wav);
  return status == 0;
}

// The device path of a card file given with "/" between folders.
inline std::u16string CardFile(const std::string& file) {
  std::u16string path = u"\\Storage Card\\";
  for (char c : file) path += c == '/' ? u'\\' : static_cast<char16_t>(c);
  return path;
}

}  // namespace zb::testing
