// Text in the DC's font: metrics, extents, ExtTextOutW. A line is rendered into a coverage
// buffer in its own frame, then laid onto the target through the escapement's quarter turn,
// blended with the text colour (or thresholded where the target has a colour table).
#include "gwes/text/gdi_text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "gwes/bitmaps/gdi_blit.h"
#include "gwes/drawing/gdi_fast_paths.h"
#include "gwes/text/gdi_text_runs.h"

namespace zb::gdi {
namespace {

uint8_t Mix(int from, int to, int coverage) { return static_cast<uint8_t>(from + (to - from) * coverage / 255); }

// Frame (u, v) of the line, u along the text and v down from its top, to target pixels.
struct Turn {
  int escapement;
  POINT origin;  // target coordinates of the line's top-left corner
  int length, height;
  RECT Bounds() const {
    switch (escapement) {
      case 900:
        return RECT{origin.x, origin.y - length, origin.x + height, origin.y};
      case 1800:
        return RECT{origin.x - length, origin.y - height, origin.x, origin.y};
      case 2700:
        return RECT{origin.x - height, origin.y, origin.x, origin.y + length};
      default:
        return RECT{origin.x, origin.y, origin.x + length, origin.y + height};
    }
  }
  // Target pixel back to the frame.
  void ToFrame(int x, int y, int& u, int& v) const {
    switch (escapement) {
      case 900:
        u = origin.y - 1 - y;
        v = x - origin.x;
        break;
      case 1800:
        u = origin.x - 1 - x;
        v = origin.y - 1 - y;
        break;
      case 2700:
        u = y - origin.y;
        v = origin.x - 1 - x;
        break;
      default:
        u = x - origin.x;
        v = y - origin.y;
        break;
    }
  }
};

// Channel values of 0 to 8 bits widened to 8, made once.
const std::array<std::array<uint8_t, 256>, 9>& WidenTables() {
  static const auto tables = [] {
    std::array<std::array<uint8_t, 256>, 9> t{};
    for (int bits = 0; bits <= 8; ++bits)
      for (uint32_t v = 0; v < (1u << bits); ++v) t[bits][v] = WidenChannel(v, bits);
    return t;
  }();
  return tables;
}

// Native pixels under the text blended toward the text colour by coverage, as the trip through
// ToRgb and FromRgb gives, with the direct-colour channels widened by table: text is drawn on
// every paint and that trip per pixel was most of its cost.
class CoverageBlend {
 public:
  CoverageBlend(const Surface& dst, COLORREF text) : dst_(dst), text_(text) {
    const Channel* channels[3] = {&dst.Red(), &dst.Green(), &dst.Blue()};
    const int to[3] = {GetRValue(text), GetGValue(text), GetBValue(text)};
    tabled_ = !dst.Palettized();
    for (int i = 0; i < 3 && tabled_; ++i) {
      const Channel& c = *channels[i];
      if (c.bits > 8) tabled_ = false;
      parts_[i].channel = c;
      parts_[i].to = to[i];
      parts_[i].widened = WidenTables()[std::clamp(c.bits, 0, 8)].data();
    }
  }
  uint32_t operator()(uint32_t under, int coverage) const {
    if (!tabled_) {
      const COLORREF u = dst_.ToRgb(under);
      return dst_.FromRgb(RGB(Mix(GetRValue(u), GetRValue(text_), coverage), Mix(GetGValue(u), GetGValue(text_), coverage),
                              Mix(GetBValue(u), GetBValue(text_), coverage)));
    }
    uint32_t out = 0;
    for (const Part& p : parts_) {
      const Channel& c = p.channel;
      if (c.bits <= 0) continue;
      const uint8_t mixed = Mix(p.widened[(under & c.mask) >> c.shift], p.to, coverage);
      out |= ((static_cast<uint32_t>(mixed) >> (8 - c.bits)) << c.shift) & c.mask;
    }
    return out;
  }

