// The settings sheet in the real player, for the tests of its pages: the player on a display
// of a chosen size, reached as a user reaches it (see sheet_in_player.h).
#pragma once
#include "core/tests/support/sheet_in_player.h"

namespace zb::testing {

class OptionsInPlayer : public SheetInPlayer {
 protected:
  OptionsInPlayer() : SheetInPlayer("options-in-player") {}
};

}  // namespace zb::testing
