// The Bluetooth headset music plug-in: while music plays and the user chose "Use BT Headset",
// the sound goes to a connected hands-free headset through the audio gateway "BAG0:", and back
// to the device when playback pauses or stops or the headset goes.
#pragma once
#include <windows.h>

#include "plugins/gen/gen_plugin.h"

extern const GenEventHandler kHeadsetEvents[9];
void StartHeadset(GenModule& record);
void StopHeadset(GenModule& record);
void HeadsetAbout(HWND parent);
