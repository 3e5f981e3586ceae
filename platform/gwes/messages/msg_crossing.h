// What another process may send or post into a window's procedure (zbcrossing.h): the messages
// the window's class declared at its registration, the few the system sends every program's
// windows, and for the layer's controls their own control messages. The receiver decides, so the
// rule holds whatever the sender did; a refusal writes one line to the debug log.
#pragma once
#include <cstdint>
#include <zbcrossing.h>

#include "gwes/windows/wm_session.h"

namespace zb::wm {

// Sends and posts that the window system makes itself while the scope lasts (a move, an
// activation, a tap on the bar passed to the window it was for): no program's message, whichever
// process's thread makes them.
class SystemMade {
 public:
  SystemMade();
  ~SystemMade();
  SystemMade(const SystemMade&) = delete;
  SystemMade& operator=(const SystemMade&) = delete;
};
bool IsSystemMade();

// Whether a declaration can be kept as it stands: each message carried as the layer can carry it.
bool ValidCrossing(const ZB_CROSSING* crossing, UINT count);

// Whether `message` sent or posted by process `fromPid` (not this one) may reach `window`'s
// procedure; a refusal is written to the debug log.
bool TakesFromOtherProcess(const Window& window, UINT message, int32_t fromPid);

}  // namespace zb::wm
