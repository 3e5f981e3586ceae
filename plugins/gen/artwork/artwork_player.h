// The artwork plug-in's line to the player: its module record's callback, asked at each call, so
// the service objects keep no state of their own.
#pragma once
#include <windows.h>

#include "mediaitem.h"

bool ArtworkHasPlayer();
// The player callback of the artwork module's record; -1 without one.
int CallArtworkPlayer(UINT id, void* in, UINT inSize, void* out, UINT outSize);
// The library's item for the source, or the playing item for null; one reference, or null.
IMediaItem* ArtworkItemFor(const WCHAR* source);
