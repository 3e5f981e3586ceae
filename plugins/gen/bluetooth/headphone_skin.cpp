// Reading a media player skin's button section into the button table, and writing the helper
// skin. A skin is 8-bit text; only its button lines count, and the buttons are clicked at their
// centres, which is where the table keeps them.
#include "plugins/gen/bluetooth/headphone_skin.h"

#include <cstdio>
#include <cstring>

namespace {

struct VerbEntry {
  const char* verb;
  DWORD command;
};
constexpr VerbEntry kVerbs[] = {{"playpause", kPlayPause}, {"play", kPlay}, {"pause", kPause}, {"stop", kStop},
                                {"next", kNext},           {"prev", kBack}, {"mute", kMute},   {"playpausestop", kPlayPause}};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::vector<std::string> SkinLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find_first_of("\r\n", at), text.size());
    std::string line = text.substr(at, end - at);
    at = end + 1;
    size_t start = 0;
    while (start < line.size() && IsSpace(line[start])) ++start;
    line.erase(0, start);
    for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!line.empty() && line[0] != '/') lines.push_back(line);
  }
  return lines;
}

// One button line; true when an entry was added.
bool ParseButtonLine(const std::string& line, std::vector<SkinButton>& table, SkinParse& parse) {
  size_t wordEnd = 0;
  while (wordEnd < line.size() && !IsSpace(line[wordEnd])) ++wordEnd;
  if (wordEnd == line.size()) return false;  // a word not followed by white space
  const std::string verb = line.substr(0, wordEnd);
  const VerbEntry* entry = nullptr;
  for (const VerbEntry& v : kVerbs)
    if (verb == v.verb) entry = &v;
  if (!entry) return false;
  if (verb == "playpausestop") parse.playPauseStop = true;
  size_t at = wordEnd;
  while (at < line.size() && IsSpace(line[at])) ++at;
  while (at < line.size() && !IsSpace(line[at])) ++at;  // the second word is not used
  int x = 0, y = 0, width = 0, height = 0;
  if (std::sscanf(line.c_str() + at, "%d,%d,%d,%d", &x, &y, &width, &height) != 4 || table.size() >= kMostButtons)
    return false;
  const int cx = x + width / 2, cy = y + height / 2;
  table.push_back({entry->command, (static_cast<LPARAM>(cy) << 16) | (cx & 0xFFFF)});
  return true;
}

// One pass: `open` starts inside the button section, as the second pass does.
bool ParsePass(const std::vector<std::string>& lines, bool open, std::vector<SkinButton>& table, SkinParse& parse) {
  bool added = false;
  for (const std::string& line : lines) {
    if (!open) {
      open = line[0] == '[' && line.find("buttons") != std::string::npos;
      continue;
    }
    if (line[0] == '[') break;
    added = ParseButtonLine(line, table, parse) || added;
  }
  return added;
}

}  // namespace

const char kHelperSkin[] =
    "[Zonbrel Helper File]\r\n[ Buttons ]\r\n    PlayPause        NA        0,32,32,32  \r\n    Prev             NA        "
    "64,32,32,32  \r\n    Next             NA        128,32,32,32  \r\n    Mute             NA        192,32,32,32  \r\n";

SkinParse ParseSkinButtons(const std::u16string& path, std::vector<SkinButton>& table) {
  SkinParse parse;
  // A skin that isn't there is no skin to replace.
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    parse.ok = true;
    return parse;
  }
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return parse;
  const DWORD size = GetFileSize(file, nullptr);
  std::string text(size == INVALID_FILE_SIZE ? 0 : size, '\0');
  DWORD got = 0;
  const bool read = !text.empty() && ReadFile(file, text.data(), size, &got, nullptr) && got == size;
  CloseHandle(file);
  if (!read) return parse;
  const std::vector<std::string> lines = SkinLines(text);
  parse.added = ParsePass(lines, false, table, parse) || ParsePass(lines, true, table, parse);
  parse.ok = parse.added;
  return parse;
}

std::u16string WriteHelperSkin(const std::u16string& programFolder) {
  const DWORD length = static_cast<DWORD>(std::strlen(kHelperSkin));
  for (int index = 0; index < 100; ++index) {
    WCHAR name[32];
    wsprintfW(name, u"\\helperskin[%d].tmp", index);
    const std::u16string path = programFolder + name;
    DeleteFileW(path.c_str());
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file == INVALID_HANDLE_VALUE) continue;
    DWORD written = 0;
    const bool whole = WriteFile(file, kHelperSkin, length, &written, nullptr) && written == length;
    CloseHandle(file);
    if (whole) return path;
    DeleteFileW(path.c_str());
  }
  return {};
}
