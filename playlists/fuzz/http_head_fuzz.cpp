// Fuzz target: any bytes as the response head of an HTTP or ICY server, taken in byte by byte as
// the stream's worker receives them, then read as the stream reads it: status line, station name,
// the headers a 200 or 206 is taken by (an input of odd size asked for a range), the header
// values callers ask for and the redirect's location resolved. What the stream keeps always fits
// its fields.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "http_stream.h"
#include "http_text.h"
#include "media_item.h"

namespace {

constexpr const char* kAskedHeaders[] = {"Location", "Content-Type", "icy-name", "icy-genre", "icy-br",
                                          "Content-Length", "Transfer-Encoding", ""};

bool Terminated(const char* field, size_t size) { return std::memchr(field, 0, size) != nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InputSource host{};
  host.flags = INPUT_SOURCE_FLAG_LIVE;
  CHttpStream stream(&host);
  stream.libraryItem_ = CreateMediaItem();
  const bool rangeAsked = (size & 1) != 0;
  stream.rangeStart_ = rangeAsked ? 1 : 0;

  int length = 0, more = 1;
  for (size_t i = 0; i < size && more > 0; ++i) more = stream.AddHeadByte(static_cast<char>(data[i]), length);
  if (more < 0) return 0;
  const int status = stream.TakeResponseHead();
  if (status == 200 || status == 206) stream.TakeHeaders(rangeAsked);

  for (const char* name : kAskedHeaders) {
    char* value = stream.GetHeaderValue(name);
    if (!value) continue;
    if (std::strcmp(name, "Location") == 0) {
      char url[kHttpUrlBytes];
      if (ResolveLocation("http://fuzz.example/dir/list.pls?a=b", value, url, sizeof url) &&
          (!Terminated(url, sizeof url) || HasControlBytes(url)))
        __builtin_trap();
    }
    delete[] value;
  }
  if (!Terminated(stream.head_, sizeof stream.head_) || !Terminated(stream.station_, sizeof stream.station_) ||
      !Terminated(stream.contentType_, sizeof stream.contentType_) || !Terminated(stream.error_, sizeof stream.error_))
    __builtin_trap();
  stream.FillStreamTags(stream.libraryItem_);
  return 0;
}
