// The browse window's keys: the list is subclassed for accelerated stepping while Up or Down is
// held, the wrap or the move to the search field at the list's ends, and the Action key that opens
// the row when tapped and enqueues it when held; the search field is subclassed to hand the keys
// that leave it back to the list and to go Back from an empty field.
#include <aygshell.h>
#include <commctrl.h>

#include <algorithm>

#include "plugins/gen/browser/browse_list.h"
#include "plugins/gen/browser/browse_window.h"
#include "plugins/uikit/uberlist/uberlist.h"

namespace {

enum : UINT_PTR {
  kTimerKeyHeld = 2323,       // every 500 ms while a key is held: the acceleration grows
  kTimerKeyReleased = 2324,   // every 100 ms after a release: rows round the selection shown
  kTimerActionHold = 2325,    // the Action key held for 1000 ms: the row is enqueued
  kTimerActionFeedback = 2326 // every 250 ms while the Action key is down: the row's mark blinks
};
constexpr UINT kHeldMs = 500, kReleasedMs = 100, kActionHoldMs = 1000, kActionFeedbackMs = 250;
constexpr UINT kMarkedState = 0x100;
constexpr UINT kHoldCompleted = 1000;
constexpr LPARAM kRepeatBit = 1 << 30;

struct KeyState {
  WNDPROC listProc = nullptr;
  WNDPROC fieldProc = nullptr;
  bool keyHeld = false;
  int acceleration = 0;
  int presses = 0;
  int step = 0;
  bool actionDown = false;   // the Action key's press is held back from the list
  int actionRow = -1;
  UINT actionState = 0;      // the row's mark before the press
  DWORD actionTime = 0;      // when the device stamped the press
};
KeyState g_keys;

LRESULT PassToList(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  return CallWindowProcW(g_keys.listProc, list, message, wParam, lParam);
}

void SetMark(HWND list, int row, UINT state) {
  if (row < 0 || row >= UberListGetItemCount(list)) return;
  UberListSetItemState(list, row, state, kMarkedState);
  UpdateWindow(list);
}

// A release already waiting: the auto-repeated presses queued before it are dropped, so the
// selection stops where the key was let go.
void DropRepeatsBeforeRelease(HWND list) {
  MSG release;
  if (!PeekMessageW(&release, list, WM_KEYUP, WM_KEYUP, PM_NOREMOVE)) return;
  MSG queued;
  while (PeekMessageW(&queued, list, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) && (queued.lParam & kRepeatBit) &&
         static_cast<LONG>(queued.time - release.time) <= 0)
    PeekMessageW(&queued, list, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE);
}

// Up on the first row or Down on the last: to the search field while it is shown, else round to
// the other end. Answers whether the key was taken.
bool AtTheEnd(HWND list, bool up, bool repeat) {
  const int count = UberListGetItemCount(list);
  const int selected = UberListGetSelection(list);
  if (repeat || count < 2 || selected != (up ? 0 : count - 1)) return false;
  HWND dialog = GetParent(list);
  if (SearchFieldShown(dialog)) {
    SendMessageW(dialog, WM_NEXTDLGCTL, up ? 1 : 0, 0);
    return true;
  }
  const int to = up ? count - 1 : 0;
  SelectRow(to);
  UberListEnsureVisible(list, to, FALSE);
  UpdateWindow(list);
  return true;
}

// The accelerated part of a step: row by row to `acceleration` places away, short of the ends,
// before the list adds its own one-row step.
void StepAhead(HWND list, bool up) {
  const int count = UberListGetItemCount(list);
  int row = UberListGetSelection(list);
  if (g_keys.acceleration <= 0 || row < 0) return;
  const int target = up ? std::max(1, row - g_keys.acceleration) : std::min(count - 2, row + g_keys.acceleration);
  while (up ? row > target : row < target) {
    row += up ? -1 : 1;
    SelectRow(row);
    UberListEnsureVisible(list, row, FALSE);
  }
}

void OnKeyPress(HWND list, WPARAM key, LPARAM data) {
  KillTimer(list, kTimerKeyReleased);
  if (!g_keys.keyHeld) {
    g_keys.keyHeld = true;
    g_keys.acceleration = 0;
    SetTimer(list, kTimerKeyHeld, kHeldMs, nullptr);
  }
  const int perPage = UberListGetCountPerPage(list);
  if (perPage > 0 && ++g_keys.presses % perPage == 0) ++g_keys.acceleration;
  DropRepeatsBeforeRelease(list);
  const bool repeat = (data & kRepeatBit) != 0;
  if (key == VK_UP || key == VK_DOWN) {
    if (AtTheEnd(list, key == VK_UP, repeat)) return;
    StepAhead(list, key == VK_UP);
    PassToList(list, WM_KEYDOWN, key, data);
    return;
  }
  if (key == VK_RETURN) {
    const int row = UberListGetSelection(list);
    // A repeat is the press held on, past a hold that may have enqueued the row already.
    if (row >= 0 && !g_keys.actionDown && !repeat) {
      g_keys.actionDown = true;
      g_keys.actionRow = row;
      g_keys.actionState = UberListGetItemState(list, row, kMarkedState);
      g_keys.actionTime = static_cast<DWORD>(GetMessageTime());
      SetTimer(list, kTimerActionFeedback, kActionFeedbackMs, nullptr);
      SetTimer(list, kTimerActionHold, kActionHoldMs, nullptr);
    }
    return;  // the list hears of the press at its release, unless it became a hold
  }
  // Held, Left goes back a level at each repeat but stops at the home list, where only a fresh
  // press closes the window.
  if (key == VK_LEFT && repeat && HomeListShown()) return;
  PassToList(list, WM_KEYDOWN, key, data);
}

void EndActionPress(HWND list) {
  KillTimer(list, kTimerActionFeedback);
  KillTimer(list, kTimerActionHold);
  g_keys.actionDown = false;
  SetMark(list, g_keys.actionRow, g_keys.actionState);
}

void OnActionHeld(HWND list) {
  EndActionPress(list);
  const int row = g_keys.actionRow;
  if (row < 0 || row >= UberListGetItemCount(list)) return;
  NMRGINFO note{};
  note.hdr.hwndFrom = list;
  note.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(list));
  note.hdr.code = kHoldCompleted;
  POINT top{};
  UberListGetItemPosition(list, row, &top);
  ClientToScreen(list, &top);
  note.ptAction = top;
  note.dwItemSpec = static_cast<DWORD>(row);
  SendMessageW(GetParent(list), WM_NOTIFY, note.hdr.idFrom, reinterpret_cast<LPARAM>(&note));
}

