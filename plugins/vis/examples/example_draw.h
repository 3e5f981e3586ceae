// What the example visualisations share: the colour-table entries they use, the level mapping of
// the prints, and the oscilloscope line, all from the sample data of the module record.
#pragma once
#include <windows.h>

#include "core/interface/vis_module.h"

constexpr int kExamplePoints = 288;
enum : int { kExampleBackground = 0, kExampleQuietest = 17, kExampleLine = 18 };

// A spectrum byte onto the level ramp: 0..16.
inline int ExampleLevel(BYTE value) { return (value * 17) >> 8; }
// The colour of level `v`: entry 18 - v, the background for 0.
COLORREF ExampleLevelColour(const COLORREF* colours, int v);
// The record's colour entry `index`, black when the host gave no table.
COLORREF ExampleColour(const VisModule* module, int index);
void ExampleFill(HDC dc, const RECT& area, COLORREF colour);
void ExamplePolyline(HDC dc, const POINT* points, int count, COLORREF colour);

// The drawing context of a Render: the record's, or the parent window's for the call.
class CExampleDc {
 public:
  explicit CExampleDc(VisModule* module);
  ~CExampleDc();
  CExampleDc(const CExampleDc&) = delete;
  CExampleDc& operator=(const CExampleDc&) = delete;
  HDC Get() const { return dc_; }

 private:
  HWND window_ = nullptr;
  HDC dc_;
};

// Oscillozoom's zoom from the picture at `from` into the one at `to` (w x h each, `stride` bytes
// a row, 24 bits a pixel): each byte of `middle` (rw <= w wide, rh <= h high, with a pixel to
// its right) mixed with the next pixel's byte and the background's (`back`, 3 x rw bytes), then
// enlarged over the whole of `to`, as a stretch samples it.
void OscillozoomStep(const BYTE* from, BYTE* to, int stride, int w, int h, const RECT& middle, const BYTE* back);

void ExampleConfig(VisModule* module);
int ExampleVisInit(VisModule* module);
void ExampleVisQuit(VisModule* module);
int RenderOscilloscope(VisModule* module);
int RenderSpectrum(VisModule* module);
int ExampleVisInitPrint(VisModule* module);
void ExampleVisQuitPrint(VisModule* module);
int RenderVUSpectralPrint(VisModule* module);
int RenderOscillozoom(VisModule* module);
int RenderOscilloSpectralPrint(VisModule* module);
