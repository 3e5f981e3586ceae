// OutputDebugStringW: the device's debugger output goes to the device's debug log, as UTF-8,
// exactly as given (callers end their lines with "\r\n" themselves). A line of ordinary length
// is converted on the stack, so a thread reporting a fault writes it without the heap.
#include <windows.h>

#include "device/device.h"
#include "device/text.h"

namespace {

constexpr size_t kStackBytes = 2048;

// UTF-8 of `text` into `out`; false when it does not fit.
bool ToUtf8Bounded(LPCWSTR text, char* out, size_t capacity, size_t* length) {
  size_t n = 0;
  for (size_t i = 0; text[i]; ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;  // a lone surrogate
    }
    const size_t need = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    if (n + need > capacity) return false;
    if (need == 1) {
      out[n++] = static_cast<char>(c);
    } else if (need == 2) {
      out[n++] = static_cast<char>(0xC0 | (c >> 6));
      out[n++] = static_cast<char>(0x80 | (c & 0x3F));
    } else if (need == 3) {
      out[n++] = static_cast<char>(0xE0 | (c >> 12));
      out[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out[n++] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out[n++] = static_cast<char>(0xF0 | (c >> 18));
      out[n++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out[n++] = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  *length = n;
  return true;
}

}  // namespace

extern "C" void OutputDebugStringW(LPCWSTR lpOutputString) {
  if (!lpOutputString) return;
  char line[kStackBytes];
  size_t length = 0;
  if (ToUtf8Bounded(lpOutputString, line, sizeof line, &length))
    zb::device::DebugLog(std::string_view(line, length));
  else
    zb::device::DebugLog(zb::ToUtf8(lpOutputString));
}
