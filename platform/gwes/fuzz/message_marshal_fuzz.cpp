// Fuzz target: what another program's send brings into a window procedure of this process. The
// input picks a system message, the class of the window it goes to, the send's mark, its wParam
// and the bytes that came with it (any of them, as a hostile program would send them). The
// receiver's own copy goes into that class's real procedure, and its answer back into a sender's
// buffer of the size the sender stated: nothing may be touched outside the copies (the sanitizers
// watch), a text the receiver gets always ends, and a text or record that went out unharmed comes
// back the same.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gwes/messages/msg_marshal.h"

namespace {

using namespace zb::wm;

void Require(bool ok) {
  if (!ok) std::abort();
}

constexpr UINT kMessages[] = {
    WM_SETTEXT, WM_GETTEXT, WM_SETTINGCHANGE, WM_WINDOWPOSCHANGED, WM_GETDLGCODE, EM_GETRECT, EM_SETRECT,
    EM_SETRECTNP, EM_REPLACESEL, SBM_SETSCROLLINFO, SBM_GETSCROLLINFO, CB_GETDROPPEDCONTROLRECT, LB_GETITEMRECT,
    WM_NOTIFY, WM_CREATE, LB_ADDSTRING, EM_GETLINE, WM_GETTEXTLENGTH, WM_USER + 1, WM_USER + 0x49, WM_INITDIALOG,
};

constexpr const char16_t* kClasses[] = {u"ZbFuzzPlain", u"EDIT", u"SCROLLBAR", u"LISTBOX", u"COMBOBOX", u"BUTTON"};

HWND WindowOf(size_t index) {
  static HWND windows[std::size(kClasses)] = {};
  if (!windows[0]) {
    WNDCLASSW plain{};
    plain.lpfnWndProc = DefWindowProcW;
    plain.lpszClassName = kClasses[0];
    RegisterClassW(&plain);
    windows[0] = CreateWindowExW(0, kClasses[0], u"fuzz", WS_OVERLAPPED, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    for (size_t i = 1; i < std::size(kClasses); ++i)
      windows[i] = CreateWindowExW(0, kClasses[i], u"", WS_CHILD | WS_VISIBLE | (i == 4 ? CBS_DROPDOWN : 0), 0, 0, 120,
                                   60, windows[0], reinterpret_cast<HMENU>(i), nullptr, nullptr);
  }
  return windows[index];
}

template <class T>
T Take(const uint8_t*& data, size_t& size) {
  T value{};
  const size_t n = std::min(sizeof value, size);
  std::memcpy(&value, data, n);
  data += n;
  size -= n;
  return value;
}

// What the receiver's procedure gets from the bytes another program sent, and what goes back.
void Receive(const PointerMessage& how, size_t window, CarriedMark mark, WPARAM wParam,
             const std::vector<uint8_t>& bytes) {
  Unpacked own;
  if (!UnpackFromProcess(how, mark, wParam, bytes, &own)) {
    Require(how.how == Carried::Refused || (mark != CarriedMark::Copied && mark != CarriedMark::Null) ||
            (mark == CarriedMark::Null && how.how == Carried::Record && !how.optional));
    return;
  }
  if (how.how == Carried::Value) return;
  if (own.lParam) {
    Require(own.lParam == reinterpret_cast<LPARAM>(own.buffer.data()));
    if (how.how == Carried::TextIn) {
      const auto* text = reinterpret_cast<const char16_t*>(own.buffer.data());
      const size_t chars = own.buffer.size() / sizeof(char16_t);
      Require(chars >= 1 && chars <= kMostCarriedChars && text[chars - 1] == 0);
    }
    if (how.how == Carried::TextOut) Require(own.wParam <= kMostCarriedChars && own.buffer.size() >= own.wParam * 2);
    if (how.how == Carried::Record) Require(own.buffer.size() == how.recordBytes);
  }
  const LRESULT result = SendMessageW(WindowOf(window), how.message, own.wParam, own.lParam);
  const std::vector<uint8_t> answer = AnswerBytes(how, own, result);

  // The sender's buffer is as large as it said (within reason for a test).
  const WPARAM stated = std::min<WPARAM>(wParam, 4096);
  if (how.how == Carried::TextOut) {
    std::vector<char16_t> buffer(stated + 1, u'#');
    LRESULT taken = 0;
    Require(TakeAnswer(how, stated, reinterpret_cast<LPARAM>(buffer.data()), answer, &taken));
    if (stated > 0) {
      Require(taken >= 0 && static_cast<WPARAM>(taken) < stated && buffer[taken] == 0);
      Require(std::find(buffer.begin(), buffer.begin() + taken, u'\0') == buffer.begin() + taken);
    }
    Require(buffer[stated] == u'#');
  } else if (how.how == Carried::Record && how.out) {
    std::vector<uint8_t> record(how.recordBytes + 1, 0xA5);
    LRESULT ignored = 0;
    Require(TakeAnswer(how, wParam, reinterpret_cast<LPARAM>(record.data()), answer, &ignored));
    Require(record[how.recordBytes] == 0xA5);
  }
}

// A sender's own text or record, carried and received again: the same.
void RoundTrip(const PointerMessage& how, const std::vector<uint8_t>& bytes) {
  Packed packed;
  DWORD error = 0;
  if (how.how == Carried::TextIn) {
    std::vector<char16_t> text(bytes.size() / 2 + 1, 0);
    if (bytes.size() >= 2) std::memcpy(text.data(), bytes.data(), bytes.size() / 2 * 2);
    const size_t chars = std::find(text.begin(), text.end(), u'\0') - text.begin();
    Require(PackForProcess(how, 0, reinterpret_cast<LPARAM>(text.data()), &packed, &error));
    Unpacked own;
    Require(UnpackFromProcess(how, packed.mark, 0, packed.bytes, &own));
    Require(std::memcmp(own.buffer.data(), text.data(), (chars + 1) * sizeof(char16_t)) == 0);
  } else if (how.how == Carried::Record && how.in) {
    std::vector<uint8_t> record(how.recordBytes, 0);
    if (!bytes.empty()) std::memcpy(record.data(), bytes.data(), std::min(bytes.size(), record.size()));
    Require(PackForProcess(how, 0, reinterpret_cast<LPARAM>(record.data()), &packed, &error));
    Unpacked own;
    Require(UnpackFromProcess(how, packed.mark, 0, packed.bytes, &own));
    Require(own.buffer == record);
  }
  // A stray address costs the sender an error, not a fault.
  if (how.how == Carried::TextIn || (how.how == Carried::Record && how.in)) {
    Require(!PackForProcess(how, 0, static_cast<LPARAM>(0x41414140), &packed, &error));
    Require(error == ERROR_NOACCESS);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto message = kMessages[Take<uint8_t>(data, size) % std::size(kMessages)];
  const size_t window = Take<uint8_t>(data, size) % std::size(kClasses);
  const auto mark = static_cast<CarriedMark>(Take<uint8_t>(data, size) % 4);
  const auto wParam = static_cast<WPARAM>(Take<uint64_t>(data, size));
  const std::vector<uint8_t> bytes(data, data + std::min<size_t>(size, 2 * kMostCarriedChars + 16));
  const PointerMessage how = PointerMessageOf(message, kClasses[window]);
  Receive(how, window, mark, wParam, bytes);
  RoundTrip(how, bytes);
  return 0;
}
