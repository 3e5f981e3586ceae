// The calling process's and thread's ids, on which every decision of who sent a message or holds
// an object rests. Hidden: each library of the layer that asks links its own copy (own_ids.cpp),
// bound inside it, so no name a program defines can answer for them.
#pragma once
#include <cstdint>

namespace zb::kernel {

__attribute__((visibility("hidden"))) int32_t ThisPid();
__attribute__((visibility("hidden"))) int32_t ThisTid();

}  // namespace zb::kernel
