// A host name whose lookup sticks until the test lets it go, as one waiting on a name server that
// never answers: the resolver's call is the host's, out of the layer's reach, and cannot be ended.
// Every other name is looked up as the host does. Only the tests linked with it have it: it stands
// in for the C library's getaddrinfo in their process.
#pragma once

#include <memory>

#include "host_gate.h"

namespace zb::testing {

inline constexpr char kStuckLookupHost[] = "stuck-lookup.invalid";

// The gate that lookups of kStuckLookupHost wait at from now on; each waiting lookup holds it, and
// once it is open they fail as a name that does not resolve.
std::shared_ptr<HostGate> ArmStuckLookup();

}  // namespace zb::testing
