// The two stateless examples, the oscilloscope and the spectrum, the five example records and
// the helpers the prints share with them.
#include "plugins/vis/examples/example_draw.h"

#include "plugins/vis/vis_records.h"

// Entry `index` of the host's colour table, or 0 (black) when the record has no table.
COLORREF ExampleColour(const VisModule* module, int index) { return module->colours ? module->colours[index] : 0; }

COLORREF ExampleLevelColour(const COLORREF* colours, int v) {
  if (!colours) return 0;
  // Level v above 0 takes entry 18 - v (level 1 gives entry 17, the quietest, and level 16 gives
  // entry 2); 0 or below takes the background.
  return v > 0 ? colours[kExampleLine - v] : colours[kExampleBackground];
}

void ExampleFill(HDC dc, const RECT& area, COLORREF colour) {
  // A brush is made and deleted on each call, so nothing is kept between frames.
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &area, brush);
  DeleteObject(brush);
}

void ExamplePolyline(HDC dc, const POINT* points, int count, COLORREF colour) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(dc, pen);
  Polyline(dc, points, count);
  // The previous object is selected back before the pen is deleted, so the pen is no longer
  // selected into the DC when it goes.
  SelectObject(dc, old);
  DeleteObject(pen);
}

// `window_` is set only when the record has no DC, so the destructor releases only a DC that was
// borrowed from the parent window.
CExampleDc::CExampleDc(VisModule* module) : dc_(module->hdc) {
  if (!dc_) {
    window_ = module->hwndParent;
    dc_ = GetDC(window_);
  }
}

CExampleDc::~CExampleDc() {
  if (window_ && dc_) ReleaseDC(window_, dc_);
}

void ExampleConfig(VisModule* module) {
  MessageBoxW(module ? module->hwndParent : nullptr, u"This is an example of a visualisation plug-in module.",
              u"Plugin", MB_SETFOREGROUND);
}

int ExampleVisInit(VisModule* module) {
  // These examples keep no per-module state; the render functions here never read `userData`.
  module->userData = nullptr;
  return 0;
}

void ExampleVisQuit(VisModule*) {}

namespace {

// One line per channel over its band of the area; `rowOf` gives the y for sample i of channel k.
template <class RowOf>
int RenderLines(VisModule* module, RowOf rowOf) {
  CExampleDc dc(module);
  // Without a DC the frame draws nothing and still returns 0.
  if (!dc.Get()) return 0;
  const RECT& area = module->drawRect;
  ExampleFill(dc.Get(), area, ExampleColour(module, kExampleBackground));
  const int w = area.right - area.left, n = VisChannels(module);
  POINT points[kExamplePoints];
  for (int k = 0; k < n; ++k) {
    // The 288 points spread over the width: with w = 576, point i lies at 2i from the left edge,
    // and the last at 574.
    for (int i = 0; i < kExamplePoints; ++i) points[i] = POINT{area.left + i * w / kExamplePoints, rowOf(k, i)};
    ExamplePolyline(dc.Get(), points, kExamplePoints, ExampleColour(module, kExampleLine));
  }
  return 0;
}

}  // namespace

int RenderOscilloscope(VisModule* module) {
  const RECT& area = module->drawRect;
  const int h = area.bottom - area.top, n = VisChannels(module);
  return RenderLines(module, [&](int k, int i) {
    // Each channel gets a band h / n high, and a sample of 0 lies at its middle: with h = 200, n =
    // 2 and k = 1, that gives 150 below the top.
    return static_cast<int>(area.top + (k * h + h * module->waveformData[k][i] / 256 + h / 2) / n);
  });
}

int RenderSpectrum(VisModule* module) {
  const RECT& area = module->drawRect;
  const int h = area.bottom - area.top, n = VisChannels(module);
  return RenderLines(module, [&](int k, int i) {
    // A value of 0 lies on the band's bottom row, and larger values rise: with h = 200, n = 2 and
    // k = 0, 0 gives 99 and 128 gives 49.
    return static_cast<int>(area.top + ((k + 1) * h - h * module->spectrumData[k][i] / 256 - 1) / n);
  });
}

namespace {

// The order of these records is the index that GetExampleModule takes.
VisModule g_examples[] = {
    VisRecordTemplate(u"Oscilloscope", 0x0004, ExampleConfig, ExampleVisInit, RenderOscilloscope, ExampleVisQuit),
    VisRecordTemplate(u"Spectrum", 0x0004, ExampleConfig, ExampleVisInit, RenderSpectrum, ExampleVisQuit),
    VisRecordTemplate(u"VU + Spectral Print", 0x0004, ExampleConfig, ExampleVisInitPrint, RenderVUSpectralPrint,
                      ExampleVisQuitPrint),
    VisRecordTemplate(u"Oscillozoom", 0x0004, ExampleConfig, ExampleVisInitPrint, RenderOscillozoom, ExampleVisQuitPrint),
    VisRecordTemplate(u"Oscillo + Spectral Print", 0x0004, ExampleConfig, ExampleVisInitPrint,
                      RenderOscilloSpectralPrint, ExampleVisQuitPrint),
};

}  // namespace

// An index outside 0..4 gives null.
VisModule* GetExampleModule(int index) { return index >= 0 && index < 5 ? &g_examples[index] : nullptr; }
