// The action names table; two of them show the jump amounts the settings hold now.
#include "settingsui/options/action_names.h"

#include <cstdio>

#include "core/settings/settings.h"
#include "core/window/main_window_neighbours.h"

namespace {

// A code's table index is code minus kFirst: -2 is "<Unmap>", -1 "<Preview>", 0 "None".
constexpr int kFirst = -2;
constexpr LPCWSTR kNames[] = {
    u"<Unmap>", u"<Preview>", u"None", u"Play/Pause", u"Play", u"Pause", u"Stop", u"Next (Hold to Fast Forward)",
    u"Back (Hold to Rewind)", u"Mute", u"Volume Up", u"Volume Down", u"Toggle Screen", u"Toggle Visualization",
    u"Forward %d Seconds", u"Rewind %d Seconds", u"Hide/Show Zonbrel", u"No Action", u"Add/Replace Bookmark",
    u"Lock Buttons (Hold to Unlock)", u"Unlock Buttons", u"Next", u"Back", u"Repeat/Shuffle", u"Item Scroll Up",
    u"Item Scroll Down", u"Item Scroll Left", u"Item Scroll Right", u"Item Select", u"Equalizer Preset",
    u"Equalizer Toggle", u"Play/Pause/Hold", u"Toggle DSP", u"Now Playing", u"Play/Pause/Select",
};
// With 35 names kLast is 32, so codes from 33 up are named by GetActionName.
constexpr int kLast = kFirst + static_cast<int>(sizeof kNames / sizeof kNames[0]) - 1;
// The codes whose names hold %d: 12 is index 14, "Forward %d Seconds", and 13 is "Rewind %d
// Seconds".
constexpr int kForward = 12, kRewind = 13;

}  // namespace

BOOL GetActionDisplayName(int code, LPWSTR out) {
  if (code < kFirst || code > kLast) return GetActionName(code, out) != 0;
  const CSettings* s = GetSettings();
  if (code == kForward || code == kRewind)
    _snwprintf(out, 127, kNames[code - kFirst], static_cast<int>(code == kForward ? s->jumpAmount : s->jumpAmountBack));
  else
    lstrcpynW(out, kNames[code - kFirst], 128);
  return TRUE;
}
