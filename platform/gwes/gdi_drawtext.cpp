// DrawTextW: prefix characters, line breaks, word breaking, alignment, the end ellipsis and
// DT_CALCRECT, laid out in the DC's font and drawn line by line.
#include <string>
#include <vector>

#include "gwes/gdi_text.h"

using namespace zb::gdi;

namespace {

// One laid-out line; its underline index counts from the start of this line, not of the whole
// text.
struct Line {
  std::u16string text;
  int underline = -1;  // index of the character a prefix '&' underlines
};

// "&x" underlines x and "&&" is a plain '&'.
std::u16string StripPrefixes(std::u16string_view in, int& underline) {
  // "A&b&&c" gives "Ab&c" with underline 1. When several '&x' pairs occur, the last one wins, and
  // a lone '&' at the very end stays as it is.
  std::u16string out;
  underline = -1;
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == u'&' && i + 1 < in.size()) {
      ++i;
      if (in[i] != u'&') underline = static_cast<int>(out.size());
    }
    out += in[i];
  }
  return out;
}

// Splits at line ends, and with word breaking at spaces so that each line fits the width (a
// single line is the whole text, taken as it is).
std::vector<Line> BreakLines(FontFace& face, const std::u16string& text, int underline, UINT format, int width) {
  std::vector<Line> lines;
  // The underline index counts into the whole text, so only the one line whose range [from, to)
  // holds it keeps it. A line that trims that character away loses the underline.
  auto push = [&](size_t from, size_t to) {
    Line line{text.substr(from, to - from), -1};
    if (underline >= static_cast<int>(from) && underline < static_cast<int>(to)) line.underline = underline - static_cast<int>(from);
    lines.push_back(std::move(line));
  };
  size_t start = 0;
  // "\r", "\n" and "\r\n" each end a line. A text ending in a break gives one more, empty, line.
  while (true) {
    size_t end = start;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
    if (!(format & DT_WORDBREAK)) {
      push(start, end);
    } else {
      size_t from = start;
      while (true) {
        // Take words while they fit; a word wider than the line stands alone.
        size_t cut = from, scan = from;
        while (scan < end) {
          size_t wordEnd = scan;
          while (wordEnd < end && text[wordEnd] == u' ') ++wordEnd;
          while (wordEnd < end && text[wordEnd] != u' ') ++wordEnd;
          // The check is skipped while cut == from, so a line's first word is always taken even
          // when it alone is wider than the width.
          if (cut != from && TextWidth(face, std::u16string_view(text).substr(from, wordEnd - from)) > width) break;
          cut = scan = wordEnd;
        }
        // Trailing spaces are left out of the pushed line, but cut stays past them so the next
        // line starts after them.
        size_t trimmed = cut;
        while (trimmed > from && text[trimmed - 1] == u' ') --trimmed;
        push(from, trimmed);
        from = cut;
        while (from < end && text[from] == u' ') ++from;
        // An empty paragraph still pushes one empty line before this ends the loop.
        if (from >= end) break;
      }
    }
    if (end >= text.size()) break;
    start = end + ((text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ? 2 : 1);
  }
  return lines;
}

void AddEllipsis(FontFace& face, Line& line, int width) {
  // A line that fits is left unchanged. Otherwise characters go from its end until the rest plus
  // "..." fits, down to a bare "..." that may still be too wide.
  if (TextWidth(face, line.text) <= width) return;
  const std::u16string dots = u"...";
  const int dotsWidth = TextWidth(face, dots);
  while (!line.text.empty() && TextWidth(face, line.text) + dotsWidth > width) line.text.pop_back();
  if (line.underline >= static_cast<int>(line.text.size())) line.underline = -1;
  line.text += dots;
}

}  // namespace

extern "C" int DrawTextW(HDC hdc, LPCWSTR text, int length, LPRECT rect, UINT format) {
  ZB_GDI_LOCK;
  auto dc = FindDc(hdc);
  if (!dc) return 0;
  // A null text is allowed only with length 0, which draws nothing.
  if (!rect || (!text && length != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string_view source;
  if (text) {
    size_t n = 0;
    if (length < 0) {
      while (text[n]) ++n;
    } else {
      n = static_cast<size_t>(length);
    }
    source = std::u16string_view(text, n);
  }
  FontFace& face = dc->state.font->Face();
  int underline = -1;
  // With DT_NOPREFIX the '&' characters are kept and nothing is underlined.
  std::u16string body = (format & DT_NOPREFIX) ? std::u16string(source) : StripPrefixes(source, underline);
  const int width = rect->right - rect->left;
  std::vector<Line> lines;
  if (format & DT_SINGLELINE) {
    // With DT_SINGLELINE, any "\r" and "\n" stay in the text as ordinary characters.
    lines.push_back(Line{std::move(body), underline});  // the one line is the whole text
  } else {
    lines = BreakLines(face, body, underline, format, width);
  }
  if (format & DT_END_ELLIPSIS) {
    for (Line& line : lines) AddEllipsis(face, line, width);
  }
  const int lineHeight = face.height;
  const int total = lineHeight * static_cast<int>(lines.size());

  // DT_CALCRECT draws nothing. It keeps left and top and sets right and bottom to the measured
  // extent, even where that is narrower than the given rectangle.
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const Line& line : lines) widest = std::max(widest, TextWidth(face, line.text));
    rect->right = rect->left + widest;
    rect->bottom = rect->top + total;
    return total;
  }

  int y = rect->top;
  if (format & DT_SINGLELINE) {
    // Only a single line is centred or moved down. With top 0, bottom 40 and height 16, DT_VCENTER
    // gives y = 12.
    if (format & DT_VCENTER) y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    else if (format & DT_BOTTOM) y = rect->bottom - lineHeight;
  }
  const int offset = y - rect->top;
  for (const Line& line : lines) {
    const int lineWidth = TextWidth(face, line.text);
    int x = rect->left;
    if (format & DT_CENTER) x = rect->left + (width - lineWidth) / 2;
    else if (format & DT_RIGHT) x = rect->right - lineWidth;
    TextLine draw;
    draw.x = x;
    draw.y = y;
    draw.text = line.text;
    draw.clip = (format & DT_NOCLIP) ? nullptr : rect;
    if (line.underline >= 0) {
      // The underline runs from the width of the characters before it to that width plus the
      // character's own advance.
      draw.underlineFrom = TextWidth(face, std::u16string_view(line.text).substr(0, line.underline));
      draw.underlineTo = draw.underlineFrom + face.Advance(line.text[line.underline]);
    }
    DrawTextLine(*dc, draw);
    y += lineHeight;
  }
  // For a vertically placed single line, the result is the text's bottom measured from the top. In
  // the example above it is 12 + 16 = 28.
  return (format & (DT_VCENTER | DT_BOTTOM)) && (format & DT_SINGLELINE) ? offset + total : total;
}
