// The Today item's window: InitializeCustomItem (export by ordinal 240) makes it under the Today
// screen, and its procedure ties together the link to the player, the images, the children, the
// timers and the Today screen's messages.
#include <commctrl.h>
#include <zbcrossing.h>

#include "item_controls.h"
#include "item_input.h"
#include "item_paint.h"
#include "item_state.h"
#include "today_images.h"
#include "today_options.h"

namespace {

// Each class is unregistered first, so registering it again in the same process does not fail
// because it already exists.
void RegisterClasses(HINSTANCE instance) {
  const struct {
    const WCHAR* name;
    WNDPROC proc;
    int extra;
  } kClasses[] = {{kItemClass, nullptr, 0}, {kTrackClass, SeekBarProc(), 12}, {kButtonClass, ItemButtonProc(), 12}};
  // The player answers the item's title query with a WM_COPYDATA of its own; nothing else of
  // another program's reaches the item.
  static const ZB_CROSSING kFromPlayer[] = {{WM_COPYDATA, ZBCROSS_COPIED}};
  for (const auto& c : kClasses) {
    UnregisterClassW(c.name, instance);
    WNDCLASSW klass{};
    klass.style = CS_HREDRAW | CS_VREDRAW;
    // The item class has no procedure in the table and takes ItemWindowProc.
    klass.lpfnWndProc = c.proc ? c.proc : ItemWindowProc;
    klass.cbWndExtra = c.extra;
    klass.hInstance = instance;
    klass.lpszClassName = c.name;
    // The two child classes register plainly. The item class registers through ZbRegisterClassW
    // with kFromPlayer, for the player's WM_COPYDATA answer.
    if (c.proc)
      RegisterClassW(&klass);
    else
      ZbRegisterClassW(&klass, kFromPlayer);
  }
}

LRESULT OnCreate(HWND item) {
  ItemState& s = Item();
  s.item = item;
  s.link = std::make_unique<CPlayerLink>(item);
  QueryTitle();
  LoadTodayImages(item);
  s.metrics = MeasureItem(s.today);
  // s.running is still false here, so this first layout is the idle one. ApplyRunningState, called
  // after CreateWindowExW returns, corrects it.
  s.layout = ComputeLayout(s.metrics, ReadShownParts().title, ReadShownParts().seek, ReadShownParts().buttons, s.running);
  s.titleStatic = CreateWindowExW(0, u"STATIC", u"", WS_CHILD, 0, 0, 0, 0, item,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTitleStaticId)), s.instance, nullptr);
  s.seekBar = CreateWindowExW(0, kTrackClass, u"", WS_CHILD, 0, 0, 0, 0, item,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSeekBarId)), s.instance, nullptr);
  // The texts go in id order, kFirstButtonId+i: back, play, pause, stop, next.
  static constexpr const WCHAR* kTexts[kButtonCount] = {u"|<<", u">", u"||", u"[]", u">>|"};
  for (int i = 0; i < kButtonCount; ++i) {
    s.buttons[i] = CreateWindowExW(0, kButtonClass, kTexts[i], WS_CHILD, 0, 0, 0, 0, item,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstButtonId + i)), s.instance, nullptr);
  }
  SetWindowTextW(s.titleStatic, s.title);
  // Relayout places the children just made, which were created at 0×0.
  Relayout();
  UpdateSeekBar();
  return 0;
}

LRESULT OnDestroy() {
  ItemState& s = Item();
  // The timers are killed first, so no tick reaches the state while it is torn down.
  KillTimer(s.item, kTickTimer);
  KillTimer(s.item, kRepaintTimer);
  if (s.link) s.link->Stop();
  s.link.reset();
  FreeTodayImages();
  FreeBackgroundCache();
  const HINSTANCE instance = s.instance;
  // Every field goes back to its default except the instance.
  s = ItemState{};
  s.instance = instance;
  return 0;
}

LRESULT OnTimer(UINT_PTR id) {
  ItemState& s = Item();
  if (id == kRepaintTimer) {
    // The repaint timer is one-shot: killed as soon as it fires.
    KillTimer(s.item, kRepaintTimer);
    InvalidateRect(s.item, nullptr, TRUE);
    return 0;
  }
  const ShownParts shown = ReadShownParts();
  // The title scrolls only while the player runs. Without a shown title, only the time's rectangle
  // is repainted.
  if (shown.title && s.running) {
    TickTitle();
  } else if (s.running) {
    InvalidateRect(s.item, &s.layout.time, FALSE);  // the time goes on without a title to move
  }
  if (shown.seek) UpdateSeekBar();
  // Every tick asks the player's state again, so a start or stop is seen within one period: 1.5 s
  // while running, 5 s while idle.
  ApplyRunningState();
  return 0;
}

LRESULT OnTitleChanged() {
  ItemState& s = Item();
  // The count is checked before it goes up, so the images reload on the 1st, 6th, 11th…
  // notification.
  if (s.titleNotifications++ % 5 == 0) {
    LoadTodayImages(s.item);  // changed images show without a restart
    FreeBackgroundCache();
    InvalidateRect(s.item, nullptr, TRUE);
    // The buttons are separate windows, so they are invalidated one by one.
    for (HWND button : s.buttons) InvalidateRect(button, nullptr, TRUE);
  }
  const ShownParts shown = ReadShownParts();
  if (shown.title) {
    QueryTitle();
    ResetTitle();
  }
  if (shown.seek) UpdateSeekBar();
  ApplyRunningState();
  return 0;
}

