// The effects' 8-bit buffer as plain memory: the picture in the upper half, scratch space for the
// operations in the lower half. Every operation is integer work on the picture's W x H bytes;
// only rotate-zoom's set-up uses floating point.
#pragma once
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

struct EffectPicture {
  BYTE* bits = nullptr;
  int width = 0;   // W
  int height = 0;  // H: the picture's rows; the buffer holds 2H
  int stride = 0;  // bytes per row

  BYTE* Row(int y) const { return bits + static_cast<ptrdiff_t>(y) * stride; }
  BYTE* ScratchRow(int y) const { return Row(height + y); }
};

// The buffer's width for a drawing area `areaWidth` wide at `scale`: rounded down to a multiple
// of 4, at least 4. Its height is 2 x (areaHeight / scale).
int EffectBufferWidth(int areaWidth, int scale);
int EffectBufferHeight(int areaHeight, int scale);

void EffectFade(const EffectPicture& p, int n);
void EffectBrighten(const EffectPicture& p, int n);
void EffectGain(const EffectPicture& p, int a);
void EffectBlur(const EffectPicture& p);
// Angle in 1/1024 turns; the picture turned about its centre and zoomed by `zoom`.
void EffectRotateZoom(const EffectPicture& p, int angle, double zoom);
// The same, leaving the whole turned picture in the scratch half for EffectFinish to take.
void EffectRotateZoomToScratch(const EffectPicture& p, int angle, double zoom);

// The rest of a frame after its move, in one pass: every pixel faded by `fade` (0..255), the
// rows blurred, then each value through `after` (256 entries, or null). The rows come from the
// scratch half (a move left there) or from the picture itself. The pixels are those of
// EffectFade before the move, then EffectBlur and the operations `after` stands for: moves only
// pick pixels or clear them, and fading a cleared pixel leaves it clear.
void EffectFinish(const EffectPicture& p, bool fromScratch, int fade, const BYTE* after);
// A table for EffectFinish: EffectGain by `gain`, then EffectBrighten by `brighten`. Where
// that is value = min(i x scale / 256 + add, 255), `scale` is not 0 and the finish works the
// values out many pixels at a time instead of looking each up.
struct EffectTable {
  BYTE value[256];
  int scale = 0;
  int add = 0;
};
// The same as with the table's values.
void EffectFinish(const EffectPicture& p, bool fromScratch, int fade, const EffectTable& after);
// The rows a finish takes, one after another: the scratch half's, or a copy of each of the
// picture's own (in place, a row's right neighbours would be pixels already laid).
class EffectFinishInput {
 public:
  EffectFinishInput(const EffectPicture& p, bool fromScratch)
      : p_(p), fromScratch_(fromScratch), line_(fromScratch ? 0 : static_cast<size_t>(std::max(p.width, 0))) {}
  const BYTE* Row(int y) {
    if (fromScratch_) return p_.ScratchRow(y);
    std::memcpy(line_.data(), p_.Row(y), line_.size());
    return line_.data();
  }

 private:
  const EffectPicture& p_;
  bool fromScratch_;
  std::vector<BYTE> line_;
};
// EffectFinish in the compiler's vectors whatever the processor: what it takes where the wide
// finish (effect_finish_wide.h) cannot run.
void EffectFinishVectors(const EffectPicture& p, bool fromScratch, int fade, const BYTE* after);
void EffectFinishVectors(const EffectPicture& p, bool fromScratch, int fade, const EffectTable& after);
EffectTable EffectGainAndBrighten(int gain, int brighten);
// The picture shrunk to (W x zoomX, H x zoomY), put back centred and moved by (dx, dy).
void EffectShrink(const EffectPicture& p, double zoomX, double zoomY, int dx, int dy);
// The same, leaving the whole new picture in the scratch half for EffectFinish to take.
void EffectShrinkToScratch(const EffectPicture& p, double zoomX, double zoomY, int dx, int dy);

// The 16.16 tables of one turn in 1024 steps, made once.
struct EffectTrig {
  int cosTable[1024];
  int sinTable[1024];
};
const EffectTrig& EffectTables();
// An angle in 1/1024 turns taken into 0..1023.
inline int EffectAngle(int angle) { return ((angle % 1024) + 1024) % 1024; }
