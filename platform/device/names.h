// What a single file or folder name on the device may be: the platform refuses wildcards,
// the characters it uses as syntax and control characters, so names made here must too.
// Host names may hold those characters ("AC:DC", "What?"): the device sees each of them as a
// stand-in character it accepts, one for one, and the host's file keeps its own name.
#pragma once
#include <string>
#include <string_view>

namespace zb::device {

// False for "", ".", "..", names with \ / : * ? " < > | or characters below 0x20.
bool IsValidName(std::u16string_view name);

// True when the name holds "*" or "?".
bool HasWildcard(std::u16string_view name);

// The name the device sees for a host name: each character the device refuses becomes its
// stand-in; every other character stays.
std::u16string DeviceNameOf(std::u16string_view hostName);

// The host's spelling of a device name, for a name made on the device: each stand-in becomes the
// character it stands for. DeviceNameOf(HostNameOf(name)) is the name again.
std::u16string HostNameOf(std::u16string_view deviceName);

}  // namespace zb::device
