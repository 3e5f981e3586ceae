// The navigation bar across the top of the screen (class "HHTaskBar", the work area begins below
// it): the title of the window in front, the device's tray icons (tray_store.h), and an "ok" box
// when the window in front asked for one (WS_EX_CAPTIONOKBTN); a tap on the box sends that window
// IDOK, a tap on an icon sends its owner the icon's callback message. While the Today screen is in
// front its own bar holds the tray icons instead. A window that asked SHFullScreen to hide the bar
// has the screen to itself while it is in front. The bar follows the window in front by looking
// again a few times a second; the shell's own calls make it look at once. The bar is the
// device's: it lives in the program that made it, and when that program ends the window system
// asks the programs left to make it again (gwes/windows/wm_ended.h).
#include <winuser_display.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "aygshell/shell_state.h"
#include "aygshell/tray_store.h"
#include "gwes/controls/ctl_common.h"
#include "gwes/messages/msg_crossing.h"
#include "gwes/windows/wm_ended.h"

namespace zb::shell {
namespace {

constexpr const char16_t* kClass = zb::wm::kNavigationBarClass;
constexpr UINT kLook = WM_APP + 0x2E0;  // look at the window in front again
constexpr UINT_PTR kLookTimer = 1;
constexpr UINT kLookEvery = 250;
// A program with notifications asks the bar's program for the bar: the bar shows only its own
// program's notifications.
constexpr UINT kGiveWay = WM_APP + 0x2E1;
// How long a program waits for the bar-maker's mutex before it goes on without it.
constexpr DWORD kMakerWaitMs = 2000;
// The asker holds that mutex while it asks; the bar's program may be waiting for it right then,
// and answers only once that wait ends. So the asker waits longer than the maker may, or its ask
// is taken back unanswered and the bar stays where it should not.
constexpr UINT kGiveWayWaitMs = kMakerWaitMs + 1000;
constexpr UINT kTakenWithin = 2000;  // a bar given up comes back here when none took its place

struct Shown {
  HWND front = nullptr;
  std::u16string title;
  bool ok = false;
  std::vector<tray::Entry> icons;
  size_t notifications = 0;
  bool operator==(const Shown& o) const {
    auto same = [](const tray::Entry& a, const tray::Entry& b) {
      return a.owner == b.owner && a.id == b.id && a.hasIcon == b.hasIcon;
    };
    return front == o.front && title == o.title && ok == o.ok && notifications == o.notifications &&
           std::equal(icons.begin(), icons.end(), o.icons.begin(), o.icons.end(), same);
  }
};

bool IsTodayScreen(HWND window) {
  WCHAR name[32] = {};
  return window && GetClassNameW(window, name, 32) && std::u16string_view(name) == kTodayScreenClass;
}

Shown gShown;  // what the bar of this process last drew (the bar lives on one thread)

Shown Look() {
  Shown s;
  s.front = GetForegroundWindow();
  if (s.front) {
    s.title = zb::wm::WindowText(s.front);
    s.ok = (GetWindowLongW(s.front, GWL_EXSTYLE) & WS_EX_CAPTIONOKBTN) != 0;
  }
  s.notifications = NotificationsInTray().size();
  if (!IsTodayScreen(s.front)) s.icons = tray::Icons();
  return s;
}

RECT BarRect() {
  const RECT screen = ScreenRect();
  return RECT{screen.left, 0, screen.right, WorkArea().top};
}

// The icons stay left of the ok box's place also while no ok is shown: when ok goes, as a
// dialog closes, no icon slides under a finger that taps ok again or a moment late.
RECT IconRect(const RECT& client, size_t index) {
  const int size = GetSystemMetrics(SM_CXSMICON);
  const int right = zb::wm::TitleOkBox(client).left - zb::wm::Scaled(4);
  const int x = right - static_cast<int>(index + 1) * (size + zb::wm::Scaled(4));
  const int y = (client.top + client.bottom - size) / 2;
  return RECT{x, y, x + size, y + size};
}

void Paint(HWND bar) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(bar, &ps);
  if (!dc) return;
  RECT client;
  GetClientRect(bar, &client);
  zb::wm::PaintTitleStrip(dc, client, gShown.title, gShown.ok);
  size_t index = 0;
  for (const tray::Entry& icon : gShown.icons) {
    const RECT r = IconRect(client, index++);
    if (!tray::Draw(dc, r, icon.owner, icon.id)) zb::wm::Frame(dc, r, GetSysColor(COLOR_CAPTIONTEXT));
  }
  for (const auto& [clsid, id] : NotificationsInTray()) {
    const RECT r = IconRect(client, index++);
    if (HICON icon = NotificationIcon(clsid, id)) {
      DrawIconEx(dc, r.left, r.top, icon, r.right - r.left, r.bottom - r.top, 0, nullptr, DI_NORMAL);
    } else {
      zb::wm::Frame(dc, r, GetSysColor(COLOR_CAPTIONTEXT));  // a notification without an icon of its own
    }
  }
  EndPaint(bar, &ps);
}

void Update(HWND bar, bool force) {
  const Shown now = Look();
  const bool hide = now.front && HidesNavigationBar(now.front);
  ShowWindow(bar, hide ? SW_HIDE : SW_SHOWNA);
  if (!force && now == gShown) return;
  gShown = now;
  InvalidateRect(bar, nullptr, TRUE);
}

void Tap(HWND bar, POINT at) {
  RECT client;
  GetClientRect(bar, &client);
  const RECT ok = zb::wm::TitleOkBox(client);
  // The bar looks at the window in front only now and then, where the device's bar always shows
  // the window in front: a tap is taken for the window in front when it comes, so that an ok
  // tapped as a question closes goes to the dialog beneath, not to the question that is gone.
  Update(bar, false);
  // The window in front takes the ok from whichever program the bar's window runs in: a dialog's
  // or a titled window's ok is the one command it takes from outside.
  if (gShown.ok && PtInRect(&ok, at) && gShown.front) {
    PostMessageW(gShown.front, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
    return;
  }
  size_t index = 0;
  for (const tray::Entry& icon : gShown.icons) {
    const RECT r = IconRect(client, index++);
    if (PtInRect(&r, at)) {
      tray::Tap(icon);
      return;
    }
  }
  for (const auto& [clsid, id] : NotificationsInTray()) {
    const RECT r = IconRect(client, index++);
    if (PtInRect(&r, at)) {
      ShowNotification(clsid, id);  // the bubble comes back
      return;
    }
  }
}

void CALLBACK BarTaken(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  RefreshNavigationBar();
}

LRESULT CALLBACK BarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      SetTimer(bar, kLookTimer, kLookEvery, nullptr);
      return 0;
    case WM_TIMER:
      if (wParam == kLookTimer) Update(bar, false);
      return 0;
    case kLook:
      Update(bar, wParam != 0);
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(bar); return 0;
    case WM_LBUTTONUP: Tap(bar, zb::wm::PointOf(lParam)); return 0;
    case WM_SETTINGCHANGE:
      if (wParam == SETTINGCHANGE_RESET) {  // the screen turned: the bar spans it anew
        const RECT r = BarRect();
        SetWindowPos(bar, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
        Update(bar, true);
      }
      return 0;
    case kGiveWay:
      if (!NotificationsInTray().empty()) return 0;
      DestroyWindow(bar);
      SetTimer(nullptr, 0, kTakenWithin, BarTaken);
      return 1;
    case WM_DESTROY: KillTimer(bar, kLookTimer); return 0;
    default: return DefWindowProcW(bar, message, wParam, lParam);
  }
}

// Two programs that look for the bar at once, as when its program has ended, make one: the look
// and the making are one step for the device. A program that keeps the name's mutex does not
// keep the bar away for longer than the bound.
class OneMaker {
 public:
  OneMaker() : mutex_(CreateMutexW(nullptr, FALSE, u"NavigationBarMaker")) {
    held_ = mutex_ && WaitForSingleObject(mutex_, kMakerWaitMs) == WAIT_OBJECT_0;
  }
  ~OneMaker() {
    if (held_) ReleaseMutex(mutex_);
    if (mutex_) CloseHandle(mutex_);
  }
  OneMaker(const OneMaker&) = delete;
  OneMaker& operator=(const OneMaker&) = delete;

