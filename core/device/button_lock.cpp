// The button lock and its bubble. On a Smartphone the navigation bar says how to unlock instead
// of a bubble; older systems get Unlock and Dismiss buttons in the bubble itself.
#include "core/device/button_lock.h"

#include "core/common/os_version.h"
#include "core/device/button_block.h"
#include "core/device/button_engine.h"
#include "core/device/button_mapping.h"
#include "core/device/shell_notifications.h"
#include "core/settings/button_table.h"
#include "core/settings/settings.h"
#include "core/window/main_window_protocol.h"
#include "core/window/program_state.h"
#include "settingsui/shell_platform.h"

namespace {

constexpr WCHAR kTitle[] = u"Zonbrel";
constexpr int kLockIcon = 111;
constexpr UINT kUnlockCommand = 2399;
constexpr DWORD kBubbleDuration = 0x40000000;

// Index of the first table entry whose action passes `wanted`, or -1.
int FindByAction(bool (*wanted)(DWORD)) {
  const int count = GetButtonCount();
  for (int i = 0; i < count; ++i)
    if (wanted(GetButtonEntry(i)->action)) return i;
  return -1;
}

// Empty for -1 or when the table gives no name.
std::u16string NameOf(int index) {
  WCHAR name[MAX_PATH] = {};
  return index >= 0 && GetButtonName(index, name) ? std::u16string(name) : std::u16string();
}

// The flag is cleared first, so a second call does nothing. Off the Smartphone platform, the
// notification gets one last update and is removed, but only when it can still be fetched.
void RemoveLockBubble() {
  ButtonBlock& b = ButtonState();
  if (!b.bubbleShown) return;
  b.bubbleShown = FALSE;
  if (IsSmartphonePlatform()) {
    ShellSetNavBarText(Program().mainWindow, kTitle);
    return;
  }
  SHNOTIFICATIONDATA data{};
  data.cbStruct = sizeof data;
  if (SUCCEEDED(ShellNotificationGetData(kLockBubbleClsid, kBubbleId, &data))) {
    data.cbStruct = sizeof data;
    data.grfFlags = 2;
    ShellNotificationUpdate(SHNUM_PRIORITY, &data);
    ShellNotificationRemove(kLockBubbleClsid, kBubbleId);
  }
}

void ShowLockBubble(int unlock) {
  ButtonBlock& b = ButtonState();
  WriteNotificationOptions(kLockBubbleClsid);
  CSettings* settings = GetSettings();
  // Set even when the icon setting is off, so a later RemoveLockBubble still runs.
  b.bubbleShown = TRUE;
  if (!settings || !settings->showLockNotificationIcon) return;
  const std::u16string unlockName = NameOf(unlock);
  if (IsSmartphonePlatform()) {
    ShellSetNavBarText(Program().mainWindow, (u"Unlock via " + unlockName + u".").c_str());
    return;
  }
  // Only action 18 is offered as the other way, as "or press" in the text.
  const int other = FindByAction([](DWORD action) { return action == 18; });
  const DWORD major = OsMajorVersion();
  const std::u16string html = LockBubbleHtml(unlockName, other >= 0 ? NameOf(other) : std::u16string(), major);
  SHNOTIFICATIONDATA data{};
  data.cbStruct = sizeof data;
  data.dwID = kBubbleId;
  data.npPriority = SHNP_INFORM;
  data.csDuration = kBubbleDuration;
  data.hicon = LoadNotificationIcon(kLockIcon, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
  data.clsid = kLockBubbleClsid;
  data.hwndSink = Program().mainWindow;
  data.pszHTML = html.c_str();
  data.pszTitle = kTitle;
  // From version 5 the soft keys give Hide and Unlock; before that, the HTML carries its own
  // Unlock and Dismiss buttons.
  if (major >= 5) {
    data.rgskn[0] = SOFTKEYNOTIFY{u"Hide", {0, NOTIF_SOFTKEY_FLAGS_HIDE}};
    data.rgskn[1] = SOFTKEYNOTIFY{u"Unlock", {kUnlockCommand, NOTIF_SOFTKEY_FLAGS_DISMISS}};
  }
  ShellNotificationAdd(&data);
}

// The lock flag is cleared after the bubble goes and, with trapAllWhenLocked, AllKeys is turned
// off. The mapping restarts only if a lock was on, and the main window is always told 0.
void Unlock() {
  ButtonBlock& b = ButtonState();
  CSettings* settings = GetSettings();
  RemoveLockBubble();
  if (settings && settings->trapAllWhenLocked) SetAllKeys(FALSE);
  const bool wasLocked = b.lockState != 0;
  b.lockState = 0;
  if (wasLocked) StartButtonMapping(settings ? settings->mapAllButtons : FALSE, FALSE);
  PostMessageW(Program().mainWindow, WM_ZB_HOLD_CHANGED, 0, 0);
}

}  // namespace

// E.g. names "A" and "" give "...press and hold A." with no alternative; an osMajor below 5,
// including 0, adds the button row.
std::u16string LockBubbleHtml(const std::u16string& unlockName, const std::u16string& otherName, DWORD osMajor) {
  std::u16string html =
      u"<html><body><form method=\"POST\" action=><table width=100%><tr><td width=100% align=\"center\">All hardware "
      u"buttons are <b>locked</b>.  <BR><BR>To unlock, press and hold " +
      unlockName;
  if (!otherName.empty()) html += u" or press " + otherName;
  html += u".</td></tr></table><hr size=1>";
  if (osMajor < 5)
    html += u"<p align=\"right\"><input type=button name='zb-23' value='Unlock'>   <input type=button name='zb-24' "
            u"value='Dismiss'></p></body></html>";
  return html;
}

// Zero unlocks. Any other value first unlocks a lock already on and then locks again, so a relock
// restarts the mapping once, in Unlock.
void SetButtonLock(int lock) {
  ButtonBlock& b = ButtonState();
  if (!lock) return Unlock();
  const int previous = b.lockState;
  if (previous) Unlock();
  LoadButtonsOnce();
  const int unlock = FindByAction([](DWORD action) { return action == 17 || action == 18 || action == 29; });
  // With no unlock entry the call ends unlocked, even if a lock was on before.
  if (unlock < 0) return;
  CSettings* settings = GetSettings();
  ShowLockBubble(unlock);
  if (settings && settings->trapAllWhenLocked) SetAllKeys(TRUE);
  if (!previous) StartButtonMapping(settings ? settings->mapAllButtons : FALSE, FALSE);
  // The flag goes on only after the mapping has started; the main window is told 1.
  b.lockState = 1;
  PostMessageW(Program().mainWindow, WM_ZB_HOLD_CHANGED, 1, 0);
}

int GetButtonLock() { return ButtonState().lockState; }
