// Which of the main window's messages carry a pointer or a handle of this process: a device
// context, a menu, a skin element or a user-interface command's text or record. Another program's
// number there points at nothing of ours, so such a message from another process is refused. The
// messages of plain numbers stay open to every program, the control message's remote commands
// among them; texts of this process come by the trusted buffers, and other programs' by
// WM_COPYDATA.
#include "core/window/main_window.h"

#include "core/interface/message_origin.h"
#include "core/window/main_window_protocol.h"
#include "skin/elements/skin_messages.h"
#include "skin/state/skin_state.h"

namespace {

bool CarriesOwnPointer(UINT message, WPARAM wParam) {
  switch (message) {
    case WM_PAINT:
      return wParam != 0;  // a device context to paint into
    case WM_INITMENUPOPUP:  // the menu
    case WM_ZB_UI_COMMAND_ACTIVE:  // a device context for the skin
    case SKN_CLICKED:  // the skin element that tells
    case SKN_DRAGGING:
    case SKN_RELEASED:
    case SKN_TOGGLED:
    case SKN_LABELTAPPED:
      return true;
    case WM_ZB_UI_COMMAND:
      return !CSkinState::TakesNumber(static_cast<int>(wParam));
    default:
      return false;
  }
}

}  // namespace

bool RefusedFromOtherProcess(UINT message, WPARAM wParam) {
  return CarriesOwnPointer(message, wParam) && RefuseFromOtherProcess(u"Zonbrel", message);
}