 private:
  struct Part {
    Channel channel;
    int to = 0;
    const uint8_t* widened = nullptr;
  };
  const Surface& dst_;
  COLORREF text_;
  bool tabled_ = false;
  Part parts_[3];
};

// The part of the target a line may touch, in target pixels: the DC's area and clip, the call's
// clip and the line's box. A DC that clips by one rectangle at most (a list's row, a label) is
// worked out without a region: that is nearly every line.
class Visible {
 public:
  Visible(const DeviceContext& dc, const RECT* clip, const RECT& box) {
    const Surface& target = dc.Target();
    const std::optional<Region>& user = dc.state.clip;
    if (user && user->Rects().size() > 1) {
      Region r = dc.VisibleRegion();
      if (clip) r.Intersect(dc.ToTarget(*clip));
      r.Intersect(box);
      region_ = std::move(r);
      rects_ = region_.Rects();
      bounds_ = region_.Bounds();
      return;
    }
    RECT r = dc.memory ? RECT{0, 0, target.width, target.height} : dc.systemClip;
    bool shows = !user || !user->Empty();
    if (shows && user) {
      RECT u = user->Rects().front();
      OffsetRect(&u, dc.origin.x, dc.origin.y);
      shows = IntersectRects(r, r, u);
    }
    if (shows && clip) shows = IntersectRects(r, r, dc.ToTarget(*clip));
    if (shows) shows = IntersectRects(r, r, box);
    if (!shows) return;
    bounds_ = r;
    rects_ = std::span<const RECT>(&bounds_, 1);
  }
  Visible(const Visible&) = delete;
  Visible& operator=(const Visible&) = delete;

  std::span<const RECT> Rects() const { return rects_; }
  bool Empty() const { return rects_.empty(); }
  const RECT& Bounds() const { return bounds_; }

