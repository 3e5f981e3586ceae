// The switch of the fast paths, on unless a test turns it off.
#include "gwes/drawing/gdi_fast_paths.h"

#include <atomic>

namespace zb::gdi {
namespace {
std::atomic<bool> g_on{true};
}

bool FastPathsOn() { return g_on.load(std::memory_order_relaxed); }
void SetFastPaths(bool on) { g_on.store(on, std::memory_order_relaxed); }

}  // namespace zb::gdi
