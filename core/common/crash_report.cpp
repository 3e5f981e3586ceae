// The crash report. The layout is the device's "Exception %X at %X, Sp %x, Pc %X, Lr %X, Psr %X.
// Last message %X [%s][%s] %X %X %X", written here by hand into a bounded buffer: the platform's
// formatting works on the heap. Registers are shown at the width the processor has.
#include "core/common/crash_report.h"

#include <initializer_list>

namespace {

constexpr int kClassChars = 128;
constexpr int kLineChars = 1024;

class Line {
 public:
  Line(WCHAR* out, int capacity) : out_(out), capacity_(capacity) {
    if (capacity_ > 0) out_[0] = 0;
  }
  Line& Text(const WCHAR* text) {
    for (; text && *text; ++text) Put(*text);
    return *this;
  }
  Line& Hex(ULONG_PTR value, bool upper = true) {
    WCHAR digits[2 * sizeof value];
    int n = 0;
    do {
      const int d = static_cast<int>(value & 0xF);
      digits[n++] = static_cast<WCHAR>(d < 10 ? u'0' + d : (upper ? u'A' : u'a') + d - 10);
      value >>= 4;
    } while (value);
    while (n) Put(digits[--n]);
    return *this;
  }
  int Length() const { return length_; }

 private:
  void Put(WCHAR c) {
    if (length_ + 1 >= capacity_) return;
    out_[length_++] = c;
    out_[length_] = 0;
  }
  WCHAR* out_;
  int capacity_;
  int length_ = 0;
};

ULONG_PTR Bits(const void* p) { return reinterpret_cast<ULONG_PTR>(p); }

}  // namespace

int FormatCrashReport(const MSG* lastMessage, const EXCEPTION_POINTERS* pointers, WCHAR* out, int capacity) {
  if (!out || capacity <= 0) return 0;
  Line line(out, capacity);
  if (!pointers || !pointers->ExceptionRecord || !pointers->ContextRecord) return 0;
  const MSG empty{};
  const MSG& msg = lastMessage ? *lastMessage : empty;
  const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
  const CONTEXT& c = *pointers->ContextRecord;

  WCHAR className[kClassChars] = {};
  if (msg.hwnd && IsWindow(msg.hwnd)) GetClassNameW(msg.hwnd, className, kClassChars);

  line.Text(u"Exception ").Hex(record.ExceptionCode).Text(u" at ").Hex(Bits(record.ExceptionAddress));
  line.Text(u", Sp ").Hex(c.Sp, false).Text(u", Pc ").Hex(c.Pc).Text(u", Lr ").Hex(c.Lr).Text(u", Psr ").Hex(c.Psr);
  line.Text(u". Last message ").Hex(Bits(msg.hwnd)).Text(u" [");
  for (ULONG_PTR r : {c.R0, c.R1, c.R2, c.R3, c.R4, c.R5, c.R6, c.R7, c.R8, c.R9, c.R10, c.R11, c.R12})
    line.Hex(r).Text(u" ");
  line.Text(u"][").Text(className).Text(u"] ").Hex(msg.message).Text(u" ").Hex(msg.wParam).Text(u" ");
  line.Hex(static_cast<ULONG_PTR>(msg.lParam));
  return line.Length();
}

int ShowCrashReport(const MSG* lastMessage, EXCEPTION_POINTERS* pointers) {
  if (!pointers) return 1;
  WCHAR text[kLineChars];
  const int length = FormatCrashReport(lastMessage, pointers, text, kLineChars - 2);
  // The debugger output takes it as a line of its own.
  text[length] = u'\r';
  text[length + 1] = u'\n';
  text[length + 2] = 0;
  OutputDebugStringW(text);
  text[length] = 0;
  MessageBoxW(nullptr, text, u"Exception", MB_SETFOREGROUND);
  return 1;
}
