// The stuck lookup (see stuck_lookup.h): the process's getaddrinfo, which hands every other name
// to the C library's own.
#include "stuck_lookup.h"

#include <dlfcn.h>
#include <netdb.h>

#include <cstring>
#include <mutex>

namespace zb::testing {
namespace {

std::mutex g_lock;
std::shared_ptr<HostGate> g_gate;

std::shared_ptr<HostGate> ArmedGate() {
  std::lock_guard hold(g_lock);
  return g_gate;
}

}  // namespace

std::shared_ptr<HostGate> ArmStuckLookup() {
  auto gate = std::make_shared<HostGate>();
  std::lock_guard hold(g_lock);
  g_gate = gate;
  return gate;
}

}  // namespace zb::testing

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result) {
  using Lookup = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
  static const auto hosts = reinterpret_cast<Lookup>(::dlsym(RTLD_NEXT, "getaddrinfo"));
  if (node && std::strcmp(node, zb::testing::kStuckLookupHost) == 0) {
    if (const std::shared_ptr<zb::testing::HostGate> gate = zb::testing::ArmedGate()) gate->Pass();
    return EAI_NONAME;
  }
  return hosts ? hosts(node, service, hints, result) : EAI_SYSTEM;
}
