// A notification bubble's HTML (see bubble_html.h).
#include "aygshell/bubble_html.h"

#include <algorithm>

#include "device/text.h"

namespace zb::shell {
namespace {

// Space counts only these four characters. Because "&nbsp;" becomes a plain space, it collapses
// like any other space.
bool Space(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

std::u16string Lower(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) c = ToLower(c);
  return out;
}

// "&lt;" and the rest at `at` (just after the '&'); the character and how far it reached.
char16_t Entity(std::u16string_view html, size_t* at) {
  // Entity needs the name to end with ';' within 8 characters. Otherwise, or for an unknown name,
  // it answers '&' and leaves at unchanged, so the name's characters are read again as plain text.
  const size_t end = html.find(u';', *at);
  if (end == std::u16string_view::npos || end - *at > 8) return u'&';
  const std::u16string name = Lower(html.substr(*at, end - *at));
  char16_t c = 0;
  if (name == u"lt") c = u'<';
  else if (name == u"gt") c = u'>';
  else if (name == u"amp") c = u'&';
  else if (name == u"quot") c = u'"';
  else if (name == u"apos") c = u'\'';
  else if (name == u"nbsp") c = u' ';
  else if (name.size() > 1 && name[0] == u'#') {
    unsigned value = 0;
    // Only decimal digits are read, up to the first non-digit, and the value is cut to 16 bits by
    // the cast.
    for (size_t i = 1; i < name.size() && name[i] >= u'0' && name[i] <= u'9'; ++i) value = value * 10 + (name[i] - u'0');
    c = static_cast<char16_t>(value);
  }
  // An unknown name, or a numeric value of 0, leaves the '&' as literal text.
  if (!c) return u'&';
  *at = end + 1;
  return c;
}

// Tag keeps attributes in the order written; Attribute gives the first with the key, and a missing
// attribute reads the same as an empty one.
struct Tag {
  std::u16string name;  // lower case, "/b" for a closing tag
  std::vector<std::pair<std::u16string, std::u16string>> attributes;
  std::u16string Attribute(std::u16string_view key) const {
    for (const auto& [k, v] : attributes)
      if (k == key) return v;
    return u"";
  }
};

// The body is the text between '<' and '>'. The name stops at a space or '/', so "br/" reads as
// "br", and a leading '/' makes the closing name, "/b" for "</b>".
Tag ReadTag(std::u16string_view body) {
  Tag tag;
  size_t i = 0;
  while (i < body.size() && Space(body[i])) ++i;
  const size_t nameStart = i;
  while (i < body.size() && !Space(body[i]) && body[i] != u'/' ) ++i;
  if (i == nameStart && i < body.size() && body[i] == u'/') {  // "</b>"
    ++i;
    while (i < body.size() && !Space(body[i])) ++i;
  }
  tag.name = Lower(body.substr(nameStart, i - nameStart));
  while (i < body.size()) {
    while (i < body.size() && (Space(body[i]) || body[i] == u'/')) ++i;
    const size_t keyStart = i;
    while (i < body.size() && !Space(body[i]) && body[i] != u'=') ++i;
    std::u16string key = Lower(body.substr(keyStart, i - keyStart));
    std::u16string value;
    if (i < body.size() && body[i] == u'=') {
      ++i;
      if (i < body.size() && (body[i] == u'"' || body[i] == u'\'')) {
        const char16_t quote = body[i++];
        const size_t end = body.find(quote, i);
        // An unclosed quote takes the rest of the body as the value.
        value = std::u16string(body.substr(i, end == std::u16string_view::npos ? body.size() - i : end - i));
        i = end == std::u16string_view::npos ? body.size() : end + 1;
      } else {
        const size_t start = i;
        while (i < body.size() && !Space(body[i])) ++i;
        value = std::u16string(body.substr(start, i - start));
      }
    }
    // Keys are lowered but values are kept as written; a value with no key before its '=' is
    // dropped.
    if (!key.empty()) tag.attributes.emplace_back(std::move(key), std::move(value));
  }
  return tag;
}

// Spaces collapse to one, and none is kept at the start or end of a line or beside a button.
class Builder {
 public:
  // Char only marks a space as pending, and drops it at a line's start, so a run of spaces becomes
  // one space written before the next visible character: "a  \n b" gives "a b".
  void Char(char16_t c) {
    if (Space(c)) {
      if (!lineStart_) pendingSpace_ = true;
      return;
    }
    if (pendingSpace_) text_ += u' ';
    pendingSpace_ = false;
    lineStart_ = false;
    text_ += c;
  }
  // Flush moves the text gathered so far into the link's text while inside <a>. Otherwise it joins
  // the last Text piece if style, nobr and cell all match, or starts a new piece.
  void Flush() {
    if (text_.empty()) return;
    if (inLink_) {
      linkText_ += text_;
    } else if (!out_.empty() && out_.back().kind == HtmlPiece::Text && out_.back().bold == bold_ &&
               out_.back().nobr == nobr_ && SameCell(out_.back())) {
      out_.back().text += text_;
    } else {
      HtmlPiece piece;
      piece.text = text_;
      piece.bold = bold_;
      Add(piece);
    }
    text_.clear();
  }
  bool SameCell(const HtmlPiece& p) const { return p.table == table_ && p.row == row_ && p.cell == cell_; }
  // Add stamps the current table, row, cell, alignment, width and nobr state on the piece.
  void Add(HtmlPiece piece) {
    piece.table = table_;
    piece.row = row_;
    piece.cell = cell_;
    piece.align = align_;
    piece.widthPercent = width_;
    piece.nobr = nobr_;
    out_.push_back(std::move(piece));
  }
  // A space waiting before a link stays, at the end of the text before it.
  void KeepSpaceInText() {
    if (pendingSpace_) text_ += u' ';
    pendingSpace_ = false;
  }
  void Break(HtmlPiece::Kind kind) {
    // The pending space is dropped, so no line ends with a space.
    pendingSpace_ = false;
    Flush();
    lineStart_ = true;
    // No empty lines: a break after nothing, a break or a rule adds nothing.
    const bool afterText = !out_.empty() && SameCell(out_.back()) && out_.back().kind != HtmlPiece::Break &&
                           out_.back().kind != HtmlPiece::Rule;
    // A rule is always added, but a break only after content in the same cell; "text<br><br>" adds
    // one break.
    if (kind == HtmlPiece::Break && !afterText) return;
    HtmlPiece piece;
    piece.kind = kind;
    Add(piece);
  }
  void Tag(const struct Tag& tag) {
    const std::u16string& n = tag.name;
    if (n == u"b" || n == u"strong" || n == u"/b" || n == u"/strong") {
      KeepSpaceInText();
      Flush();
      // Bold is a switch, not a count: in "<b><b>x</b>y", the y is not bold.
      bold_ = n[0] != u'/';
    } else if (n == u"nobr" || n == u"/nobr") {
      KeepSpaceInText();
      Flush();
      nobr_ = n[0] != u'/';
    } else if (n == u"br" || n == u"p" || n == u"/p" || n == u"div" || n == u"/div") {
      Break(HtmlPiece::Break);
    } else if (n == u"hr") {
      Break(HtmlPiece::Rule);
    } else if (n == u"table") {
      EndCell();
      table_ = tables_++;
      // row_ starts at -1 so the table's first <tr> makes row 0.
      row_ = -1;
      cell_ = 0;
    } else if (n == u"/table") {
      EndCell();
      table_ = -1;
      row_ = cell_ = 0;
      align_ = 'l';
      width_ = 0;
    } else if (n == u"tr" && table_ >= 0) {
      EndCell();
      ++row_;
      cell_ = -1;
    } else if (n == u"td" && table_ >= 0) {
      EndCell();
      if (row_ < 0) row_ = 0;
      // cell_ is -1 after <tr>, so that row's first <td> is cell 0; cell numbers only need to
      // differ within a row.
      ++cell_;
      const std::u16string align = Lower(tag.Attribute(u"align"));
      align_ = align == u"center" ? 'c' : align == u"right" ? 'r' : 'l';
      const std::u16string width = tag.Attribute(u"width");
      width_ = 0;
      // Only leading digits are read: "50%" keeps 50, "120" is read then dropped below, and "x50%"
      // gives 0.
      for (char16_t c : width) {
        if (c < u'0' || c > u'9') break;
        width_ = width_ * 10 + (c - u'0');
      }
      if (width.find(u'%') == std::u16string::npos) width_ = 0;  // pixels are not kept
    } else if (n == u"/td" || n == u"/tr") {
      EndCell();
    } else if (n == u"a") {
      KeepSpaceInText();
      Flush();
      // Text until </a> gathers in linkText_ through Flush instead of becoming pieces of its own.
      inLink_ = true;
      linkText_.clear();
      linkTarget_ = tag.Attribute(u"href");
    } else if (n == u"/a" && inLink_) {
      Flush();
      inLink_ = false;
      HtmlPiece piece;
      piece.kind = HtmlPiece::Link;
      piece.text = linkText_;
      piece.target = linkTarget_;
      // The link takes the bold state as it is when the link closes.
      piece.bold = bold_;
      Add(piece);
      // lineStart_ is cleared so a space after the link is kept.
      lineStart_ = false;
    } else if (n == u"input" && Lower(tag.Attribute(u"type")) == u"button") {
      pendingSpace_ = false;
      Flush();
      HtmlPiece piece;
      piece.kind = HtmlPiece::Button;
      piece.text = tag.Attribute(u"value");
      // The button shows its value attribute and reports its name attribute as the target when
      // tapped.
      piece.target = tag.Attribute(u"name");
      Add(piece);
      lineStart_ = false;
    }
  }
  // Take drops trailing breaks and moves the pieces out, so it is called once.
  std::vector<HtmlPiece> Take() {
    pendingSpace_ = false;
    Flush();
    while (!out_.empty() && out_.back().kind == HtmlPiece::Break) out_.pop_back();
    return std::move(out_);
  }

