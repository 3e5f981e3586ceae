// The headset plug-in: its window follows the hardware-state values through registry
// notifications, its hook follows the player, and every route change goes to the audio gateway
// as control code 1 (to the headset) or 2 (to the device). aygshell's functions are bound by
// name at each call, since not every device has them.
#include "plugins/gen/bluetooth/headset_plugin.h"

#include <aygshell.h>
#include <winioctl.h>
#include <zbproc.h>

#include <cstring>
#include <string>

#include "core/interface/player_events.h"
#include "plugins/gen/plugin_settings.h"

namespace {

// The hidden window's class is registered in StartHeadset and unregistered in StopHeadset.
constexpr WCHAR kWindowClass[] = u"ZonbrelHeadsetWnd";
// The private messages start at WM_USER (1024): kStateChanged carries a hardware-state change,
// kStart sets up the notifications, and kSetRequest stores a route request taken from wParam.
constexpr UINT kStateChanged = 1024;
constexpr UINT kStart = 1025;
constexpr UINT kSetRequest = 1027;
constexpr UINT_PTR kRouteTimer = 1;
constexpr UINT kMenuCommand = 2603;
constexpr DWORD kPlaylistMenu = 4;
constexpr DWORD kCallBits = 0x20030000;
// Marks request, switchedRequest and switchedPresent as not yet set.
constexpr int kNone = -1;

// There is one instance for the module, and StartHeadset and StopHeadset reset it as a whole.
struct HeadsetState {
  GenModule* record = nullptr;
  HWND window = nullptr;
  bool present = false;
  int request = kNone;       // the last route asked for: 1 headset, 0 device
  int switchedRequest = kNone, switchedPresent = kNone;  // what the last switch was made with
  // armed means the menu being built is the playlist menu while a headset is present. suspended is
  // set by an end-of-stream word of 0 and cleared by any other word. restoreAtQuit is set by a
  // word of 3 and cleared by play. inCall holds what CallActive last read.
  bool armed = false, suspended = false, restoreAtQuit = false, inCall = false;
  DWORD row = 0;
  // Element 0 follows the Handsfree value and element 1 the Bluetooth value; both are closed at
  // WM_DESTROY.
  HREGNOTIFY notifications[2] = {};
} g_headset;

// Finds aygshell only if it is already loaded and widens the ASCII name byte by byte for
// GetProcAddressW. A null result makes GetDword and NotifyWindow return E_NOTIMPL and makes
// CloseNotification do nothing.
template <class Fn>
Fn Bound(const char* name) {
  HMODULE shell = GetModuleHandleW(u"aygshell");
  return shell ? ProcAs<Fn>(GetProcAddressW(shell, std::u16string(name, name + std::strlen(name)).c_str())) : nullptr;
}

HRESULT GetDword(HKEY root, LPCWSTR key, LPCWSTR value, DWORD* data) {
  auto fn = Bound<HRESULT (*)(HKEY, LPCWSTR, LPCWSTR, DWORD*)>("RegistryGetDWORD");
  return fn ? fn(root, key, value, data) : E_NOTIMPL;
}

HRESULT NotifyWindow(LPCWSTR value, DWORD mask, HREGNOTIFY* out) {
  auto fn = Bound<HRESULT (*)(HKEY, LPCWSTR, LPCWSTR, HWND, UINT, DWORD, NOTIFICATIONCONDITION*, HREGNOTIFY*)>(
      "RegistryNotifyWindow");
  if (!fn) return E_NOTIMPL;
  // Any change in the bits selected by mask makes the shell deliver kStateChanged to the window.
  NOTIFICATIONCONDITION condition{REG_CT_ANYCHANGE, mask, {}};
  return fn(HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", value, g_headset.window, kStateChanged, 0, &condition, out);
}

void CloseNotification(HREGNOTIFY notify) {
  if (auto fn = Bound<HRESULT (*)(HREGNOTIFY)>("RegistryCloseNotification"); fn && notify) fn(notify);
}

// This is the user's menu choice; without a record, it counts as not chosen.
bool WantsHeadset() { return g_headset.record && ReadSettingNumber(*g_headset.record, u"HeadsetRoute", 0) == 1; }

bool CallActive() {
  DWORD status = 0;
  // Also stores the result, so OnPlay can use the last reading without reading the registry
  // itself.
  g_headset.inCall = SUCCEEDED(GetDword(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Status", &status)) && (status & kCallBits);
  return g_headset.inCall;
}

// Route switch: `request` 1 headset, 0 device, kNone the last one asked for.
void SwitchRoute(int request, bool present) {
  HeadsetState& h = g_headset;
  if (request == kNone) request = h.request;
  // Nothing is sent when both request and presence equal those of the last switch; for example, a
  // second RouteToHeadset with the headset still present does nothing.
  if (request == h.switchedRequest && static_cast<int>(present) == h.switchedPresent) return;
  // Presence is recorded before the kNone check, so a presence change seen before any request
  // still counts as the last state.
  h.switchedPresent = present;
  if (request == kNone) return;
  h.switchedRequest = request;
  h.request = request;
  HANDLE gateway = CreateFileW(u"BAG0:", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (gateway == INVALID_HANDLE_VALUE) return;
  // Sends the headset code only when the headset is both asked for and present: request 1 with
  // present false sends 2, which routes to the device.
  const DWORD code = request == 1 && present ? 1 : 2;
  DeviceIoControl(gateway, code, nullptr, 0, nullptr, 0, nullptr, nullptr);
  CloseHandle(gateway);
}

void RouteToDevice() { SwitchRoute(0, g_headset.present); }
void RouteToHeadset() { SwitchRoute(1, g_headset.present); }

LRESULT CALLBACK HeadsetWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  HeadsetState& h = g_headset;
  switch (message) {
    case kStart: {
      // Sets up the notifications first, then reads the current values, so a change between the
      // two steps is not lost. The SendMessage below runs kStateChanged at once with the combined
      // presence.
      NotifyWindow(u"Handsfree", 0xFFFFFFFF, &h.notifications[0]);
      NotifyWindow(u"Bluetooth", 0x10, &h.notifications[1]);
      DWORD handsfree = 0, bluetooth = 0;
      GetDword(HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", u"Handsfree", &handsfree);
      GetDword(HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", u"Bluetooth", &bluetooth);
      SendMessageW(window, kStateChanged, handsfree != 0 || (bluetooth & 0x10), 0);
      break;
    }
    case kStateChanged: {
      // A notification's words are the caller's word and one value's new state, never the
      // connection itself: the connection is both values as they are now, where they can be read.
      DWORD handsfree = 0, bluetooth = 0;
      bool present = wParam != 0;
      const HRESULT read = GetDword(HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", u"Handsfree", &handsfree);
      // Without aygshell, GetDword returns E_NOTIMPL and the message's wParam is used as the
      // presence, such as the 1 that kStart passes when either value shows a connection.
      if (read != E_NOTIMPL) {
        GetDword(HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", u"Bluetooth", &bluetooth);
        present = (SUCCEEDED(read) && handsfree != 0) || (bluetooth & 0x10);
      }
      // Only a change of presence triggers a switch, and it uses the last request.
      if (present != h.present) {
        h.present = present;
        SwitchRoute(kNone, present);
      }
      break;
    }
    case kSetRequest:
      h.request = static_cast<int>(wParam);
      break;
    case WM_TIMER:
      // The timer fires once because it is killed before routing; OnPlay or a menu choice kills it
      // earlier so the headset route stays.
      if (wParam == kRouteTimer) {
        KillTimer(window, kRouteTimer);
        RouteToDevice();
      }
      break;
    case WM_DESTROY:
      // Runs when StopHeadset destroys the window.
      for (HREGNOTIFY& n : h.notifications) {
        CloseNotification(n);
        n = nullptr;
      }
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Returns the host's in-buffer as one DWORD, or 0 when the buffer is missing or has another size.
DWORD Word(void* in, UINT inSize) { return in && inSize == sizeof(DWORD) ? *static_cast<DWORD*>(in) : 0; }

int OnMenuKind(GenModule&, void* in, UINT inSize, void*, UINT*) {
  const bool ours = Word(in, inSize) == kPlaylistMenu;
  // Arming needs a present headset, so the item is offered only while one is connected.
  g_headset.armed = ours && g_headset.present;
  return ours ? S_OK : E_FAIL;
}

int OnMenuChoose(GenModule&, void* in, UINT inSize, void*, UINT*) {
  if (g_headset.armed) g_headset.row = Word(in, inSize);
  return E_FAIL;
}

int OnMenuBuild(GenModule&, void* in, UINT, void*, UINT*) {
  if (!g_headset.armed || !in) return E_FAIL;
  HMENU menu = static_cast<HMENU>(in);
  const int count = GetMenuItemCount(menu);
  int position = count;
  // Puts the item before the first separator, or at the end when the menu has no separator.
  for (int i = 0; i < count; ++i)
    if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) {
      position = i;
      break;
    }
  // The check mark shows the stored setting, which is read again each time the menu is built.
  InsertMenuW(menu, static_cast<UINT>(position), MF_BYPOSITION | MF_STRING | (WantsHeadset() ? MF_CHECKED : MF_UNCHECKED),
              kMenuCommand, u"Use BT Headset");
  return E_FAIL;
}

int OnMenuChosen(GenModule& record, void*, UINT, void* out, UINT* outSize) {
  // Acts only when the chosen id is this item's; the id in the host's buffer is then set to zero.
  if (!g_headset.armed || !out || !outSize || *outSize != sizeof(DWORD) || *static_cast<DWORD*>(out) != kMenuCommand)
    return E_FAIL;
  *static_cast<DWORD*>(out) = 0;
  // Toggles the setting: wanted is the opposite of the stored value and is written before the
  // switch, so WantsHeadset already agrees with it.
  const int wanted = WantsHeadset() ? 0 : 1;
  WriteSettingNumber(record, u"HeadsetRoute", wanted);
  // Kills any pending delayed switch to the device, which would otherwise undo the choice.
  KillTimer(g_headset.window, kRouteTimer);
  SwitchRoute(wanted, g_headset.present);
  return S_OK;
}

int OnPlay(GenModule&, UINT event) {
  HeadsetState& h = g_headset;
  h.restoreAtQuit = false;
  if (h.suspended || !WantsHeadset()) return E_FAIL;
  // Resuming while the last reading saw a call routes to the device first. That makes the
  // following headset switch differ from the last one, so the gateway receives code 1 again.
  if (event == PLAYER_EVENT_UNPAUSE && h.inCall) RouteToDevice();
  // Cancels the delayed device switch left by a pause or stop just before.
  KillTimer(h.window, kRouteTimer);
  RouteToHeadset();
  return E_FAIL;
}

int OnPlayStarts(GenModule& r, void*, UINT, void*, UINT*) { return OnPlay(r, PLAYER_EVENT_PLAY); }
int OnUnpause(GenModule& r, void*, UINT, void*, UINT*) { return OnPlay(r, PLAYER_EVENT_UNPAUSE); }

int OnPauseOrStop(GenModule&, void*, UINT, void*, UINT*) {
  // Waits 100 ms before routing to the device, so an immediate play kills the timer and keeps the
  // headset route. No switch is planned while a call is active.
  if (!g_headset.suspended && WantsHeadset() && !CallActive()) SetTimer(g_headset.window, kRouteTimer, 100, nullptr);
  return E_FAIL;
}

int OnStreamEnd(GenModule&, void* in, UINT inSize, void*, UINT*) {
  HeadsetState& h = g_headset;
  if (!in || inSize != sizeof(DWORD)) return E_FAIL;
  const DWORD value = *static_cast<DWORD*>(in);
  // A word of 0 suspends the plug-in: OnPlay and OnPauseOrStop do nothing until a different word
  // arrives.
  if (value == 0) {
    h.suspended = true;
    return E_FAIL;
  }
  h.suspended = false;
  h.restoreAtQuit = false;
  if (value == 2 && WantsHeadset()) RouteToDevice();
  if (value == 3) h.restoreAtQuit = true;
  return E_FAIL;
}

}  // namespace

// The table pairs each player event with its handler, and its count of 9 matches the header's
// declaration.
const GenEventHandler kHeadsetEvents[9] = {
    {PLAYER_EVENT_STOP, OnPauseOrStop},       {PLAYER_EVENT_PLAY, OnPlayStarts},      {PLAYER_EVENT_PAUSE, OnPauseOrStop},
    {PLAYER_EVENT_UNPAUSE, OnUnpause},        {PLAYER_EVENT_END_OF_STREAM, OnStreamEnd},
    {PLAYER_EVENT_MENU_CHOOSE, OnMenuChoose}, {PLAYER_EVENT_MENU_KIND, OnMenuKind}, {PLAYER_EVENT_MENU_BUILD, OnMenuBuild},
    {PLAYER_EVENT_MENU_CHOSEN, OnMenuChosen},
};

void StartHeadset(GenModule& record) {
  // Starts from a fresh state, so nothing from an earlier run survives.
  g_headset = HeadsetState{};
  g_headset.record = &record;
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = HeadsetWindowProc;
  windowClass.hInstance = record.hDllInstance;
  windowClass.lpszClassName = kWindowClass;
  RegisterClassW(&windowClass);
  g_headset.window = CreateWindowExW(0, kWindowClass, u"", 0, 0, 0, 0, 0, nullptr, nullptr, record.hDllInstance, nullptr);
  // The call is synchronous, so the notifications and the first presence are in place when
  // StartHeadset returns.
  SendMessageW(g_headset.window, kStart, 0, 0);
}

void StopHeadset(GenModule& record) {
  // A restore planned by a word of 3 routes to the device at Quit, unless a call is active or the
  // headset route is not chosen.
  if (g_headset.restoreAtQuit && !CallActive() && WantsHeadset()) RouteToDevice();
  // Destroying the window closes the notifications before the class is unregistered and the state
  // is cleared.
  if (g_headset.window) DestroyWindow(g_headset.window);
  UnregisterClassW(kWindowClass, record.hDllInstance);
  g_headset = HeadsetState{};
}

void HeadsetAbout(HWND parent) { MessageBoxW(parent, u"Bluetooth Headset Music Plugin 1.0", u"About", MB_SETFOREGROUND); }
