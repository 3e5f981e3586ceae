// The one choice of the skin a screen wears: made the same way at start, after a turn of the
// screen, and for a skin the user chose (the Skins page, a skin file opened) or another program
// set. The skin files made for the screen come first, the built-in skin's variant for its size
// after them, so that every screen the player is shown on has a skin of its own shape.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

// The skins a screen of width x height wears, in the order they are tried, each once: the skin
// files made for it (the skin stored for that size, the variant of `worn` when the screen turned
// under it, the stored skin's variant or the default skin, any variant of that size, any skin
// file of its shape), then the built-in skin's variant for that size, or for a size it has none
// of, `worn` fitted to the screen; the built-in 240x320 skin last.
std::vector<std::u16string> SkinChoiceForScreen(int width, int height, LPCWSTR worn);

// The screen turned to width x height under the skin `worn`: the choice's first skin file, when
// it says its size, is stored as that size's choice, so that the turned size keeps the variant
// found for it. The choice comes back.
std::vector<std::u16string> StoreTurnedScreenChoice(int width, int height, LPCWSTR worn);

// The skin stored for the screen's size; the default skin's path when none is.
std::u16string StoredSkin();
