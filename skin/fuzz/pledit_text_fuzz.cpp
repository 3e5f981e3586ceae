// Fuzz target: any bytes as a skin's "PLEDIT.TXT", decoded as skin texts are and read into the
// playlist's colour scheme, which is then applied to rows of every state. The font face always
// stays a terminated name.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "playlist_colors.h"
#include "skin/script/skin_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string text = DecodeSkinText(data, size);
  LoadPlaylistColorScheme(nullptr, text.c_str(), -12);
  const PlaylistColorScheme& scheme = GetPlaylistColorScheme();
  if (wcsnlen(scheme.fontFace, std::size(scheme.fontFace)) == std::size(scheme.fontFace)) __builtin_trap();

  static HDC dc = CreateCompatibleDC(nullptr);
  for (UINT state : {0u, static_cast<UINT>(ODS_SELECTED), static_cast<UINT>(ODS_FOCUS),
                     static_cast<UINT>(ODS_SELECTED | ODS_FOCUS)}) {
    for (UINT id : {0u, 1u}) {
      DRAWITEMSTRUCT item{};
      item.hDC = dc;
      item.itemID = id;
      item.itemState = state;
      ApplyPlaylistItemColors(&item);
    }
  }
  return 0;
}
