// The Bluetooth stand-in's test interface, playing the stack's part as zbtestpower plays the
// power manager's: a hands-free headset connected or gone (the hardware-state values), the
// buttons of stereo headphones (the stack clicks the media player's skin buttons on its window),
// and what the audio gateway was told and where the sound goes now.
#pragma once
#include <string_view>
#include <vector>

#include "bluetooth/audio_gateway.h"

namespace zb::bluetooth {

// Sets "Handsfree" and bit 0x10 of "Bluetooth" under HKEY_LOCAL_MACHINE "System\State\Hardware".
// A headset that goes while the sound is on it takes the link with it: the sound is on the
// device again.
void ConnectHeadset(bool connected);

// Clicks the button `name` ("PlayPause", "Next", ...) of the media player's current skin on the
// window of class "WMP for Mobile Devices" titled "Windows Media": a press, then a release.
// False when there is no such window, no skin or no such button in it.
bool PressHeadphoneButton(std::u16string_view name);

}  // namespace zb::bluetooth
