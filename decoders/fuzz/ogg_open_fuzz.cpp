// Fuzz target: any bytes as an Ogg file through the Ogg module's open and first packets: Tremor's
// open over the stream callbacks, length and bit rate, a few reads with the equaliser at its most,
// and the title and Vorbis-comment reader over the same bytes. Every whole page gets its checksum
// set first: a mutated page would otherwise fail its check and never reach the decoder's set-up.
#include <ogg/ogg.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "media_item.h"
#include "memory_source.h"
#include "ogg_decoder.h"
#include "ogg_vorbis_file.h"

namespace {

constexpr int kFirstReads = 6;
constexpr size_t kPageHeader = 27;

// Sets the checksum of every whole page that starts with the capture pattern.
void SetPageChecksums(std::vector<uint8_t>& bytes) {
  for (size_t at = 0; at + kPageHeader <= bytes.size();) {
    if (std::memcmp(&bytes[at], "OggS", 4) != 0) {
      ++at;
      continue;
    }
    const size_t segments = bytes[at + 26];
    size_t body = 0;
    if (at + kPageHeader + segments > bytes.size()) break;
    for (size_t i = 0; i < segments; ++i) body += bytes[at + kPageHeader + i];
    const size_t header = kPageHeader + segments;
    if (at + header + body > bytes.size()) break;
    ogg_page page{&bytes[at], static_cast<long>(header), &bytes[at + header], static_cast<long>(body)};
    ogg_page_checksum_set(&page);
    at += header + body;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  std::vector<uint8_t> bytes(input, input + size);
  SetPageChecksums(bytes);
  const uint8_t* data = bytes.data();
  InputSource source = MakeMemorySource(data, size);
  OggVorbisFile file;
  if (OpenVorbisFile(&file, &source) == 0) {
    VorbisFileLengthMs(&file);
    VorbisFileBitrate(&file);
    const signed char loud[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    VorbisEqSet(&file.eq, 1, 10, loud, 0);
    static char pcm[2 * 8192 * 2];
    int section = 0;
    for (int i = 0; i < kFirstReads; ++i) {
      EqualizedDecode equalized(&file);
      if (VorbisFileRead(&file, pcm, sizeof pcm / 2, &section) == 0) break;
    }
    ClearVorbisFile(&file);
  }
  CMediaItem* item = CreateMediaItem();
  source = MakeMemorySource(data, size);
  ReadVorbisComments(&source, u"\\fuzz.ogg", item);
  item->Release();
  source = MakeMemorySource(data, size);
  WCHAR title[MAX_PATH];
  int length = 0;
  OggDecoder.GetFileInfo(&source, u"\\fuzz.ogg", title, &length);
  return 0;
}
