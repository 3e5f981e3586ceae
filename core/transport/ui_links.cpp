// The core's user-interface command channel to the skinned main window: each command is offered
// to the event hooks first (a hook may replace its value), then handed to the skin under the
// user-interface lock. And the visualisation's links: the flag of the paint step and the step of
// the view-mode cycle that the skin's visualisation buttons ask for.
#include "core/player/player_core.h"
#include "core/player/player_core_neighbours.h"
#include "core/interface/player_events.h"
#include "core/settings/settings.h"
#include "core/vis/vis_host.h"
#include "skin/elements/skin.h"
#include "skin/state/skin_state.h"

namespace {

constexpr int kUiCommandLibraryOnStart = 26;
constexpr int kUiCommandStreamStatus = 29;
constexpr int kUiCommandVisualization = 9;

}  // namespace

INT_PTR CPlayerCore::SendUiCommand(int id, void* value) {
  if (id == kUiCommandLibraryOnStart) {
    CSettings* settings = GetSettings();
    DWORD show = settings ? settings->showLibraryOnStartup : 0;
    UINT size = sizeof show;
    DispatchToHooks(PLAYER_EVENT_LIBRARY_ON_START, &show, sizeof show, &show, &size);
  } else if (id != kUiCommandStreamStatus) {
    DWORD command = static_cast<DWORD>(id);
    UINT size = sizeof value;
    DispatchToHooks(PLAYER_EVENT_UI_COMMAND, &command, sizeof command, &value, &size);
  }
  CSectionLock hold(uiLock_);
  const INT_PTR answer = RunUserInterfaceCommand(id, value);
  if (id == kUiCommandVisualization) visHost_->Paint(static_cast<int>(reinterpret_cast<INT_PTR>(value)), FALSE);
  return answer;
}

void CPlayerCore::ForwardVisFlags(int value) { visHost_->Paint(value, (state_.load() & CORE_STATE_VIS_FLAG) != 0); }

void CPlayerCore::UpdateVisMode(BOOL forceLarge) {
  // Nothing open: the cycle only swaps album art and no picture; the large view needs an item.
  if (!IsPlaying()) {
    if (!forceLarge) visHost_->CycleMode(-1);
    return;
  }
  CSkinState* state = GetSkinState();
  CSkin* skin = state ? state->GetSkin() : nullptr;
  const bool small = skin && skin->FindElementByName(u"VISSMALL");
  visHost_->CycleMode(forceLarge || !small ? 1 : 0);
}
