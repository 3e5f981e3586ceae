// The three "print" examples, which keep a 24-bit DIB twice the area's height: the VU meters with
// a spectrum print scrolling up, the oscilloscope zooming toward the viewer, and the spectrum
// print scrolling left under an oscilloscope line.
#include <algorithm>
#include <cstring>
#include <vector>

#include "plugins/vis/examples/example_draw.h"
#include "plugins/vis/vis_records.h"

namespace {

struct PrintState {
  unsigned frames = 0;
  HBITMAP dib = nullptr;
  BYTE* bits = nullptr;
  int stride = 0;
  HDC memory = nullptr;
  HGDIOBJ replaced = nullptr;
  // The scrolling print keeps its columns in a ring, the oldest at column `start`, which the
  // next frame's column replaces: nothing moves. `shown` holds the ring as the area shows it, in
  // the area's own layout, so that a frame converts its new column instead of the picture.
  HBITMAP shown = nullptr;
  HDC shownMemory = nullptr;
  HGDIOBJ shownReplaced = nullptr;
  int start = 0;
  // Oscillozoom's picture lies in the upper half (0) or the lower (1): each frame zooms it from
  // one into the other.
  int half = 0;
};

PrintState* StateOf(VisModule* module) { return static_cast<PrintState*>(module->userData); }

void Put(BYTE* pixel, COLORREF colour) {
  pixel[0] = GetBValue(colour);
  pixel[1] = GetGValue(colour);
  pixel[2] = GetRValue(colour);
}

// The first frame of a print fills its area; a print without its DIB draws nothing more. True
// when the frame goes on.
bool BeginPrint(VisModule* module, PrintState* state, HDC dc) {
  if (state->frames++ == 0) ExampleFill(dc, module->drawRect, ExampleColour(module, kExampleBackground));
  return state->dib != nullptr && state->bits != nullptr;
}

void FillPicture(VisModule* module, PrintState* state) {
  const RECT& area = module->drawRect;
  ExampleFill(state->memory, RECT{0, 0, area.right - area.left, area.bottom - area.top},
              ExampleColour(module, kExampleBackground));
}

// The print onto the area after its new column went into ring column `column`: that column
// converted into the shown ring (the whole print on the first frame), then the ring drawn in two
// parts, oldest first. Without a shown ring the print's own ring is drawn.
void ShowScrolledPrint(HDC dc, const RECT& area, PrintState* state, int column) {
  const int w = area.right - area.left, h = area.bottom - area.top;
  if (!state->shownMemory) {
    state->shown = CreateCompatibleBitmap(dc, w, h);
    state->shownMemory = state->shown ? CreateCompatibleDC(dc) : nullptr;
    if (state->shownMemory) {
      state->shownReplaced = SelectObject(state->shownMemory, state->shown);
      BitBlt(state->shownMemory, 0, 0, w, h, state->memory, 0, 0, SRCCOPY);
    } else if (state->shown) {
      DeleteObject(state->shown);
      state->shown = nullptr;
    }
  } else {
    BitBlt(state->shownMemory, column, 0, 1, h, state->memory, column, 0, SRCCOPY);
  }
  const int s = state->start = (column + 1) % w;
  HDC from = state->shownMemory ? state->shownMemory : state->memory;
  BitBlt(dc, area.left, area.top, w - s, h, from, s, 0, SRCCOPY);
  if (s > 0) BitBlt(dc, area.left + w - s, area.top, s, h, from, 0, 0, SRCCOPY);
}

}  // namespace

