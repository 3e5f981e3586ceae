// The blit engine. Work goes row by row through native values: read, convert, combine, write.
// Stretching samples the source pixel under each destination pixel's centre. A source that is
// the destination itself is copied first, so overlapping moves (ScrollDC) come out right.
#include "gwes/bitmaps/gdi_blit.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "gwes/bitmaps/gdi_blit_fast.h"
#include "gwes/bitmaps/gdi_blit_vector.h"
#include "gwes/drawing/gdi_fast_paths.h"
#include "gwes/bitmaps/gdi_rows.h"
#include "gwes/bitmaps/gdi_rop.h"

namespace zb::gdi {
namespace {

constexpr int kMaxTableBits = 12;  // wider channels convert value by value

// A channel whose bits are one run of at most kMaxTableBits: its value indexes a table of
// 2^bits entries. A mask with holes (a bitmap's header may give any) has values past that.
bool Tabulable(const Channel& c) {
  return c.bits <= kMaxTableBits && (c.mask >> c.shift) == (uint32_t{1} << c.bits) - 1;
}

struct Span {
  int start = 0;
  int length = 0;
  bool reversed = false;
};

// A signed extent from a corner: negative sizes reach back from the corner (the corner included).
Span Normalise(int corner, int size) {
  if (size < 0) {
    // An extent reaching back past the coordinate range has no pixel anyone could see drawn
    // right: it draws nothing.
    const int64_t start = static_cast<int64_t>(corner) + size + 1;
    if (size == INT32_MIN || start < INT32_MIN) return Span{};
    return Span{static_cast<int>(start), -size, true};
  }
  return Span{corner, size, false};
}

// Index into the source span for each destination position from `from` to `to` (the part that
// can show): a far-off or huge destination costs only what is visible.
struct SampleMap {
  int first = 0;
  std::vector<int> at;
  int operator[](int position) const { return at[static_cast<size_t>(position - first)]; }
};

SampleMap MakeSampleMap(const Span& dst, const Span& src, int from, int to) {
  SampleMap map;
  from = std::max(from, dst.start);
  to = std::min<int64_t>(to, static_cast<int64_t>(dst.start) + dst.length);
  map.first = from;
  if (to <= from) return map;
  map.at.resize(static_cast<size_t>(to - from));
  const bool flip = dst.reversed != src.reversed;
  const bool sameLength = src.length == dst.length;  // then j is i: no division a pixel
  for (int p = from; p < to; ++p) {
    const int64_t i = static_cast<int64_t>(p) - dst.start;
    const int64_t j = sameLength ? i : (2 * i + 1) * src.length / (2 * static_cast<int64_t>(dst.length));
    // A source past the coordinate range has no pixel there: -1 is a column that is not drawn.
    const int64_t at = static_cast<int64_t>(src.start) + (flip ? src.length - 1 - j : j);
    map.at[static_cast<size_t>(p - from)] = at > INT32_MAX || at < INT32_MIN ? -1 : static_cast<int>(at);
  }
  return map;
}

// A scroll: the rows of `shown` take the pixels `offX`, `offY` from them in the same surface, each
// row read before it is overwritten; what would come from outside the surface is not drawn.
void MoveInPlace(Surface& s, const RECT& shown, int offX, int offY) {
  const int64_t left = std::max<int64_t>(shown.left, -static_cast<int64_t>(offX));
  const int64_t right = std::min<int64_t>(shown.right, static_cast<int64_t>(s.width) - offX);
  const int64_t top = std::max<int64_t>(shown.top, -static_cast<int64_t>(offY));
  const int64_t bottom = std::min<int64_t>(shown.bottom, static_cast<int64_t>(s.height) - offY);
  if (left >= right || top >= bottom) return;
  const size_t bytes = static_cast<size_t>(s.bpp / 8);
  const bool bottomUp = offY < 0;  // rows moving down
  for (int64_t k = 0; k < bottom - top; ++k) {
    const int row = static_cast<int>(bottomUp ? bottom - 1 - k : top + k);
    std::memmove(s.Row(row) + static_cast<size_t>(left) * bytes, s.Row(row + offY) + static_cast<size_t>(left + offX) * bytes,
                 static_cast<size_t>(right - left) * bytes);
  }
}

// The part of the source that the maps sample inside it; false when they sample none of it.
bool SampledArea(const SampleMap& cols, const SampleMap& rows, const Surface& s, RECT& out) {
  auto range = [](const SampleMap& m, int size, LONG& lo, LONG& hi) {
    lo = size;
    hi = 0;
    for (int at : m.at) {
      if (at < 0 || at >= size) continue;
      lo = std::min<LONG>(lo, at);
      hi = std::max<LONG>(hi, at + 1);
    }
    return lo < hi;
  };
  return range(cols, s.width, out.left, out.right) && range(rows, s.height, out.top, out.bottom);
}

// The tables of the last conversion of each kind made on this thread, with the layouts they
// convert between: a frame makes the same copies again, and a table takes 256 to 768
// conversions through RGB to make. Layouts are kept as surfaces of one pixel.
struct KeptTables {
  std::shared_ptr<Surface> src, dst;
  std::vector<uint32_t> table;
  size_t greenAt = 0, blueAt = 0;

