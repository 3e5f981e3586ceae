// The host-to-device key table and the stylus state, for the presenter.
#include "gwes/presenter/presenter_input.h"

#include <SDL.h>
#include <windows.h>

#include <algorithm>

#include "device/text.h"

namespace zb::presenter {
namespace {

constexpr uint32_t kBackKey = VK_ESCAPE;  // what the device's Back button sends

// One row of the host-to-device key table: an SDL keycode and the device key it becomes.
struct KeyEntry {
  int32_t host;
  DeviceKey device;
};

// A key that only presses: no text follows it, so Keyboard::Key sends both its press and its
// release at once.
constexpr DeviceKey Button(uint32_t vk) { return {vk, 0, false}; }
// A key whose press waits for the host's text; `button` is the application button it also is, 0
// for none.
constexpr DeviceKey Typing(uint32_t vk, uint32_t button = 0) { return {vk, button, true}; }

// KeyFor searches this table before the letter and digit ranges, so an entry here wins: SDLK_1 to
// SDLK_4 carry their application buttons, which the plain digit range would not give.
constexpr KeyEntry kKeys[] = {
    {SDLK_LEFT, Button(VK_LEFT)},       {SDLK_UP, Button(VK_UP)},
    {SDLK_RIGHT, Button(VK_RIGHT)},     {SDLK_DOWN, Button(VK_DOWN)},
    {SDLK_RETURN, Button(VK_RETURN)},   {SDLK_KP_ENTER, Button(VK_RETURN)},
    {SDLK_ESCAPE, Button(kBackKey)},    {SDLK_F1, Button(VK_APP1)},
    {SDLK_F2, Button(VK_APP2)},         {SDLK_F3, Button(VK_APP3)},
    {SDLK_F4, Button(VK_APP4)},         {SDLK_1, Typing('1', VK_APP1)},
    {SDLK_2, Typing('2', VK_APP2)},     {SDLK_3, Typing('3', VK_APP3)},
    {SDLK_4, Typing('4', VK_APP4)},     {SDLK_BACKSPACE, Button(VK_BACK)},
    {SDLK_TAB, Button(VK_TAB)},         {SDLK_DELETE, Button(VK_DELETE)},
    {SDLK_HOME, Button(VK_HOME)},       {SDLK_END, Button(VK_END)},
    {SDLK_PAGEUP, Button(VK_PRIOR)},    {SDLK_PAGEDOWN, Button(VK_NEXT)},
    {SDLK_LSHIFT, Button(VK_SHIFT)},    {SDLK_RSHIFT, Button(VK_SHIFT)},
    {SDLK_LCTRL, Button(VK_CONTROL)},   {SDLK_RCTRL, Button(VK_CONTROL)},
    {SDLK_LALT, Button(VK_MENU)},       {SDLK_RALT, Button(VK_MENU)},
    {SDLK_SPACE, Typing(VK_SPACE)},     {SDLK_SEMICOLON, Typing(VK_OEM_1)},
    {SDLK_EQUALS, Typing(VK_OEM_PLUS)}, {SDLK_COMMA, Typing(VK_OEM_COMMA)},
    {SDLK_MINUS, Typing(VK_OEM_MINUS)}, {SDLK_PERIOD, Typing(VK_OEM_PERIOD)},
    {SDLK_SLASH, Typing(VK_OEM_2)},     {SDLK_BACKQUOTE, Typing(VK_OEM_3)},
    {SDLK_LEFTBRACKET, Typing(VK_OEM_4)}, {SDLK_BACKSLASH, Typing(VK_OEM_5)},
    {SDLK_RIGHTBRACKET, Typing(VK_OEM_6)}, {SDLK_QUOTE, Typing(VK_OEM_7)},
    {SDLK_KP_MULTIPLY, Typing(VK_MULTIPLY)}, {SDLK_KP_PLUS, Typing(VK_ADD)},
    {SDLK_KP_MINUS, Typing(VK_SUBTRACT)}, {SDLK_KP_PERIOD, Typing(VK_DECIMAL)},
    {SDLK_KP_DIVIDE, Typing(VK_DIVIDE)},
};

input::Event KeyEventOf(input::Kind kind, uint32_t vk, char16_t ch = 0, uint32_t button = 0) {
  input::Event e{kind};
  e.vk = vk;
  e.ch = ch;
  e.button = button;
  return e;
}

constexpr int kLongestSide = 720;

}  // namespace

int ScaleFor(int width, int height) {
  const int longer = std::max(width, height);
  // Integer division: a 240x320 screen gives 720/320 = 2, and 480x640 gives 1. A side above 720
  // still gets 1, and a zero or negative size gives 1 instead of dividing by zero.
  return longer <= 0 ? 1 : std::max(1, kLongestSide / longer);
}

DeviceKey KeyFor(int32_t hostKey) {
  for (const KeyEntry& k : kKeys) {
    if (k.host == hostKey) return k.device;
  }
  // SDL's letter keycodes are the lowercase characters, while the device's letter keys are the
  // uppercase codes, so SDLK_a becomes 'A'.
  if (hostKey >= SDLK_a && hostKey <= SDLK_z) return Typing('A' + static_cast<uint32_t>(hostKey - SDLK_a));
  if (hostKey >= SDLK_0 && hostKey <= SDLK_9) return Typing('0' + static_cast<uint32_t>(hostKey - SDLK_0));
  if (hostKey >= SDLK_KP_1 && hostKey <= SDLK_KP_9) return Typing(VK_NUMPAD0 + 1 + static_cast<uint32_t>(hostKey - SDLK_KP_1));
  // Keypad 0 is checked on its own, outside the SDLK_KP_1..SDLK_KP_9 range above.
  if (hostKey == SDLK_KP_0) return Typing(VK_NUMPAD0);
  return {};
}

std::vector<input::Event> Keyboard::Key(int32_t hostKey, bool down) {
  // A press still waiting goes first, so the events keep the order the host sent them.
  std::vector<input::Event> events = Flush();
  const DeviceKey key = KeyFor(hostKey);
  // A key the device lacks adds nothing, but the flushed press above is still returned.
  if (!key.vk) return events;
  // Only the press of a typing key waits. For example, 'A' down is held until Text("a") sets its
  // ch. Its release, and every key that does not type, goes out at once.
  if (down && key.types) {
    pending_ = KeyEventOf(input::Kind::KeyDown, key.vk, 0, key.button);
  } else {
    events.push_back(KeyEventOf(down ? input::Kind::KeyDown : input::Kind::KeyUp, key.vk, 0, key.button));
  }
  return events;
}

std::vector<input::Event> Keyboard::Text(std::string_view utf8) {
  std::vector<input::Event> events;
  std::u16string text = FromUtf8(utf8);
  size_t from = 0;
  // The first UTF-16 unit belongs to the waiting press. The remaining units, or all of them when
  // nothing waits, become VK_PACKET down-up pairs.
  if (pending_ && !text.empty()) {
    pending_->ch = text[0];
    events.push_back(*pending_);
    pending_.reset();
    from = 1;
  }
  for (size_t i = from; i < text.size(); ++i) {
    events.push_back(KeyEventOf(input::Kind::KeyDown, VK_PACKET, text[i]));
    events.push_back(KeyEventOf(input::Kind::KeyUp, VK_PACKET, text[i]));
  }
  return events;
}

std::vector<input::Event> Keyboard::Flush() {
  std::vector<input::Event> events;
  // The press goes out with ch 0, because no text came for it.
  if (pending_) events.push_back(*pending_);
  pending_.reset();
  return events;
}

input::Event Stylus::At(input::Kind kind, int windowX, int windowY) {
  // A scale below 1 is used as 1, so the division below never divides by zero.
  const int scale = std::max(scale_, 1);
  // Floor division, so the window's left and top edges map to 0 even a pixel outside them.
  auto device = [scale](int v, int size) {
    // With scale 2, -1 becomes -1 (clamped to 0 below) and 5 becomes 2.
    const int d = v >= 0 ? v / scale : -((-v + scale - 1) / scale);
    // With scale 2 on a 240-wide screen, a drag to window x 600 stays at 239. A size of 0 clamps
    // to 0.
    return std::clamp(d, 0, std::max(size - 1, 0));
  };
  x_ = device(windowX, width_);
  y_ = device(windowY, height_);
  input::Event e{kind};
  e.x = x_;
  e.y = y_;
  return e;
}

std::optional<input::Event> Stylus::Press(int windowX, int windowY) {
  // A second press while down is dropped, so StylusDown never repeats without a StylusUp between.
  if (down_) return std::nullopt;
  down_ = true;
  return At(input::Kind::StylusDown, windowX, windowY);
}

std::optional<input::Event> Stylus::Motion(int windowX, int windowY) {
  if (!down_) return std::nullopt;
  // At overwrites x_ and y_, so the old point is saved first to tell whether the device point
  // moved.
  const int32_t oldX = x_, oldY = y_;
  input::Event e = At(input::Kind::StylusMove, windowX, windowY);
  // At scale 2, a move from window x 10 to 11 stays at device x 5 and sends nothing.
  if (e.x == oldX && e.y == oldY) return std::nullopt;
  return e;
}

std::optional<input::Event> Stylus::Release(int windowX, int windowY) {
  if (!down_) return std::nullopt;
  down_ = false;
  return At(input::Kind::StylusUp, windowX, windowY);
}

std::optional<input::Event> Stylus::Cancel() {
  if (!down_) return std::nullopt;
  down_ = false;
  // No window point comes with a cancel, so the up goes at the last device point that At stored.
  input::Event e{input::Kind::StylusUp};
  e.x = x_;
  e.y = y_;
  return e;
}

}  // namespace zb::presenter
