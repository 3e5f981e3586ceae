// Byte ranges of a stream: whether its server takes them (any stream of known length, unless the
// server said "Accept-Ranges: none" or refused a range), which part a range answer holds, and
// asking again from a place. An answer that holds another part than the one asked for is never
// taken for it, and its server is asked for no range again.
#include <cctype>
#include <climits>
#include <cstdlib>
#include <memory>

#include "core/common/text_search.h"
#include "http_stream.h"

namespace {

const char* SkipBlanks(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  return text;
}

// A number of digits only, up to what an int holds; false for anything else.
bool ReadPosition(const char*& text, long long* value) {
  if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
  char* end = nullptr;
  *value = std::strtoll(text, &end, 10);
  text = end;
  return *value <= INT_MAX;
}

// "bytes FIRST-LAST/WHOLE", WHOLE "*" when the server leaves it open (-1 then): the part's first
// byte and the whole length; false for anything else.
bool ParseContentRange(const char* text, long long* first, long long* whole) {
  if (StrFindNoCase(text, "bytes") != text) return false;
  text = SkipBlanks(text + 5);
  long long last = 0;
  if (!ReadPosition(text, first) || *text++ != '-' || !ReadPosition(text, &last) || last < *first || *text++ != '/')
    return false;
  if (*text == '*') {
    *whole = -1;
    return true;
  }
  return ReadPosition(text, whole) && *whole > last;
}

}  // namespace

void CHttpStream::TakeRanges(bool rangeAsked, int knownLength) {
  // Many servers keep ranges without a word of them; only "none" says they will not.
  if (std::unique_ptr<char[]> accept{GetHeaderValue("Accept-Ranges")})
    rangesDeclined_ = StrFindNoCase(accept.get(), "none") != nullptr;
  rangeKept_ = false;
  if (!rangeAsked) return;
  // An answer that is not the part asked for leaves the length known before: the Content-Length
  // of a part is not the whole one.
  auto notThePart = [&] {
    if (knownLength > 0) contentLength_ = knownLength;
  };
  std::unique_ptr<char[]> range{GetHeaderValue("Content-Range")};
  long long first = 0, whole = 0;
  if (!range || !ParseContentRange(range.get(), &first, &whole)) return notThePart();
  if (whole < 0) whole = knownLength;
  // Another whole length is another file than the one that played.
  if (first != rangeStart_ || whole <= 0 || (knownLength > 0 && whole != knownLength)) return notThePart();
  contentLength_ = static_cast<int>(whole);
  received_ = readPosition_ = static_cast<int>(first);
  if (host_) host_->flags &= static_cast<WORD>(~INPUT_SOURCE_FLAG_LIVE);
  rangeKept_ = true;
  rangesDeclined_ = false;
}

bool CHttpStream::CanSeek() {
  // Asked before the head is in (a decoder asks as it opens), the answer waits for it as a read
  // does: otherwise a stream that can seek would be played as one that cannot.
  if (thread_ && state_ == HTTPSTREAM_CONNECTING && !stop_) WaitForData(kHttpConnectBudgetMs);
  return contentLength_ > 0 && !rangesDeclined_ && !rangesRefused_;
}

bool CHttpStream::ReopenAt(int position) {
  urlEncode_ = 0;
  rangeStart_ = position;
  Open(nullptr);
  if (!WaitForData(RequestPhaseBound())) {
    SetError("the server did not answer the range request in time");
    Close();
    state_ = HTTPSTREAM_FAILED;
    return false;
  }
  if (state_ == HTTPSTREAM_FAILED) return false;
  if (position > 0 && !rangeKept_) {
    rangesRefused_ = true;
    return false;
  }
  return true;
}