void OnKeyRelease(HWND list, WPARAM key, LPARAM data) {
  KillTimer(list, kTimerKeyHeld);
  g_keys.keyHeld = false;
  g_keys.step = 0;
  SetTimer(list, kTimerKeyReleased, kReleasedMs, nullptr);
  if (key != VK_RETURN) {
    PassToList(list, WM_KEYUP, key, data);
    return;
  }
  if (!g_keys.actionDown) return;  // the hold enqueued the row already
  // The hold is the key's own second, from the press's time to the release's: a list busy while
  // the key was down takes the release before the hold's timer, and the user held the key all the
  // same.
  if (static_cast<DWORD>(GetMessageTime()) - g_keys.actionTime >= kActionHoldMs) {
    OnActionHeld(list);
    return;
  }
  EndActionPress(list);
  // A tap: the list takes the press and the release and opens the row.
  PassToList(list, WM_KEYDOWN, VK_RETURN, 0);
  PassToList(list, WM_KEYUP, VK_RETURN, data);
}

// After a release: the rows round the selection come into view, one more each tick, when the
// keys had sped up.
void OnReleasedTick(HWND list) {
  const int perPage = UberListGetCountPerPage(list);
  const int selected = UberListGetSelection(list);
  if (g_keys.step == 0 && g_keys.acceleration < 2) {
    KillTimer(list, kTimerKeyReleased);
  } else if (++g_keys.step <= (perPage - 1) / 2) {
    const int count = UberListGetItemCount(list);
    for (const int row : {selected - g_keys.step, selected + g_keys.step})
      if (selected >= 0 && row >= 0 && row < count) UberListEnsureVisible(list, row, TRUE);
  } else {
    KillTimer(list, kTimerKeyReleased);
  }
  g_keys.acceleration = 0;
  g_keys.presses = 0;
}

