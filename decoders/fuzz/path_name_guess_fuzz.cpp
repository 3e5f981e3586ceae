// Fuzz target: any bytes as a media file's device path whose tags are guessed from its names. The
// first byte sets the settings' formatting complexity and whether a guess replaces tags; the rest
// is the path, one character per byte or, with the top bit set, UTF-16. A guessed name is always
// a piece of the path, never longer than it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/settings/settings.h"
#include "decoders/source/file_source.h"
#include "media_item.h"
#include "memory_source.h"
#include "path_name_guess.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int complexity = (data[0] & 7) - 1;
  std::u16string path;
  if (data[0] & 0x80) {
    for (size_t i = 1; i + 1 < size; i += 2) path += static_cast<char16_t>(data[i] | data[i + 1] << 8);
  } else {
    path.assign(data + 1, data + size);
  }
  for (char16_t& c : path)
    if (c == 0) c = u'_';
  if (path.empty() || path[0] != u'\\') path.insert(0, u"\\Storage Card\\");

  const NameGuess guess = GuessFromPath(path, complexity);
  for (const std::u16string* name : {&guess.artist, &guess.album, &guess.title})
    if (name->size() > path.size()) __builtin_trap();

  if (CSettings* settings = GetSettings()) {
    settings->formattingSmart = 1;
    settings->formattingComplexity = static_cast<DWORD>(complexity);
    settings->formattingReplaceAny = (data[0] & 0x40) ? 1 : 0;
  }
  InputSource source = MakeMemorySource(data, size);
  CMediaItem* item = CreateMediaItem();
  FileReaderReadInfo(&source, path.c_str(), item);
  item->Release();
  return 0;
}
