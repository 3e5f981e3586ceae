// The tokenizer's states. Nothing here fails hard: bad markup is reported as XML_MALFORMED and
// the caller decides whether to go on; over-long names and texts are cut at their buffers.
#include "xml_pull_tokenizer.h"

namespace {

bool IsSpace(WCHAR c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

struct PredefinedEntity {
  std::u16string_view name;
  WCHAR value;
};
// The five XML predefined entities. The last entry, with an empty name, is skipped by
// ReferenceValue but matched by DecodeEntity, so "&;" read by the tokenizer becomes "&".
constexpr PredefinedEntity kPredefined[] = {
    {u"gt", u'>'}, {u"lt", u'<'}, {u"amp", u'&'}, {u"apos", u'\''}, {u"quot", u'"'}, {u"", u'&'},
};

// "#38" or "#x26": the code point, or 0 when the reference is not a valid character.
char32_t NumericReference(std::u16string_view name) {
  // At least "#" and one more character are needed; "#x" alone has no digits and gives 0.
  if (name.size() < 2 || name[0] != u'#') return 0;
  bool hex = name[1] == u'x' || name[1] == u'X';
  std::u16string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty()) return 0;
  char32_t value = 0;
  for (WCHAR c : digits) {
    int digit;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    else if (hex && c >= u'a' && c <= u'f') digit = c - u'a' + 10;
    else if (hex && c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    else return 0;
    value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
    // The value is checked after each digit, so the accumulator never overflows: "#x110000" gives
    // 0 as soon as its last digit is added.
    if (value > 0x10FFFF) return 0;
  }
  // Zero and lone surrogate code points give 0, which makes the caller keep the reference as
  // literal text.
  if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return value;
}

// The character of a reference's name, 0 for none.
char32_t ReferenceValue(std::u16string_view name) {
  for (const PredefinedEntity& entity : kPredefined) {
    if (!entity.name.empty() && name == entity.name) return entity.value;
  }
  return NumericReference(name);
}

// Code points from 0x10000 up become a surrogate pair. For example, 0x1F600 minus 0x10000 is
// 0xF600, which gives 0xD83D (0xD800 + 0x3D) and then 0xDE00 (0xDC00 + 0x200).
void AppendCodePoint(std::u16string& out, char32_t code) {
  if (code < 0x10000) {
    out += static_cast<char16_t>(code);
    return;
  }
  code -= 0x10000;
  out += static_cast<char16_t>(0xD800 + (code >> 10));
  out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
}

}  // namespace

// Decodes references in a finished string, with no length cap and no resolver. A reference ends at
// the next ';' anywhere after the '&', and a name that is not known is copied one character at a
// time: "a &amp; b" gives "a & b", while "&foo;" stays as written.
std::u16string DecodeXmlReferences(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t semicolon = text[i] == u'&' ? text.find(u';', i + 1) : std::u16string_view::npos;
    const char32_t code = semicolon == std::u16string_view::npos ? 0 : ReferenceValue(text.substr(i + 1, semicolon - i - 1));
    if (code == 0) {
      out += text[i];
      continue;
    }
    AppendCodePoint(out, code);
    // Moves to the ';'; the loop's increment then steps past it.
    i = semicolon;
  }
  return out;
}

// The source may be null; Read then returns 0, which every state takes as the end of input.
CXmlPullTokenizer::CXmlPullTokenizer(IXmlCharSource* source, XmlEntityResolver resolver, void* context)
    : resolver_(resolver), context_(context), source_(source) {}

WCHAR CXmlPullTokenizer::Read() {
  // Characters pushed back are returned last-in first-out, before any new character from the
  // source.
  if (pushedCount_ > 0) return pushed_[--pushedCount_];
  return source_ ? source_->NextChar() : 0;
}

void CXmlPullTokenizer::PushBack(WCHAR c) {
  // Holds at most two characters, and a third is dropped. The end marker 0 is never stored, so the
  // next read asks the source again and sees the end once more.
  if (c != 0 && pushedCount_ < 2) pushed_[pushedCount_++] = c;
}

WCHAR CXmlPullTokenizer::SkipSpace(WCHAR c) {
  while (IsSpace(c)) c = Read();
  return c;
}

void CXmlPullTokenizer::AppendText(WCHAR c) {
  // Characters past kTextMax are dropped; the token still ends where the markup says.
  if (text_.size() < kTextMax) text_ += c;
}

void CXmlPullTokenizer::AppendName(std::string& name, WCHAR c) {
  // Names are kept one byte a character; anything beyond 8 bits cannot be told apart, so it
  // becomes '?' rather than a different character.
  if (name.size() < kNameMax) name += c <= 0xFF ? static_cast<char>(c) : '?';
}

