// The Today item's input (see item_input.h): the context menu left of the title, the remaining
// time on the time line, the player shown from the title, the 10-second seek of the arrow keys,
// the buttons' actions, and the focus moving through the item's controls.
#include "item_input.h"

#include <commctrl.h>

#include <algorithm>

#include "item_state.h"
#include "today_options.h"

namespace {

// These ids come back from TrackPopupMenuEx. They start at 1 because 0 means nothing was chosen,
// and the switch's default ignores it.
enum MenuCommand : UINT { kPlay = 1, kPause, kStop, kBack, kNext, kOpen, kShuffle, kRepeat, kActivate, kClose, kLocalContent };

constexpr int kSeekStepSeconds = 10;

// The menu is built fresh on each call and runs with TPM_RETURNCMD, so the choice comes back here
// as a value rather than as a WM_COMMAND to the item.
void ContextMenu(POINT at) {
  ItemState& s = Item();
  CPlayerLink& link = *s.link;
  HMENU menu = CreatePopupMenu();
  HMENU player = CreatePopupMenu();
  // If either menu cannot be made, whatever was made is freed and no menu shows.
  if (!menu || !player) {
    if (menu) DestroyMenu(menu);
    if (player) DestroyMenu(player);
    return;
  }
  // These are read before the menu shows, so a toggle acts on the state the user saw: choosing a
  // checked Shuffle sends 0.
  const bool shuffle = link.GetShuffle() > 0, repeat = link.GetRepeat() > 0;
  AppendMenuW(menu, MF_STRING, kPlay, u"Play");
  AppendMenuW(menu, MF_STRING, kPause, u"Pause");
  AppendMenuW(menu, MF_STRING, kStop, u"Stop");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, kBack, u"Back");
  AppendMenuW(menu, MF_STRING, kNext, u"Next");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, kOpen, u"Open");
  AppendMenuW(menu, MF_STRING | (shuffle ? MF_CHECKED : 0), kShuffle, u"Shuffle");
  AppendMenuW(menu, MF_STRING | (repeat ? MF_CHECKED : 0), kRepeat, u"Repeat");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(player, MF_STRING, kActivate, u"Activate");
  AppendMenuW(player, MF_STRING, kClose, u"Close");
  AppendMenuW(player, MF_STRING, kLocalContent, u"Open Local Content");
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(player), u"Zonbrel");
  // `at` arrives in item client coordinates, and the menu needs screen coordinates.
  ClientToScreen(s.item, &at);
  const UINT chosen = static_cast<UINT>(TrackPopupMenuEx(menu, TPM_RETURNCMD, at.x, at.y, s.item, nullptr));
  DestroyMenu(menu);  // the submenu goes with it
  switch (chosen) {
    case kPlay: link.Play(); break;
    case kPause: link.Pause(); break;
    case kStop: link.StopPlayback(); break;
    case kBack: link.Back(); break;
    case kNext: link.Next(); break;
    case kOpen:
      link.ShowPlayer();
      link.OpenDialog();
      break;
    case kShuffle: link.SetShuffle(shuffle ? 0 : 1); break;
    case kRepeat: link.SetRepeat(repeat ? 0 : 1); break;
    case kActivate: link.ShowPlayer(); break;
    case kClose: link.ClosePlayer(); break;
    case kLocalContent: link.OpenPath(u"-"); break;
    default: break;
  }
}

// This repaints all of the item except a one-pixel rim on each side, without erasing.
void RepaintBorderless() {
  ItemState& s = Item();
  RECT client;
  GetClientRect(s.item, &client);
  InflateRect(&client, -1, -1);
  InvalidateRect(s.item, &client, FALSE);
}

// The 10-second seek of the arrow keys, within the item's length; nothing for a stream.
void SeekBy(int direction) {
  ItemState& s = Item();
  const LRESULT position = s.link->GetPosition(), length = s.link->GetLength();
  // A negative position, or a length of zero or less, leaves the player alone.
  if (position < 0 || length <= 0) return;
  const int now = static_cast<int>(position / 1000);
  // Positions are in milliseconds and seeks are in whole seconds. The target is held between 0 and
  // the last whole second. For example, at 5 s of a 12.5 s item, back gives 0 and forward gives
  // min(15, 11) = 11.
  const int target = std::clamp(now + direction * kSeekStepSeconds, 0, static_cast<int>(length / 1000) - 1);
  // No seek is made when clamping leaves the target where playback already is, such as forward at
  // 11 s in the example above.
  if (target != now) s.link->Seek(target);
}

}  // namespace

