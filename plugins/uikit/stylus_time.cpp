// The stylus's own time of a message being handled (see stylus_time.h).
#include "plugins/uikit/stylus_time.h"

bool StylusTime(HWND hwnd, POINT client, DWORD* time) {
  if (InSendMessage()) return false;
  POINT screen = client;
  ClientToScreen(hwnd, &screen);
  // The last message this thread took was the stylus at this point; a press a program sent came
  // through no queue, and the last one taken is some other.
  const DWORD pos = GetMessagePos();
  if (static_cast<short>(LOWORD(pos)) != screen.x || static_cast<short>(HIWORD(pos)) != screen.y) return false;
  const DWORD stamped = static_cast<DWORD>(GetMessageTime());
  if (static_cast<LONG>(GetTickCount() - stamped) < 0) return false;
  *time = stamped;
  return true;
}