// Each call returns one token. The loop runs again only when Attribute consumed the tag's closing
// '>' and went back to the text state, so that '>' yields no token of its own.
int CXmlPullTokenizer::Next() {
  for (;;) {
    switch (state_) {
      case State::Text: {
        WCHAR c = Read();
        if (c == 0) return XML_END;
        if (c == u'<') return Tag();
        return TextRun(c);
      }
      case State::Attributes: {
        int token = Attribute();
        if (token == XML_END && state_ == State::Text) continue;  // '>' ended the tag
        return token;
      }
      case State::Comment:
        return Section(u"-->", XML_COMMENT_END);
      case State::Cdata:
        return Section(u"]]>", XML_CDATA_END);
      case State::EntityDecl:
        return Section(u">", XML_ENTITY_DECL_END);
    }
  }
}

// A run is either all white space or all other characters, decided by its first character after
// any leading reference is decoded. The character that ends the run is pushed back. Because '&'
// ends a run, "a&amp;b" comes out as "a" and then "&b".
int CXmlPullTokenizer::TextRun(WCHAR c) {
  text_.clear();
  if (c == u'&') ReadEntity(EntityEnd::Text, 0);
  else AppendText(c);
  const bool space = !text_.empty() && IsSpace(text_[0]);
  for (;;) {
    c = Read();
    if (c == 0) break;
    if (c == u'<' || c == u'&' || IsSpace(c) != space) {
      PushBack(c);
      break;
    }
    AppendText(c);
  }
  return space ? XML_WHITESPACE : XML_TEXT;
}

// Reads the name after '<'. The special openings are matched as the name grows, so "<!--x" is
// recognised without a blank. An end tag must close with '>' after optional blanks or it is
// malformed. In a start tag the character after the name is pushed back for Attribute to read.
int CXmlPullTokenizer::Tag() {
  struct Opening {
    std::string_view name;
    State state;
    int token;
  };
  static constexpr Opening kOpenings[] = {
      {"!--", State::Comment, XML_COMMENT_START},
      {"?xml", State::Attributes, XML_DECL_START},
      {"!ENTITY", State::EntityDecl, XML_ENTITY_DECL_START},
      {"![CDATA[", State::Cdata, XML_CDATA_START},
  };
  tagName_.clear();
  WCHAR c = Read();
  const bool endTag = c == u'/';
  if (endTag) c = Read();
  while (c != 0 && !IsSpace(c) && c != u'/' && c != u'>') {
    AppendName(tagName_, c);
    // Only start tags are checked against the openings; "</!--" stays an ordinary name.
    if (!endTag) {
      for (const Opening& opening : kOpenings) {
        if (tagName_ == opening.name) {
          state_ = opening.state;
          text_.clear();
          section_.clear();
          sectionOpen_ = false;
          sectionQuoted_ = false;
          return opening.token;
        }
      }
    }
    c = Read();
  }
  // The input ended inside a tag name.
  if (c == 0) return XML_MALFORMED;
  if (endTag) {
    c = SkipSpace(c);
    if (c == u'>') return XML_END_TAG;
    PushBack(c);
    return XML_MALFORMED;
  }
  PushBack(c);
  state_ = State::Attributes;
  return XML_START_TAG;
}

// Returns one attribute per call. It returns XML_END when the tag closes with '>', XML_DECL_END
// for "?>", and XML_END_TAG for "/>", so a self-closing tag is reported as its own end.
int CXmlPullTokenizer::Attribute() {
  WCHAR c = SkipSpace(Read());
  if (c == 0) return XML_END;
  if (c == u'>') {
    state_ = State::Text;
    return XML_END;  // Next goes on in the text state
  }
  if (c == u'?' || c == u'/') {
    WCHAR d = Read();
    if (d == u'>') {
      state_ = State::Text;
      return c == u'?' ? XML_DECL_END : XML_END_TAG;
    }
    PushBack(d);
    return XML_MALFORMED;
  }
  attributeName_.clear();
  text_.clear();
  while (c != 0 && !IsSpace(c) && c != u'=' && c != u'>' && c != u'/') {
    if (c == u'<') {  // a new tag begins: hand it to the text state
      PushBack(c);
      state_ = State::Text;
      return XML_MALFORMED;
    }
    AppendName(attributeName_, c);
    c = Read();
  }
  if (c == 0) return XML_END;
  c = SkipSpace(c);
  // An attribute without '=' is returned with empty text, as in "<option selected>".
  if (c != u'=') {
    PushBack(c);
    return XML_ATTRIBUTE;
  }
  c = SkipSpace(Read());
  // A quoted value may hold blanks and '>'. The input ending before the closing quote is
  // malformed.
  if (c == u'"' || c == u'\'') {
    const WCHAR quote = c;
    for (c = Read(); c != quote; c = Read()) {
      if (c == 0) return XML_MALFORMED;
      if (c == u'&') ReadEntity(EntityEnd::Quoted, quote);
      else AppendText(c);
    }
    return XML_ATTRIBUTE;
  }
  // A bare value runs to white space or the end of the tag; a '/' ends it only before '>', so
  // unquoted URLs stay whole.
  for (; c != 0; c = Read()) {
    if (IsSpace(c) || c == u'>') {
      PushBack(c);
      break;
    }
    if (c == u'/') {
      WCHAR d = Read();
      if (d == u'>') {
        PushBack(d);
        PushBack(c);
        break;
      }
      PushBack(d);
    }
    if (c == u'&') ReadEntity(EntityEnd::Bare, 0);
    else AppendText(c);
  }
  return XML_ATTRIBUTE;
}