 private:
  RECT bounds_{};
  Region region_;
  std::span<const RECT> rects_;
};

}  // namespace

int TextWidth(FontFace& face, std::u16string_view text) {
  int width = 0;
  for (char16_t c : text) width += face.Advance(c);
  return width;
}

void DrawTextLine(DeviceContext& dc, const TextLine& line) {
  Font& font = *dc.state.font;
  FontFace& face = font.Face();
  const int n = static_cast<int>(line.text.size());
  // Scratch kept between lines (a paint draws a line a row); every caller holds the GDI lock.
  // Never freed: a window thread may still draw while another ends the process.
  struct Scratch {
    std::vector<const Glyph*> glyphs;
    std::vector<int> pen, firstU, lastU;
    std::vector<uint8_t> cover;
    std::vector<uint32_t> row;
  };
  static Scratch& k = *new Scratch;
  std::vector<const Glyph*>& glyphs = k.glyphs;
  std::vector<int>& pen = k.pen;
  std::vector<int>& firstU = k.firstU;
  std::vector<int>& lastU = k.lastU;
  std::vector<uint8_t>& cover = k.cover;
  std::vector<uint32_t>& row = k.row;
  glyphs.resize(n);
  pen.assign(n + 1, 0);
  for (int i = 0; i < n; ++i) {
    glyphs[i] = &face.GlyphOf(line.text[i]);
    pen[i + 1] = pen[i] + (line.dx ? line.dx[i] : glyphs[i]->advance);
  }
  const int length = std::max(pen[n], 0);
  const int height = face.height;

  Turn turn{font.log.lfEscapement, dc.ToTarget(line.x, line.y), length, height};
  const Visible visible(dc, line.clip, turn.Bounds());
  if (visible.Empty() || length == 0) return;

  if (dc.state.bkMode == OPAQUE) FillTargetRects(dc, visible.Rects(), Paint::Solid(dc, dc.state.bkColour), 0xF0);

  LaidLine laid;
  laid.glyphs = glyphs.data();
  laid.pen = pen.data();
  laid.count = n;
  laid.ascent = face.ascent;
  laid.height = height;
  if (font.log.lfUnderline) laid.underlines[laid.underlineCount++] = {0, length};
  if (line.underlineTo > line.underlineFrom) laid.underlines[laid.underlineCount++] = {line.underlineFrom, line.underlineTo};

  Surface& dst = dc.Target();
  const COLORREF text = dc.Resolve(dc.state.textColour);
  const bool upright = turn.escapement != 900 && turn.escapement != 1800 && turn.escapement != 2700;
  if (upright && FastPathsOn() && Is565(dst)) {
    DrawRuns565(dst, visible.Rects(), visible.Bounds(), turn.origin, laid, text);
    return;
  }

  // Coverage in the line's own frame, of the part of it that shows: a row painted in part (a
  // scroll step's uncovered strip) renders no more of its text than that.
  int u0 = 0, u1 = length, v0 = 0, v1 = height;
  if (upright) {
    const RECT shown = visible.Bounds();
    u0 = shown.left - turn.origin.x;
    u1 = shown.right - turn.origin.x;
    v0 = shown.top - turn.origin.y;
    v1 = shown.bottom - turn.origin.y;
  }
  cover.assign(static_cast<size_t>(length) * height, 0);
  uint8_t* const ink = cover.data();
  // Each frame row's stretch that glyphs were laid on: all that can need drawing.
  firstU.assign(height, length);
  lastU.assign(height, -1);
  auto stretch = [&](int v, int from, int to) {
    firstU[v] = std::min(firstU[v], from);
    lastU[v] = std::max(lastU[v], to - 1);
  };
  for (int i = 0; i < n; ++i) {
    const Glyph& g = *glyphs[i];
    const int gx0 = std::max(0, u0 - (pen[i] + g.left)), gx1 = std::min(g.width, u1 - (pen[i] + g.left));
    const int gy0 = std::max(0, v0 - face.ascent + g.top), gy1 = std::min(g.rows, v1 - face.ascent + g.top);
    if (gx0 >= gx1) continue;
    for (int gy = gy0; gy < gy1; ++gy) {
      const int v = face.ascent - g.top + gy;
      const ptrdiff_t at = static_cast<ptrdiff_t>(v) * length + pen[i] + g.left;
      const uint8_t* from = g.coverage.data() + static_cast<size_t>(gy) * g.pitch;
      for (int gx = gx0; gx < gx1; ++gx) ink[at + gx] = std::max(ink[at + gx], from[gx]);
      stretch(v, pen[i] + g.left + gx0, pen[i] + g.left + gx1);
    }
  }
  for (int k = 0; k < laid.underlineCount; ++k) {
    const int v = laid.UnderlineRow();
    const int from = std::max(laid.underlines[k].first, 0), to = std::min(laid.underlines[k].second, length);
    for (int u = from; u < to; ++u) cover[static_cast<size_t>(v) * length + u] = 255;
    if (from < to) stretch(v, from, to);
  }

  const uint32_t solid = dst.FromRgb(text);
  const CoverageBlend blend(dst, text);
  auto mark = [&](uint32_t& pixel, int c) {
    if (dst.Palettized() || c == 255) {
      if (c >= 128) pixel = solid;
      return;
    }
    pixel = blend(pixel, c);
  };

  if (upright) {
    // Upright text: each frame row is a target row, and only its inked stretch is read and written.
    for (const RECT& r : visible.Rects()) {
      for (int y = r.top; y < r.bottom; ++y) {
        const int v = y - turn.origin.y;
        const int left = std::max<int>(r.left, turn.origin.x + firstU[v]);
        const int right = std::min<int>(r.right, turn.origin.x + lastU[v] + 1);
        if (left >= right) continue;
        const int w = right - left;
        row.resize(w);
        uint32_t* const pixels = row.data();
        dst.ReadRow(y, left, w, pixels);
        const uint8_t* c = ink + static_cast<size_t>(v) * length + (left - turn.origin.x);
        for (int i = 0; i < w; ++i)
          if (c[i]) mark(pixels[i], c[i]);
        dst.WriteRow(y, left, w, pixels);
      }
    }
    return;
  }
  for (const RECT& r : visible.Rects()) {
    const int w = r.right - r.left;
    row.resize(w);
    for (int y = r.top; y < r.bottom; ++y) {
      dst.ReadRow(y, r.left, w, row.data());
      bool touched = false;
      for (int i = 0; i < w; ++i) {
        int u, v;
        turn.ToFrame(r.left + i, y, u, v);
        if (u < 0 || v < 0 || u >= length || v >= height) continue;
        const int c = cover[static_cast<size_t>(v) * length + u];
        if (c == 0) continue;
        touched = true;
        mark(row[i], c);
      }
      if (touched) dst.WriteRow(y, r.left, w, row.data());
    }
  }
}

}  // namespace zb::gdi

