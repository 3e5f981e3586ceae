// The Today screen's window: its items stacked from the top in their order, each as high as it
// last said; every two seconds each is asked whether it changed (and the stack laid out again
// when one did). The selection moves with the up and down keys, first inside the selected item
// (which answers FALSE when the key leaves it), then to the next item that takes selections; left
// and right go to the selected item, the action key acts on it, and an item that was tapped takes
// the selection itself.
#include "today/today_screen.h"

#include <commctrl.h>

#include <algorithm>
#include <memory>

#include "aygshell/shell_state.h"
#include "today/today_bar.h"
#include "today/today_items.h"

namespace zb::today {
namespace {

using zb::shell::kTodayScreenClass;

// The timer ids tell the two WM_TIMER sources apart: items are asked for changes every 2000 ms and
// the tray every 500 ms.
constexpr UINT_PTR kRefreshTimer = 1;
constexpr UINT kRefreshEvery = 2000;
constexpr UINT_PTR kTrayTimer = 2;
constexpr UINT kTrayEvery = 500;

// Per-window state kept in GWL_USERDATA from WM_CREATE to WM_DESTROY. The order of `items` is the
// stacking order, and `selected` indexes into it or is -1 for none.
struct Screen {
  std::vector<std::unique_ptr<LoadedItem>> items;
  int selected = -1;
  bool quitWhenClosed = false;
  TrayBar bar;
};

// Null before WM_CREATE stores the state and after WM_DESTROY clears it, which is why the handlers
// check it.
Screen* Of(HWND screen) { return reinterpret_cast<Screen*>(GetWindowLongW(screen, GWL_USERDATA)); }

// Stacks from y = 0 at the full client width, each item as high as its cyp: heights 40 and 30 give
// 0 to 40 and 40 to 70.
void Layout(HWND screen, Screen& s) {
  RECT client;
  GetClientRect(screen, &client);
  int y = 0;
  for (auto& item : s.items) {
    const int height = static_cast<int>(item->record().cyp);
    SetWindowPos(item->window(), nullptr, 0, y, client.right, height, SWP_NOZORDER | SWP_NOACTIVATE);
    y += height;
  }
}

// Asks every item whether it changed; lays the stack out again when one did.
void Refresh(HWND screen, Screen& s) {
  // Every item is asked even after one reports a change, so each can update its cyp before the
  // single layout.
  bool changed = false;
  for (auto& item : s.items) {
    if (SendMessageW(item->window(), WM_TODAYCUSTOM_QUERYREFRESHCACHE, reinterpret_cast<WPARAM>(&item->record()), 0))
      changed = true;
  }
  if (changed) Layout(screen, s);
}

// False for an index out of range, so callers may pass one step past either end.
bool Selectable(Screen& s, int index) {
  return index >= 0 && index < static_cast<int>(s.items.size()) &&
         s.items[index]->record().dwSelectability != TODAY_SELECTABILITY_NOTSELECTABLE;
}

// Selecting the current index again sends nothing. Otherwise the old item hears of its loss before
// the new one receives the key that moved it.
void Select(Screen& s, int index, WPARAM key) {
  if (index == s.selected) return;
  if (s.selected >= 0) SendMessageW(s.items[s.selected]->window(), WM_TODAYCUSTOM_LOSTSELECTION, 0, 0);
  s.selected = index;
  if (index >= 0) SendMessageW(s.items[index]->window(), WM_TODAYCUSTOM_RECEIVEDSELECTION, key, 0);
}

void Navigate(Screen& s, WPARAM key) {
  // An item that answers TRUE keeps the key, and the selection stays where it is.
  if (s.selected >= 0 && SendMessageW(s.items[s.selected]->window(), WM_TODAYCUSTOM_USERNAVIGATION, key, 0)) return;
  const int step = key == VK_DOWN ? 1 : -1;
  const int count = static_cast<int>(s.items.size());
  // With nothing selected, down starts at the first item and up at the last. Unselectable items
  // are stepped over, and running off an end leaves the selection unchanged: at index 1 of 2, down
  // gives 2, which is not below the count.
  int next = s.selected >= 0 ? s.selected + step : (step > 0 ? 0 : count - 1);
  while (next >= 0 && next < count && !Selectable(s, next)) next += step;
  if (next >= 0 && next < count) Select(s, next, key);
}

void OnKey(Screen& s, WPARAM key) {
  switch (key) {
    case VK_UP:
    case VK_DOWN:
      Navigate(s, key);
      break;
    case VK_LEFT:
    case VK_RIGHT:
      // The item's answer is ignored, so left and right never move the selection between items.
      if (s.selected >= 0) SendMessageW(s.items[s.selected]->window(), WM_TODAYCUSTOM_USERNAVIGATION, key, 0);
      break;
    case VK_RETURN:
      if (s.selected >= 0) SendMessageW(s.items[s.selected]->window(), WM_TODAYCUSTOM_ACTION, 0, 0);
      break;
    default:
      break;
  }
}

// A window that is not a shown item, or an item that is not selectable, changes nothing.
void OnTookSelection(Screen& s, HWND item) {
  for (size_t i = 0; i < s.items.size(); ++i)
    if (s.items[i]->window() == item && Selectable(s, static_cast<int>(i))) Select(s, static_cast<int>(i), 0);
}

// Only the area above the bar gets the background. The items are child windows, and
// WS_CLIPCHILDREN keeps this paint off them.
void Paint(HWND screen, Screen& s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(screen, &ps);
  if (!dc) return;
  RECT client;
  GetClientRect(screen, &client);
  const RECT bar = s.bar.Rect(client);
  RECT above = client;
  above.bottom = bar.top;
  DrawBackground(screen, dc, above, screen);
  s.bar.Paint(dc, bar);
  EndPaint(screen, &ps);
}

LRESULT CALLBACK ScreenProc(HWND screen, UINT message, WPARAM wParam, LPARAM lParam) {
  Screen* s = Of(screen);
  switch (message) {
    case WM_CREATE: {
      auto* made = new Screen;
      // Only whether the create parameter is non-null matters.
      made->quitWhenClosed = reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams != nullptr;
      // The state is stored before the items load, so messages the screen receives while they load
      // find it.
      SetWindowLongW(screen, GWL_USERDATA, reinterpret_cast<LONG_PTR>(made));
      for (const TODAYLISTITEM& record : ReadItems(true)) {
        if (auto item = LoadedItem::Load(record, screen)) made->items.push_back(std::move(item));
      }
      // Refresh lays out only on a reported change, so the Layout after it places the items in
      // every case.
      Refresh(screen, *made);
      Layout(screen, *made);
      SetTimer(screen, kRefreshTimer, kRefreshEvery, nullptr);
      SetTimer(screen, kTrayTimer, kTrayEvery, nullptr);
      return 0;
    }
    case WM_DESTROY:
      KillTimer(screen, kRefreshTimer);
      KillTimer(screen, kTrayTimer);
      // Cleared before the delete, so messages arriving later find no state.
      SetWindowLongW(screen, GWL_USERDATA, 0);
      if (s) {
        const bool quit = s->quitWhenClosed;
        s->items.clear();  // each item's window goes before its library
        delete s;
        // The flag was copied out above because `s` is already deleted here.
        if (quit) PostQuitMessage(0);
      }
      return 0;
    case WM_SIZE:
      if (s) {
        Layout(screen, *s);
        // After a resize, each item is told to clear its cache.
        for (auto& item : s->items) SendMessageW(item->window(), WM_TODAYCUSTOM_CLEARCACHE, 0, 0);
      }
      return 0;
    case WM_TIMER:
      if (s && wParam == kRefreshTimer) Refresh(screen, *s);
      // Only the bar is invalidated, without erase; its paint re-reads the tray.
      if (s && wParam == kTrayTimer && s->bar.Changed()) {
        RECT client;
        GetClientRect(screen, &client);
        const RECT bar = s->bar.Rect(client);
        InvalidateRect(screen, &bar, FALSE);
      }
      return 0;
    case WM_ACTIVATE:
      // Keeps the keyboard focus on the screen, so WM_KEYDOWN comes here.
      if (LOWORD(wParam) != WA_INACTIVE) SetFocus(screen);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the paint draws the whole background
    case WM_PAINT:
      if (s) Paint(screen, *s);
      else DefWindowProcW(screen, message, wParam, lParam);
      return 0;
    case WM_KEYDOWN:
      if (s) OnKey(*s, wParam);
      return 0;
    case WM_LBUTTONUP:
      if (s) {
        RECT client;
        GetClientRect(screen, &client);
        // Casting through SHORT keeps negative coordinates negative.
        s->bar.Tap(s->bar.Rect(client), POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
      }
      return 0;
    case TODAYM_GETCOLOR:
      return static_cast<LRESULT>(ThemeColour(static_cast<DWORD>(wParam)));
    case TODAYM_DRAWWATERMARK: {
      const auto* info = reinterpret_cast<const TODAYDRAWWATERMARKINFO*>(lParam);
      if (!info || !info->hdc) return 0;
      // Without a window, the rectangle is taken in the screen's own coordinates. The answer is 0
      // when there is no info or no DC.
      DrawBackground(screen, info->hdc, info->rc, info->hwnd ? info->hwnd : screen);
      return 1;
    }
    case TODAYM_TOOKSELECTION:
      if (s) OnTookSelection(*s, reinterpret_cast<HWND>(wParam));
      return 0;
    default:
      return DefWindowProcW(screen, message, wParam, lParam);
  }
}

}  // namespace

// Registers the class only when the process does not have it yet, then covers the work area.
// Returns null if registration, the work area query or the window creation fails.
HWND CreateTodayScreen(bool quitWhenClosed) {
  InitCommonControls();  // the shell's process has them, and items' windows may use them
  WNDCLASSW existing{};
  if (!GetClassInfoW(nullptr, kTodayScreenClass, &existing)) {
    WNDCLASSW klass{};
    klass.style = CS_HREDRAW | CS_VREDRAW;
    klass.lpfnWndProc = ScreenProc;
    klass.lpszClassName = kTodayScreenClass;
    if (!RegisterClassW(&klass)) return nullptr;
  }
  RECT work{};
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return nullptr;
  HWND screen = CreateWindowExW(0, kTodayScreenClass, u"Today", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, work.left,
                                work.top, work.right - work.left, work.bottom - work.top, nullptr, nullptr, nullptr,
                                quitWhenClosed ? reinterpret_cast<LPVOID>(1) : nullptr);
  if (!screen) return nullptr;
  zb::shell::KeepOnScreenPart(screen, zb::shell::ScreenPart::WorkArea);  // the desktop follows the screen's turns
  SetForegroundWindow(screen);
  SetFocus(screen);
  UpdateWindow(screen);
  return screen;
}

// Pointers into the screen's own records, valid until the screen is destroyed; empty for a window
// without the screen's state.
std::vector<TODAYLISTITEM*> ShownItems(HWND screen) {
  std::vector<TODAYLISTITEM*> records;
  if (Screen* s = Of(screen))
    for (auto& item : s->items) records.push_back(&item->record());
  return records;
}

HWND SelectedItem(HWND screen) {
  Screen* s = Of(screen);
  return s && s->selected >= 0 ? s->items[s->selected]->window() : nullptr;
}

RECT TrayBarRect(HWND screen) {
  Screen* s = Of(screen);
  if (!s) return RECT{};
  RECT client;
  GetClientRect(screen, &client);
  RECT r = s->bar.Rect(client);
  // Two points convert the whole RECT from client to screen coordinates.
  MapWindowPoints(screen, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

RECT TrayIconRect(HWND screen, HWND owner, UINT id) {
  Screen* s = Of(screen);
  if (!s) return RECT{};
  RECT client;
  GetClientRect(screen, &client);
  RECT r = s->bar.IconRect(s->bar.Rect(client), owner, id);
  // Returned before mapping, so an icon that is not shown gives all zeros rather than the window's
  // offset.
  if (IsRectEmpty(&r)) return RECT{};
  MapWindowPoints(screen, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace zb::today
