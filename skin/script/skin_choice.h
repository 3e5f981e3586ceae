// Choosing the skin file for the screen: among the skin files a search found, the variant of the
// stored skin (or of any skin) whose size is the screen's, else one of the screen's aspect; and
// the built-in skin's variant for the screen.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

// Whether a variant of `size` is of the screen's shape: its exact size, or its width is its height
// scaled by the screen's width over height. A size the file does not declare (0 x 0) is taken to
// fit: nothing says it does not.
bool SkinSizeFitsScreen(SIZE size, int width, int height);
// The same for a skin file, from its variant information.
bool SkinFileFitsScreen(LPCWSTR file, int width, int height);

// `storedSkin` is the skin stored for this screen size, or null when any skin will do. `found`
// are the skin files of the search, in the order found. 1 with the file in `out` (260
// characters) when one suits and differs (no case) from `lastApplied`; 0 otherwise.
int FindSkinVariantForScreen(LPCWSTR storedSkin, int width, int height, const std::vector<std::u16string>& found,
                             LPCWSTR lastApplied, WCHAR* out);

// The built-in skin's variant for a screen of width x height: of exactly its size, else the
// largest of its shape (scaled down rather than up); empty when the program carries none of that
// shape. The built-in skin is made for every platform.
std::u16string BuiltInSkinForScreen(int width, int height);

// The image that previews a skin file: for a package the first of "preview.jpg", "preview.gif",
// "preview.png" and "main.bmp" that can be extracted (a temporary copy the caller deletes). 0 with
// an empty path for anything else.
int LoadSkinPreview(LPCWSTR skinFile, WCHAR* imagePath, BOOL* isTemporary);