void OnItemTap(POINT at) {
  ItemState& s = Item();
  if (!s.link) return;
  // What the item shows may be up to a tick old: a player that has ended since is started again,
  // not shown.
  if (s.running) ApplyRunningState();
  // With no running player, a tap anywhere on the item launches the player.
  if (!s.running) {
    s.link->LaunchPlayer(FALSE);
    return;
  }
  const ItemLayout& l = s.layout;
  bool takesSelection = false;
  // The tests run in this order: the time line toggles between elapsed and remaining time; the
  // strip left of the title takes the selection; the rest of the title line shows the player
  // without taking it; anything lower only takes the selection.
  if (PtInRect(&l.time, at)) {
    s.showRemaining = !s.showRemaining;
    RepaintBorderless();
    takesSelection = true;
  } else if (at.x < l.title.left) {
    takesSelection = true;
  } else if (at.y < l.title.bottom) {
    s.link->ShowPlayer();
  } else {
    takesSelection = true;
  }
  if (takesSelection) PostMessageW(s.today, TODAYM_TOOKSELECTION, reinterpret_cast<WPARAM>(s.item), 0);
  // The time test is repeated here, so a tap on a time line that lies left of the title toggles
  // the time and opens no menu.
  if (at.x < l.title.left && !PtInRect(&l.time, at)) ContextMenu(at);
}

void OnItemKey(WPARAM key) {
  ItemState& s = Item();
  // Arrow seeks act only while the seek bar holds the focus; arrows on a button do nothing here.
  if (!s.link || !s.seekBar || FocusedControl() != s.seekBar) return;
  if (key == VK_LEFT) SeekBy(-1);
  if (key == VK_RIGHT) SeekBy(1);
}

void OnItemCommand(int id) {
  ItemState& s = Item();
  if (!s.link) return;
  // Button ids run up from kFirstButtonId in the order back, play, pause, stop, next. Any other id
  // is ignored.
  switch (id - kFirstButtonId) {
    case 0: s.link->Back(); break;
    case 1: s.link->Play(); break;
    case 2: s.link->Pause(); break;
    case 3: s.link->StopPlayback(); break;
    case 4: s.link->Next(); break;
    default: break;
  }
}

void OnSeekBarScroll(WPARAM wParam, HWND bar) {
  ItemState& s = Item();
  if (!s.link || bar != s.seekBar) return;
  const int code = LOWORD(wParam);
  // Dragging the thumb seeks nothing until it is released. TB_THUMBPOSITION carries the release
  // point in its high word, and other codes read the bar's position after it has moved.
  if (code == TB_THUMBTRACK) return;
  const int seconds = code == TB_THUMBPOSITION ? HIWORD(wParam) : static_cast<int>(SendMessageW(bar, TBM_GETPOS, 0, 0));
  s.link->Seek(seconds);
}

void OnChildTookFocus(HWND child) {
  ItemState& s = Item();
  // The old focus is repainted before the index moves, so its frame is redrawn away from it.
  RepaintFocused();
  s.focus = FocusIndexOf(child);
  PostMessageW(s.today, TODAYM_TOOKSELECTION, reinterpret_cast<WPARAM>(s.item), 0);
}

LRESULT OnReceivedSelection() {
  ItemState& s = Item();
  s.selected = true;
  // An index left out of range by OnNavigation is brought back into 0..FocusCount()-1. Index 0
  // stands for the item itself (see OnAction).
  s.focus = std::clamp(s.focus, 0, FocusCount() - 1);
  RepaintFocused();
  InvalidateRect(s.item, nullptr, FALSE);
  return 1;
}

void OnLostSelection() {
  ItemState& s = Item();
  RepaintFocused();
  s.selected = false;
  InvalidateRect(s.item, nullptr, FALSE);
}

LRESULT OnNavigation(WPARAM key) {
  ItemState& s = Item();
  InvalidateRect(s.item, nullptr, FALSE);
  RepaintFocused();
  s.selected = true;
  HWND focused = FocusedControl();
  const bool onButton = focused && focused != s.seekBar;
  // This is the focus index of the back button: 2 when the seek bar takes index 1, otherwise 1.
  // Left and right stay within firstButton..firstButton+kButtonCount-1, so the row never hands the
  // focus on.
  const int firstButton = ReadShownParts().seek ? 2 : 1;
  switch (key) {
    case VK_UP: --s.focus; break;
    case VK_DOWN: ++s.focus; break;
    case VK_LEFT:
    case VK_RIGHT:
      if (focused && focused == s.seekBar) {
        OnItemKey(key);
      } else if (onButton && key == VK_LEFT && s.focus > firstButton) {
        --s.focus;
      } else if (onButton && key == VK_RIGHT && s.focus < firstButton + kButtonCount - 1) {
        ++s.focus;
      }
      break;
    default: break;
  }
  // 0 reports that up or down moved past the first or last control. The index stays out of range
  // until OnReceivedSelection clamps it.
  if (s.focus < 0 || s.focus >= FocusCount()) return 0;
  RepaintFocused();
  return 1;
}

void OnAction() {
  ItemState& s = Item();
  if (s.focus == 0) {
    // Focus 0 is acted on as a tap at the item's client origin, sent through the item's own button
    // messages.
    SendMessageW(s.item, WM_LBUTTONDOWN, 0, MAKELPARAM(0, 0));
    SendMessageW(s.item, WM_LBUTTONUP, 0, MAKELPARAM(0, 0));
    return;
  }
  HWND focused = FocusedControl();
  // On a button, BM_CLICK draws it pushed and sends its command; the seek bar has no action.
  if (focused && focused != s.seekBar) SendMessageW(focused, BM_CLICK, 0, 0);
}