 private:
  HANDLE mutex_;
  bool held_ = false;
};

// Whether this program has notifications to show on a bar that another program shows.
bool WantsTheBar(HWND bar) {
  DWORD owner = 0;
  GetWindowThreadProcessId(bar, &owner);
  return owner != GetCurrentProcessId() && !NotificationsInTray().empty();
}

// The bar of the device, made by the first process that needs it (none when the work area
// leaves no room for it), or by one with notifications that the bar's program gave it up to.
HWND Bar() {
  HWND bar = FindWindowW(kClass, nullptr);
  if (bar && !WantsTheBar(bar)) return bar;
  const RECT r = BarRect();
  if (r.bottom <= r.top) return bar;
  const OneMaker one;
  bar = FindWindowW(kClass, nullptr);
  if (bar && WantsTheBar(bar)) {
    DWORD_PTR given = 0;
    if (SendMessageTimeoutW(bar, kGiveWay, 0, 0, SMTO_NORMAL, kGiveWayWaitMs, &given) && given) bar = nullptr;
  }
  if (bar) return bar;
  WNDCLASSW klass{};
  if (!GetClassInfoW(nullptr, kClass, &klass)) {
    klass.lpfnWndProc = BarProc;
    klass.lpszClassName = kClass;
    // Every program's shell calls ask the one bar to look again, or for the bar.
    static const ZB_CROSSING kFromOtherPrograms[] = {{kLook, ZBCROSS_VALUES}, {kGiveWay, ZBCROSS_VALUES}};
    ZbRegisterClassW(&klass, kFromOtherPrograms);
  }
  return CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kClass, u"", WS_POPUP | WS_VISIBLE, r.left, r.top,
                         r.right - r.left, r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
}

// Every program that has the shell may be the one to make the bar again.
[[maybe_unused]] const bool gRemakes = (zb::wm::OnNavigationBarGone(RefreshNavigationBar), true);

}  // namespace

