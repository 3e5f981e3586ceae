// The title the player gives a media item wherever it names it as a playlist entry: the item's
// tags through the user's song title format. The library's own display title of a file is only
// its file name, which the format falls back to when the tags give nothing better.
#pragma once
#include <string>

#include "mediaitem.h"

// The item's title by the setting songTitleFormat, cut to `chars` - 1 characters; empty when
// there are no settings or the item cannot format one.
std::u16string SongTitle(IMediaItem* item, size_t chars);
