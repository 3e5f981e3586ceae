// Tremor's allocations pass through here. Outside a TremorAllocations scope they are the C
// library's; inside one, the blocks still live are listed, so that a failed open can free those
// Tremor lost (it frees all it still holds itself before it reports the failure).
#include "ogg_tremor_memory.h"

#include <cstdlib>
#include <new>

namespace {

thread_local TremorAllocations* t_scope = nullptr;

}  // namespace

TremorAllocations::TremorAllocations() : previous_(t_scope) { t_scope = this; }

TremorAllocations::~TremorAllocations() { t_scope = previous_; }

size_t TremorAllocations::FreeWhatIsLeft() {
  const size_t left = live_.size();
  for (void* block : live_) std::free(block);
  live_.clear();
  return left;
}

namespace {

// Lists a block of the scope's; one that cannot be listed is Tremor's to keep, as outside a scope.
void Keep(std::unordered_set<void*>& live, void* block) {
  if (!block) return;
  try {
    live.insert(block);
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace

extern "C" void* zb_tremor_malloc(size_t bytes) {
  void* block = std::malloc(bytes);
  if (t_scope) Keep(t_scope->live_, block);
  return block;
}

extern "C" void* zb_tremor_calloc(size_t count, size_t bytes) {
  void* block = std::calloc(count, bytes);
  if (t_scope) Keep(t_scope->live_, block);
  return block;
}

extern "C" void* zb_tremor_realloc(void* block, size_t bytes) {
  // A block from before the scope stays its owner's after a move, and is not listed.
  const bool listed = t_scope && (!block || t_scope->live_.erase(block) > 0);
  void* moved = std::realloc(block, bytes);
  // A failed move leaves the block where it was; a move to no bytes frees it.
  if (listed) Keep(t_scope->live_, moved ? moved : bytes > 0 ? block : nullptr);
  return moved;
}

extern "C" void zb_tremor_free(void* block) {
  if (t_scope && block) t_scope->live_.erase(block);
  std::free(block);
}
