// The ranged answers of the scripted server (see ranged_server.h).
#include "ranged_server.h"

#include <cstdlib>

namespace zb::testing {

namespace {

std::string Head(const char* status, const std::string& type, const std::string& lines) {
  return std::string("HTTP/1.1 ") + status + "\r\nContent-Type: " + type + "\r\n" + lines + "Connection: close\r\n\r\n";
}

std::string LengthLine(size_t bytes) { return "Content-Length: " + std::to_string(bytes) + "\r\n"; }

std::string RangeLine(size_t first, size_t whole) {
  return "Content-Range: bytes " + std::to_string(first) + "-" + std::to_string(whole - 1) + "/" + std::to_string(whole) +
         "\r\n";
}

}  // namespace

long long RangeAsked(const std::string& head) {
  const size_t at = head.find("\r\nRange: bytes=");
  return at == std::string::npos ? -1 : std::atoll(head.c_str() + at + 15);
}

void ServeRanged(ScriptedServer& server, ServerConnection& c, const std::string& body, RangeServer kind,
                 const std::string& type) {
  const std::string head = c.ReadHead();
  server.Record(head);
  AnswerRanged(c, head, body, kind, type);
}

void AnswerRanged(ServerConnection& c, const std::string& head, const std::string& body, RangeServer kind,
                  const std::string& type, size_t shortPart) {
  const long long asked = RangeAsked(head);
  const std::string accept = kind == RangeServer::kSaysNone                                        ? "Accept-Ranges: none\r\n"
                             : kind == RangeServer::kNoRanges || kind == RangeServer::kKeepsRangesUnsaid ? ""
                                                                                                        : "Accept-Ranges: bytes\r\n";
  const bool whole = asked < 0 || kind == RangeServer::kNoRanges || kind == RangeServer::kSaysNone ||
                     kind == RangeServer::kSaysButIgnores || static_cast<size_t>(asked) >= body.size();
  if (whole) {
    c.Send(Head("200 OK", type, accept + LengthLine(body.size())) + body);
    return;
  }
  const size_t first = kind == RangeServer::kWrongPart ? 0 : static_cast<size_t>(asked);
  const std::string part = body.substr(first);
  const std::string sent = kind == RangeServer::kCutsPartsShort ? part.substr(0, shortPart) : part;
  const size_t named = kind == RangeServer::kOtherLength ? body.size() + 1000 : body.size();
  c.Send(Head("206 Partial Content", type, accept + RangeLine(first, named) + LengthLine(part.size())) + sent);
}

}  // namespace zb::testing
