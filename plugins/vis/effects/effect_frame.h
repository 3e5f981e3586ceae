// The frame shared by the five effects: the 8-bit palettised DIB section (the picture above, the
// scratch below) in a memory DC, the frame count kept across runs in "Count", and the module
// functions every effect record carries. Each effect is an object with four operations.
#pragma once
#include <windows.h>

#include "core/interface/vis_module.h"
#include "plugins/vis/effects/effect_picture.h"

struct EffectFrame {
  unsigned frames = 0;      // drawn since the buffer was made
  DWORD countBase = 0;      // "Count" as Init read it
  int fps = 0;              // frames in the last whole second
  DWORD windowStart = 0;    // tick at which the current second began
  int windowFrames = 0;
  HBITMAP dib = nullptr;
  EffectPicture picture;
  HDC memory = nullptr;
  HGDIOBJ replacedBitmap = nullptr;
  RECT frame = {};          // (0, 0, W, H)
  HPALETTE palette = nullptr;   // selected last, made here
  HPALETTE replacedPalette = nullptr;
  int scale = 1;
};

class CEffect {
 public:
  CEffect(const WCHAR* name, int rotationStep) : name_(name), rotationStep_(rotationStep) {}
  virtual ~CEffect() = default;
  // The palette of frame `frame`, rebuilt every 30 frames.
  virtual void SetColours(const COLORREF* colours, unsigned frame);
  // The picture onto (x, y, width, height) of `dc`, enlarged by the scale.
  virtual void Draw(VisModule* module, HDC dc, int x, int y, int width, int height);
  // One step of the effect on the picture, with the current waveform drawn into it.
  virtual void Update(VisModule* module) = 0;

  const WCHAR* Name() const { return name_; }
  EffectFrame* Frame() const { return frame_; }
  void SetFrame(EffectFrame* frame) { frame_ = frame; }
  // The frame number the colours and the waveform's turn use: frames drawn over all runs.
  unsigned FrameNumber() const { return frame_ ? frame_->frames + frame_->countBase : 0; }

 protected:
  const WCHAR* name_;
  EffectFrame* frame_ = nullptr;
  bool reverse_ = false;
  int rotationStep_;
};

// The effect list's objects in their order: Warp, X Twirl, Waterfall, Spiral, Randomization.
constexpr int kEffectCount = 5;
CEffect* EffectObject(int index);

// The waveform of `module` drawn into the picture's DC: white, one polyline per channel.
void DrawEffectPolyline(const EffectFrame& frame, const POINT* points, int count);
// X Twirl's and Waterfall's gate: the first 288 samples of every channel loud enough.
bool EffectLoudEnough(const VisModule* module);

void EffectConfig(VisModule* module);
int EffectInit(VisModule* module);
int EffectRender(VisModule* module);
void EffectQuit(VisModule* module);
