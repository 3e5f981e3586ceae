// Fuzz target: any bytes as a binary PLT list read by LoadFile. Each entry comes from a record of
// the file, so a list never holds more entries than the file has records, whatever its count says.
#include <cstddef>
#include <cstdint>

#include "playlist.h"
#include "script_core.h"
#include "testing/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zb::testing::FuzzDevice();
  static CScriptCore core;
  static CPlaylist playlist(&core);
  zb::testing::WriteFuzzFile("M/list.plt", data, size);

  playlist.Clear();
  const int first = playlist.LoadFile(u"\\M\\list.plt", nullptr);
  const size_t records = size < kPltFirstRecord ? 0 : (size - kPltFirstRecord + kPltRecordBytes - 1) / kPltRecordBytes;
  const int count = playlist.GetCount();
  if (static_cast<size_t>(count) > records || first >= count || (count > 0 && first != 0)) __builtin_trap();
  for (int i = 0; i < count; ++i) {
    if (playlist.GetItemPath(i).empty()) __builtin_trap();
  }
  return 0;
}
