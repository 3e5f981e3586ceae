// DrawTextW: prefix characters, line breaks, word breaking, alignment, the end ellipsis and
// DT_CALCRECT, laid out in the DC's font and drawn line by line.
#include <string>
#include <string_view>
#include <vector>

#include "gwes/text/gdi_text.h"

using namespace zb::gdi;

namespace {

// A line of the text: a stretch of it, cut short and followed by "..." where the end ellipsis
// says so.
struct Line {
  std::u16string_view text;
  int underline = -1;  // index of the character a prefix '&' underlines
  bool dots = false;
};

constexpr std::u16string_view kDots = u"...";

// "&x" underlines x and "&&" is a plain '&'.
std::u16string StripPrefixes(std::u16string_view in, int& underline) {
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

// Where a line from `from` that is full before `end` ends: past the last character that fits, and
// at least one character (never between the halves of a surrogate pair).
size_t FullLineEnd(FontFace& face, std::u16string_view text, size_t from, size_t end, int width) {
  size_t at = from;
  int used = 0;
  while (at < end && used + face.Advance(text[at]) <= width) used += face.Advance(text[at++]);
  if (at == from) ++at;
  if (at < end && at > from + 1 && text[at] >= 0xDC00 && text[at] <= 0xDFFF) --at;
  return at;
}

// Splits at line ends, and with word breaking at spaces so that each line fits the width (a
// single line is the whole text, taken as it is). A word wider than the line stands alone, or
// with DT_EDITCONTROL, as in an edit control, is broken where the line is full.
void BreakLines(FontFace& face, std::u16string_view text, int underline, UINT format, int width, std::vector<Line>& lines) {
  auto push = [&](size_t from, size_t to) {
    Line line{text.substr(from, to - from), -1};
    if (underline >= static_cast<int>(from) && underline < static_cast<int>(to)) line.underline = underline - static_cast<int>(from);
    lines.push_back(line);
  };
  size_t start = 0;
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
          const bool over = TextWidth(face, text.substr(from, wordEnd - from)) > width;
          if (cut != from && over) break;
          if (over && (format & DT_EDITCONTROL)) {
            cut = FullLineEnd(face, text, from, wordEnd, width);
            break;
          }
          cut = scan = wordEnd;
        }
        size_t trimmed = cut;
        while (trimmed > from && text[trimmed - 1] == u' ') --trimmed;
        push(from, trimmed);
        from = cut;
        while (from < end && text[from] == u' ') ++from;
        if (from >= end) break;
      }
    }
    if (end >= text.size()) break;
    start = end + ((text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ? 2 : 1);
  }
}

void AddEllipsis(FontFace& face, Line& line, int width) {
  int lineWidth = TextWidth(face, line.text);
  if (lineWidth <= width) return;
  const int dotsWidth = TextWidth(face, kDots);
  while (!line.text.empty() && lineWidth + dotsWidth > width) {
    lineWidth -= face.Advance(line.text.back());
    line.text.remove_suffix(1);
  }
  if (line.underline >= static_cast<int>(line.text.size())) line.underline = -1;
  line.dots = true;
}

}  // namespace

extern "C" int DrawTextW(HDC hdc, LPCWSTR text, int length, LPRECT rect, UINT format) {
  ZB_GDI_LOCK;
  DeviceContext* dc = HeldDc(hdc);
  if (!dc) return 0;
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
  // Scratch kept between calls (a list paints a row or two with each); the GDI lock is held.
  struct Scratch {
    std::u16string stripped, dotted;
    std::vector<Line> lines;
  };
  static Scratch& k = *new Scratch;
  std::u16string_view body = source;
  if (!(format & DT_NOPREFIX) && source.find(u'&') != std::u16string_view::npos) {
    k.stripped = StripPrefixes(source, underline);
    body = k.stripped;
  }
  const int width = rect->right - rect->left;
  std::vector<Line>& lines = k.lines;
  lines.clear();
  if (format & DT_SINGLELINE) {
    lines.push_back(Line{body, underline});  // the one line is the whole text
  } else {
    BreakLines(face, body, underline, format, width, lines);
  }
  if (format & DT_END_ELLIPSIS) {
    for (Line& line : lines) AddEllipsis(face, line, width);
  }
  // The line as drawn, with its dots.
  auto shown = [&](const Line& line) -> std::u16string_view {
    if (!line.dots) return line.text;
    k.dotted.assign(line.text);
    k.dotted += kDots;
    return k.dotted;
  };
  const int lineHeight = face.height;
  const int total = lineHeight * static_cast<int>(lines.size());

  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const Line& line : lines) widest = std::max(widest, TextWidth(face, shown(line)));
    rect->right = rect->left + widest;
    rect->bottom = rect->top + total;
    return total;
  }

  int y = rect->top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    else if (format & DT_BOTTOM) y = rect->bottom - lineHeight;
  }
  const int offset = y - rect->top;
  for (const Line& line : lines) {
    const std::u16string_view text = shown(line);
    const int lineWidth = TextWidth(face, text);
    int x = rect->left;
    if (format & DT_CENTER) x = rect->left + (width - lineWidth) / 2;
    else if (format & DT_RIGHT) x = rect->right - lineWidth;
    TextLine draw;
    draw.x = x;
    draw.y = y;
    draw.text = text;
    draw.clip = (format & DT_NOCLIP) ? nullptr : rect;
    if (line.underline >= 0) {
      draw.underlineFrom = TextWidth(face, text.substr(0, line.underline));
      draw.underlineTo = draw.underlineFrom + face.Advance(text[line.underline]);
    }
    DrawTextLine(*dc, draw);
    y += lineHeight;
  }
  return (format & (DT_VCENTER | DT_BOTTOM)) && (format & DT_SINGLELINE) ? offset + total : total;
}
