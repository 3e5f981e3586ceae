// The search step the browser hands to the Local Content Search plug-in (see the header).
#include "plugins/gen/browser/search_seam.h"

#include "core/player/core_seam.h"

bool RunBrowserSearch(IMediaItem*, IMediaList** results, HWND) {
  *results = nullptr;
  LogSeam(u"Local Content Browser: the content search");
  return false;
}

DWORD SearchTagId(int type) {
  constexpr DWORD kTags[18] = {0x00010005, 0x00010006, 0x00010007, 0x00010008, 0x0001000B, 0x00010007,
                               0x00010009, 0x000407D3, 0x00010021, 0x00010015, 0x00010016, 0x00010014,
                               0x0001001D, 0x00010001, 0x00010004, 0x00010010, 0x00010013, 0x0001001E};
  return type >= 1 && type <= 18 ? kTags[type - 1] : 0;
}
