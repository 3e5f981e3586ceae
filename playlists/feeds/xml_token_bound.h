// Expat keeps an unfinished token (a tag, comment, processing instruction, declaration or
// reference) and scans it again from its start with every piece it is given, so one very long
// token costs time in the square of its length. The parser reads the text through this bound
// first and hands on nothing of a token that grows past it.
#pragma once
#include <windows.h>

#include <cstddef>

class CXmlTokenBound {
 public:
  // No title, link or attribute of a feed comes near this many characters.
  static constexpr size_t kMaxToken = 64 * 1024;

  // Reads the next `count` characters of the text: how many of them may go on to expat (all of
  // them, or those before the token that grew past the bound; a token begun in an earlier piece
  // gives 0).
  size_t Scan(const WCHAR* text, size_t count);
  // The line (from 1) on which the refused token begins.
  size_t TokenLine() const { return tokenLine_; }

 private:
  enum class State { kText, kReference, kMarkup, kBang, kComment, kCdata, kInstruction, kTag, kDeclaration };
  void Begin(State state, size_t offset);
  // The state after `c`; false when it closes the open token.
  void Step(WCHAR c, size_t offset);
  bool EndsWith(const char* tail) const;

  State state_ = State::kText;
  size_t tokenLength_ = 0;  // characters of the open token so far
  size_t line_ = 1;
  size_t tokenLine_ = 1;
  size_t bangLength_ = 0;    // characters after "<!" while the kind of declaration is open
  WCHAR quote_ = 0;          // the quote a tag or declaration is inside, or 0
  WCHAR recent_[9] = {};     // the last characters read, the latest last
  bool tokenInPiece_ = false;
  size_t tokenOffset_ = 0;   // where the open token began in the current piece
};
