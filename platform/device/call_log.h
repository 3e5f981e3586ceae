// The phone's call log: one entry a call, newest last, in a file of the device's state folder,
// so that every process of the device (the phone's library, a test standing in for the phone's
// calls) sees the same log.
#pragma once
#include <cstdint>
#include <string_view>

namespace zb::device::calllog {

uint32_t Count();
// A call is over and logged.
void Append(std::u16string_view number);

}  // namespace zb::device::calllog
