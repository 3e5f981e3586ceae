// Tremor's heap, as the Ogg module sees it: Tremor's own objects are linked with their malloc,
// calloc, realloc and free renamed to the functions below (decoders/CMakeLists.txt), so that an
// open can free what Tremor lost on the way to a failed open.
#pragma once
#include <cstddef>
#include <unordered_set>

extern "C" {
void* zb_tremor_malloc(size_t bytes);
void* zb_tremor_calloc(size_t count, size_t bytes);
void* zb_tremor_realloc(void* block, size_t bytes);
void zb_tremor_free(void* block);
}

// While it lives, what Tremor allocates on this thread and has not freed is listed. Tremor's open
// of a chained file whose later link fails drops that link's serial numbers and headers (and the
// headers of the links before it) and still returns a failed open with the file object cleared:
// after such an open nothing Tremor allocated in it is held by anyone, and FreeWhatIsLeft frees it.
class TremorAllocations {
 public:
  TremorAllocations();
  ~TremorAllocations();
  TremorAllocations(const TremorAllocations&) = delete;
  TremorAllocations& operator=(const TremorAllocations&) = delete;

  // Frees every block allocated within the scope and not freed; the count of them.
  size_t FreeWhatIsLeft();

 private:
  friend void* zb_tremor_malloc(size_t);
  friend void* zb_tremor_calloc(size_t, size_t);
  friend void* zb_tremor_realloc(void*, size_t);
  friend void zb_tremor_free(void*);

  std::unordered_set<void*> live_;
  TremorAllocations* previous_;
};
