// The phone's test interface (see test_phone.h).
#include "testing/test_phone.h"

#include "device/call_log.h"

namespace zb::testing {

void LogPhoneCall(std::u16string_view number) { device::calllog::Append(number); }

}  // namespace zb::testing
