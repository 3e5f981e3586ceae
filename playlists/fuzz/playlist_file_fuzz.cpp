// Fuzz target: any bytes as a line playlist file read by LoadFile. The first byte picks the file's
// ending (M3U, M3U8, PLS, LST, DAT, ASX, or none, which leaves the layout to the text), the
// default encoding and whether the list came from a URL; the rest is the file. Every entry
// needs a line of its own, so a list never holds more entries than the file has bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/settings/settings.h"
#include "playlist.h"
#include "script_core.h"
#include "testing/fuzz_files.h"

namespace {

struct Ending {
  const char* host;
  const char16_t* device;
  const char16_t* url;
};
constexpr Ending kEndings[] = {
    {"M/list.m3u", u"\\M\\list.m3u", u"http://fuzz.example/dir/list.m3u"},
    {"M/list.m3u8", u"\\M\\list.m3u8", u"http://fuzz.example/dir/list.m3u8"},
    {"M/list.pls", u"\\M\\list.pls", u"http://fuzz.example/dir/list.pls"},
    {"M/list.lst", u"\\M\\list.lst", u"http://fuzz.example/dir/list.lst"},
    {"M/list.dat", u"\\M\\list.dat", u"http://fuzz.example/dir/list.dat"},
    {"M/list.asx", u"\\M\\list.asx", u"http://fuzz.example/dir/list.asx"},
    {"M/list.php", u"\\M\\list.php", u"http://fuzz.example/dir/list.php"},
    {"M/list.txt", u"\\M\\list.txt", u"http://fuzz.example/dir/list"},
};
constexpr int kEndingCount = sizeof kEndings / sizeof kEndings[0];
// The setting playlistDefEncoding: the device's code page, Windows-1252, UTF-8.
constexpr int kEncodings[] = {0, -1, -2};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  zb::testing::FuzzDevice();
  static CScriptCore core;
  static CPlaylist playlist(&core);
  const Ending& ending = kEndings[data[0] % kEndingCount];
  const int encoding = kEncodings[(data[0] / kEndingCount) % 3];
  const bool fromUrl = (data[0] & 0x80) != 0;
  if (CSettings* settings = GetSettings()) settings->playlistDefEncoding = static_cast<DWORD>(encoding);
  zb::testing::WriteFuzzFile(ending.host, data + 1, size - 1);

  playlist.Clear();
  const int first = playlist.LoadFile(ending.device, fromUrl ? ending.url : nullptr);
  const int count = playlist.GetCount();
  if (static_cast<size_t>(count) > size || first >= count || (count > 0 && first != 0)) __builtin_trap();
  for (int i = 0; i < count; ++i) {
    if (playlist.GetItemPath(i).empty()) __builtin_trap();
    (void)playlist.GetItemDisplayName(i);
  }
  return 0;
}
