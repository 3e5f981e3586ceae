// The Bluetooth audio gateway's state as the device keeps it, shared by the "BAG0:" driver and
// the test interface: where the sound goes now and the control codes the driver was sent, in a
// file of the device's state folder so every process of the device sees the same gateway.
#pragma once
#include <string>
#include <vector>

namespace zb::bluetooth {

enum class Route { kDevice, kHeadset };

Route CurrentRoute();
void SetRoute(Route route);
// The control codes the driver took, oldest first.
std::vector<unsigned> ControlLog();
void AppendControl(unsigned code);
void ResetGateway();

// Whether the hardware state says a hands-free headset is connected ("Handsfree" non-zero or
// bit 0x10 of "Bluetooth" under HKEY_LOCAL_MACHINE "System\State\Hardware").
bool HeadsetConnected();

}  // namespace zb::bluetooth