using namespace zb::gdi;

extern "C" BOOL GetTextMetricsW(HDC hdc, LPTEXTMETRICW metrics) {
  ZB_GDI_LOCK;
  DeviceContext* dc = HeldDc(hdc);
  if (!dc || !metrics) {
    if (dc) SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const Font& font = *dc->state.font;
  FontFace& face = dc->state.font->Face();
  TEXTMETRICW tm{};
  tm.tmHeight = face.height;
  tm.tmAscent = face.ascent;
  tm.tmDescent = face.descent;
  tm.tmInternalLeading = face.internalLeading;
  tm.tmAveCharWidth = face.aveCharWidth;
  tm.tmMaxCharWidth = face.maxCharWidth;
  tm.tmWeight = font.log.lfWeight ? font.log.lfWeight : FW_NORMAL;
  tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFFFC;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmItalic = font.log.lfItalic;
  tm.tmUnderlined = font.log.lfUnderline;
  tm.tmStruckOut = font.log.lfStrikeOut;
  // As on the platform, the fixed-pitch bit is set for variable-pitch fonts.
  tm.tmPitchAndFamily = static_cast<BYTE>((face.fixedPitch ? 0 : TMPF_FIXED_PITCH) | (face.trueType ? TMPF_TRUETYPE | TMPF_VECTOR : 0));
  tm.tmCharSet = font.log.lfCharSet;
  *metrics = tm;
  return TRUE;
}

extern "C" BOOL GetTextExtentExPointW(HDC hdc, LPCWSTR text, int length, int maxExtent, LPINT fit, LPINT extents,
                                      LPSIZE size) {
  ZB_GDI_LOCK;
  DeviceContext* dc = HeldDc(hdc);
  if (!dc) return FALSE;
  if (length < 0 || (length > 0 && !text)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  FontFace& face = dc->state.font->Face();
  int total = 0, fits = 0;
  for (int i = 0; i < length; ++i) {
    total += face.Advance(text[i]);
    if (extents) extents[i] = total;
    if (total <= maxExtent && fits == i) fits = i + 1;
  }
  if (fit) *fit = fits;
  if (size) *size = SIZE{total, face.height};
  return TRUE;
}

extern "C" BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int length, LPSIZE size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return GetTextExtentExPointW(hdc, text, length, 0, nullptr, nullptr, size);
}

extern "C" BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT length,
                            const int* dx) {
  ZB_GDI_LOCK;
  DeviceContext* dc = HeldDc(hdc);
  if (!dc) return FALSE;
  if (length > 0 && !text) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if ((options & ETO_OPAQUE) && rect) {
    FillTargetRect(*dc, dc->ToTarget(*rect), Paint::Solid(*dc, dc->state.bkColour), 0xF0);
  }
  TextLine line;
  line.x = x;
  line.y = y;
  line.text = std::u16string_view(text ? text : u"", length);
  line.dx = dx;
  line.clip = (options & ETO_CLIPPED) ? rect : nullptr;
  DrawTextLine(*dc, line);
  return TRUE;
}
