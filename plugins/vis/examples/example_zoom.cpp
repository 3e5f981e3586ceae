// Oscillozoom's step in one pass over its picture: each row of the middle is mixed into a line
// of its own, which is enlarged straight into the other half of the picture's buffer in pieces
// of the line; a row the enlargement repeats is copied from the row above. The picture then
// lies in that half, so no stretched copy is made and copied back, and the pixels are those of
// the mix in place followed by the stretch.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "plugins/vis/examples/example_draw.h"
#include "plugins/vis/vis_pieces.h"
#include "plugins/vis/vis_wide_loops.h"

namespace {

// Position i of n taking from `length` positions (length <= n), as a stretch samples them:
// (2i + 1) x length / 2n, walked a step at a time without a division.
class Sampler {
 public:
  Sampler(int length, int n)
      : step_(2 * static_cast<int64_t>(length)), whole_(2 * static_cast<int64_t>(n)),
        at_(static_cast<int>(length / whole_)), rest_(length % whole_) {}
  int Next() {
    const int at = at_;
    rest_ += step_;
    if (rest_ >= whole_) {
      rest_ -= whole_;
      ++at_;
    }
    return at;
  }

 private:
  int64_t step_, whole_;
  int at_;
  int64_t rest_;
};

// Each byte of a row averaged with the next pixel's byte and the background's.
VIS_WIDE_LOOPS void MixRow(const BYTE* row, BYTE* mixed, int bytes, const BYTE* back) {
  if (bytes < vis::kLanes) {
    for (int i = 0; i < bytes; ++i) mixed[i] = static_cast<BYTE>((row[i] + row[i + 3] + back[i]) / 3);
    return;
  }
  // The last step moved back over bytes already mixed, which come out the same.
  for (int i = 0; i < bytes; i += vis::kLanes) {
    const int at = std::min(i, bytes - vis::kLanes);
    const vis::Words sum = vis::Widen(vis::LoadBytes(row + at)) + vis::Widen(vis::LoadBytes(row + at + 3)) +
                           vis::Widen(vis::LoadBytes(back + at));
    vis::StoreBytes(mixed + at, vis::Narrow(vis::Divide(sum, 3)));
  }
}

// The enlargement of a mixed line of rw pixels onto w as pieces of the line: an enlargement
// repeats a pixel now and then and takes the pixels between in order, so its runs are long.
constexpr int kPiece = 32;

struct Enlargement {
  int w = 0, rw = 0;
  std::vector<VisPiece> pieces;
};

void Plan(Enlargement& e, int w, int rw) {
  e.w = w, e.rw = rw;
  e.pieces.clear();
  Sampler column(rw, w);
  int runStart = 0, runFrom = column.Next();
  for (int x = 1, previous = runFrom; x <= w; ++x) {
    const int source = x < w ? column.Next() : -1;
    if (source == previous + 1) {
      previous = source;
      continue;
    }
    AddVisPieces<kPiece>(e.pieces, 3 * runStart, 3 * (x - runStart), 3 * runFrom);
    runStart = x, runFrom = previous = source;
  }
}

}  // namespace

void OscillozoomStep(const BYTE* from, BYTE* to, int stride, int w, int h, const RECT& middle, const BYTE* back) {
  const int rw = middle.right - middle.left, rh = middle.bottom - middle.top;
  if (rw <= 0 || rh <= 0 || rw > w || rh > h) return;
  // 32: see kLoadedTlsAlign in the core tests.
  alignas(32) thread_local Enlargement enlargement;
  alignas(32) thread_local std::vector<BYTE> line;
  if (enlargement.w != w || enlargement.rw != rw) Plan(enlargement, w, rw);
  line.resize(static_cast<size_t>(3 * rw + kPiece));  // a piece's copy reads kPiece bytes
  const VisPiece* pieces = enlargement.pieces.data();
  const VisPiece* piecesEnd = pieces + enlargement.pieces.size();
  // A row's last copy may lay bytes on the next row, which is laid after it; not past the picture.
  const BYTE* end = to + static_cast<ptrdiff_t>(h - 1) * stride + 3 * w;
  const BYTE* first = from + static_cast<ptrdiff_t>(middle.top) * stride + 3 * middle.left;
  Sampler rows(rh, h);
  int last = -1;
  for (int y = 0; y < h; ++y) {
    BYTE* out = to + static_cast<ptrdiff_t>(y) * stride;
    const int source = rows.Next();
    if (source == last) {
      std::memcpy(out, out - stride, static_cast<size_t>(3 * w));
      continue;
    }
    MixRow(first + static_cast<ptrdiff_t>(source) * stride, line.data(), 3 * rw, back);
    CopyVisPieces<kPiece>(out, line.data(), pieces, piecesEnd, end);
    last = source;
  }
}
