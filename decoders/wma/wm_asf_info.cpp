// What the Windows Media module takes from a file's ASF header before the control opens it: the
// title and artist that no ID3v1 tag gave, the bit rate for the status line and the duration.
// The header is read by the player's own reader, not by the runtime.
#include "asf_reader.h"
#include "wm_decoder.h"

namespace {
constexpr size_t kTextChars = 260;

struct AsfInfo {
  WCHAR title[kTextChars] = {}, author[kTextChars] = {};
  DWORD bitrate = 0, durationMs = 0;
  bool found = false;
};

AsfInfo Scan(InputSource* source, LPCWSTR path) {
  AsfInfo info;
  info.found = ScanAsfHeader(source, path, info.title, info.author, kTextChars, &info.bitrate, &info.durationMs) != 0;
  return info;
}
}  // namespace

void TakeAsfInfo(InputSource* source, LPCWSTR path) {
  WmState& s = WmModuleState();
  const AsfInfo info = Scan(source, path);
  if (s.title.empty()) s.title = info.title;
  if (s.artist.empty()) s.artist = info.author;
  s.bitrate = info.bitrate;
  s.durationMs = info.durationMs;
}

void AddAsfFileInfo(InputSource* source, LPCWSTR path, std::u16string& text, int* lengthMs) {
  const AsfInfo info = Scan(source, path);
  if (text.empty() && info.found) {
    const std::u16string author = info.author, title = info.title;
    text = author + (!author.empty() && !title.empty() ? u" - " : u"") + title;
  }
  if (lengthMs && info.durationMs > 0) *lengthMs = int(info.durationMs);
}
