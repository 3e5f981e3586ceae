// The updater's text helpers: the request body's escaping and the cleaning of file names that
// come in a reply, so that no name reaches outside the player's folder.
#include "plugins/gen/updater/plugin_updater.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

bool StaysAsIs(unsigned c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '/' ||
         c == ':' || c == '_' || c == '?';
}

}  // namespace

std::string EscapeUrlUtf8(const WCHAR* text) {
  std::string out;
  if (!text) return out;
  auto put = [&out](unsigned byte) {
    if (StaysAsIs(byte)) {
      out += static_cast<char>(byte);
      return;
    }
    char escaped[4];
    std::snprintf(escaped, sizeof escaped, "%%%02x", byte & 0xFF);
    out += escaped;
  };
  // Each code unit on its own: a surrogate pair gives two three-byte sequences, as the service
  // has always received it.
  for (; *text; ++text) {
    const unsigned c = *text;
    if (c < 0x80) {
      put(c);
    } else if (c < 0x800) {
      put(0xC0 | (c >> 6));
      put(0x80 | (c & 0x3F));
    } else {
      put(0xE0 | (c >> 12));
      put(0x80 | ((c >> 6) & 0x3F));
      put(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::u16string CleanUpdateName(const std::u16string& name) {
  std::u16string clean = name.substr(0, 200);
  for (char16_t& c : clean)
    if (c == u'\\' || c == u'/' || c == u':' || c == u'?' || c == u'*' || c == u'%') c = u'_';
  // "." and ".." name the folder itself and the one above it, never a file in it.
  if (clean.find_first_not_of(u'.') == std::u16string::npos) return {};
  return clean;
}

std::u16string UnfinishedDownloadName(const std::u16string& name) { return u"xupdating_" + name + u".part"; }

bool IsReplyWord(const std::string& line, const char* word) {
  size_t i = 0;
  for (; i < line.size() && word[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(line[i])) != std::tolower(static_cast<unsigned char>(word[i]))) return false;
  return i == line.size() && !word[i];
}

std::vector<std::string> SplitReplyLines(const std::string& reply) {
  std::vector<std::string> lines;
  size_t at = 0;
  // The reply ends at its first zero byte, as the terminator the exchange appends makes it.
  const size_t end = std::min(reply.find('\0'), reply.size());
  while (at < end) {
    const size_t stop = std::min(reply.find_first_of("\r\n", at), end);
    if (stop > at) lines.push_back(reply.substr(at, stop - at));
    at = stop + 1;
  }
  return lines;
}
