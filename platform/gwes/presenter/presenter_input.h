// What the presenter makes of the host's mouse and keys: stylus events at device coordinates
// and the device's hardware buttons. Kept apart from SDL's event loop so that it reads (and is
// tested) as tables and traces.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "gwes/input/input.h"

namespace zb::presenter {

// The integer factor the window enlarges the screen by: the largest that keeps the window's
// longer side within 720 host pixels, and at least 1 (2 for 240x320, 1 for 480x640).
int ScaleFor(int width, int height);

// The device's key for a host key (an SDL keycode). The host's keyboard is the device's
// keyboard, and some keys are the device's buttons besides:
//   arrows -> VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN     Enter, keypad Enter -> VK_RETURN
//   F1..F4 -> VK_APP1..VK_APP4                      Escape -> the back key (VK_ESCAPE)
//   1..4 -> the digits, and VK_APP1..VK_APP4 while no text field has the focus
// Letters, digits, the space and punctuation are keys that type (what they type comes with the
// host's text); Backspace, Tab, Delete, Home, End, Page Up and Down, Shift, Ctrl and Alt are
// keys of their own. `vk` 0: the device has no such key.
struct DeviceKey {
  uint32_t vk = 0;
  uint32_t button = 0;  // the application button it is outside text fields
  bool types = false;   // a press may come with typed text
};
DeviceKey KeyFor(int32_t hostKey);

// The host keyboard as the device's: a press of a key that types waits for the text the host
// makes of it (SDL sends that right after the press), so the device gets the key and the
// character as one press (WM_KEYDOWN, then WM_CHAR of that character, then WM_KEYUP). Text that
// comes without a press of its own (an input method's, a character no key of the device has)
// arrives as VK_PACKET presses, one per UTF-16 unit.
class Keyboard {
 public:
  // A host key going down or up.
  std::vector<input::Event> Key(int32_t hostKey, bool down);
  // The host's text (UTF-8) for the last press.
  std::vector<input::Event> Text(std::string_view utf8);
  // Anything else came, or no more events are waiting: a press still waiting goes without text.
  std::vector<input::Event> Flush();

 private:
  std::optional<input::Event> pending_;
};

// The stylus follows the left mouse button in the window: pressed, dragged, lifted. Points are
// divided by the scale and kept on the screen, so a drag that leaves the window stays at the edge.
class Stylus {
 public:
  Stylus(int width, int height, int scale) : width_(width), height_(height), scale_(scale) {}

  std::optional<input::Event> Press(int windowX, int windowY);
  // Only while pressed, and only when the device point moves.
  std::optional<input::Event> Motion(int windowX, int windowY);
  std::optional<input::Event> Release(int windowX, int windowY);
  // The window lost the mouse with the stylus down: lift it where it last was, so no window
  // keeps waiting for a release that never comes.
  std::optional<input::Event> Cancel();

 private:
  input::Event At(input::Kind kind, int windowX, int windowY);

  int width_, height_, scale_;
  bool down_ = false;
  int32_t x_ = 0, y_ = 0;
};

}  // namespace zb::presenter