LRESULT CALLBACK BrowseListKeysProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE:
      // Enter too, on every device: left to the dialog it would press OK and close the window.
      if (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_RETURN)
        return DLGC_WANTALLKEYS;
      break;
    case WM_KEYDOWN:
      OnKeyPress(list, wParam, lParam);
      return 0;
    case WM_KEYUP:
      OnKeyRelease(list, wParam, lParam);
      return 0;
    case WM_TIMER:
      switch (wParam) {
        case kTimerKeyHeld:
          ++g_keys.acceleration;
          return 0;
        case kTimerKeyReleased:
          OnReleasedTick(list);
          return 0;
        case kTimerActionFeedback:
          if (!g_keys.actionDown) break;  // the list's own stylus hold
          SetMark(list, g_keys.actionRow, UberListGetItemState(list, g_keys.actionRow, kMarkedState) ^ kMarkedState);
          return 0;
        case kTimerActionHold:
          if (!g_keys.actionDown) break;
          OnActionHeld(list);
          return 0;
      }
      break;
    case WM_KILLFOCUS:
      // A press whose release goes elsewhere neither opens nor enqueues.
      if (g_keys.actionDown) EndActionPress(list);
      KillTimer(list, kTimerKeyHeld);
      g_keys.keyHeld = false;
      break;
    case WM_DESTROY: {
      for (UINT_PTR id : {kTimerKeyHeld, kTimerKeyReleased, kTimerActionHold, kTimerActionFeedback}) KillTimer(list, id);
      const WNDPROC own = g_keys.listProc;
      SetWindowLongW(list, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(own));
      g_keys.listProc = nullptr;
      return CallWindowProcW(own, list, message, wParam, lParam);
    }
  }
  return PassToList(list, message, wParam, lParam);
}

LRESULT CALLBACK SearchFieldKeysProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam) {
  const WNDPROC own = g_keys.fieldProc;
  HWND dialog = GetParent(field);
  switch (message) {
    case WM_GETDLGCODE:
      if (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_RETURN || wParam == VK_BACK || wParam == VK_LEFT)
        return DLGC_WANTALLKEYS;
      break;
    case WM_KEYDOWN:
      if (wParam == VK_UP || wParam == VK_DOWN) {
        SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, kListControl)), TRUE);
        return 0;
      }
      if (wParam == VK_RETURN) {
        SendMessageW(dialog, WM_NEXTDLGCTL, 0, 0);
        return 0;
      }
      // A key held to erase the text does not go on to leave the search.
      if ((wParam == VK_BACK || wParam == VK_LEFT) && !(lParam & kRepeatBit) && GetWindowTextLengthW(field) == 0) {
        SendMessageW(dialog, WM_COMMAND, kCommandBack, 0);
        return 0;
      }
      break;
    case WM_CHAR:
      if (wParam == u'\r') return 0;
      break;
    case WM_DESTROY:
      SetWindowLongW(field, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(own));
      g_keys.fieldProc = nullptr;
      break;
  }
  return CallWindowProcW(own, field, message, wParam, lParam);
}

}  // namespace

void SubclassBrowseKeys(HWND dialog) {
  g_keys = KeyState{};
  HWND list = GetDlgItem(dialog, kListControl);
  HWND field = GetDlgItem(dialog, kSearchField);
  if (list)
    g_keys.listProc = reinterpret_cast<WNDPROC>(SetWindowLongW(list, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(BrowseListKeysProc)));
  if (field)
    g_keys.fieldProc =
        reinterpret_cast<WNDPROC>(SetWindowLongW(field, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(SearchFieldKeysProc)));
}