// Returns section text in pieces of at most kTextMax, and the end code on the call after the last
// piece. Up to mark.size() - 1 characters are held back before each piece is handed out, so an end
// mark split across two pieces is still found.
int CXmlPullTokenizer::Section(std::u16string_view mark, int endCode) {
  if (sectionOpen_) {
    sectionOpen_ = false;
    state_ = State::Text;
    text_.clear();
    return endCode;
  }
  const bool declaration = state_ == State::EntityDecl;
  for (;;) {
    // With "-->", a piece is handed out once kTextMax + 2 characters are gathered; the last two
    // may be "--", and they stay for the next call.
    if (section_.size() >= kTextMax + mark.size() - 1) {
      // Hand out a full buffer; the tail may be the start of the mark and waits for the next call.
      text_.assign(section_, 0, kTextMax);
      section_.erase(0, kTextMax);
      return XML_SECTION_TEXT;
    }
    WCHAR c = Read();
    // The input ended inside the section; the state is left as it is.
    if (c == 0) return XML_END;
    // A '>' between double quotes does not end an entity declaration; single quotes are not
    // tracked.
    if (declaration) {
      if (c == u'"') sectionQuoted_ = !sectionQuoted_;
      if (c == u'>' && !sectionQuoted_) {
        text_ = std::move(section_);
        section_.clear();
        sectionOpen_ = true;
        return XML_SECTION_TEXT;
      }
      section_ += c;
      continue;
    }
    section_ += c;
    if (section_.size() >= mark.size() && std::u16string_view(section_).ends_with(mark)) {
      section_.resize(section_.size() - mark.size());
      text_ = std::move(section_);
      section_.clear();
      sectionOpen_ = true;
      return XML_SECTION_TEXT;
    }
  }
}

// Gathers the name after '&'. If the name ended with ';' or reached kEntityNameMax and
// DecodeEntity knows it, its character is appended; otherwise '&' and the name go in as text. The
// character that ended the name is pushed back for the caller.
void CXmlPullTokenizer::ReadEntity(EntityEnd end, WCHAR quote) {
  std::u16string name;
  WCHAR c = 0;
  bool terminated = false;  // by ';' or the length limit, so the name is looked up
  for (;;) {
    // At the limit one more character is read: a ';' is consumed, anything else is pushed back,
    // and the name is looked up either way.
    if (name.size() == kEntityNameMax) {
      c = Read();
      if (c != u';') PushBack(c);
      terminated = true;
      break;
    }
    c = Read();
    if (c == 0) break;
    if (c == u';') {
      terminated = true;
      break;
    }
    // Markup after a stray '&' stays markup: '<' and '&' end the name as well.
    bool ends = c == u'<' || c == u'&';
    if (end == EntityEnd::Text) ends = ends || IsSpace(c);
    // In a quoted value only the closing quote or another '&' ends the name; '<' and blanks become
    // part of it.
    if (end == EntityEnd::Quoted) ends = c == quote || c == u'&';
    if (end == EntityEnd::Bare) ends = ends || IsSpace(c) || c == u'>';
    if (ends) {
      PushBack(c);
      break;
    }
    name += c;
  }
  if (terminated && DecodeEntity(name)) return;
  AppendText(u'&');
  for (WCHAR n : name) AppendText(n);
}

// Tries the predefined names first, then numeric references, then the resolver. A resolver result
// of 0 means the name is unknown.
bool CXmlPullTokenizer::DecodeEntity(const std::u16string& name) {
  for (const PredefinedEntity& entity : kPredefined) {
    if (name == entity.name) {
      AppendText(entity.value);
      return true;
    }
  }
  if (char32_t code = NumericReference(name)) {
    if (code < 0x10000) {
      AppendText(static_cast<WCHAR>(code));
    } else if (text_.size() + 2 <= kTextMax) {  // never half a surrogate pair
      code -= 0x10000;
      AppendText(static_cast<WCHAR>(0xD800 + (code >> 10)));
      AppendText(static_cast<WCHAR>(0xDC00 + (code & 0x3FF)));
    }
    return true;
  }
  if (!resolver_) return false;
  std::string bytes;
  // The resolver sees the name one byte per character, with anything above 0xFF written as '?',
  // like AppendName.
  for (WCHAR c : name) bytes += c <= 0xFF ? static_cast<char>(c) : '?';
  WCHAR value = resolver_(bytes.c_str(), static_cast<int>(bytes.size()), context_);
  if (value == 0) return false;
  AppendText(value);
  return true;
}
