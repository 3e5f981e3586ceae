// Image sources over files, memory and stream objects, and the callbacks that hand them to the
// BMP reader and to the decompressor. Seeks outside a source's 32-bit range are refused.
#include "image_sources.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/interface/input_source.h"

namespace zb::skin {
namespace {

// A memory block read by the BMP reader: its own cursor, made at open.
struct MemoryCursor {
  // Three byte sources, a file handle, a memory block and a player stream, share ImageSource's
  // Read and Seek, and each is adapted twice. The BMP reader gets callbacks whose HANDLE is either
  // a heap MemoryCursor or the stream pointer itself. The decompressor gets read, seek and
  // progress callbacks that reach the source through the ImageContext passed as lParam. When a
  // mask is wanted, the progress callback keeps the first complete render object with an added
  // reference, and the context's owner releases it.
  MemoryImageSource source;
};

HANDLE OpenMemory(const void* source) {
  const auto* memory = static_cast<const ImageMemory*>(source);
  if (!memory || (!memory->data && memory->size)) return INVALID_HANDLE_VALUE;
  // The cursor lives on the heap so that its position persists between callback calls; CloseMemory
  // deletes it. Null data with size 0 is accepted and simply reads nothing.
  return reinterpret_cast<HANDLE>(new MemoryCursor{MemoryImageSource(*memory)});
}
BOOL ReadMemory(HANDLE h, void* buffer, DWORD count, DWORD* got) {
  *got = reinterpret_cast<MemoryCursor*>(h)->source.Read(buffer, count);
  return TRUE;
}
DWORD SeekMemory(HANDLE h, LONG offset, DWORD origin) {
  DWORD position = 0;
  // 0xFFFFFFFF is the value this callback returns for a refused seek.
  return reinterpret_cast<MemoryCursor*>(h)->source.Seek(offset, origin, &position) ? position : 0xFFFFFFFF;
}
void CloseMemory(HANDLE h) { delete reinterpret_cast<MemoryCursor*>(h); }

HANDLE OpenStream(const void* source) {
  // No state is allocated: the handle is the caller's InputSource pointer, so each read and seek
  // wraps it in a fresh StreamImageSource.
  return source ? reinterpret_cast<HANDLE>(const_cast<void*>(source)) : INVALID_HANDLE_VALUE;
}
BOOL ReadStream(HANDLE h, void* buffer, DWORD count, DWORD* got) {
  StreamImageSource stream(reinterpret_cast<InputSource*>(h));
  *got = stream.Read(buffer, count);
  return TRUE;
}
DWORD SeekStream(HANDLE h, LONG offset, DWORD origin) {
  StreamImageSource stream(reinterpret_cast<InputSource*>(h));
  DWORD position = 0;
  return stream.Seek(offset, origin, &position) ? position : 0xFFFFFFFF;
}
void CloseStream(HANDLE) {}  // the stream belongs to the caller

// A new position from a base and an offset, inside 0 ... limit.
bool Move(int64_t base, LONG offset, int64_t limit, DWORD* position) {
  // The end itself is reachable, so a following Read returns 0 there. Example: base 100 with
  // offset -150 gives -50, which is refused.
  const int64_t to = base + offset;
  if (to < 0 || to > limit) return false;
  *position = static_cast<DWORD>(to);
  return true;
}

}  // namespace

DWORD FileImageSource::Read(void* buffer, DWORD count) {
  DWORD got = 0;
  if (file_ == INVALID_HANDLE_VALUE || !ReadFile(file_, buffer, count, &got, nullptr)) return 0;
  return got;
}

bool FileImageSource::Seek(LONG offset, DWORD origin, DWORD* position) {
  if (file_ == INVALID_HANDLE_VALUE) return false;
  // SetFilePointer returns 0xFFFFFFFF both on failure and for a real position, so the error is
  // cleared first to tell the two apart.
  SetLastError(NO_ERROR);
  const DWORD to = SetFilePointer(file_, offset, nullptr, origin);
  if (to == 0xFFFFFFFF && GetLastError() != NO_ERROR) return false;
  *position = to;
  return true;
}

DWORD MemoryImageSource::Read(void* buffer, DWORD count) {
  // Seek caps position_ at size and Read adds at most the remainder, so the subtraction cannot
  // wrap. At the end n is 0 and nothing is copied.
  const DWORD n = std::min(count, memory_.size - position_);
  if (n) std::memcpy(buffer, memory_.data + position_, n);
  position_ += n;
  return n;
}

bool MemoryImageSource::Seek(LONG offset, DWORD origin, DWORD* position) {
  // Example: size 1000, position 400, FILE_CURRENT with offset 700 gives 1100, which is past the
  // end, so the seek is refused and position_ is left unchanged.
  const int64_t base = origin == FILE_BEGIN ? 0 : origin == FILE_CURRENT ? position_ : memory_.size;
  if (origin > FILE_END || !Move(base, offset, memory_.size, position)) return false;
  position_ = *position;
  return true;
}

DWORD StreamImageSource::Read(void* buffer, DWORD count) {
  // The stream's count parameter is an int, so larger requests return 0 instead of being
  // truncated.
  if (!stream_ || !stream_->Read || count > static_cast<DWORD>(std::numeric_limits<int>::max())) return 0;
  const int got = stream_->Read(stream_, buffer, 1, static_cast<int>(count));
  return got > 0 ? std::min(static_cast<DWORD>(got), count) : 0;
}

bool StreamImageSource::Seek(LONG offset, DWORD origin, DWORD* position) {
  if (!stream_ || !stream_->Seek || origin > FILE_END) return false;
  if (stream_->Seek(stream_, static_cast<int>(origin), offset) != 0) return false;
  // A stream without Tell reports position 0 even after a successful seek.
  const int at = stream_->Tell ? stream_->Tell(stream_) : 0;
  if (at < 0) return false;
  *position = static_cast<DWORD>(at);
  return true;
}

const BmpSourceCallbacks kBmpMemoryCallbacks = {OpenMemory, ReadMemory, SeekMemory, CloseMemory};
const BmpSourceCallbacks kBmpStreamCallbacks = {OpenStream, ReadStream, SeekStream, CloseStream};

DWORD CALLBACK ReadImageData(LPSTR buffer, DWORD count, LPARAM lParam) {
  auto* context = reinterpret_cast<ImageContext*>(lParam);
  if (!context || !context->source || !buffer) return 0;
  return context->source->Read(buffer, count);
}

HRESULT CALLBACK SeekImageData(LONGLONG offset, DWORD origin, DWORD* position, LPARAM lParam) {
  auto* context = reinterpret_cast<ImageContext*>(lParam);
  // Offsets arrive as 64-bit values; anything outside LONG range is refused rather than narrowed.
  if (!context || !context->source || !position || offset < std::numeric_limits<LONG>::min() ||
      offset > std::numeric_limits<LONG>::max()) {
    return E_FAIL;
  }
  return context->source->Seek(static_cast<LONG>(offset), origin, position) ? S_OK : E_FAIL;
}

void CALLBACK KeepImageRender(IImageRender* render, BOOL complete, LPARAM lParam) {
  auto* context = reinterpret_cast<ImageContext*>(lParam);
  // Only the first complete render is kept, so the context holds at most one reference.
  if (!context || !context->wantMask || !complete || !render || context->render) return;
  render->AddRef();
  context->render = render;
}

}  // namespace zb::skin
