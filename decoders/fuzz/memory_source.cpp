// The in-memory stream object of the fuzz targets.
#include "memory_source.h"

#include <algorithm>
#include <cstring>

namespace {

// The caller's bytes (not copied), their count and the read position. The position may lie past
// the end after a seek.
struct Memory {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

Memory* Of(InputSource* s) { return static_cast<Memory*>(s->state); }
int Open(InputSource*, LPCWSTR) { return 0; }
void Close(InputSource*) {}
// Returns whole elements only: with size 4, count 3 and 10 bytes left, it copies 10 bytes,
// advances pos by 10 and returns 2.
int Read(InputSource* s, void* buffer, int size, int count) {
  Memory* m = Of(s);
  if (size <= 0 || count <= 0 || !buffer) return 0;
  const size_t want = static_cast<size_t>(size) * static_cast<size_t>(count);
  const size_t n = m->pos >= m->size ? 0 : std::min(want, m->size - m->pos);
  if (n) std::memcpy(buffer, m->data + m->pos, n);
  m->pos += n;
  return static_cast<int>(n / static_cast<size_t>(size));
}
int Seek(InputSource* s, int origin, int offset) {
  Memory* m = Of(s);
  // Origin 1 seeks from the current position, origin 2 from the end, and any other value from the
  // start.
  const long long base = origin == 1 ? static_cast<long long>(m->pos) : origin == 2 ? static_cast<long long>(m->size) : 0;
  const long long to = origin == 0 ? static_cast<DWORD>(offset) : base + offset;
  // A negative target returns -1 and leaves pos unchanged. A target past the end is allowed, and
  // Read then returns 0.
  if (to < 0) return -1;
  m->pos = static_cast<size_t>(to);
  return 0;
}
DWORD Length(InputSource* s) { return static_cast<DWORD>(Of(s)->size); }
int Tell(InputSource* s) { return static_cast<int>(Of(s)->pos); }
int Seekable(InputSource*) { return 1; }

// One state per thread. MakeMemorySource resets it, so an earlier source on the same thread shares
// the new bytes and position.
thread_local Memory g_memory;

}  // namespace

InputSource MakeMemorySource(const uint8_t* data, size_t size) {
  g_memory = {data, size, 0};
  InputSource s{};
  s.version = INPUT_SOURCE_VERSION;
  s.Open = Open;
  s.Close = Close;
  s.Read = Read;
  s.Seek = Seek;
  s.GetLength = Length;
  s.Tell = Tell;
  s.IsSeekable = Seekable;
  s.state = &g_memory;
  return s;
}
