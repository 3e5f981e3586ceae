// SongTitle: formatted through the item's direct interface, as the library's entries are read
// for the playlist (see song_title.h).
#include "song_title.h"

#include <algorithm>

#include "core/settings/settings.h"

namespace {

constexpr DWORD kTitleFormatLength = 1024;

}  // namespace

std::u16string SongTitle(IMediaItem* item, size_t chars) {
  CSettings* settings = GetSettings();
  IMediaItem* direct = nullptr;
  if (!item || chars == 0 || !settings ||
      FAILED(item->QueryInterface(IID_IMediaItemDirect, reinterpret_cast<void**>(&direct))) || !direct)
    return {};
  BSTR title = nullptr;
  LONG missing = 0;
  std::u16string text;
  if (SUCCEEDED(direct->FormatTitle(MEDIAITEM_TITLE_FORMAT, kTitleFormatLength, settings->songTitleFormat, &title, &missing)) &&
      title)
    text.assign(title, std::min<size_t>(wcslen(title), chars - 1));
  SysFreeString(title);
  direct->Release();
  return text;
}
