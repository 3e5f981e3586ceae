// The rectangle helpers of the window system. Empty means no area (right <= left or
// bottom <= top); results that come out empty are set to all zeros, as the platform does.
#include <algorithm>
#include <windows.h>

namespace {

// A zero width or height counts as empty: {5,0,5,10} holds nothing.
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Every empty result is written as all zeros with FALSE.
BOOL Set(LPRECT out, const RECT& r) {
  if (Empty(r)) {
    *out = RECT{0, 0, 0, 0};
    return FALSE;
  }
  *out = r;
  return TRUE;
}

}  // namespace

extern "C" BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
  if (!rect) return FALSE;
  *rect = RECT{left, top, right, bottom};
  return TRUE;
}

// A null rectangle counts as empty.
extern "C" BOOL IsRectEmpty(const RECT* rect) { return !rect || Empty(*rect); }

extern "C" BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

extern "C" BOOL PtInRect(const RECT* rect, POINT p) {
  // The right and bottom edges are outside: {0,0,10,10} holds (9,9) but not (10,0).
  return rect && p.x >= rect->left && p.x < rect->right && p.y >= rect->top && p.y < rect->bottom;
}

extern "C" BOOL OffsetRect(LPRECT rect, int dx, int dy) {
  if (!rect) return FALSE;
  rect->left += dx;
  rect->right += dx;
  rect->top += dy;
  rect->bottom += dy;
  return TRUE;
}

extern "C" BOOL InflateRect(LPRECT rect, int dx, int dy) {
  if (!rect) return FALSE;
  rect->left -= dx;
  rect->right += dx;
  rect->top -= dy;
  rect->bottom += dy;
  return TRUE;
}

extern "C" BOOL CopyRect(LPRECT out, const RECT* in) {
  if (!out || !in) return FALSE;
  *out = *in;
  return TRUE;
}

extern "C" BOOL SetRectEmpty(LPRECT rect) {
  if (!rect) return FALSE;
  *rect = RECT{0, 0, 0, 0};
  return TRUE;
}

extern "C" BOOL IntersectRect(LPRECT out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  // The larger left and top and the smaller right and bottom: {0,0,10,10} and {5,5,20,20} give
  // {5,5,10,10}, and disjoint rectangles give zeros.
  return Set(out, RECT{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                       std::min(a->bottom, b->bottom)});
}

extern "C" BOOL UnionRect(LPRECT out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  // An empty operand is ignored, so {0,0,0,0} does not stretch the union toward the origin.
  if (Empty(*a)) return Set(out, *b);
  if (Empty(*b)) return Set(out, *a);
  return Set(out, RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                       std::max(a->bottom, b->bottom)});
}

extern "C" BOOL SubtractRect(LPRECT out, const RECT* from, const RECT* cut) {
  if (!out || !from || !cut) return FALSE;
  RECT r = *from;
  RECT overlap;
  // Without overlap `from` comes back as it was, or as zeros if it is empty.
  if (!IntersectRect(&overlap, from, cut)) return Set(out, r);
  // Only a cut spanning a whole side leaves a rectangle behind.
  if (overlap.top == r.top && overlap.bottom == r.bottom) {
    // From {0,0,100,50} less {60,0,200,50}, the overlap {60,0,100,50} spans the height and reaches
    // the right edge, leaving {0,0,60,50}.
    if (overlap.left == r.left) r.left = overlap.right;
    else if (overlap.right == r.right) r.right = overlap.left;
  } else if (overlap.left == r.left && overlap.right == r.right) {
    if (overlap.top == r.top) r.top = overlap.bottom;
    else if (overlap.bottom == r.bottom) r.bottom = overlap.top;
  }
  return Set(out, r);
}
