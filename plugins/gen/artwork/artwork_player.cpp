// How the artwork objects reach the player: through the artwork module's record, which the player
// fills when it loads the library.
#include "plugins/gen/artwork/artwork_player.h"

#include <string>

#include "core/interface/player_messages.h"
#include "plugins/gen/gen_plugin.h"

bool ArtworkHasPlayer() { return GenRecordAt(kArtworkPlugin).hostCallback != nullptr; }

int CallArtworkPlayer(UINT id, void* in, UINT inSize, void* out, UINT outSize) {
  return CallPlayer(GenRecordAt(kArtworkPlugin), id, in, inSize, out, outSize);
}

IMediaItem* ArtworkItemFor(const WCHAR* source) {
  IMediaItem* item = nullptr;
  if (!source) {
    CallArtworkPlayer(PLAYER_MSG_GET_PLAYLIST_ITEM, nullptr, 0, &item, sizeof item);
    return item;
  }
  // The core finds library items by an object that names its source.
  IMediaItem* named = nullptr;
  const UINT bytes = static_cast<UINT>((std::char_traits<WCHAR>::length(source) + 1) * sizeof(WCHAR));
  if (CallArtworkPlayer(PLAYER_MSG_CREATE_ITEM, const_cast<WCHAR*>(source), bytes, &named, sizeof named) < 0 || !named)
    return nullptr;
  CallArtworkPlayer(PLAYER_MSG_GET_ITEM_FROM_OBJECT, named, sizeof named, &item, sizeof item);
  named->Release();
  return item;
}
