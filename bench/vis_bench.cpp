// vis_omnia's modules beside a full-screen BitBlt in one run: one frame of each module drawn into
// a 240x320 area of a 16-bit screen-format surface (the effects also with their double- and
// quad-pixel options), and a plain 240x320 BitBlt between two such surfaces. The goal: no
// module's frame costs more than ten BitBlts, so every module keeps the host's frame rate.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "plugins/vis/effects/effect_options.h"
#include "plugins/vis/vis_records.h"
#include "testing/test_device.h"

namespace {

constexpr int kWidth = 240, kHeight = 320;

struct Screen {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  Screen() {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    old = SelectObject(dc, bitmap);
    ReleaseDC(nullptr, screen);
  }
  ~Screen() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
};

const COLORREF* Colours() {
  static COLORREF colours[VIS_COLOURS];
  for (int i = 0; i < VIS_COLOURS; ++i) colours[i] = RGB(10 * i, 255 - 10 * i, 7 * i);
  return colours;
}

void FullScreenBlt(benchmark::State& state) {
  zb::testing::TestDevice device;
  Screen from, to;
  for (auto _ : state) BitBlt(to.dc, 0, 0, kWidth, kHeight, from.dc, 0, 0, SRCCOPY);
}

// The sound of a run of frames, made before the clock starts: a frame is what the module draws,
// not the sines of the test signal.
struct Sound {
  signed char waveform[2][VIS_SAMPLES];
  unsigned char spectrum[2][VIS_SAMPLES];
};
constexpr int kSoundFrames = 64;

const std::vector<Sound>& Sounds() {
  static const std::vector<Sound> sounds = [] {
    std::vector<Sound> out(kSoundFrames);
    for (int frame = 0; frame < kSoundFrames; ++frame)
      for (int k = 0; k < 2; ++k)
        for (int i = 0; i < VIS_SAMPLES; ++i) {
          out[frame].waveform[k][i] = static_cast<signed char>(100 * std::sin((i + frame) * (k + 1) * 0.05));
          out[frame].spectrum[k][i] = static_cast<unsigned char>((i * 7 + frame) & 0xFF);
        }
    return out;
  }();
  return sounds;
}

// The effects and examples; the album-art view needs a player and is measured by its frames
// without news, which is what it draws most of the time.
void ModuleFrame(benchmark::State& state, int index, int scale = 1) {
  zb::testing::TestDevice device;
  WriteEffectValue(kEffectScale2x, scale == 2);
  WriteEffectValue(kEffectScale4x, scale == 4);
  Screen screen;
  VisModule* m = GetVisModule(index);
  m->hdc = screen.dc;
  m->drawRect = RECT{0, 0, kWidth, kHeight};
  m->colours = Colours();
  m->channels = 2;
  static const WCHAR kPath[] = u"\\Music\\bench.mp3";
  m->currentPath = kPath;
  int frame = 0;
  if (m->Init(m) < 0) {
    state.SkipWithError("Init refused the module");
    return;
  }
  const std::vector<Sound>& sounds = Sounds();
  // One frame before the clock starts: the first frame also fills the area and brings up the
  // device's kernel state for the run's new device, which no later frame does again.
  std::memcpy(m->waveformData, sounds[0].waveform, sizeof sounds[0].waveform);
  std::memcpy(m->spectrumData, sounds[0].spectrum, sizeof sounds[0].spectrum);
  m->Render(m);
  for (auto _ : state) {
    const Sound& sound = sounds[frame++ % kSoundFrames];
    std::memcpy(m->waveformData, sound.waveform, sizeof sound.waveform);
    std::memcpy(m->spectrumData, sound.spectrum, sizeof sound.spectrum);
    m->Render(m);
  }
  m->Quit(m);
}

BENCHMARK(FullScreenBlt);
BENCHMARK_CAPTURE(ModuleFrame, AlbumArt, 0);
BENCHMARK_CAPTURE(ModuleFrame, Warp, 1);
BENCHMARK_CAPTURE(ModuleFrame, XTwirl, 2);
BENCHMARK_CAPTURE(ModuleFrame, Waterfall, 3);
BENCHMARK_CAPTURE(ModuleFrame, Spiral, 4);
BENCHMARK_CAPTURE(ModuleFrame, Randomization, 5);
// The effects with their "faster" and "fastest" options: a buffer of a quarter and a sixteenth.
BENCHMARK_CAPTURE(ModuleFrame, WarpDouble, 1, 2);
BENCHMARK_CAPTURE(ModuleFrame, WarpQuad, 1, 4);
BENCHMARK_CAPTURE(ModuleFrame, SpiralQuad, 4, 4);
BENCHMARK_CAPTURE(ModuleFrame, Oscilloscope, 6);
BENCHMARK_CAPTURE(ModuleFrame, Spectrum, 7);
BENCHMARK_CAPTURE(ModuleFrame, VuSpectralPrint, 8);
BENCHMARK_CAPTURE(ModuleFrame, Oscillozoom, 9);
BENCHMARK_CAPTURE(ModuleFrame, OscilloSpectralPrint, 10);

}  // namespace

BENCHMARK_MAIN();
