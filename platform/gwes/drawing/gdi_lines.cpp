// The pen's run writer: each run clipped by the rectangles of the visible region and stored in
// place, or read, combined and written back for ROPs other than a plain copy.
#include "gwes/drawing/gdi_lines.h"

#include <algorithm>

#include "gwes/bitmaps/gdi_rop.h"
#include "gwes/bitmaps/gdi_rows.h"

namespace zb::gdi {

RunWriter::RunWriter(const DeviceContext& dc, COLORREF colour, uint8_t rop)
    : target_(dc.Target()),
      clip_(dc.VisibleRegion().Rects()),
      value_(target_.FromRgb(dc.Resolve(colour))),
      rop_(rop),
      store_(rop == 0xF0 && WholeBytes(target_)) {
  if (!clip_.empty()) bounds_ = clip_[0];
  for (const RECT& c : clip_) {
    bounds_.left = std::min(bounds_.left, c.left);
    bounds_.top = std::min(bounds_.top, c.top);
    bounds_.right = std::max(bounds_.right, c.right);
    bounds_.bottom = std::max(bounds_.bottom, c.bottom);
  }
  if (store_ && clip_.size() == 1) {
    loneBytes_ = static_cast<size_t>(target_.bpp / 8);
    only_ = clip_[0];
  }
}

void RunWriter::Clipped(int y, int left, int right) {
  for (const RECT& c : clip_) {
    if (y < c.top || y >= c.bottom) continue;
    const int l = std::max<int>(left, c.left), r = std::min<int>(right, c.right);
    if (l < r) Draw(y, l, r);
  }
}

void RunWriter::Draw(int y, int left, int right) {
  const int n = right - left;
  if (store_) {
    FillRow(target_, y, left, n, value_);
    return;
  }
  p_.assign(n, value_);
  d_.resize(n);
  out_.resize(n);
  target_.ReadRow(y, left, n, d_.data());
  ApplyRop3(rop_, p_.data(), nullptr, d_.data(), out_.data(), n);
  target_.WriteRow(y, left, n, out_.data());
}

}  // namespace zb::gdi
