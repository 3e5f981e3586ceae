// The running player asked and told as another program does, each send with a bound: a player
// that froze fails the question instead of holding the test, which then says where it stopped.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "player_process.h"
#include "product_device.h"
#include "testing/env_scope.h"

namespace zb::testing {

// The player's answer to a remote query; false when it gave none within the bound.
inline bool BoundedAnswer(HWND window, WORD query, LRESULT* answer, WORD argument = 0) {
  DWORD_PTR value = 0;
  if (!SendMessageTimeoutW(window, 1428, MAKELONG(query, argument), 3, SMTO_NORMAL, kLoadedMachineMs, &value))
    return false;
  *answer = static_cast<LRESULT>(value);
  return true;
}

// Asks until `holds` is true of the answer; false when the player stopped answering or never
// answered so.
inline bool AnswersUntil(HWND window, WORD query, const std::function<bool(LRESULT)>& holds, WORD argument = 0) {
  for (const Deadline deadline; !deadline.Passed(); RealSleep(20)) {
    LRESULT value = 0;
    if (!BoundedAnswer(window, query, &value, argument)) return false;
    if (holds(value)) return true;
  }
  return false;
}

inline bool AnswersUntil(HWND window, WORD query, LRESULT want, WORD argument = 0) {
  return AnswersUntil(window, query, [want](LRESULT v) { return v == want; }, argument);
}

// A button's command, pressed and released.
inline void PressCommand(HWND window, WORD command) {
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(window, 1428, command, 1, SMTO_NORMAL, kLoadedMachineMs, &ignored);
  SendMessageTimeoutW(window, 1428, command, 2, SMTO_NORMAL, kLoadedMachineMs, &ignored);
}

// A headless player on a fresh device, asked through the helpers above. A wait for another thread
// made under a section that thread takes ends the player at once, in any tree, instead of freezing
// it only when the two threads meet.
template <class Base = ::testing::Test>
class AnsweringPlayerTest : public Base {
 protected:
  bool Answer(WORD query, LRESULT* answer, WORD argument = 0) { return BoundedAnswer(window, query, answer, argument); }
  bool AnswersUntil(WORD query, const std::function<bool(LRESULT)>& holds, WORD argument = 0) {
    return zb::testing::AnswersUntil(window, query, holds, argument);
  }
  bool AnswersUntil(WORD query, LRESULT want, WORD argument = 0) {
    return zb::testing::AnswersUntil(window, query, want, argument);
  }
  void Command(WORD command) { PressCommand(window, command); }

  ProductDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  EnvScope audio{"ZONBREL_AUDIO", "null"};
  EnvScope locks{"ZONBREL_MODAL_LOCKS", "fatal"};
  std::unique_ptr<PlayerProcess> player;
  HWND window = nullptr;
};

}  // namespace zb::testing
