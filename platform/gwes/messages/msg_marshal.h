// System messages whose parameters point at memory, as they cross from one process to another.
// The receiver never reads or writes the sender's addresses: a text or record is copied into the
// send, the receiver's procedure gets its own copy, and what it wrote comes back in the answer,
// which the sender copies into its buffer. A message whose records the layer cannot carry (a
// device context, a variable-sized notification, a string or a value depending on the control's
// style) is refused, and so is any class message of the layer's own controls that is not a known
// message of plain numbers or of one fixed record of that control's class.
#pragma once
#include <cstdint>
#include <span>
#include <vector>
#include <windows.h>

namespace zb::wm {

enum class Carried : uint32_t {
  Value,    // plain numbers (or handles): sent as they are
  TextIn,   // lParam: a text the receiver reads (may be null)
  TextOut,  // wParam: the buffer's size in characters, lParam: the buffer the receiver fills
  Record,   // lParam: a record of fixed size, read and (with `out`) written by the receiver
  Refused,  // not carried across processes
};

struct PointerMessage {
  UINT message;
  Carried how;
  uint32_t recordBytes;  // Record: the record's size
  bool in, out;          // Record: read by the receiver, written by it
  bool optional;         // Record: a null lParam is passed on as null
};

// How `message` sent to a window of `className` crosses into another process.
PointerMessage PointerMessageOf(UINT message, const char16_t* className);

// Whether `className` is one of the layer's controls and `message` one of that control's own that
// only reads it (a count, a length, the selection, a rectangle): all such a control takes from
// another process besides the system's few. What changes a control comes from its own process or
// the device's input.
bool ControlTakes(const char16_t* className, UINT message);

// Longest text carried either way, in characters with the terminator.
inline constexpr uint32_t kMostCarriedChars = 32768;

// How the send slot says what came with it.
enum class CarriedMark : uint32_t { None, Copied, Null };

// The sender's side: what goes with the send. False (with *error) when the message cannot go:
// refused, a text too long, or an address of this process that cannot be read.
struct Packed {
  CarriedMark mark = CarriedMark::None;
  std::vector<uint8_t> bytes;
};
bool PackForProcess(const PointerMessage& how, WPARAM wParam, LPARAM lParam, Packed* packed, DWORD* error);

// The receiver's side: its own copy of what came (any bytes: they come from another program),
// the parameters its procedure gets, and what goes back once it has run.
struct Unpacked {
  std::vector<uint8_t> buffer;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};
bool UnpackFromProcess(const PointerMessage& how, CarriedMark mark, WPARAM wParam, std::span<const uint8_t> bytes,
                       Unpacked* unpacked);
std::vector<uint8_t> AnswerBytes(const PointerMessage& how, const Unpacked& unpacked, LRESULT result);

// The sender's side again: the answer's bytes into its own buffer (never past the buffer's size,
// a text always terminated). False when the buffer is not this process's to write.
bool TakeAnswer(const PointerMessage& how, WPARAM wParam, LPARAM lParam, std::span<const uint8_t> answer,
                LRESULT* result);

// Copies within this process that fail instead of faulting on an address that is not mapped.
bool ReadOwnMemory(const void* from, void* to, size_t bytes);
bool WriteOwnMemory(void* to, const void* from, size_t bytes);

}  // namespace zb::wm
