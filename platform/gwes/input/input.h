// The one entry through which input reaches windows: the SDL presenter, tests and zbdev all
// hand stylus and key events here, and the window room routes each to the window that should
// have it, in whichever process of the device owns that window.
#pragma once
#include <cstdint>

// Keys of a host keyboard that the device's headers do not name: the punctuation keys, and the
// key that stands for the one character it carries (text no key of the device types).
#ifndef VK_PACKET
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE
#define VK_PACKET 0xE7
#endif

namespace zb::input {

enum class Kind : uint32_t { StylusDown, StylusMove, StylusUp, KeyDown, KeyUp };

struct Event {
  Kind kind;
  int32_t x = 0, y = 0;  // screen coordinates of the device (stylus events)
  uint32_t vk = 0;       // virtual-key code (key events)
  // Key events of a keyboard: the character the press typed (0: the one the key's code gives),
  // and the application button the key is instead while no text field has the focus (0: none).
  char16_t ch = 0;
  uint32_t button = 0;
};

// Callable from any thread of any process on the device. False when nothing could take it.
bool Deliver(const Event& event);

}  // namespace zb::input