  bool Holds(const Surface& from, const Surface& to) const {
    return src && dst && src->SameLayout(from) && dst->SameLayout(to);
  }
  void Keep(const Surface& from, const Surface& to, const std::vector<uint32_t>& made, size_t green, size_t blue) {
    src = LayoutOf(from);
    dst = LayoutOf(to);
    table = made;
    greenAt = green;
    blueAt = blue;
  }
  static std::shared_ptr<Surface> LayoutOf(const Surface& s) {
    const uint32_t masks[3] = {s.Red().mask, s.Green().mask, s.Blue().mask};
    return Surface::Create(1, 1, s.bpp, true, s.Palettized() ? nullptr : masks, s.Colours(), s.mono);
  }
};

KeptTables& Kept(int kind) {
  thread_local KeptTables kept[2];
  return kept[kind];
}

}  // namespace

Paint Paint::FromBrush(const DeviceContext& dc, const Brush& brush) {
  if (brush.style == BS_NULL) {
    Paint p;
    p.none_ = true;
    return p;
  }
  if (brush.style != BS_PATTERN || !brush.pattern) return Solid(dc, brush.colour);
  Paint p;
  const Surface& pat = *brush.pattern;
  if (pat.width <= 0 || pat.height <= 0) return p;
  p.source_ = brush.pattern;
  p.width_ = pat.width;
  p.height_ = pat.height;
  const Converter convert(pat, dc.Target(), dc.Resolve(dc.state.bkColour), dc.Resolve(dc.state.textColour),
                          dc.Resolve(dc.state.bkColour));
  // A pattern already in the target's layout is read as it is.
  if (!convert.Identity()) {
    p.convert_ = std::make_shared<Converter>(convert);
    p.pattern_.resize(static_cast<size_t>(pat.width) * pat.height);
    p.converted_.assign(static_cast<size_t>(pat.height), 0);
  }
  p.orgX_ = dc.origin.x + dc.state.brushOrg.x;
  p.orgY_ = dc.origin.y + dc.state.brushOrg.y;
  return p;
}

Paint Paint::Solid(const DeviceContext& dc, COLORREF colour) {
  Paint p;
  p.solid_ = dc.Target().FromRgb(dc.Resolve(colour));
  return p;
}

void Paint::Row(int x, int y, int n, uint32_t* out) const {
  if (!source_) {
    std::fill(out, out + n, solid_);
    return;
  }
  const int py = ((y - orgY_) % height_ + height_) % height_;
  uint32_t* row = nullptr;
  if (convert_) {
    row = pattern_.data() + static_cast<size_t>(py) * width_;
    if (!converted_[py]) {
      std::vector<uint32_t> raw(width_);
      source_->ReadRow(py, 0, width_, raw.data());
      convert_->Row(raw.data(), row, width_);
      converted_[py] = 1;
    }
  }
  int px = ((x - orgX_) % width_ + width_) % width_;
  while (n > 0) {
    const int run = std::min(n, width_ - px);
    if (row) {
      std::copy(row + px, row + px + run, out);
    } else {
      source_->ReadRow(py, px, run, out);
    }
    out += run;
    n -= run;
    px = 0;
  }
}

Converter::Converter(const Surface& src, const Surface& dst, COLORREF srcBk, COLORREF dstText, COLORREF dstBk)
    : src_(src), dst_(dst) {
  if (dst.bpp == 1 && src.bpp == 1) {
    kind_ = Kind::kSame;
  } else if (dst.bpp == 1) {
    // Colour to monochrome: the source DC's background colour becomes 1 (white), the rest 0.
    if (src.Palettized()) {
      kind_ = Kind::kTable;
      table_.resize(size_t{1} << src.bpp);
      for (size_t i = 0; i < table_.size(); ++i) table_[i] = src.ToRgb(static_cast<uint32_t>(i)) == srcBk ? 1 : 0;
    } else {
      kind_ = Kind::kToMono;
      key_ = src.FromRgb(srcBk);
    }
  } else if (src.mono) {
    // Monochrome to colour: 0 takes the text colour, 1 the background colour.
    kind_ = Kind::kTable;
    table_ = {dst.FromRgb(dstText), dst.FromRgb(dstBk)};
  } else if (src.SameLayout(dst)) {
    kind_ = Kind::kSame;
  } else if (src.Palettized()) {
    kind_ = Kind::kTable;
    KeptTables& kept = Kept(0);
    if (!kept.Holds(src, dst)) {
      table_.resize(size_t{1} << src.bpp);
      for (size_t i = 0; i < table_.size(); ++i) table_[i] = dst.FromRgb(src.ToRgb(static_cast<uint32_t>(i)));
      kept.Keep(src, dst, table_, 0, 0);
    } else {
      table_ = kept.table;
    }
  } else if (FastPathsOn() && !dst.Palettized() && Tabulable(src.Red()) && Tabulable(src.Green()) &&
             Tabulable(src.Blue())) {
    // Between channel layouts each channel converts on its own: RGB of one channel, the others 0.
    kind_ = Kind::kChannels;
    KeptTables& kept = Kept(1);
    if (kept.Holds(src, dst)) {
      table_ = kept.table;
      greenAt_ = kept.greenAt;
      blueAt_ = kept.blueAt;
      return;
    }
    greenAt_ = size_t{1} << src.Red().bits;
    blueAt_ = greenAt_ + (size_t{1} << src.Green().bits);
    table_.resize(blueAt_ + (size_t{1} << src.Blue().bits));
    for (size_t i = 0; i < greenAt_; ++i) table_[i] = dst.FromRgb(RGB(WidenChannel(i, src.Red().bits), 0, 0));
    for (size_t i = greenAt_; i < blueAt_; ++i)
      table_[i] = dst.FromRgb(RGB(0, WidenChannel(i - greenAt_, src.Green().bits), 0));
    for (size_t i = blueAt_; i < table_.size(); ++i)
      table_[i] = dst.FromRgb(RGB(0, 0, WidenChannel(i - blueAt_, src.Blue().bits)));
    kept.Keep(src, dst, table_, greenAt_, blueAt_);
  } else {
    kind_ = Kind::kRgb;
  }
}

void Converter::Row(const uint32_t* in, uint32_t* out, int n) const {
  switch (kind_) {
    case Kind::kSame:
      if (in != out) std::memcpy(out, in, sizeof(uint32_t) * n);
      return;
    case Kind::kTable:
      for (int i = 0; i < n; ++i) out[i] = table_[in[i] & (table_.size() - 1)];
      return;
    case Kind::kToMono: {
      const uint32_t mask = src_.ValueMask() & (src_.Red().mask | src_.Green().mask | src_.Blue().mask);
      for (int i = 0; i < n; ++i) out[i] = (in[i] & mask) == key_ ? 1 : 0;
      return;
    }
    case Kind::kChannels: {
      const Channel &r = src_.Red(), &g = src_.Green(), &b = src_.Blue();
      const uint32_t* red = table_.data();
      const uint32_t* green = red + greenAt_;
      const uint32_t* blue = red + blueAt_;
      for (int i = 0; i < n; ++i)
        out[i] = red[(in[i] & r.mask) >> r.shift] | green[(in[i] & g.mask) >> g.shift] | blue[(in[i] & b.mask) >> b.shift];
      return;
    }
    case Kind::kRgb:
      for (int i = 0; i < n; ++i) out[i] = dst_.FromRgb(src_.ToRgb(in[i]));
      return;
  }
}

bool Converter::Channels(ChannelTables& out) const {
  if (kind_ != Kind::kChannels) return false;
  out = ChannelTables{{table_.data(), table_.data() + greenAt_, table_.data() + blueAt_},
                      {src_.Red(), src_.Green(), src_.Blue()}};
  return true;
}

void Blit(DeviceContext& dc, int x, int y, int width, int height, const BlitSource* source, const Paint* paint,
          uint8_t rop, const BlitMask* mask) {
  Surface& dst = dc.Target();
  const bool needSource = UsesSource(rop) || (mask && UsesSource(mask->backRop)) || (source && source->transparent);
  const bool needPattern = UsesPattern(rop) || (mask && UsesPattern(mask->backRop));
  if (needPattern && (!paint || paint->None())) return;  // a null brush paints nothing
  if (needSource && (!source || !source->surface)) return;

  const Span dx = Normalise(x, width), dy = Normalise(y, height);
  if (dx.length <= 0 || dy.length <= 0) return;

  auto end = [](const Span& s) {
    return static_cast<int>(std::min<int64_t>(static_cast<int64_t>(s.start) + s.length, INT32_MAX));
  };
  const RECT area{dx.start, dy.start, end(dx), end(dy)};
  Region visible = dc.VisibleRegion();
  visible.Intersect(area);

  // Source geometry. A plain, unstretched copy within the target into one visible rectangle (a
  // scroll) moves its rows in place, in an order that reads each row before it is overwritten;
  // any other source that is the target is read from a copy, unless the pixels it reads lie
  // outside what it draws.
  std::shared_ptr<Surface> copy;
  const Surface* src = needSource ? source->surface : nullptr;
  SampleMap colMap, rowMap;
  std::optional<Converter> convert;
  uint32_t transparentKey = 0, keyMask = ~0u;
  if (src) {
    const bool inPlace = src == &dst && rop == 0xCC && !mask && !source->transparent && dst.bpp >= 8 &&
                         source->width == width && source->height == height && width > 0 && height > 0 &&
                         visible.Rects().size() <= 1;
    if (inPlace) {
      MoveInPlace(dst, visible.Bounds(), source->x - x, source->y - y);
      return;
    }
    const Span sx = Normalise(source->x, source->width), sy = Normalise(source->y, source->height);
    if (sx.length <= 0 || sy.length <= 0) return;
    const RECT shown = visible.Bounds();
    colMap = MakeSampleMap(dx, sx, shown.left, shown.right);
    rowMap = MakeSampleMap(dy, sy, shown.top, shown.bottom);
    RECT read, overlap;
    if (src == &dst && (!FastPathsOn() || !SampledArea(colMap, rowMap, dst, read) || IntersectRects(overlap, read, shown))) {
      copy = dst.Clone();
      if (!copy) return;
      src = copy.get();
    }
    convert.emplace(*src, dst, dc.Resolve(source->bkColour), dc.Resolve(dc.state.textColour),
                    dc.Resolve(dc.state.bkColour));
    if (source->transparent) {
      transparentKey = src->FromRgb(*source->transparent);
      if (!src->Palettized()) keyMask = src->Red().mask | src->Green().mask | src->Blue().mask;
    }
  }

  const bool copyOnly = src && rop == 0xCC && !mask && !source->transparent;
  const bool plainCopy = copyOnly && convert->Identity() && dst.bpp >= 8 && source->width == width &&
                         source->height == height && width > 0 && height > 0;
  // Other copies between whole-byte layouts, stretched or through a colour table, store bytes
  // directly; a row whose source row is the one before's (an enlargement) repeats that row.
  const uint32_t* table = src && src->bpp == 8 ? convert->Table(8) : nullptr;
  ChannelTables channels;
  const bool channelled = src && src->bpp >= 16 && convert->Channels(channels);
  const bool pickCopy = FastPathsOn() && copyOnly && WholeBytes(dst) && (convert->Identity() || table || channelled);
  // What any other copy converts is what it stores.
  const bool storeSource = FastPathsOn() && copyOnly;

  // The skin's masked copies between surfaces of one layout take a kernel of their own.
  std::optional<FastMaskedCopy> fast;
  const bool unstretched = src && source->width == width && source->height == height && width > 0 && height > 0;
  if (unstretched && convert->Identity() && FastMaskedCopy::Supports(dst, *src)) {
    if (mask && !source->transparent && mask->surface->bpp == 1 &&
        ((rop == 0xCC && mask->backRop == 0xAA) || (rop == 0xAA && mask->backRop == 0xCC))) {
      fast = FastMaskedCopy::Masked(*mask->surface, rop == 0xCC);
    } else if (!mask && source->transparent && rop == 0xCC) {
      fast = FastMaskedCopy::ColourKey(transparentKey, keyMask);
    }
  }

  // Rows wide enough to fill vectors go through them where the processor has them.
  constexpr int kVectorRow = 32;
  std::optional<VectorCopy> vector;
  const bool vectorRows = pickCopy && VectorRowsAvailable();

  // An unstretched copy through a table or narrowed takes each visible rectangle whole.
  const bool wholeRects = vectorRows && unstretched && (table || channelled);

  std::vector<uint32_t> raw, line, S, P, D, M, back, out;
  for (const RECT& clip : visible.Rects()) {
    if (wholeRects && clip.right - clip.left >= kVectorRow) {
      if (!vector) vector.emplace(dst, *src, table, channelled ? &channels : nullptr);
      if (vector->Rect(dst, clip, *src, colMap[clip.left], rowMap[clip.top])) continue;
    }
    int lastRow = -1, lastSrcRow = -1, lastLeft = 0, lastRight = 0;
    for (int row = clip.top; row < clip.bottom; ++row) {
      int left = clip.left, right = clip.right;
      int srcRow = 0;
      if (src) {
        srcRow = rowMap[row];
        if (srcRow < 0 || srcRow >= src->height) continue;
        // Columns whose source lies outside the source bitmap are not drawn.
        while (left < right && (colMap[left] < 0 || colMap[left] >= src->width)) ++left;
        while (right > left && (colMap[right - 1] < 0 || colMap[right - 1] >= src->width)) --right;
      }
      const int n = right - left;
      if (n <= 0) continue;
      if (plainCopy) {
        const int bytes = dst.bpp / 8;
        std::memmove(dst.Row(row) + static_cast<size_t>(left) * bytes,
                     src->Row(srcRow) + static_cast<size_t>(colMap[left]) * bytes,
                     static_cast<size_t>(n) * bytes);
        continue;
      }
      if (pickCopy) {
        const int bytes = dst.bpp / 8;
        const int* cols = &colMap.at[left - colMap.first];
        if (vectorRows && n >= kVectorRow && !vector) vector.emplace(dst, *src, table, channelled ? &channels : nullptr);
        if (srcRow == lastSrcRow && left == lastLeft && right == lastRight) {
          std::memcpy(dst.Row(row) + static_cast<size_t>(left) * bytes, dst.Row(lastRow) + static_cast<size_t>(left) * bytes,
                      static_cast<size_t>(n) * bytes);
        } else if (vector && n >= kVectorRow && vector->Row(dst, row, left, n, *src, srcRow, cols)) {
          // stored
        } else if (table) {
          TableRow(dst, row, left, n, *src, srcRow, cols, table);
        } else if (channelled) {
          ChannelRow(dst, row, left, n, *src, srcRow, cols, channels);
        } else {
          PickRow(dst, row, left, n, *src, srcRow, cols);
        }
        lastRow = row;
        lastSrcRow = srcRow;
        lastLeft = left;
        lastRight = right;
        continue;
      }
      if (fast && fast->Row(dst, left, row, *src, colMap[left], srcRow,
                            mask ? mask->x + (left - dx.start) : 0, mask ? mask->y + (row - dy.start) : 0, n)) {
        continue;
      }
      out.resize(n);
      if (src) {
        raw.resize(n);
        S.resize(n);
        const int first = colMap[left], last = colMap[right - 1];
        if (last - first == n - 1) {
          src->ReadRow(srcRow, first, n, raw.data());
        } else {
          // Stretched or mirrored: read the source span once, then pick from it.
          const int lo = std::min(first, last), hi = std::max(first, last);
          line.resize(hi - lo + 1);
          src->ReadRow(srcRow, lo, hi - lo + 1, line.data());
          for (int i = 0; i < n; ++i) raw[i] = line[colMap[left + i] - lo];
        }
        convert->Row(raw.data(), S.data(), n);
        if (storeSource) {
          dst.WriteRow(row, left, n, S.data());
          continue;
        }
      }
      if (needPattern) {
        P.resize(n);
        paint->Row(left, row, n, P.data());
      }
      D.resize(n);
      dst.ReadRow(row, left, n, D.data());
      const uint32_t* pp = needPattern ? P.data() : nullptr;
      const uint32_t* ss = src ? S.data() : nullptr;
      if (mask) {
        // Mask pixels outside the mask bitmap count as 1 (the foreground operation).
        M.assign(n, 1);
        const Surface& m = *mask->surface;
        const int my = mask->y + (row - dy.start);
        const int mx0 = mask->x + (left - dx.start);
        const int from = std::max(0, -mx0), to = std::min(n, m.width - mx0);
        if (my >= 0 && my < m.height && to > from) m.ReadRow(my, mx0 + from, to - from, M.data() + from);
        back.resize(n);
        ApplyRop3(rop, pp, ss, D.data(), out.data(), n);
        ApplyRop3(mask->backRop, pp, ss, D.data(), back.data(), n);
        for (int i = 0; i < n; ++i)
          if (!M[i]) out[i] = back[i];
      } else {
        ApplyRop3(rop, pp, ss, D.data(), out.data(), n);
      }
      if (src && source->transparent) {
        for (int i = 0; i < n; ++i)
          if ((raw[i] & keyMask) == transparentKey) out[i] = D[i];
      }
      dst.WriteRow(row, left, n, out.data());
    }
  }
}

void FillTargetRects(DeviceContext& dc, std::span<const RECT> rects, const Paint& paint, uint8_t rop) {
  if (paint.None() && UsesPattern(rop)) return;
  Surface& dst = dc.Target();
  const Region visible = dc.VisibleRegion();
  // Rows kept between fills (every row of a list is filled on each paint), under the GDI lock.
  struct Scratch {
    std::vector<uint32_t> P, D, out;
  };
  thread_local Scratch scratch;
  std::vector<uint32_t>& P = scratch.P;
  std::vector<uint32_t>& D = scratch.D;
  std::vector<uint32_t>& out = scratch.out;
  const bool solidCopy = FastPathsOn() && rop == 0xF0 && paint.Solid() && WholeBytes(dst);
  for (const RECT& rect : rects) {
    for (const RECT& clip : visible.Rects()) {
      RECT r;
      if (!IntersectRects(r, rect, clip)) continue;
      const int n = r.right - r.left;
      if (solidCopy) {
        for (int row = r.top; row < r.bottom; ++row) FillRow(dst, row, r.left, n, paint.SolidValue());
        continue;
      }
      P.resize(n);
      D.resize(n);
      out.resize(n);
      for (int row = r.top; row < r.bottom; ++row) {
        paint.Row(r.left, row, n, P.data());
        // PATCOPY, the fill of every brush, leaves nothing of the target to read.
        if (rop == 0xF0) {
          dst.WriteRow(row, r.left, n, P.data());
          continue;
        }
        dst.ReadRow(row, r.left, n, D.data());
        ApplyRop3(rop, P.data(), nullptr, D.data(), out.data(), n);
        dst.WriteRow(row, r.left, n, out.data());
      }
    }
  }
}

void FillTargetRect(DeviceContext& dc, const RECT& rect, const Paint& paint, uint8_t rop) {
  if (EmptyRect(rect)) return;
  FillTargetRects(dc, std::span<const RECT>(&rect, 1), paint, rop);
}

}  // namespace zb::gdi
