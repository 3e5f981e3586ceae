// A file served over the scripted server as file servers answer "Range: bytes=N-": the part with
// 206 and its Content-Range (said beforehand with "Accept-Ranges: bytes", or not), or the whole
// body with 200 from a server without ranges; and the hostile answers a seek must not be taken in
// by (the whole body after saying "Accept-Ranges", a Content-Range of another part, a part cut
// short).
#pragma once

#include <string>

#include "scripted_server.h"

namespace zb::testing {

enum class RangeServer {
  kKeepsRanges,       // "Accept-Ranges: bytes"; a range gets 206 and that part
  kKeepsRangesUnsaid, // says nothing of ranges, yet a range gets 206 and that part
  kNoRanges,          // says nothing of ranges and answers every request with the whole body
  kSaysNone,          // "Accept-Ranges: none" and the whole body for every request
  kSaysButIgnores,    // "Accept-Ranges: bytes", yet answers a range with 200 and the whole body
  kWrongPart,         // "Accept-Ranges: bytes"; a range gets 206 with the part from 0, so named
  kOtherLength,       // "Accept-Ranges: bytes"; a range gets its part, named as of a longer file
  kCutsPartsShort,    // "Accept-Ranges: bytes"; a range gets its 206 head and 16 KiB of the part
};

// Answers the request `c` brings for `body` (served as `type`) as `kind` does, its head recorded
// by `server` before the answer goes.
void ServeRanged(ScriptedServer& server, ServerConnection& c, const std::string& body, RangeServer kind,
                 const std::string& type = "audio/mpeg");
// The same for a request whose `head` was read already (a server of several files); a part cut
// short holds `shortPart` bytes.
void AnswerRanged(ServerConnection& c, const std::string& head, const std::string& body, RangeServer kind,
                  const std::string& type = "audio/mpeg", size_t shortPart = 16384);

// The start of the range a request head asks for; -1 when it asks for none.
long long RangeAsked(const std::string& head);

}  // namespace zb::testing
