// What the presenter makes of the host: when it shows a window at all, how much it enlarges the
// screen, which host keys are which device buttons, and the stylus the mouse becomes.
#include <SDL.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <vector>

#include "gwes/presenter/presenter.h"
#include "gwes/presenter/presenter_input.h"

namespace zb::presenter {
namespace {

using input::Event;
using input::Kind;

TEST(PresenterDisplay, ADisplayIsWantedWhenAskedForOrWhenOneIsThere) {
  const struct {
    const char* zonbrel;
    const char* display;
    const char* wayland;
    bool wanted;
  } cases[] = {
      {nullptr, nullptr, nullptr, false}, {nullptr, ":0", nullptr, true},  {nullptr, nullptr, "wayland-0", true},
      {nullptr, "", "", false},           {"sdl", nullptr, nullptr, true}, {"none", ":0", "wayland-0", false},
      {"", ":1", nullptr, true},          {"other", nullptr, nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.zonbrel ? c.zonbrel : "(unset)") + " " + (c.display ? c.display : "(unset)"));
    EXPECT_EQ(DisplayWanted(c.zonbrel, c.display, c.wayland), c.wanted);
  }
}

TEST(PresenterDisplay, TheWindowEnlargesTheScreenByAWholeFactorWithinAComfortableSize) {
  const struct {
    int width, height, scale;
  } cases[] = {{240, 320, 2}, {320, 240, 2}, {240, 240, 3}, {480, 640, 1}, {640, 480, 1},
               {800, 600, 1}, {4096, 4096, 1}, {100, 50, 7}, {0, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_EQ(ScaleFor(c.width, c.height), c.scale);
  }
}

TEST(PresenterKeys, HostKeysBecomeTheDevicesButtonsAndKeyboard) {
  const struct {
    SDL_Keycode key;
    uint32_t vk, button;
    bool types;
  } cases[] = {
      {SDLK_UP, 0x26, 0, false},       {SDLK_DOWN, 0x28, 0, false},      {SDLK_LEFT, 0x25, 0, false},
      {SDLK_RIGHT, 0x27, 0, false},    {SDLK_RETURN, 0x0D, 0, false},    {SDLK_KP_ENTER, 0x0D, 0, false},
      {SDLK_ESCAPE, 0x1B, 0, false},   {SDLK_F1, 0xC1, 0, false},        {SDLK_F2, 0xC2, 0, false},
      {SDLK_F3, 0xC3, 0, false},       {SDLK_F4, 0xC4, 0, false},        {SDLK_1, '1', 0xC1, true},
      {SDLK_2, '2', 0xC2, true},       {SDLK_3, '3', 0xC3, true},        {SDLK_4, '4', 0xC4, true},
      {SDLK_5, '5', 0, true},          {SDLK_0, '0', 0, true},           {SDLK_a, 'A', 0, true},
      {SDLK_z, 'Z', 0, true},          {SDLK_SPACE, 0x20, 0, true},      {SDLK_PERIOD, 0xBE, 0, true},
      {SDLK_KP_7, 0x67, 0, true},      {SDLK_BACKSPACE, 0x08, 0, false}, {SDLK_DELETE, 0x2E, 0, false},
      {SDLK_TAB, 0x09, 0, false},      {SDLK_LSHIFT, 0x10, 0, false},    {SDLK_RCTRL, 0x11, 0, false},
      {SDLK_F5, 0, 0, false},          {SDLK_CAPSLOCK, 0, 0, false},     {0xE4 /* a layout's letter */, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(SDL_GetKeyName(c.key));
    const DeviceKey key = KeyFor(c.key);
    EXPECT_EQ(key.vk, c.vk);
    EXPECT_EQ(key.button, c.button);
    EXPECT_EQ(key.types, c.types);
  }
}

// What the keyboard hands the device for a run of host events.
enum class Host { Down, Up, Text, Flush };
struct HostStep {
  Host what;
  SDL_Keycode key = 0;
  const char* text = "";
};
struct DeviceStep {
  Kind kind;
  uint32_t vk;
  char16_t ch = 0;
  uint32_t button = 0;
};

void Type(const std::vector<HostStep>& steps, const std::vector<DeviceStep>& expected) {
  Keyboard keyboard;
  std::vector<Event> got;
  for (const HostStep& s : steps) {
    std::vector<Event> more = s.what == Host::Down   ? keyboard.Key(s.key, true)
                              : s.what == Host::Up   ? keyboard.Key(s.key, false)
                              : s.what == Host::Text ? keyboard.Text(s.text)
                                                     : keyboard.Flush();
    got.insert(got.end(), more.begin(), more.end());
  }
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE("event " + std::to_string(i));
    EXPECT_EQ(got[i].kind, expected[i].kind);
    EXPECT_EQ(got[i].vk, expected[i].vk);
    EXPECT_EQ(got[i].ch, expected[i].ch);
    EXPECT_EQ(got[i].button, expected[i].button);
  }
}

TEST(PresenterKeys, APressThatTypesCarriesTheHostsCharacter) {
  // "a", then "A" with shift, as the host's layout makes them.
  Type({{Host::Down, SDLK_a}, {Host::Text, 0, "a"}, {Host::Up, SDLK_a}, {Host::Down, SDLK_LSHIFT},
        {Host::Down, SDLK_a}, {Host::Text, 0, "A"}, {Host::Up, SDLK_a}, {Host::Up, SDLK_LSHIFT}},
       {{Kind::KeyDown, 'A', u'a'}, {Kind::KeyUp, 'A'}, {Kind::KeyDown, VK_SHIFT}, {Kind::KeyDown, 'A', u'A'},
        {Kind::KeyUp, 'A'}, {Kind::KeyUp, VK_SHIFT}});
  // A layout's own character on a key the device knows by another name.
  Type({{Host::Down, SDLK_SEMICOLON}, {Host::Text, 0, "\xc3\xb6"}, {Host::Up, SDLK_SEMICOLON}},
       {{Kind::KeyDown, VK_OEM_1, u'\u00f6'}, {Kind::KeyUp, VK_OEM_1}});
  // A digit that is also an application button carries both; the window system chooses.
  Type({{Host::Down, SDLK_2}, {Host::Text, 0, "2"}, {Host::Up, SDLK_2}},
       {{Kind::KeyDown, '2', u'2', VK_APP2}, {Kind::KeyUp, '2', 0, VK_APP2}});
}

TEST(PresenterKeys, APressWithoutTextGoesAsItsKeyAlone) {
  // Ctrl+A types nothing on the host: the key goes when the next event comes.
  Type({{Host::Down, SDLK_LCTRL}, {Host::Down, SDLK_a}, {Host::Up, SDLK_a}, {Host::Up, SDLK_LCTRL}},
       {{Kind::KeyDown, VK_CONTROL}, {Kind::KeyDown, 'A'}, {Kind::KeyUp, 'A'}, {Kind::KeyUp, VK_CONTROL}});
  // Or when the events run out.
  Type({{Host::Down, SDLK_b}, {Host::Flush}, {Host::Flush}}, {{Kind::KeyDown, 'B'}});
  // Buttons and editing keys go at once.
  Type({{Host::Down, SDLK_BACKSPACE}, {Host::Down, SDLK_RETURN}, {Host::Up, SDLK_RETURN}, {Host::Down, SDLK_F5}},
       {{Kind::KeyDown, VK_BACK}, {Kind::KeyDown, VK_RETURN}, {Kind::KeyUp, VK_RETURN}});
}

TEST(PresenterKeys, TextWithoutAPressOfItsOwnComesAsPacketKeys) {
  // An input method's word: every UTF-16 unit a press of its own, a character beyond the first
  // plane as its two halves.
  Type({{Host::Text, 0, "\xe6\x97\xa5\xe6\x9c\xac"}},
       {{Kind::KeyDown, VK_PACKET, u'\u65e5'}, {Kind::KeyUp, VK_PACKET, u'\u65e5'},
        {Kind::KeyDown, VK_PACKET, u'\u672c'}, {Kind::KeyUp, VK_PACKET, u'\u672c'}});
  Type({{Host::Text, 0, "\xf0\x9f\x8e\xb5"}},
       {{Kind::KeyDown, VK_PACKET, 0xD83C}, {Kind::KeyUp, VK_PACKET, 0xD83C}, {Kind::KeyDown, VK_PACKET, 0xDFB5},
        {Kind::KeyUp, VK_PACKET, 0xDFB5}});
  // More text than the press makes (a compose sequence's leftovers): the rest as packets.
  Type({{Host::Down, SDLK_e}, {Host::Text, 0, "e\xcc\x81"}, {Host::Up, SDLK_e}},
       {{Kind::KeyDown, 'E', u'e'}, {Kind::KeyDown, VK_PACKET, 0x301}, {Kind::KeyUp, VK_PACKET, 0x301}, {Kind::KeyUp, 'E'}});
}

enum class Op { Press, Motion, Release, Cancel };

struct Step {
  Op op;
  int x, y;                      // window coordinates
  std::optional<Kind> kind = {};  // the stylus event expected, if any
  int deviceX = 0, deviceY = 0;
};

void Play(const std::vector<Step>& steps) {
  Stylus stylus(240, 320, 2);
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    SCOPED_TRACE("step " + std::to_string(i));
    std::optional<Event> e;
    switch (s.op) {
      case Op::Press: e = stylus.Press(s.x, s.y); break;
      case Op::Motion: e = stylus.Motion(s.x, s.y); break;
      case Op::Release: e = stylus.Release(s.x, s.y); break;
      case Op::Cancel: e = stylus.Cancel(); break;
    }
    ASSERT_EQ(e.has_value(), s.kind.has_value());
    if (!e) continue;
    EXPECT_EQ(e->kind, *s.kind);
    EXPECT_EQ(e->x, s.deviceX);
    EXPECT_EQ(e->y, s.deviceY);
  }
}

TEST(PresenterStylus, AClickIsADownAndAnUpAtDeviceCoordinates) {
  Play({{Op::Press, 101, 61, Kind::StylusDown, 50, 30}, {Op::Release, 101, 61, Kind::StylusUp, 50, 30}});
  Play({{Op::Press, 0, 0, Kind::StylusDown, 0, 0}, {Op::Release, 479, 639, Kind::StylusUp, 239, 319}});
}

TEST(PresenterStylus, ADragMovesOnlyWhenTheDevicePointChanges) {
  Play({{Op::Press, 20, 20, Kind::StylusDown, 10, 10},
        {Op::Motion, 21, 21},  // the same device pixel
        {Op::Motion, 22, 20, Kind::StylusMove, 11, 10},
        {Op::Motion, 60, 100, Kind::StylusMove, 30, 50},
        {Op::Release, 60, 100, Kind::StylusUp, 30, 50}});
}

TEST(PresenterStylus, TheMouseWithoutItsButtonIsNoStylus) {
  Play({{Op::Motion, 50, 50}, {Op::Release, 50, 50}, {Op::Cancel, 0, 0},
        {Op::Press, 50, 50, Kind::StylusDown, 25, 25},
        {Op::Press, 70, 70},  // already down
        {Op::Release, 70, 70, Kind::StylusUp, 35, 35},
        {Op::Motion, 90, 90}});
}

TEST(PresenterStylus, ADragOutOfTheWindowStaysOnTheScreensEdge) {
  Play({{Op::Press, 10, 10, Kind::StylusDown, 5, 5},
        {Op::Motion, -30, 900, Kind::StylusMove, 0, 319},
        {Op::Motion, -1, 900},  // still the corner
        {Op::Release, 1000, -5, Kind::StylusUp, 239, 0}});
}

TEST(PresenterStylus, LosingTheWindowLiftsTheStylusWhereItWas) {
  Play({{Op::Press, 2, 2, Kind::StylusDown, 1, 1},
        {Op::Motion, 40, 8, Kind::StylusMove, 20, 4},
        {Op::Cancel, 0, 0, Kind::StylusUp, 20, 4},
        {Op::Release, 40, 8},  // the release that follows is no second up
        {Op::Cancel, 0, 0}});
}

}  // namespace
}  // namespace zb::presenter