 private:
  // A cell's text ends with the cell; the next cell starts a line of its own.
  void EndCell() {
    pendingSpace_ = false;
    Flush();
    lineStart_ = true;
  }

  std::vector<HtmlPiece> out_;
  std::u16string text_, linkText_, linkTarget_;
  bool bold_ = false, nobr_ = false, inLink_ = false, pendingSpace_ = false, lineStart_ = true;
  int tables_ = 0, table_ = -1, row_ = 0, cell_ = 0, width_ = 0;
  char align_ = 'l';
};

}  // namespace

std::vector<HtmlPiece> ParseBubbleHtml(std::u16string_view html) {
  Builder b;
  size_t i = 0;
  while (i < html.size()) {
    const char16_t c = html[i];
    if (c == u'<') {
      size_t end = i + 1;
      char16_t quote = 0;
      // A '>' inside a quoted attribute does not end the tag, as in <a href="x>y">; a '<' with no
      // closing '>' takes the rest of the text as its tag.
      while (end < html.size() && (quote || html[end] != u'>')) {
        if (quote && html[end] == quote) quote = 0;
        else if (!quote && (html[end] == u'"' || html[end] == u'\'')) quote = html[end];
        ++end;
      }
      b.Tag(ReadTag(html.substr(i + 1, std::min(end, html.size()) - i - 1)));
      // For an unclosed tag, i passes the end and the loop stops.
      i = end + 1;
    } else if (c == u'&') {
      ++i;
      b.Char(Entity(html, &i));
    } else {
      b.Char(c);
      ++i;
    }
  }
  return b.Take();
}

namespace {

constexpr int kCellPad = 2;  // pixels inside each side of a table cell

// Lays pieces [first, last) out in lines `width` wide from (x0, y0), each line aligned as the
// pieces ask; answers the height used.
int LayFlow(HDC dc, HFONT font, HFONT bold, const std::vector<HtmlPiece>& pieces, size_t first, size_t last, int x0,
            int y0, int width, std::vector<HtmlBox>* boxes) {
  SelectObject(dc, font);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  // The line height is the font's height plus 2 pixels.
  const int line = tm.tmHeight + 2;
  const int pad = 4;
  int x = 0, y = 0, lineHeight = line;
  size_t lineStart = boxes->size();
  auto measure = [&](const std::u16string& text, bool isBold) {
    SelectObject(dc, isBold ? bold : font);
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return static_cast<int>(size.cx);
  };
  // Moves the finished line's boxes to their alignment.
  auto alignLine = [&] {
    if (lineStart >= boxes->size()) return;
    // The alignment of the line's first piece is applied to the whole line.
    const char align = pieces[(*boxes)[lineStart].piece].align;
    int used = 0;
    for (size_t b = lineStart; b < boxes->size(); ++b) used = std::max<int>(used, (*boxes)[b].rect.right - x0);
    // With width 100 and 60 used, a right-aligned line moves 40 and a centred one 20; a line wider
    // than width is not moved.
    const int shift = align == 'r' ? width - used : align == 'c' ? (width - used) / 2 : 0;
    if (shift > 0)
      for (size_t b = lineStart; b < boxes->size(); ++b) OffsetRect(&(*boxes)[b].rect, shift, 0);
    lineStart = boxes->size();
  };
  auto newLine = [&] {
    alignLine();
    y += lineHeight;
    x = 0;
    lineHeight = line;
  };
  // A piece of a <nobr> run goes on the line of the run's piece before it, however long.
  bool inRun = false;
  auto place = [&](size_t piece, int w, int h, size_t start, size_t length) {
    const bool keep = inRun && pieces[piece].nobr;
    // A box wraps only when something is already on the line, so a single word wider than width
    // overflows on its own line.
    if (x > 0 && x + w > width && !keep) newLine();
    boxes->push_back({piece, RECT{x0 + x, y0 + y, x0 + x + w, y0 + y + h}, start, length});
    x += w;
    lineHeight = std::max(lineHeight, h);
    // inRun records whether this piece was nobr, so the next nobr piece stays on this line.
    inRun = pieces[piece].nobr;
  };
  for (size_t i = first; i < last; ++i) {
    const HtmlPiece& p = pieces[i];
    switch (p.kind) {
      case HtmlPiece::Text: {
        if (p.nobr) {
          place(i, measure(p.text, p.bold), line, 0, p.text.size());
          break;
        }
        // Word by word, each with the space after it.
        size_t at = 0;
        while (at < p.text.size()) {
          // Each word carries the space after it: "go now" is placed as "go " and "now".
          size_t end = p.text.find(u' ', at);
          end = end == std::u16string::npos ? p.text.size() : end + 1;
          const std::u16string word = p.text.substr(at, end - at);
          // A lone space at the start of a line is not placed.
          if (!(x == 0 && word == u" ")) place(i, measure(word, p.bold), line, at, end - at);
          at = end;
        }
        break;
      }
      case HtmlPiece::Link:
        place(i, measure(p.text, p.bold), line, 0, p.text.size());
        break;
      case HtmlPiece::Button:
        // A button's box is wider by pad on each side and taller by pad, and a further pad gap
        // follows it.
        place(i, measure(p.text, false) + 2 * pad, line + pad, 0, p.text.size());
        x += pad;
        break;
      case HtmlPiece::Break:
        newLine();
        inRun = false;
        break;
      case HtmlPiece::Rule:
        if (x > 0) newLine();
        // A rule is 1 pixel high across the full width, pad/2 below the line's top. lineStart
        // moves past it so alignLine never shifts it.
        boxes->push_back({i, RECT{x0, y0 + y + pad / 2, x0 + width, y0 + y + pad / 2 + 1}, 0, 0});
        y += pad;
        lineStart = boxes->size();
        break;
    }
  }
  alignLine();
  // A last line that holds something still counts toward the height.
  if (x > 0) y += lineHeight;
  return y;
}

}  // namespace

std::vector<HtmlBox> LayOutBubbleHtml(HDC dc, HFONT font, HFONT bold, const std::vector<HtmlPiece>& pieces, int width,
                                      int* height) {
  std::vector<HtmlBox> boxes;
  HGDIOBJ old = SelectObject(dc, font);
  int y = 0;
  size_t i = 0;
  while (i < pieces.size()) {
    size_t end = i;
    // Pieces outside tables are laid out as one flow; table pieces are laid out one row at a time
    // below them.
    if (pieces[i].table < 0) {
      while (end < pieces.size() && pieces[end].table < 0) ++end;
      y += LayFlow(dc, font, bold, pieces, i, end, 0, y, width, &boxes);
      i = end;
      continue;
    }
    // One table row: its cells side by side, widths by their per cents (scaled down when they
    // ask for more than the whole), the cells without one sharing what is left.
    while (end < pieces.size() && pieces[end].table == pieces[i].table && pieces[end].row == pieces[i].row) ++end;
    std::vector<std::pair<size_t, size_t>> cells;  // piece ranges
    for (size_t k = i; k < end; ++k) {
      // A new cell range starts wherever the cell number changes.
      if (cells.empty() || pieces[k].cell != pieces[cells.back().first].cell) cells.push_back({k, k});
      cells.back().second = k + 1;
    }
    int asked = 0, unsized = 0;
    for (const auto& c : cells) {
      asked += pieces[c.first].widthPercent;
      if (!pieces[c.first].widthPercent) ++unsized;
    }
    const int total = std::max(asked, 100);
    // total is at least 100, so requests over 100% are scaled down and spare is 0. With cells of
    // 30%, 90% and one unsized, total is 120, giving width*30/120, width*90/120 and 0.
    const int spare = std::max(100 - asked, 0);
    // What a cell needs laid out `within` pixels: its widest line.
    auto need = [&](const std::pair<size_t, size_t>& cell, int within) {
      std::vector<HtmlBox> trial;
      LayFlow(dc, font, bold, pieces, cell.first, cell.second, 0, 0, within, &trial);
      int widest = 0;
      for (const HtmlBox& b : trial)
        if (pieces[b.piece].kind != HtmlPiece::Rule) widest = std::max<int>(widest, b.rect.right + 2 * kCellPad);
      return widest;
    };
    std::vector<int> widths, natural, least;
    for (size_t c = 0; c < cells.size(); ++c) {
      const int percent = pieces[cells[c].first].widthPercent;
      // With width 200, one 50% cell and two unsized cells, spare is 50, so the widths are 100, 50
      // and 50.
      widths.push_back(percent ? width * percent / total : (unsized ? width * spare / 100 / unsized : 0));
      // natural is measured at four times the width so lines rarely wrap, and least at 1 pixel so
      // every word or nobr run sits on its own line.
      natural.push_back(need(cells[c], width * 4));  // each line whole
      least.push_back(need(cells[c], 1));            // its widest word or run
    }
    // A cell too narrow takes room from cells that have more than they need: first for its
    // widest word, then for whole lines.
    for (const std::vector<int>* wanted : {&least, &natural}) {
      for (size_t c = 0; c < cells.size(); ++c) {
        for (size_t d = 0; d < cells.size() && widths[c] < (*wanted)[c]; ++d) {
          // A cell gives away only what it has beyond both its least and its currently wanted
          // width. The first pass meets least widths and the second natural ones.
          const int slack = widths[d] - std::max(least[d], (*wanted)[d]);
          if (d == c || slack <= 0) continue;
          const int take = std::min(slack, (*wanted)[c] - widths[c]);
          widths[d] -= take;
          widths[c] += take;
        }
      }
    }
    int x = 0, rowHeight = 0;
    for (size_t c = 0; c < cells.size(); ++c) {
      // The last cell takes whatever the others leave, absorbing rounding and any width moved
      // between cells.
      const int w = c + 1 == cells.size() ? width - x : widths[c];  // the last cell takes the rounding
      rowHeight = std::max(rowHeight, LayFlow(dc, font, bold, pieces, cells[c].first, cells[c].second, x + kCellPad, y,
                                              std::max(w - 2 * kCellPad, 1), &boxes));
      x += w;
    }
    y += rowHeight;
    i = end;
  }
  // The DC's original font is selected back before returning.
  SelectObject(dc, old);
  *height = y;
  return boxes;
}

}  // namespace zb::shell
