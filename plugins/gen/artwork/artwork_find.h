// Finding a media item's album art: the picture the library keeps for it (in the library or at
// a checked place inside the media file) and the picture files beside the media file.
#pragma once
#include <objidl.h>
#include <oleauto.h>
#include <windows.h>

#include <string>
#include <vector>

#include "mediaitem.h"

// The item's current picture: its instance and the byte size of its "Artwork type" value.
HRESULT FindArtworkInstance(IMediaItem* item, int* instance, int* size);
// A stream on the picture of that instance: the library's copy, or the region of the media file
// whose first bytes still match the recorded header.
HRESULT OpenEmbeddedArtwork(IMediaItem* item, int instance, IStream** stream);
// The names tried beside the media file, in order, empty ones left out.
std::vector<std::u16string> ArtworkFileCandidates(IMediaItem* item, const std::u16string& folder);
// The first candidate that exists and opens, as a full path.
HRESULT FindArtworkFile(IMediaItem* item, BSTR* path);
