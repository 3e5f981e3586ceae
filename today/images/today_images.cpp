// Loading, recolouring and freeing the Today item's images (see today_images.h). Recolouring
// first stores both shifts as 0 and writes them back after, so that a recolouring that never
// returns leaves the next start with plain images instead of the same trouble.
#include "today_images.h"

#include <initializer_list>

#include "bitmap_helpers.h"
#include "today_options.h"

TodayImages& Images() {
  static TodayImages images;
  return images;
}

bool WantedColourShift(int* hue, int* saturation) {
  if (!ReadTodayOption(kAdjustColors)) return false;
  *hue = ReadTodayShift(kHueAdj);
  *saturation = ReadTodayShift(kSatAdj);
  return *hue != 0 || *saturation != 0;
}

void FreeTodayImages() {
  TodayImages& images = Images();
  for (HBITMAP* bitmap : {&images.buttons, &images.trackbar, &images.slider}) {
    if (*bitmap) DeleteObject(*bitmap);
    *bitmap = nullptr;
  }
  images.buttonsLoaded = FALSE;
  images.trackLoaded = FALSE;
}

void LoadTodayImages(HWND window) {
  FreeTodayImages();
  TodayImages& images = Images();
  if ((images.buttons = LoadTodayImage(kButtonsImage, window))) images.buttonsLoaded = TRUE;
  HBITMAP track = LoadTodayImage(kTrackbarImage, window);
  HBITMAP slider = LoadTodayImage(kSliderImage, window);
  if (track && slider) {
    images.trackbar = track;
    images.slider = slider;
    images.trackLoaded = TRUE;
  } else {
    if (track) DeleteObject(track);
    if (slider) DeleteObject(slider);
  }
  images.transparent = kTodayTransparent;
  int hue = 0, saturation = 0;
  if (!WantedColourShift(&hue, &saturation)) return;
  WriteTodayOption(kHueAdj, 0);
  WriteTodayOption(kSatAdj, 0);
  for (HBITMAP* bitmap : {&images.buttons, &images.trackbar, &images.slider})
    if (*bitmap) *bitmap = AdjustBitmapColours(*bitmap, hue, saturation);
  images.transparent = AdjustColour(images.transparent, hue, saturation);
  WriteTodayOption(kHueAdj, static_cast<DWORD>(hue));
  WriteTodayOption(kSatAdj, static_cast<DWORD>(saturation));
}
