// The table of buffers this process hands to its main window (see trusted_buffers.h). Senders
// may be any thread of the process, so the table has a lock of its own; a buffer registered
// twice (a nested send of the same text) stays until its last registration goes.
#include "core/window/trusted_buffers.h"

#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "core/window/main_window_messages.h"

namespace {

struct Trusted {
  size_t chars;
  bool posted;  // a block of PostControlBlock's, freed by ReleasePostedBlock
};

std::mutex g_lock;
std::multimap<LPARAM, Trusted> g_buffers;

LPARAM Key(const WCHAR* buffer) { return reinterpret_cast<LPARAM>(buffer); }

}  // namespace

CTrustedBuffer::CTrustedBuffer(const WCHAR* buffer, size_t chars) : key_(Key(buffer)) { TrustBuffer(buffer, chars); }

CTrustedBuffer::~CTrustedBuffer() { ForgetBuffer(reinterpret_cast<const WCHAR*>(key_)); }

void TrustBuffer(const WCHAR* buffer, size_t chars) {
  if (!buffer || chars == 0) return;
  std::lock_guard<std::mutex> hold(g_lock);
  g_buffers.emplace(Key(buffer), Trusted{chars, false});
}

void ForgetBuffer(const WCHAR* buffer) {
  std::lock_guard<std::mutex> hold(g_lock);
  for (auto [at, end] = g_buffers.equal_range(Key(buffer)); at != end; ++at)
    if (!at->second.posted) {
      g_buffers.erase(at);
      return;
    }
}

BOOL PostControlBlock(HWND window, WORD command, WORD argument, const void* data, size_t bytes) {
  const size_t chars = bytes / sizeof(WCHAR) + 1;
  WCHAR* block = new WCHAR[chars]();
  if (data && bytes) std::memcpy(block, data, bytes);
  {
    std::lock_guard<std::mutex> hold(g_lock);
    g_buffers.emplace(Key(block), Trusted{chars, true});
  }
  if (PostMessageW(window, WM_ZB_CONTROL, MAKELONG(command, argument), Key(block))) return TRUE;
  ReleasePostedBlock(Key(block));
  return FALSE;
}

void ReleasePostedBlock(LPARAM value) {
  {
    std::lock_guard<std::mutex> hold(g_lock);
    auto found = g_buffers.find(value);
    if (found == g_buffers.end() || !found->second.posted) return;
    g_buffers.erase(found);
  }
  delete[] reinterpret_cast<WCHAR*>(value);
}

size_t TrustedBufferChars(LPARAM value) {
  std::lock_guard<std::mutex> hold(g_lock);
  auto found = g_buffers.find(value);
  return found == g_buffers.end() ? 0 : found->second.chars;
}

std::u16string TrustedText(LPARAM value) {
  const size_t chars = TrustedBufferChars(value);
  const WCHAR* text = reinterpret_cast<const WCHAR*>(value);
  size_t length = 0;
  while (length < chars && text[length]) ++length;
  return chars ? std::u16string(text, length) : std::u16string();
}
