// CXmlTokenBound: a small reader of XML's token boundaries, enough to measure each token as expat
// will see it. Character data and CDATA content are no tokens for expat (it hands them on in
// parts), so only markup and references are measured; quotes matter inside tags and
// declarations, where '>' may stand in a value.
#include "xml_token_bound.h"

#include <cstring>

namespace {

bool IsNameChar(WCHAR c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' ||
         c == u'_' || c == u':' || c == u'#' || c >= 0x80;
}

}  // namespace

bool CXmlTokenBound::EndsWith(const char* tail) const {
  const size_t n = std::strlen(tail);
  constexpr size_t kKept = sizeof recent_ / sizeof recent_[0];
  for (size_t i = 0; i < n; ++i) {
    if (recent_[kKept - n + i] != static_cast<WCHAR>(tail[i])) return false;
  }
  return true;
}

void CXmlTokenBound::Begin(State state, size_t offset) {
  state_ = state;
  tokenLength_ = 0;
  tokenLine_ = line_;
  tokenInPiece_ = true;
  tokenOffset_ = offset;
  quote_ = 0;
}

void CXmlTokenBound::Step(WCHAR c, size_t offset) {
  constexpr size_t kKept = sizeof recent_ / sizeof recent_[0];
  std::memmove(recent_, recent_ + 1, (kKept - 1) * sizeof recent_[0]);
  recent_[kKept - 1] = c;
  for (bool again = true; again;) {
    again = false;
    switch (state_) {
      case State::kText:
        if (c == u'<') Begin(State::kMarkup, offset);
        else if (c == u'&' || c == u'%') Begin(State::kReference, offset);  // '%': a parameter entity in a DTD
        break;
      case State::kReference:
        if (c == u';') state_ = State::kText;
        else if (!IsNameChar(c)) state_ = State::kText, again = true;
        break;
      case State::kMarkup:
        if (c == u'!') state_ = State::kBang, bangLength_ = 0;
        else if (c == u'?') state_ = State::kInstruction;
        else state_ = State::kTag, again = true;
        break;
      case State::kBang: {
        ++bangLength_;
        if (EndsWith("<!--")) {
          state_ = State::kComment;
        } else if (EndsWith("<![CDATA[")) {
          state_ = State::kCdata;
        } else {
          // Still the start of "--" or "[CDATA["? Otherwise a declaration (DOCTYPE, ENTITY...).
          const WCHAR* after = recent_ + kKept - bangLength_;
          const auto starts = [&](const char* word) {
            for (size_t i = 0; i < bangLength_; ++i)
              if (!word[i] || after[i] != static_cast<WCHAR>(word[i])) return false;
            return true;
          };
          if (!starts("--") && !starts("[CDATA[")) state_ = State::kDeclaration, again = true;
        }
        break;
      }
      case State::kComment:
        if (tokenLength_ >= 6 && EndsWith("-->")) state_ = State::kText;
        break;
      case State::kCdata:
        if (EndsWith("]]>")) state_ = State::kText;
        break;
      case State::kInstruction:
        if (tokenLength_ >= 3 && EndsWith("?>")) state_ = State::kText;
        break;
      case State::kTag:
      case State::kDeclaration:
        if (quote_) {
          if (c == quote_) quote_ = 0;
        } else if (c == u'"' || c == u'\'') {
          quote_ = c;
        } else if (c == u'>' || (c == u'[' && state_ == State::kDeclaration)) {
          state_ = State::kText;  // '[' opens a DOCTYPE's internal subset, whose declarations are tokens of their own
        }
        break;
    }
  }
  if (state_ != State::kText && state_ != State::kCdata) ++tokenLength_;
  if (c == u'\n') ++line_;
}

size_t CXmlTokenBound::Scan(const WCHAR* text, size_t count) {
  tokenInPiece_ = false;
  for (size_t i = 0; i < count; ++i) {
    Step(text[i], i);
    if (tokenLength_ > kMaxToken && state_ != State::kText && state_ != State::kCdata)
      return tokenInPiece_ ? tokenOffset_ : 0;
  }
  return count;
}
