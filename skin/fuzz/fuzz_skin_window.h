// For the skin fuzz targets: the window every input's skin lives in, made once on the target's
// own device, and the skin drawn into it the way the player shows a skin it just loaded.
#pragma once
#include <windows.h>

#include "skin/cache/ui_cache.h"
#include "skin/elements/skin.h"
#include "testing/fuzz_files.h"

inline HWND FuzzSkinWindow() {
  static HWND window = [] {
    zb::testing::FuzzDevice();
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"SkinFuzz";
    RegisterClassW(&wc);
    return CreateWindowExW(0, u"SkinFuzz", u"", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
  }();
  return window;
}

// Paints every element once and frees what the skin's load put in the UICache.
inline void PaintAndForgetSkin(CSkin& skin) {
  HWND window = FuzzSkinWindow();
  if (HDC dc = GetDC(window)) {
    skin.PaintAll(window, dc);
    ReleaseDC(window, dc);
  }
  UICache::Destroy();
}
