// The title-format functions. Every result is bounded by the room left in the title, so no
// argument (a width of a million, a long replacement) can make a text larger than the title.
#include "title_functions.h"

#include <cstdio>
#include <string>

#include "wide_text.h"

namespace {

using zblib::ScanInt;

// Give is the single exit of every function: a text longer than room fails with E_FAIL and leaves
// result untouched, otherwise result is replaced with it. With room 3, "abc" is given and "abcd"
// fails.
HRESULT Give(std::u16string_view text, size_t room, std::u16string* result) {
  if (text.size() > room) return E_FAIL;
  result->assign(text);
  return S_OK;
}

// Number reads the argument's text with ScanInt; a false answer makes most callers fail the whole
// function.
bool Number(const TitleArgument& arg, LONG* value) { return ScanInt(arg.text, value); }

// Numbers reads the first two arguments in order and stops at the first that does not read, so b
// may be left unset when it answers false.
bool Numbers(const TitleArgument* args, LONG* a, LONG* b) { return Number(args[0], a) && Number(args[1], b); }

// FormatNarrow formats a short ASCII text, such as an integer or a time, into a 96-byte buffer and
// widens it; a negative snprintf result gives the empty text.
std::u16string FormatNarrow(const char* format, auto... values) {
  char buffer[96];
  int n = std::snprintf(buffer, sizeof(buffer), format, values...);
  return zblib::Widen(std::string_view(buffer, n > 0 ? static_cast<size_t>(n) : 0));
}

// Wrapping 32-bit arithmetic, as the device's integers behave.
HRESULT GiveInt(LONGLONG value, size_t room, std::u16string* result) {
  // GiveInt keeps only the low 32 bits of the value and reads them as signed. For example,
  // AddOp(2147483647, 1) is 2147483648 in 64 bits and is given as -2147483648.
  return Give(FormatNarrow("%d", static_cast<int>(static_cast<LONG>(static_cast<uint32_t>(value)))), room, result);
}

HRESULT If(const TitleArgument* a, size_t room, std::u16string* r) {
  // If tests only the condition's count of missing fields, not its text: none missing chooses the
  // second argument, any missing chooses the third.
  return Give(a[0].missing == 0 ? a[1].text : a[2].text, room, r);
}

HRESULT If2(const TitleArgument* a, size_t room, std::u16string* r) {
  // If2 gives the first argument itself when none of its fields were missing, else the second as a
  // fallback.
  return Give(a[0].missing == 0 ? a[0].text : a[1].text, room, r);
}

HRESULT Num(const TitleArgument* a, size_t room, std::u16string* r) {
  LONG n, w;
  // Num fails on a first argument with missing fields, on either argument not being a number, and
  // on a width of 0.
  if (a[0].missing != 0 || !Numbers(a, &n, &w) || w == 0) return E_FAIL;
  // "%0<w>d"; a negative width reads as the '-' flag: left-justified, padded with spaces.
  const LONGLONG width = w < 0 ? -static_cast<LONGLONG>(w) : w;
  // The width is made positive in 64 bits, so negating LONG_MIN cannot overflow. It is checked
  // against room before any buffer is made, so a width of a million fails here without allocating.
  if (static_cast<ULONGLONG>(width) > room) return E_FAIL;
  std::string format = "%0" + std::to_string(w) + "d";
  // The buffer is the padded width plus room for a sign and every digit of an int. For example, n
  // = -42 and w = 5 give "-0042", five characters.
  std::string text(static_cast<size_t>(width) + 16, '\0');
  int written = std::snprintf(text.data(), text.size(), format.c_str(), static_cast<int>(n));
  if (written < 0) return E_FAIL;
  text.resize(static_cast<size_t>(written));
  // Room is checked again because a number can be wider than its width: w = 2 and n = 12345 give
  // five characters.
  return Give(zblib::Widen(text), room, r);
}

// Padded appends spaces up to n characters but never beyond room. A text already that long is kept
// whole, and a negative n pads nothing: "ab" with n = 5 becomes "ab   ".
std::u16string Padded(std::u16string_view s, LONG n, size_t room) {
  std::u16string out(s);
  const size_t target = n < 0 ? 0 : std::min(static_cast<size_t>(n), room);
  if (out.size() < target) out.append(target - out.size(), u' ');
  return out;
}

std::u16string_view Cut(std::u16string_view s, LONG n) {
  // Cut keeps the first n characters. The length is compared as LONGLONG so a negative n counts as
  // shorter than any text, and it then gives the empty text; a text no longer than n is returned
  // as it is.
  return static_cast<LONGLONG>(s.size()) > n ? s.substr(0, n < 0 ? 0 : static_cast<size_t>(n)) : s;
}

HRESULT Pad(const TitleArgument* a, size_t room, std::u16string* r) {
  LONG n;
  if (!Number(a[1], &n)) return E_FAIL;
  return Give(Padded(a[0].text, n, room), room, r);
}

HRESULT CutFn(const TitleArgument* a, size_t room, std::u16string* r) {
  LONG n;
  if (!Number(a[1], &n)) return E_FAIL;
  return Give(Cut(a[0].text, n), room, r);
}

HRESULT PadCut(const TitleArgument* a, size_t room, std::u16string* r) {
  LONG n;
  if (!Number(a[1], &n)) return E_FAIL;
  // PadCut gives exactly n characters when n fits in room: "abcdef" with 4 is cut to "abcd", and
  // "ab" with 4 is padded to "ab  ".
  if (static_cast<LONGLONG>(a[0].text.size()) > n) return Give(Cut(a[0].text, n), room, r);
  return Give(Padded(a[0].text, n, room), room, r);
}

HRESULT Longest(const TitleArgument* a, size_t room, std::u16string* r) {
  // When both texts are the same length, the second argument wins.
  return Give(a[0].text.size() > a[1].text.size() ? a[0].text : a[1].text, room, r);
}

template <WCHAR (*Map)(WCHAR)>
HRESULT MapChars(const TitleArgument* a, size_t room, std::u16string* r) {
  std::u16string out = a[0].text;
  // Each character is mapped on its own, so the length never changes.
  for (WCHAR& c : out) c = Map(c);
  return Give(out, room, r);
}

// Capitalise the letter that starts each word (a letter after a character without case).
template <bool LowerTheRest>
HRESULT Caps(const TitleArgument* a, size_t room, std::u16string* r) {
  std::u16string out = a[0].text;
  // wordStart begins true, so the text's first letter is capitalised too.
  bool wordStart = true;
  for (WCHAR& c : out) {
    if (!zblib::HasCase(c)) {
      wordStart = true;
      continue;
    }
    // caps lowers the rest of each word, while caps2 leaves the rest as it was: "hELLO wORLD"
    // gives "Hello World" and "HELLO WORLD".
    c = wordStart ? zblib::FoldUpper(c) : (LowerTheRest ? zblib::FoldLower(c) : c);
    wordStart = false;
  }
  return Give(out, room, r);
}

template <LONGLONG (*Op)(LONGLONG, LONGLONG)>
HRESULT Arithmetic(const TitleArgument* a, size_t room, std::u16string* r) {
  LONG x, y;
  // Both operands are widened to LONGLONG before Op, so the sum or product is exact until GiveInt
  // wraps it to 32 bits.
  if (!Numbers(a, &x, &y)) return E_FAIL;
  return GiveInt(Op(x, y), room, r);
}
LONGLONG AddOp(LONGLONG x, LONGLONG y) { return x + y; }
LONGLONG SubOp(LONGLONG x, LONGLONG y) { return x - y; }
LONGLONG MulOp(LONGLONG x, LONGLONG y) { return x * y; }

HRESULT Div(const TitleArgument* a, size_t room, std::u16string* r) {
  LONG x, y;
  // A zero divisor fails. The division runs in 64 bits and truncates toward zero: -7 / 2 gives -3,
  // and LONG_MIN / -1 gives 2147483648, which GiveInt wraps back to -2147483648.
  if (!Numbers(a, &x, &y) || y == 0) return E_FAIL;
  return GiveInt(static_cast<LONGLONG>(x) / y, room, r);
}

HRESULT Mod(const TitleArgument* a, size_t room, std::u16string* r) {
  LONG x, y;
  // Mod takes only divisors of 1 or more; the remainder keeps the sign of x, so -7 mod 3 gives -1.
  if (!Numbers(a, &x, &y) || y < 1) return E_FAIL;
  return GiveInt(x % y, room, r);
}

HRESULT IfGe(const TitleArgument* a, size_t room, std::u16string* r) {
  LONG x, y;
  if (!Numbers(a, &x, &y)) return E_FAIL;
  // IfGe compares the first two arguments as numbers: the third argument when the first is at
  // least the second, else the fourth.
  return Give(x >= y ? a[2].text : a[3].text, room, r);
}

// $instr and $rinstr: a start that must be a number, an empty t found at 1, else the search.
using Search = LONGLONG (*)(std::u16string_view s, std::u16string_view t, LONG start);
template <Search Find>
HRESULT Position(const TitleArgument* a, size_t room, std::u16string* r) {
  LONG start;
  if (!Number(a[2], &start)) return E_FAIL;
  const std::u16string_view t = a[1].text;
  // An empty search text answers 1 without calling Find, but the start must still be a number.
  return GiveInt(t.empty() ? 1 : Find(a[0].text, t, start), room, r);
}

// The first occurrence from the 0-based index start on.
LONGLONG FirstFrom(std::u16string_view s, std::u16string_view t, LONG start) {
  // FirstFrom finds nothing from a start at or past the end, and a negative start searches from
  // the beginning. The answer is 1-based, with 0 for no match: "abcabc", "c" from 3 finds index 5
  // and answers 6.
  if (start >= 0 && static_cast<size_t>(start) >= s.size()) return 0;
  size_t at = zblib::FindNoCase(s, t, start < 0 ? 0 : static_cast<size_t>(start));
  return at == std::u16string_view::npos ? 0 : static_cast<LONGLONG>(at) + 1;
}

// The last occurrence that begins at or before the character searched from: the last one for a
// start of 0 or less, else the one just before 1-based position start.
LONGLONG LastBefore(std::u16string_view s, std::u16string_view t, LONG start) {
  if (s.size() < t.size()) return 0;
  // LastBefore searches from start - 2, the 0-based index just before 1-based position start, and
  // clamps that to the last index where t fits. For "abcabc", "bc" and start 5, from is 3; "ab"
  // and "ca" miss and index 1 matches, so it answers 2.
  LONGLONG from = start <= 0 ? static_cast<LONGLONG>(s.size()) - 1 : static_cast<LONGLONG>(start) - 2;
  from = std::min<LONGLONG>(from, static_cast<LONGLONG>(s.size() - t.size()));
  for (LONGLONG i = from; i >= 0; --i)
    if (zblib::EqualNoCase(s.substr(static_cast<size_t>(i), t.size()), t)) return i + 1;
  return 0;
}

HRESULT Mid(const TitleArgument* a, size_t room, std::u16string* r) {
  LONG start, count;
  if (!Number(a[1], &start) || !Number(a[2], &count)) return E_FAIL;
  std::u16string_view s = a[0].text;
  // Mid's start is 1-based, and a start outside 1..size gives the empty text. A count of 0 or less
  // takes the rest: "abcdef", 2, 3 gives "bcd".
  if (start < 1 || static_cast<size_t>(start) > s.size()) return Give(u"", room, r);
  std::u16string_view rest = s.substr(static_cast<size_t>(start) - 1);
  if (count > 0 && static_cast<size_t>(count) < rest.size()) rest = rest.substr(0, static_cast<size_t>(count));
  return Give(rest, room, r);
}

HRESULT Right(const TitleArgument* a, size_t room, std::u16string* r) {
  LONG n;
  if (!Number(a[1], &n)) return E_FAIL;
  std::u16string_view s = a[0].text;
  // Right gives the last n characters; n of 0 or less gives the empty text, and a text no longer
  // than n is kept whole.
  if (static_cast<LONGLONG>(s.size()) > n) s = s.substr(s.size() - (n < 0 ? 0 : static_cast<size_t>(n)));
  return Give(s, room, r);
}

HRESULT Len(const TitleArgument* a, size_t room, std::u16string* r) {
  // Len counts UTF-16 units, so a character outside the BMP counts as two.
  return GiveInt(static_cast<LONGLONG>(a[0].text.size()), room, r);
}

HRESULT TrimFn(const TitleArgument* a, size_t room, std::u16string* r) { return Give(zblib::Trim(a[0].text), room, r); }

HRESULT Time(const TitleArgument* a, size_t room, std::u16string* r) {
  LONG ms;
  // Unlike the other functions, Time treats a non-numeric argument as the empty text rather than a
  // failure.
  if (!Number(a[0], &ms)) return Give(u"", room, r);
  // The locale's time separator; this device's locale has none of its own, so ':'.
  const char* separator = ":";
  // The milliseconds are truncated to whole seconds, and the hours have no upper bound. 3725000
  // gives h 1, m 2, s 5, so "1:02:05", while 65000 gives "1:05".
  const LONG t = ms / 1000, h = t / 3600, m = (t % 3600) / 60, s = t % 60;
  std::u16string text = h == 0 ? FormatNarrow("%d%s%02d", m, separator, s)
                               : FormatNarrow("%d%s%02d%s%02d", h, separator, m, separator, s);
  return Give(text, room, r);
}

HRESULT Replace(const TitleArgument* a, size_t room, std::u16string* r) {
  const std::u16string_view s = a[0].text, from = a[1].text, to = a[2].text;
  // An empty from-text would match at every position, so the text is given back unchanged.
  if (from.empty()) return Give(s, room, r);
  std::u16string out;
  size_t pos = 0;
  // Each search resumes after the match, so replaced text is never searched again: "aaa" with "aa"
  // replaced has one replacement.
  for (size_t at; (at = s.find(from, pos)) != std::u16string_view::npos; pos = at + from.size()) {
    out.append(s.substr(pos, at - pos));
    out.append(to);
    // Room is checked after every replacement, so a long to-text repeated over many matches fails
    // as soon as room is passed instead of growing far beyond it.
    if (out.size() > room) return E_FAIL;
  }
  out.append(s.substr(pos));
  return Give(out, room, r);
}

// kFunctions lists each name, how many arguments the evaluator passes, and the handler; left and
// cut share CutFn.
constexpr TitleFunctionEntry kFunctions[] = {
    {u"if", 3, If},
    {u"if2", 2, If2},
    {u"num", 2, Num},
    {u"pad", 2, Pad},
    {u"cut", 2, CutFn},
    {u"padcut", 2, PadCut},
    {u"longest", 2, Longest},
    {u"lower", 1, MapChars<zblib::FoldLower>},
    {u"upper", 1, MapChars<zblib::FoldUpper>},
    {u"caps", 1, Caps<true>},
    {u"caps2", 1, Caps<false>},
    {u"add", 2, Arithmetic<AddOp>},
    {u"sub", 2, Arithmetic<SubOp>},
    {u"mul", 2, Arithmetic<MulOp>},
    {u"div", 2, Div},
    {u"mod", 2, Mod},
    {u"ifge", 4, IfGe},
    {u"instr", 3, Position<FirstFrom>},
    {u"rinstr", 3, Position<LastBefore>},
    {u"left", 2, CutFn},
    {u"mid", 3, Mid},
    {u"right", 2, Right},
    {u"len", 1, Len},
    {u"trim", 1, TrimFn},
    {u"time", 1, Time},
    {u"replace", 3, Replace},
};

}  // namespace

// FindTitleFunction walks the table in order, ignoring case, and returns the first entry whose
// name matches.
const TitleFunctionEntry* FindTitleFunction(std::u16string_view name) {
  for (const TitleFunctionEntry& entry : kFunctions)
    if (zblib::EqualNoCase(entry.name, name)) return &entry;
  return nullptr;
}
