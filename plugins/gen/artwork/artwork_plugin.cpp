// The album artwork plug-in: each service request builds new objects, so every caller gets one
// it may release on its own. A module elsewhere that holds the plug-in's mutex switches this one
// off: its hook is then neither registered nor removed.
#include "plugins/gen/artwork/artwork_plugin.h"

#include "core/interface/artwork_imaging.h"
#include "core/interface/artwork_service.h"
#include "core/interface/artwork_source.h"
#include "core/interface/player_messages.h"
#include "plugins/gen/artwork/artwork_imaging.h"
#include "plugins/gen/artwork/artwork_service.h"
#include "plugins/gen/artwork/artwork_source.h"

namespace {

constexpr WCHAR kMutex[] = u"ZonbrelArtworkPlugin";

HRESULT MakeSource(GenModule&, void** out) { return CreateArtworkSource(SERVICE_ARTWORK_CACHE, out); }
HRESULT MakeService(GenModule&, void** out) { return CreateArtworkService(SERVICE_ARTWORK, out); }
HRESULT MakeImaging(GenModule&, void** out) { return CreateArtworkImaging(SERVICE_ARTWORK_IMAGE, out); }

}  // namespace

const GenService kArtworkServices[3] = {
    {&SERVICE_ARTWORK_CACHE, MakeSource},
    {&SERVICE_ARTWORK, MakeService},
    {&SERVICE_ARTWORK_IMAGE, MakeImaging},
};

bool ArtworkMutexExists() {
  SetLastError(0);
  HANDLE mutex = CreateMutexW(nullptr, FALSE, kMutex);
  const DWORD error = GetLastError();
  if (mutex) CloseHandle(mutex);
  return error == ERROR_ALREADY_EXISTS;
}

void ArtworkStart(GenModule& record) {
  if (ArtworkMutexExists()) return;
  CallPlayer(record, PLAYER_MSG_ADD_EVENT_HOOK, reinterpret_cast<void*>(GenEventHookAt(kArtworkPlugin)), sizeof(void*),
             nullptr, 0);
}

void ArtworkStop(GenModule& record) {
  if (ArtworkMutexExists()) return;
  CallPlayer(record, PLAYER_MSG_REMOVE_EVENT_HOOK, reinterpret_cast<void*>(GenEventHookAt(kArtworkPlugin)), sizeof(void*),
             nullptr, 0);
}

void ArtworkConfig(HWND parent) { MessageBoxW(parent, u"Nothing to configure.", u"Kestrane", MB_OK); }

void ArtworkAbout(HWND parent) {
  MessageBoxW(parent, u"This plugin provides album art thumbnails in the browser.", u"Kestrane", MB_OK);
}
