// The test interface of the phone: a call that has ended and been logged, as the phone's own
// software logs it.
#pragma once
#include <string_view>

namespace zb::testing {

void LogPhoneCall(std::u16string_view number);

}  // namespace zb::testing
