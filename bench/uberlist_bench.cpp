// The plug-ins' list control on a 240x320 window: painting the whole list, and one finger-scroll
// step (the pixels moved and the uncovered band painted), each beside a full-screen BitBlt to
// the same window in the same run, and the step's time in BitBlts measured side by side. The goal
// is a scroll step of at most three BitBlts, so that a fling keeps up with the display's rate on
// the device.
#include <benchmark/benchmark.h>
#include <chrono>
#include <windows.h>
#include <commctrl.h>

#include "plugins/uikit/uberlist/uberlist.h"
#include "testing/test_device.h"
#include "full_screen_blit.h"

namespace {

constexpr int kW = 240, kH = 320;

LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) return 0;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

struct ListScene {
  zb::testing::TestDevice device;
  HWND frame = nullptr;
  HWND list = nullptr;
  explicit ListScene(DWORD style = 0x1F) {
    WNDCLASSW cls{};
    cls.lpfnWndProc = FrameProc;
    cls.lpszClassName = u"BenchListFrame";
    RegisterClassW(&cls);
    frame = CreateWindowExW(0, u"BenchListFrame", u"", WS_POPUP | WS_VISIBLE, 0, 0, kW, kH, nullptr, nullptr, nullptr,
                            nullptr);
    HWND placeholder = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 0, 0, kW, kH, frame,
                                       reinterpret_cast<HMENU>(1000), nullptr, nullptr);
    list = RegisterUberList(placeholder, style);
    LVCOLUMNW column{LVCF_WIDTH, 0, kW, nullptr, 0, 0, 0, 0};
    UberListInsertColumn(list, 0, &column);
    for (int i = 0; i < 500; ++i) {
      WCHAR text[64];
      wsprintfW(text, u"%c Artist %03d - A long album title that gets cut", u'A' + i * 26 / 500, i);
      UberListAppendItem(list, text, I_IMAGENONE);
    }
    UberListSetItemState(list, 3, LVIS_SELECTED, LVIS_SELECTED);
    UpdateWindow(frame);
  }
  ~ListScene() { DestroyWindow(frame); }
};

void BM_FullScreenBitBlt(benchmark::State& state) {
  ListScene scene;
  RunFullScreenBitBlt(state, scene.list, kW, kH);
}
BENCHMARK(BM_FullScreenBitBlt);

// Argument: the list's style, 0x1F with the jump bar, 0x0F with the scroll bar.
void BM_UberListPaintFull(benchmark::State& state) {
  ListScene scene(static_cast<DWORD>(state.range(0)));
  for (auto _ : state) {
    InvalidateRect(scene.list, nullptr, TRUE);
    UpdateWindow(scene.list);
  }
}
BENCHMARK(BM_UberListPaintFull)->Arg(0x1F)->Arg(0x0F);

// One step of a fling at 1000 pixels a second and 20 ms a step: 20 pixels, back and forth
// through the middle of the list.
void BM_UberListScrollStep(benchmark::State& state) {
  ListScene scene(static_cast<DWORD>(state.range(0)));
  UberListScroll(scene.list, 0, 2000);
  UpdateWindow(scene.list);
  int direction = 20;
  int steps = 0;
  for (auto _ : state) {
    UberListScroll(scene.list, 0, direction);
    UpdateWindow(scene.list);
    if (++steps % 50 == 0) direction = -direction;
  }
}
BENCHMARK(BM_UberListScrollStep)->Arg(0x1F)->Arg(0x0F);

// The same step with a full-screen BitBlt after each, timed apart: the counter `blits` is the
// step's time in BitBlts. Both are measured in the same moments, so a machine whose load comes
// and goes between the benchmarks above moves both sides of this ratio alike.
void BM_UberListScrollStepInBlits(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  ListScene scene(static_cast<DWORD>(state.range(0)));
  HDC window = GetDC(scene.list);
  HDC memory = CreateCompatibleDC(window);
  HBITMAP bitmap = CreateCompatibleBitmap(window, kW, kH);
  HGDIOBJ old = SelectObject(memory, bitmap);
  PatBlt(memory, 0, 0, kW, kH, WHITENESS);
  UberListScroll(scene.list, 0, 2000);
  UpdateWindow(scene.list);
  int direction = 20;
  int steps = 0;
  Clock::duration step{}, blit{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    UberListScroll(scene.list, 0, direction);
    UpdateWindow(scene.list);
    const auto t1 = Clock::now();
    BitBlt(window, 0, 0, kW, kH, memory, 0, 0, SRCCOPY);
    const auto t2 = Clock::now();
    step += t1 - t0;
    blit += t2 - t1;
    if (++steps % 50 == 0) direction = -direction;
  }
  state.counters["blits"] = blit.count() > 0 ? static_cast<double>(step.count()) / static_cast<double>(blit.count()) : 0;
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(scene.list, window);
}
BENCHMARK(BM_UberListScrollStepInBlits)->Arg(0x1F)->Arg(0x0F);

}  // namespace

BENCHMARK_MAIN();
