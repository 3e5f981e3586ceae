// The rule of what crosses from another process into a window's procedure (msg_crossing.h). A
// window nobody thought of is safe the day it is written: it takes nothing from other programs
// until its class says what, and how it carries it.
#include "gwes/messages/msg_crossing.h"

#include <algorithm>
#include <string>

#include "device/device.h"
#include "device/text.h"
#include "gwes/messages/msg_marshal.h"

namespace zb::wm {
namespace {

thread_local int t_systemMade = 0;

// What the system sends every program's windows from wherever it runs: a liveness probe, the
// close the task list and the Today item ask for, the titles the task list reads (carried as
// copies), a changed setting told to every window, and the help the shell asks a window for.
constexpr UINT kEveryWindowTakes[] = {WM_NULL, WM_CLOSE, WM_GETTEXT, WM_GETTEXTLENGTH, WM_SETTINGCHANGE, WM_HELP};

bool Carries(UINT message) {
  return message == WM_COPYDATA || PointerMessageOf(message, nullptr).how != Carried::Value;
}

}  // namespace

SystemMade::SystemMade() { ++t_systemMade; }
SystemMade::~SystemMade() { --t_systemMade; }
bool IsSystemMade() { return t_systemMade > 0; }

bool ValidCrossing(const ZB_CROSSING* crossing, UINT count) {
  if (count && !crossing) return false;
  for (UINT i = 0; i < count; ++i) {
    const ZB_CROSSING& c = crossing[i];
    const bool carried = Carries(c.message);
    if (c.how == ZBCROSS_COPIED ? !carried || PointerMessageOf(c.message, nullptr).how == Carried::Refused
                                : (c.how != ZBCROSS_VALUES && c.how != ZBCROSS_CHECKED) || carried)
      return false;
  }
  return true;
}

bool TakesFromOtherProcess(const Window& window, UINT message, int32_t fromPid) {
  if (std::find(std::begin(kEveryWindowTakes), std::end(kEveryWindowTakes), message) != std::end(kEveryWindowTakes))
    return true;
  const WindowClass* cls = window.cls.get();
  const char16_t* name = cls ? cls->name.c_str() : u"";
  if (cls && std::any_of(cls->crossing.begin(), cls->crossing.end(),
                         [&](const ZB_CROSSING& c) { return c.message == message; }))
    return true;
  if (ControlTakes(name, message)) return true;
  device::DebugLog("gwes: message " + std::to_string(message) + " to a window of class " + ToUtf8(name) +
                   " from process " + std::to_string(fromPid) + " refused\r\n");
  return false;
}

}  // namespace zb::wm
