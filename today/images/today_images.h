// The Today item's images: the strip of five transport buttons and the seek bar's track and
// slider, found by name beside the player, decoded by the platform's image decompressor and
// recoloured by the item's hue and saturation options. Module-wide, as the item window uses them.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

struct TodayImages {
  HBITMAP buttons = nullptr;  // five cells (back, play, pause, stop, next); upper half normal, lower pressed
  BOOL buttonsLoaded = FALSE;
  HBITMAP trackbar = nullptr;  // the track and the slider are kept both or neither
  HBITMAP slider = nullptr;    // upper half normal, lower half while dragging
  BOOL trackLoaded = FALSE;
  COLORREF transparent = 0xFF00FF;
};

inline constexpr WCHAR kButtonsImage[] = u"zbtoday_buttons";
inline constexpr WCHAR kTrackbarImage[] = u"zbtoday_trackbar";
inline constexpr WCHAR kSliderImage[] = u"zbtoday_slider";
inline constexpr COLORREF kTodayTransparent = 0xFF00FF;

TodayImages& Images();

// The files tried for an image, in order: in the install folder, then in the program's folder,
// the name with the display's dpi, with "96" and alone, each as .gif, .jpg and .bmp.
std::vector<std::u16string> ImageCandidates(LPCWSTR baseName, HWND window);
// The first candidate that decodes, as a bitmap; nullptr when none does.
HBITMAP LoadTodayImage(LPCWSTR baseName, HWND window);
// One file through the platform's decompressor (24 bits); nullptr when it does not decode.
HBITMAP DecodeImageFile(LPCWSTR path, HWND window);

// Loads all three (freeing what was held), then recolours them when the options ask for it.
void LoadTodayImages(HWND window);
void FreeTodayImages();

// The hue and saturation shift of the options when recolouring is on and either is not 0.
bool WantedColourShift(int* hue, int* saturation);
