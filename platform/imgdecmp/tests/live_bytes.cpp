// operator new and delete of the test program, counting the bytes each thread holds through
// them. Every allocation still comes from malloc and goes back to free; all the plain and the
// nothrow forms, single and array, are replaced together, so that no allocation made by one
// side is given back to the other (aligned ones stay the library's, pair with pair).
#include "live_bytes.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

thread_local int64_t t_live = 0;
thread_local int64_t t_peak = 0;

void* Take(std::size_t size) noexcept {
  void* p = std::malloc(size ? size : 1);
  if (!p) return nullptr;
  t_live += static_cast<int64_t>(malloc_usable_size(p));
  t_peak = std::max(t_peak, t_live);
  return p;
}

void Give(void* p) noexcept {
  if (!p) return;
  t_live -= static_cast<int64_t>(malloc_usable_size(p));
  std::free(p);
}

}  // namespace

namespace zb::testing {

int64_t LiveBytes() { return t_live; }
void ResetPeakBytes() { t_peak = t_live; }
int64_t PeakBytes() { return t_peak; }

}  // namespace zb::testing

void* operator new(std::size_t size) {
  if (void* p = Take(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = Take(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Take(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Take(size); }

void operator delete(void* p) noexcept { Give(p); }
void operator delete[](void* p) noexcept { Give(p); }
void operator delete(void* p, std::size_t) noexcept { Give(p); }
void operator delete[](void* p, std::size_t) noexcept { Give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Give(p); }
