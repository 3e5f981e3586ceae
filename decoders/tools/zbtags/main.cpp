// zbtags: reads a file's tags as the media library does (the MP3, Ogg Vorbis or WAVE decoder's
// stream information, then the ID3, APE and ASF readers it names), and prints every tag by the
// name table's names, one
// "Name = value" line each ("Name[n]" for instances of multi-valued tags). Blobs print as their
// size and first bytes.
//
//   zbtags FILE       (a host path; the file is read through a device of the run's own)
#include <cstdio>
#include <cstring>
#include <string>

#include "device/text.h"
#include "file_tags.h"
#include "media_item.h"
#include "scratch_device.h"
#include "tagnames.h"

namespace {

std::string Name(DWORD id) {
  std::u16string name;
  if (SUCCEEDED(LookupTagName(id, &name))) return zb::ToUtf8(name);
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", id);
  return hex;
}

std::string Value(const CTagValue& value) {
  if (value.Type() == TAG_TYPE_BLOB) {
    DWORD size = 0;
    value.GetBytes(nullptr, &size);
    std::string bytes(size, '\0');
    value.GetBytes(bytes.data(), &size);
    // Appended in place: g++ 12 misreads the bounds of a moved temporary's inline buffer.
    std::string out = "<";
    out.append(std::to_string(size)).append(" bytes");
    for (size_t i = 0; i < bytes.size() && i < 8; ++i) {
      char hex[4];
      std::snprintf(hex, sizeof hex, " %02x", static_cast<unsigned char>(bytes[i]));
      out += hex;
    }
    return out + ">";
  }
  if (value.Type() == TAG_TYPE_REAL) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value.real);
    return text;
  }
  std::u16string text;
  if (value.Type() == TAG_TYPE_INT) return std::to_string(static_cast<long>(value.integer));
  if (FAILED(value.ToText(&text))) return "?";
  std::string out = zb::ToUtf8(text);
  for (char& c : out)
    if (c == '\n' || c == '\r') c = '|';
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs("usage: zbtags FILE\n", stdout);
    return 0;
  }
  if (argc != 2) {
    std::fputs("usage: zbtags FILE\n", stderr);
    return 2;
  }
  // A device of this run's own reaches the file on its card: nothing is written beside it.
  CScratchDevice device;
  std::u16string path;
  if (!device.MountFileFolder("zbtags", argv[1], &path)) return 1;
  CMediaItem* item = CreateMediaItem();
  item->SetSource(path.c_str());
  if (const std::string why = ReadFileTags(path.c_str(), item); !why.empty()) {
    std::fprintf(stderr, "zbtags: %s: %s\n", argv[1], why.c_str());
    item->Release();
    return 1;
  }
  for (const auto& [key, value] : item->Entries()) {
    std::string name = Name(key.id);
    if (TAG_IS_MULTI(key.id)) name.append("[").append(std::to_string(static_cast<DWORD>(key.instance))).append("]");
    std::printf("%s = %s\n", name.c_str(), Value(value).c_str());
  }
  item->Release();
  return 0;
}
