// The peer every drawing benchmark is measured against: a full-screen BitBlt from a memory
// bitmap to a window, the cost of showing one finished frame.
#pragma once
#include <benchmark/benchmark.h>
#include <windows.h>

inline void RunFullScreenBitBlt(benchmark::State& state, HWND target, int width, int height) {
  HDC window = GetDC(target);
  HDC memory = CreateCompatibleDC(window);
  HBITMAP bitmap = CreateCompatibleBitmap(window, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  PatBlt(memory, 0, 0, width, height, WHITENESS);
  for (auto _ : state) BitBlt(window, 0, 0, width, height, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(target, window);
}
