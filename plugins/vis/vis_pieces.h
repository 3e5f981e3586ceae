// Rows laid as pieces of source bytes that follow one another: the effects' turns and shrinks
// and Oscillozoom's enlargement move a picture's pixels mostly in runs, each of which is a copy
// of a fixed size instead of a loop a pixel. What a copy lays past its piece, whatever follows
// it in the pass lays again (the rest of the row, or the rows after it, which the pass writes
// whole).
#pragma once
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// `length` bytes from `out` on in a row take the bytes from `from` on in the source.
struct VisPiece {
  int out, length;
  int32_t from;
};

// A run cut into pieces of at most kPiece bytes.
template <int kPiece>
void AddVisPieces(std::vector<VisPiece>& pieces, int out, int length, int32_t from) {
  for (int k = 0; k < length; k += kPiece) pieces.push_back(VisPiece{out + k, std::min(kPiece, length - k), from + k});
}

// kBytes bytes from `from` to `to`, which may overlap: all loaded before any is stored, sixteen
// at a time, inline (a move of more than sixteen the compiler would leave to a call).
template <int kBytes>
inline void MoveVisPiece(BYTE* to, const BYTE* from) {
  constexpr int kStep = kBytes < 16 ? kBytes : 16;
  static_assert(kBytes % kStep == 0);
  struct Step {
    BYTE bytes[kStep];
  } steps[kBytes / kStep];
  for (int k = 0; k < kBytes / kStep; ++k) std::memcpy(&steps[k], from + k * kStep, kStep);
  for (int k = 0; k < kBytes / kStep; ++k) std::memcpy(to + k * kStep, &steps[k], kStep);
}

// Pieces [first, last), in order of their columns, onto `row` from `source`: each a copy of
// kPiece bytes while the last one's still ends by `end` (where what the pass may write ends),
// else each its own length. The source holds kPiece bytes from each piece's start on.
// The row and the source may be one buffer whose pieces overlap: each piece is moved, not copied.
template <int kPiece>
void CopyVisPieces(BYTE* row, const BYTE* source, const VisPiece* first, const VisPiece* last, const BYTE* end) {
  if (first == last) return;
  if (row + last[-1].out + kPiece <= end) {
    for (const VisPiece* p = first; p != last; ++p) MoveVisPiece<kPiece>(row + p->out, source + p->from);
    return;
  }
  for (const VisPiece* p = first; p != last; ++p)
    std::memmove(row + p->out, source + p->from, static_cast<size_t>(p->length));
}