void RefreshNavigationBar() {
  if (HWND bar = Bar()) PostMessageW(bar, kLook, 1, 0);
}

}  // namespace zb::shell

using namespace zb::shell;

extern "C" BOOL Shell_NotifyIcon(DWORD message, PNOTIFYICONDATA data) {
  if (!data || data->cbSize < offsetof(NOTIFYICONDATA, szTip) || (data->hWnd && !IsWindow(data->hWnd))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // An icon is its owner window's program's: another program neither takes it away nor changes
  // its callback, which would leave the owner's taps refused.
  DWORD owner = 0;
  if (data->hWnd && (GetWindowThreadProcessId(data->hWnd, &owner), owner != GetCurrentProcessId())) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  switch (message) {
    case NIM_ADD:
      if (!tray::Add(data->hWnd, data->uID)) return FALSE;
      break;
    case NIM_MODIFY:
      break;
    case NIM_DELETE:
      if (!tray::Remove(data->hWnd, data->uID)) return FALSE;
      RefreshNavigationBar();
      return TRUE;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
  const std::u16string tip =
      (data->uFlags & NIF_TIP) && data->cbSize >= sizeof(NOTIFYICONDATA) ? std::u16string(data->szTip) : std::u16string();
  const bool changed = tray::Modify(data->hWnd, data->uID, data->uFlags & NIF_MESSAGE ? &data->uCallbackMessage : nullptr,
                                    data->uFlags & NIF_ICON ? &data->hIcon : nullptr,
                                    (data->uFlags & NIF_TIP) && data->cbSize >= sizeof(NOTIFYICONDATA) ? &tip : nullptr);
  if (!changed) return FALSE;
  // The owner takes the tap's news from the program that shows the bar, whichever that is.
  if ((data->uFlags & NIF_MESSAGE) && data->hWnd) zb::wm::TakeShellCallback(data->hWnd, data->uCallbackMessage);
  RefreshNavigationBar();
  return TRUE;
}

namespace zb::shell {

// For the tests: where the tray icon of (owner, id) is drawn on the screen; empty when none.
RECT TrayIconRect(HWND owner, UINT id) {
  HWND bar = FindWindowW(kClass, nullptr);
  if (!bar) return RECT{};
  RECT client;
  GetClientRect(bar, &client);
  for (size_t i = 0; i < gShown.icons.size(); ++i) {
    if (gShown.icons[i].owner == owner && gShown.icons[i].id == id) {
      RECT r = IconRect(client, i);
      MapWindowPoints(bar, nullptr, reinterpret_cast<POINT*>(&r), 2);
      return r;
    }
  }
  return RECT{};
}

RECT NotificationIconRect(const CLSID& clsid, DWORD id) {
  HWND bar = FindWindowW(kClass, nullptr);
  if (!bar) return RECT{};
  RECT client;
  GetClientRect(bar, &client);
  size_t index = gShown.icons.size();
  for (const auto& [c, n] : NotificationsInTray()) {
    if (n == id && std::memcmp(&c, &clsid, sizeof clsid) == 0) {
      RECT r = IconRect(client, index);
      MapWindowPoints(bar, nullptr, reinterpret_cast<POINT*>(&r), 2);
      return r;
    }
    ++index;
  }
  return RECT{};
}

}  // namespace zb::shell