// The Today screen asks whether the item changed: its height as the options and the running
// state now make it.
LRESULT OnQueryRefresh(TODAYLISTITEM* record) {
  ItemState& s = Item();
  if (!record) return 0;
  const ShownParts shown = ReadShownParts();
  const DWORD height = static_cast<DWORD>(ComputeLayout(MeasureItem(s.today), shown.title, shown.seek, shown.buttons,
                                                        s.running).height);
  // "Unchanged" is answered only when the Today screen already holds a nonzero height equal to the
  // last reported one. A first query (cyp 0) always returns 1 with a height.
  if (record->cyp != 0 && height == s.reportedHeight) return 0;
  s.reportedHeight = height;
  record->cyp = height;
  FreeBackgroundCache();
  InvalidateRect(s.item, nullptr, TRUE);
  // After the Today screen takes the new height, a full repaint follows 2 seconds later.
  SetTimer(s.item, kRepaintTimer, 2000, nullptr);
  return 1;
}

}  // namespace

LRESULT CALLBACK ItemWindowProc(HWND item, UINT message, WPARAM wParam, LPARAM lParam) {
  ItemState& s = Item();
  switch (message) {
    case WM_CREATE:
      return OnCreate(item);
    case WM_DESTROY:
      return OnDestroy();
    case WM_SIZE:
      Relayout();
      return 0;
    case WM_ERASEBKGND:
      // The background is not erased; the paint covers the item from the cache.
      return 1;
    case WM_PAINT:
      PaintItem();
      return 0;
    case WM_DRAWITEM:
      if (lParam) DrawItemButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_MEASUREITEM:
      if (auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)) {
        const int width = s.layout.buttons.right - s.layout.buttons.left;
        // Each button's width is its share of the button row minus the gap. A row 300 wide with a
        // gap of 4 gives 56.
        measure->itemWidth = static_cast<UINT>(width / kButtonCount - s.layout.gap);
        measure->itemHeight = static_cast<UINT>(s.layout.buttons.bottom - s.layout.buttons.top);
      }
      return TRUE;
    case WM_COPYDATA:
      // Without a link, the message answers 1.
      return s.link ? s.link->OnCopyData(message, wParam, reinterpret_cast<const COPYDATASTRUCT*>(lParam)) : 1;
    case WM_TIMER:
      return OnTimer(wParam);
    case WM_KEYDOWN:
      OnItemKey(wParam);
      return 0;
    case WM_COMMAND:
      OnItemCommand(LOWORD(wParam));
      return 0;
    case WM_HSCROLL:
      OnSeekBarScroll(wParam, reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_LBUTTONDOWN:
      // The coordinates go through SHORT, so points left of or above the item stay negative.
      OnItemTap(POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
      return 0;
    case WM_LBUTTONUP:
      return 0;
    case TODAYM_TOOKSELECTION:
      OnChildTookFocus(reinterpret_cast<HWND>(wParam));
      return 0;
    case WM_TODAYCUSTOM_CLEARCACHE:
      FreeBackgroundCache();
      return 0;
    case WM_TODAYCUSTOM_QUERYREFRESHCACHE:
      return OnQueryRefresh(reinterpret_cast<TODAYLISTITEM*>(wParam));
    case WM_TODAYCUSTOM_RECEIVEDSELECTION:
      return OnReceivedSelection();
    case WM_TODAYCUSTOM_LOSTSELECTION:
      OnLostSelection();
      return 0;
    case WM_TODAYCUSTOM_USERNAVIGATION:
      return OnNavigation(wParam);
    case WM_TODAYCUSTOM_ACTION:
      OnAction();
      return 0;
    case WM_ZBTODAY_TITLE:
      return OnTitleChanged();
    case WM_ZBTODAY_ENDED:
      ApplyRunningState();  // the player is gone now: the item shows so at once
      return 0;
    default:
      return DefWindowProcW(item, message, wParam, lParam);
  }
}

extern "C" __attribute__((visibility("default"))) HWND InitializeCustomItem(TODAYLISTITEM* record, HWND parent) {
  // The show options are written back before the enabled check, so this runs even for a disabled
  // item.
  WriteBackShowOptions();
  if (!record || !record->fEnabled) return nullptr;
  ItemState& s = Item();
  s.instance = record->hinstDLL;
  s.today = parent;
  RegisterClasses(s.instance);
  // The window is as wide as the screen with height 0. Its height reaches the Today screen through
  // OnQueryRefresh.
  HWND item = CreateWindowExW(0, kItemClass, kItemTitle, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                              GetSystemMetrics(SM_CXSCREEN), 0, parent, nullptr, s.instance, nullptr);
  if (!item) return nullptr;
  // The first running check on the new window counts as a change, so the layout and a repaint
  // follow.
  ApplyRunningState();
  SetTimer(item, kRepaintTimer, 3000, nullptr);
  return item;
}
