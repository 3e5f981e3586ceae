// The album artwork plug-in's row in gen_omnia: no window and no command, only the three artwork
// services answered through its event hook, which it registers unless another holder keeps the
// mutex "ZonbrelArtworkPlugin".
#pragma once
#include <windows.h>

#include "plugins/gen/gen_plugin.h"

extern const GenService kArtworkServices[3];
void ArtworkStart(GenModule& record);
void ArtworkStop(GenModule& record);
void ArtworkConfig(HWND parent);
void ArtworkAbout(HWND parent);
// Whether some other holder keeps the plug-in's mutex; the probe itself holds it only a moment.
bool ArtworkMutexExists();