int ExampleVisInitPrint(VisModule* module) {
  auto* state = new PrintState;
  module->userData = state;
  const RECT& area = module->drawRect;
  const int w = area.right - area.left, h = area.bottom - area.top;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = 40;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -(2 * h);
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  state->dib = w > 0 && h > 0 ? CreateDIBSection(module->hdc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
  if (!state->dib || !bits) {
    if (state->dib) DeleteObject(state->dib);
    state->dib = nullptr;
    return 0;
  }
  DIBSECTION section = {};
  GetObjectW(state->dib, sizeof section, &section);
  state->bits = static_cast<BYTE*>(bits);
  state->stride = section.dsBm.bmWidthBytes;
  state->memory = CreateCompatibleDC(module->hdc);
  state->replaced = SelectObject(state->memory, state->dib);
  BitBlt(state->memory, 0, 0, w, h, module->hdc, area.left, area.top, SRCCOPY);
  BitBlt(state->memory, 0, h, w, h, module->hdc, area.left, area.top, SRCCOPY);
  return 0;
}

void ExampleVisQuitPrint(VisModule* module) {
  PrintState* state = StateOf(module);
  if (!state) return;
  if (state->shownMemory) {
    SelectObject(state->shownMemory, state->shownReplaced);
    DeleteDC(state->shownMemory);
  }
  if (state->shown) DeleteObject(state->shown);
  if (state->memory) {
    SelectObject(state->memory, state->replaced);
    DeleteDC(state->memory);
  }
  if (state->dib) DeleteObject(state->dib);
  delete state;
  module->userData = nullptr;
}

int RenderVUSpectralPrint(VisModule* module) {
  PrintState* state = StateOf(module);
  if (!state) return 0;
  CExampleDc dc(module);
  if (!dc.Get() || !BeginPrint(module, state, dc.Get())) return 0;
  const RECT& area = module->drawRect;
  const int w = area.right - area.left, h = area.bottom - area.top, n = VisChannels(module);
  const int strip = w / 16, printWidth = w - strip;
  RECT print = {area.left + strip, area.top, area.right, area.bottom};
  ScrollDC(dc.Get(), 0, -1, &print, &print, nullptr, nullptr);
  for (int k = 0; k < n; ++k) {
    int sum = 0;
    for (int i = 1; i < VIS_SAMPLES; ++i) {
      const int a = static_cast<BYTE>(module->waveformData[k][i]), b = static_cast<BYTE>(module->waveformData[k][i - 1]);
      sum += a > b ? a - b : b - a;
    }
    const int u = std::min(sum / 288, 127);
    const int left = area.left + k * strip / n, right = area.left + (k + 1) * strip / n;
    const int lit = h * u / 127;
    ExampleFill(dc.Get(), RECT{left, area.bottom - lit, right, area.bottom},
                ExampleColour(module, kExampleQuietest - u * 16 / 127));
    ExampleFill(dc.Get(), RECT{left, area.top, right, area.bottom - lit}, ExampleColour(module, kExampleBackground));
    if (printWidth <= 0) continue;
    BYTE* row = state->bits;
    for (int x = 0; x < printWidth; ++x)
      Put(row + 3 * x, ExampleLevelColour(module->colours, ExampleLevel(module->spectrumData[k][x * 256 / printWidth])));
    const int bandBottom = area.top + (k + 1) * (h / n) - 1;
    BitBlt(dc.Get(), print.left, bandBottom, printWidth, 1, state->memory, 0, 0, SRCCOPY);
  }
  return 0;
}

int RenderOscillozoom(VisModule* module) {
  PrintState* state = StateOf(module);
  if (!state) return 0;
  CExampleDc dc(module);
  if (!dc.Get()) return 0;
  const bool first = state->frames == 0;
  if (!BeginPrint(module, state, dc.Get())) return 0;
  if (first) FillPicture(module, state);
  const RECT& area = module->drawRect;
  const int w = area.right - area.left, h = area.bottom - area.top, n = VisChannels(module);
  const int rw = std::min(w * 7 / 8, w - 2), rh = std::min(h * 7 / 8, h - 2);
  const int rx = (w - rw) / 2, ry = (h - rh) / 2;
  const COLORREF background = ExampleColour(module, kExampleBackground);
  if (rw > 0 && rh > 0) {
    // The background's bytes along a row, so that the mix runs over plain bytes.
    std::vector<BYTE> backgroundRow(static_cast<size_t>(3 * rw));
    for (int x = 0; x < rw; ++x) Put(&backgroundRow[3 * x], background);
    const int next = 1 - state->half;
    OscillozoomStep(state->bits + static_cast<ptrdiff_t>(state->half) * h * state->stride,
                    state->bits + static_cast<ptrdiff_t>(next) * h * state->stride, state->stride, w, h,
                    RECT{rx, ry, rx + rw, ry + rh}, backgroundRow.data());
    state->half = next;
  }
  const int top = state->half * h;
  POINT points[kExamplePoints];
  for (int k = 0; k < n; ++k) {
    for (int i = 0; i < kExamplePoints; ++i)
      points[i] = POINT{i * w / kExamplePoints, top + (k * h + h * module->waveformData[k][i] / 256 + h / 2) / n};
    ExamplePolyline(state->memory, points, kExamplePoints, ExampleColour(module, kExampleLine));
  }
  BitBlt(dc.Get(), area.left, area.top, w, h, state->memory, 0, top, SRCCOPY);
  return 0;
}

int RenderOscilloSpectralPrint(VisModule* module) {
  PrintState* state = StateOf(module);
  if (!state) return 0;
  CExampleDc dc(module);
  if (!dc.Get()) return 0;
  const bool first = state->frames == 0;
  if (!BeginPrint(module, state, dc.Get())) return 0;
  if (first) FillPicture(module, state);
  const RECT& area = module->drawRect;
  const int w = area.right - area.left, h = area.bottom - area.top, n = VisChannels(module);
  // The new column takes the oldest one's place; without sound it repeats the newest.
  const int column = state->start % w, newest = (column + w - 1) % w;
  for (int r = 0; r < h; ++r) {
    BYTE* row = state->bits + static_cast<ptrdiff_t>(h - 1 - r) * state->stride;
    if (n == 0) {
      std::memcpy(row + 3 * column, row + 3 * newest, 3);
      continue;
    }
    const int bin = r * 256 / h;
    int v = ExampleLevel(module->spectrumData[0][bin]);
    if (n == 2) v = (v + ExampleLevel(module->spectrumData[1][bin])) / 2;
    Put(row + 3 * column, ExampleLevelColour(module->colours, v));
  }
  ShowScrolledPrint(dc.Get(), area, state, column);
  if (n == 0) return 0;
  POINT points[kExamplePoints];
  for (int i = 0; i < kExamplePoints; ++i) {
    int s = module->waveformData[0][i];
    if (n == 2) s = (s + module->waveformData[1][i]) / 2;
    points[i] = POINT{area.left + i * w / kExamplePoints, area.top + h / 2 + h * s / 256};
  }
  ExamplePolyline(dc.Get(), points, kExamplePoints, ExampleColour(module, kExampleLine));
  return 0;
}
