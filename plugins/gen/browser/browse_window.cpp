// The browse window's opening and its dialog procedure: set-up of the list and menu bar, the
// status line and its timers, the commands of the menu, the list's notifications and drawing,
// the Back key, and the navigation message that runs BrowserNavigate.
#include "plugins/gen/browser/browse_window.h"

#include <aygshell.h>
#include <commctrl.h>
#include <zbproc.h>

#include "core/interface/player_messages.h"
#include "plugins/gen/browser/browse_list.h"
#include "plugins/gen/browser/browser_handoff.h"
#include "plugins/gen/browser/browser_module.h"
#include "plugins/gen/browser/browser_navigation.h"
#include "plugins/gen/browser/browser_state.h"
#include "plugins/gen/browser/feed_list_store.h"
#include "plugins/gen/browser/page_transition.h"
#include "plugins/gen/podcast/podcast_handler.h"
#include "plugins/gen/player_window.h"
#include "plugins/uikit/dialog_kit.h"
#include "plugins/uikit/menu_bar.h"
#include "plugins/uikit/platform_probe.h"
#include "plugins/uikit/uberlist/uberlist.h"

namespace {

// Sent to the player's window as a press and then a release once the dialog has ended with
// kEndedPlaying.
constexpr WPARAM kPlayAction = 2;
// Posted from WM_INITDIALOG so that the first-fill timer starts even when no WM_WINDOWPOSCHANGED
// arrives after the dialog is shown.
constexpr UINT kShownMessage = WM_APP + 10;
constexpr DWORD kListStyle = UBERLIST_KEYWRAP | UBERLIST_MOVINGBAR | UBERLIST_CENTRE;
// Added to kListStyle only when BrowserTouchMode() holds, in InitBrowseWindow.
constexpr DWORD kTouchStyle = UBERLIST_FINGER | UBERLIST_JUMPBAR;
// Notification codes the list sends besides the standard list-view ones. OnListNotify handles
// them: an in-progress hold flips the mark, a cancelled press clears it, a completed hold
// enqueues, and a swipe posts Back.
constexpr UINT kHoldCompleted = 1000, kHoldInProgress = 1001, kSwipeBack = 1003, kPressCancelled = 1004;
// kMarkedState is flipped inside the kMarkMask bits of a row's state, leaving the other state bits
// alone.
constexpr UINT kMarkedState = 0x100, kMarkMask = 0xF00;

// Reset to its defaults by ShowBrowser before each dialog, so nothing carries over from an earlier
// run.
struct WindowState {
  // The item ShowBrowser obtained. It is passed to every BrowserNavigate and released after the
  // dialog returns.
  IMediaItem* context = nullptr;
  // Both WM_WINDOWPOSCHANGED and kShownMessage test this, so the first fill is scheduled only
  // once.
  bool shownOnce = false;
  // What UpdateStatusLine last decided. A change of it is what triggers a new layout.
  bool statusShown = false;
  // Set when Back is pressed at the home list. Closing waits for the key's release.
  bool backPressedAtHome = false;
  bool backHeld = false;  // the Back key's press came and its release not yet
  // Created in InitBrowseWindow and deleted on WM_DESTROY.
  HBRUSH background = nullptr;
};
WindowState g_window;

// Sent, not posted, so the navigation step has finished when this returns.
void Navigate(HWND dialog, WPARAM wParam, int action) { SendMessageW(dialog, kNavigateMessage, wParam, action); }

// Whether a control of the dialog is shown, also while the dialog itself is not yet.
bool Shown(HWND control) { return control && (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE); }

// Only the height is used, so the screen coordinates of GetWindowRect need no mapping.
int StatusLineHeight(HWND status) {
  RECT r{};
  GetWindowRect(status, &r);
  return r.bottom - r.top;
}

// Timer 1: the library's state in the status line, hidden when there is nothing to say.
void UpdateStatusLine(HWND dialog) {
  // Zeroed first, so a failed player call counts as zero.
  DWORD length = 0, progress = 0, valid = 0;
  CallBrowserPlayer(PLAYER_MSG_GET_PLAYLIST_LENGTH, nullptr, 0, &length, sizeof length);
  CallBrowserPlayer(PLAYER_MSG_GET_SCAN_PROGRESS, nullptr, 0, &progress, sizeof progress);
  CallBrowserPlayer(PLAYER_MSG_COUNT_VALID_ITEMS, nullptr, 0, &valid, sizeof valid);
  const PodcastLibraryStatus library = GetPodcastLibraryStatus();
  WCHAR text[260] = {};
  const bool debug = BrowserNumber(u"browserDebug", 0) != 0;
  // The first case that holds sets the text: not open, then updates suspended, then scanning. When
  // none holds the text stays empty and the line is hidden.
  if (library.notOpen) {
    wcscpy(text, u"The Library cannot be opened.");
  } else if (library.writeSuspended) {
    wcscpy(text, u"Library updates are disabled (out of storage space).");
  } else if (progress || valid) {
    if (!debug) {
      // For example, length 120 and valid 20 give "120 items found. 100 added."
      wsprintfW(text, u"%d items found. %d added.", static_cast<int>(length), static_cast<int>(length - valid));
    } else {
      // With no scan progress the current title is shown with length - valid. Otherwise the scan
      // folder is shown with the full length.
      const UINT message = progress == 0 ? PLAYER_MSG_GET_CURRENT_TITLE : PLAYER_MSG_GET_SCAN_FOLDER;
      wsprintfW(text, progress == 0 ? u"%d Updating: " : u"%d Found: ",
                static_cast<int>(progress == 0 ? length - valid : length));
      // The player hands over only a text that fits whole: a long title or folder is asked for
      // whole and cut to the rest of the line.
      static WCHAR appended[kPageChars];
      // Cleared so that a failed call appends nothing. The last character is forced to 0 after the
      // call.
      appended[0] = 0;
      CallBrowserPlayer(message, nullptr, 0, appended, sizeof appended);
      appended[kPageChars - 1] = 0;
      const size_t used = wcslen(text);
      // At most 259 - used characters are copied, and text was zeroed, so text[259] stays its
      // terminator. For example, with used 12 the copy can reach index 258.
      wcsncpy(text + used, appended, 259 - used);
    }
  }
  HWND status = GetDlgItem(dialog, kStatusLine);
  const bool show = text[0] != 0;
  if (show) {
    SetWindowTextW(status, text);
    // 32 pixels at 96 dpi, scaled to the device's dpiY. For example, dpiY 192 gives (6144 + 48) /
    // 96 = 64.
    const int tall = (Browser().dpiY * 32 + 48) / 96;
    if (debug && StatusLineHeight(status) < tall) {
      RECT r{};
      GetWindowRect(status, &r);
      MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
      // In debug the line becomes four times as tall and keeps its bottom edge. For example, a
      // 20-pixel line with its bottom at 300 becomes 80 pixels tall, from 220 to 300. Its height
      // then passes the tall test, so it grows once.
      MoveWindow(status, r.left, r.bottom - 4 * (r.bottom - r.top), r.right - r.left, 4 * (r.bottom - r.top), TRUE);
      // A line already shown takes its new height from the list.
      if (g_window.statusShown) LayOutBrowseWindow(dialog);
    }
  }
  // Layout is redone only when visibility changes, or above when a shown line grew.
  if (show != g_window.statusShown) {
    g_window.statusShown = show;
    ShowWindow(status, show ? SW_SHOWNA : SW_HIDE);
    LayOutBrowseWindow(dialog);
  }
}

void InitBrowseWindow(HWND dialog) {
  BrowserModule& b = Browser();
  // Set first: OnNavigate's repeat loop and ShowBrowser's guard both compare against b.dialog.
  b.dialog = dialog;
  SHINITDLGINFO init{SHIDIM_FLAGS, dialog, SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN |
                                                (IsSmartphonePlatform() ? 0u : static_cast<DWORD>(SHIDIF_DONEBUTTON))};
  InitDialogKit(&init);
  SHMENUBARINFO bar{};
  bar.cbSize = sizeof bar;
  bar.hwndParent = dialog;
  bar.nToolBarId = kBrowseMenu;
  bar.hInstRes = b.record->hDllInstance;
  if (CreateMenuBar(&bar) && bar.hwndMB)
    SendMessageW(bar.hwndMB, SHCMBM_OVERRIDEKEY, VK_TBACK, MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY));
  const bool touch = BrowserTouchMode();
  HWND list = RegisterUberList(GetDlgItem(dialog, kListControl), kListStyle | (touch ? kTouchStyle : 0));
  SubclassBrowseKeys(dialog);
  if (touch) {
    bool found = false;
    const std::u16string letters = BrowserText(u"BrowserIndices", &found);
    // Jump letters are set only when the BrowserIndices text exists.
    if (found) UberListSetJumpLetters(list, letters.c_str());
  }
  UberListSetImageList(list, b.smallIcons, LVSIL_SMALL);
  RECT client{};
  GetClientRect(dialog, &client);
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH;
  column.cx = 200;
  // Column 0, 200 pixels wide, shows the row text.
  UberListInsertColumn(list, 0, &column);
  column.cx = 0;
  // Column 1 has width 0. It holds values read back through RowColumn1, such as a link's source,
  // without showing them.
  UberListInsertColumn(list, 1, &column);
  UberListSetBkColor(list, b.normalBack);
  UberListSetHighlight(list, b.selectedText, b.selectedBack, nullptr);
  if (b.normalText == GetSysColor(COLOR_WINDOWTEXT) && b.normalBack == GetSysColor(COLOR_WINDOW))
    UberListSetStyle(list, UberListGetStyle(list));
  g_window.background = CreateSolidBrush(b.normalBack);
  g_window.statusShown = false;
  // Both are hidden, so the first layout gives the list the whole client area. UpdateStatusLine
  // then shows the status line if it has text.
  ShowWindow(GetDlgItem(dialog, kStatusLine), SW_HIDE);
  ShowWindow(GetDlgItem(dialog, kSearchField), SW_HIDE);
  UpdateStatusLine(dialog);
  // Repeats every second through WM_TIMER.
  SetTimer(dialog, kTimerStatus, 1000, nullptr);
  LayOutBrowseWindow(dialog);
  // WM_INITDIALOG returns FALSE, so this focus stays.
  SetFocus(list);
}

void OnCommand(HWND dialog, WPARAM wParam, LPARAM lParam) {
  BrowserNavigation& n = Navigation();
  BrowserModule& b = Browser();
  switch (LOWORD(wParam)) {
    case kCommandPlay:
      MarkStepAsCommand();
      Navigate(dialog, 0, kActionPlay);
      return;
    case kCommandEnqueue:
      MarkStepAsCommand();
      Navigate(dialog, 0, kActionEnqueue);
      return;
    case kCommandDelete:
      MarkStepAsCommand();
      Navigate(dialog, 0, kActionDelete);
      return;
    case kCommandBack:
      // Taking two off and refreshing moves up one level, just as Home sets -1 to land on the home
      // list at depth 0. For example, depth 3 becomes 1 before the refresh.
      if (n.depth > 0) {
        // On an empty list the appended row becomes selected and, with its empty text, marked 1.
        // The refresh then has a selected row.
        if (SelectedRow() < 0) AppendRow(u"", 0);
        n.depth -= 2;
        Navigate(dialog, 0, kActionRefresh);
      } else {
        // At the home list Back closes the browser.
        EndDialog(dialog, IDCANCEL);
      }
      return;
    case kCommandHome:
      n.depth = -1;
      Navigate(dialog, 0, kActionRefresh);
      return;
    case kCommandAddToGuide: {
      const int row = SelectedRow();
      if (row < 0) return;
      // The hidden column is cut to kPageChars and the text to kValueChars. The list is then saved
      // at once.
      b.favorites.push_back({RowColumn1(row).substr(0, kPageChars), RowText(row).substr(0, kValueChars)});
      StoreFeedList(u"favorite_feeds", b.favorites);
      return;
    }
    case kCommandMoveTo: {
      const int row = SelectedRow();
      // Only a row inside the feed range qualifies. The index counts from feedFirst and is checked
      // again against the source list.
      if (!n.feedList || row < n.feedFirst || row > n.feedLast) return;
      // The home row the feed list was opened from decides the direction of the move.
      const bool fromPodcasts = n.homeRow == PodcastsRow();
      auto& from = fromPodcasts ? b.podcasts : b.favorites;
      auto& to = fromPodcasts ? b.favorites : b.podcasts;
      const size_t index = static_cast<size_t>(row - n.feedFirst);
      if (index >= from.size()) return;
      to.push_back(from[index]);
      StoreFeedList(u"podcast_feeds", b.podcasts);
      StoreFeedList(u"favorite_feeds", b.favorites);
      MarkStepAsCommand();
      // The entry has been copied into the other list and both lists saved. The delete action,
      // told not to ask, then removes the row from the list it came from.
      Navigate(dialog, kDeleteWithoutAsking, kActionDelete);
      return;
    }
    case kCommandDone:
      EndDialog(dialog, IDCANCEL);
      return;
    case IDOK:
      // On a smartphone OK opens the selected row. Elsewhere it closes the dialog with IDOK.
      if (IsSmartphonePlatform()) Navigate(dialog, 0, kActionOpen);
      else EndDialog(dialog, IDOK);
      return;
    case kCommandGuideRefresh: {
      // Ignored while OnNavigate's step runs, since n.busy counts it.
      if (n.busy) return;
      EnterCriticalSection(&b.guideLock);
      // lParam 1, or lParam 0 below depth 1, returns to the home list. Otherwise, on a page whose
      // homeRow lies past BrowserRowCount() + 1, taking one off makes the refresh rebuild the same
      // level. The change is made under the lock OnNavigate holds.
      if (lParam == 1 || (lParam == 0 && n.depth < 1)) n.depth = -1;
      else if (n.page && n.homeRow > BrowserRowCount() + 1) n.depth -= 1;
      LeaveCriticalSection(&b.guideLock);
      MarkStepAsCommand();
      Navigate(dialog, 0, kActionRefresh);
      return;
    }
  }
  if (LOWORD(wParam) == kSearchField && HIWORD(wParam) == EN_CHANGE) {
    WCHAR text[261] = {};
    GetDlgItemTextW(dialog, kSearchField, text, 261);
    // Each change restarts the 250 ms wait, so the search runs only once typing pauses.
    KillTimer(dialog, kTimerSearch);
    if (text[0]) {
      // Every text is searched once the typing rests: in Japanese or Chinese one character is
      // already a word, and a key typed meanwhile still cuts the search short.
      SetBrowserText(u"smatch", text);
      SetTimer(dialog, kTimerSearch, 250, nullptr);
    } else if (SearchFieldShown(dialog)) {
      // An emptied field shows no results, not those of the text it held.
      MarkStepAsCommand();
      Navigate(dialog, 0, kActionRefresh);
    }
  }
}

void OnInitMenuPopup(HMENU menu) {
  const BrowserNavigation& n = Navigation();
  const int row = SelectedRow();
  // A feed row lies between feedFirst and feedLast inclusive.
  const bool inFeeds = row >= 0 && row >= n.feedFirst && row <= n.feedLast;
  const bool item = row >= 0 && n.itemList;
  // Delete is enabled on any row of an item list or on a feed row.
  EnableMenuItem(menu, kCommandDelete, MF_BYCOMMAND | (item || inFeeds ? MF_ENABLED : MF_GRAYED));
  EnableMenuItem(menu, kCommandAddToGuide, MF_BYCOMMAND | (n.page ? MF_ENABLED : MF_GRAYED));
  const bool move = n.feedList && inFeeds;
  // The label names the list the entry would move to.
  ModifyMenuW(menu, kCommandMoveTo, MF_BYCOMMAND | MF_STRING | (move ? MF_ENABLED : MF_GRAYED), kCommandMoveTo,
              n.homeRow == PodcastsRow() ? u"Move To Guide" : u"Move To Podcasts");
}

LRESULT OnCustomDraw(NMLVCUSTOMDRAW* draw) {
  const BrowserModule& b = Browser();
  const BrowserNavigation& n = Navigation();
  if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
    if (RowCount() == 0) {
      // emptyText wins when set. Otherwise the first fill's loading = 2 turns "Loading..." into
      // "No Results".
      const std::u16string text = !n.emptyText.empty() ? n.emptyText : n.loading < 2 ? u"Loading..." : u"No Results";
      // In the middle of the whole list: the rectangle given is only the band painted now, and
      // a band painted on its own would hold the text a second time.
      RECT area{};
      GetClientRect(draw->nmcd.hdr.hwndFrom, &area);
      SetTextColor(draw->nmcd.hdc, b.normalText);
      SetBkMode(draw->nmcd.hdc, TRANSPARENT);
      // The text is inset by 8 pixels and measured with DT_CALCRECT, then moved down by half the
      // spare height. For example, in an area 284 tall, text 32 tall is moved down 126.
      InflateRect(&area, -8, -8);
      RECT measure = area;
      DrawTextW(draw->nmcd.hdc, text.c_str(), -1, &measure, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
      OffsetRect(&area, 0, (area.bottom - area.top - (measure.bottom - measure.top)) / 2);
      DrawTextW(draw->nmcd.hdc, text.c_str(), -1, &area, DT_CENTER | DT_WORDBREAK);
    }
    // Item notifications are still asked for when rows exist.
    return CDRF_NOTIFYITEMDRAW;
  }
  if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
    const bool selected = draw->nmcd.uItemState & CDIS_SELECTED;
    draw->clrText = selected ? b.selectedText : b.normalText;
    draw->clrTextBk = selected ? b.selectedBack : b.normalBack;
    // Empty texts stand for the special rows, whose names are drawn over the empty text.
    const int row = static_cast<int>(draw->nmcd.dwItemSpec);
    // Only rows with empty text get a post-paint, where their label is drawn.
    if (row < RowCount() && RowText(row).empty()) return CDRF_NOTIFYPOSTPAINT;
    return CDRF_DODEFAULT;
  }
  if (draw->nmcd.dwDrawStage == CDDS_ITEMPOSTPAINT) {
    const int row = static_cast<int>(draw->nmcd.dwItemSpec);
    const LPARAM mark = RowMark(row);
    // The shuffle mark shows "Shuffle All". kMarkAll and kMarkSingle both show "All". Any other
    // mark shows "Unknown".
    const WCHAR* shown = mark == kMarkShuffle                       ? u"Shuffle All"
                         : mark == kMarkAll || mark == kMarkSingle ? u"All"
                                                                    : u"Unknown";
    // A transparent background keeps the row colours just painted, and the old mode is put back
    // afterwards.
    const int oldMode = SetBkMode(draw->nmcd.hdc, TRANSPARENT);
    RECT text = draw->nmcd.rc;
    DrawTextW(draw->nmcd.hdc, shown, -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SetBkMode(draw->nmcd.hdc, oldMode);
  }
  return CDRF_DODEFAULT;
}

LRESULT OnListNotify(HWND dialog, NMHDR* header) {
  HWND list = BrowseList();
  switch (header->code) {
    case LVN_ITEMACTIVATE:
      // An iItem below 0 is an activation that hit no row.
      if (reinterpret_cast<NMITEMACTIVATE*>(header)->iItem >= 0) Navigate(dialog, 0, kActionOpen);
      return 0;
    case LVN_KEYDOWN: {
      const WORD key = reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey;
      if (key == VK_RIGHT) {
        Navigate(dialog, 0, kActionOpen);
        return 1;
      }
      if (key == VK_LEFT) {
        // Left goes through the same Back command as the menu, so depth and closing behave alike.
        SendMessageW(dialog, WM_COMMAND, kCommandBack, 0);
        return 1;
      }
      return 0;
    }
    case kHoldInProgress: {
      const int row = SelectedRow();
      if (row >= 0) {
        // The XOR flips the mark on each in-progress notification, and UpdateWindow paints it at
        // once.
        UberListSetItemState(list, row, UberListGetItemState(list, row, kMarkMask) ^ kMarkedState, kMarkMask);
        UpdateWindow(list);
      }
      return 0;
    }
    case kPressCancelled:
      if (SelectedRow() >= 0) UberListSetItemState(list, SelectedRow(), 0, kMarkMask);
      return 0;
    case kHoldCompleted:
      SendMessageW(dialog, WM_COMMAND, kCommandEnqueue, 0);
      return 0;
    case kSwipeBack:
      // Posted, so Back runs after the list's notification has returned.
      PostMessageW(dialog, WM_COMMAND, kCommandBack, 0);
      return 0;
    case LVN_GETDISPINFOW: {
      auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
      // Only the image is supplied here. RequestThumbnail answers the icon to draw until the
      // loader's kThumbnailReady arrives.
      if (info->item.mask & LVIF_IMAGE) info->item.iImage = RequestThumbnail(info->item.iItem);
      return 0;
    }
    case NM_CUSTOMDRAW:
      return OnCustomDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(header));
  }
  return 0;
}

// The navigation message: one step, and again while it lands on a level of a single value.
LRESULT OnNavigate(HWND dialog, WPARAM wParam, int action) {
  BrowserNavigation& n = Navigation();
  BrowserModule& b = Browser();
  // The first fill paints the dialog before the step, which may take a while.
  if (wParam == kFirstFill) UpdateWindow(dialog);
  EnterCriticalSection(&b.guideLock);
  // The lock and the busy count cover the whole step, repeats included. kCommandGuideRefresh
  // refuses to run while busy is set.
  InterlockedIncrement(&n.busy);
  const int depthBefore = n.depth;
  const int homeBefore = n.homeRow;
  // A running transition is ended and the current look captured before the list changes.
  EndPageTransition(dialog);
  TakeSnapshot(dialog);
  LRESULT answer = BrowserNavigate(g_window.context, dialog, wParam, action);
  // A level whose first row is marked single is not kept: Open opens it in turn, and Refresh takes
  // two off to pass it going up. The loop stops at the depth bounds, or once WM_DESTROY has
  // cleared Browser().dialog.
  while ((action == kActionOpen || action == kActionRefresh) && RowCount() > 0 && RowMark(0) == kMarkSingle &&
         n.depth > 0 && n.depth <= kMaxDepth && Browser().dialog == dialog) {
    TakeSnapshot(dialog);
    if (action == kActionRefresh) n.depth -= 2;
    answer = BrowserNavigate(g_window.context, dialog, wParam, action);
  }
  InterlockedDecrement(&n.busy);
  LeaveCriticalSection(&b.guideLock);
  // Thumbnails are requested only after the lock is released.
  if (n.albumLevel) ThumbnailListReady();
  // These home rows follow the home list's own rows and the guide. For example, with 5 rows and 2
  // guide entries, search is row 9 and now playing is row 10. Leaving search or landing on now
  // playing gets no transition, and neither does the first fill.
  const bool searchBefore = depthBefore >= 0 && homeBefore == BrowserRowCount() + 2 + static_cast<int>(b.guide.size());
  const bool nowPlaying = n.depth >= 0 && n.homeRow == BrowserRowCount() + 3 + static_cast<int>(b.guide.size());
  StartPageTransition(dialog, wParam != kFirstFill && !n.noTransition && !searchBefore && !nowPlaying, action == kActionRefresh);
  return answer;
}

void OnHotKey(HWND dialog, LPARAM lParam) {
  if (HIWORD(lParam) != VK_ESCAPE) return;
  // 0x1000 is the MOD_KEYUP bit of a hot key's modifiers: set on release.
  const bool release = (LOWORD(lParam) & 0x1000) != 0;
  // In the search field the key goes on to the field. Only the held state is kept.
  if (GetFocus() == GetDlgItem(dialog, kSearchField)) {
    if (release) g_window.backHeld = false;
    SendBackToFocusWindow(WM_HOTKEY, 0, lParam);
    return;
  }
  // Holding Back at depth 2 sends Back on the press and on the first repeat; the next repeat, now
  // at depth 0, is dropped. A fresh press at home only arms backPressedAtHome, and its release
  // sends the Back that closes.
  if (!release) {
    // A held key repeats its press: it goes back a level each time but never closes the window,
    // which takes a press of its own at the home list.
    const bool repeat = g_window.backHeld;
    g_window.backHeld = true;
    if (repeat && Navigation().depth < 1) return;
    g_window.backPressedAtHome = !repeat && Navigation().depth < 1;
    if (!g_window.backPressedAtHome) SendMessageW(dialog, WM_COMMAND, kCommandBack, 0);
  } else {
    g_window.backHeld = false;
    if (!g_window.backPressedAtHome) return;
    g_window.backPressedAtHome = false;
    SendMessageW(dialog, WM_COMMAND, kCommandBack, 0);
  }
}

INT_PTR CALLBACK BrowseDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  BrowserNavigation& n = Navigation();
  switch (message) {
    case WM_INITDIALOG:
      InitBrowseWindow(dialog);
      // The modal loop takes this once the dialog is up, also where no position change is told.
      PostMessageW(dialog, kShownMessage, 0, 0);
      // FALSE keeps the focus InitBrowseWindow gave the list.
      return FALSE;
    case WM_WINDOWPOSCHANGED:
    case kShownMessage:
      if (!g_window.shownOnce && IsWindowVisible(dialog)) {
        g_window.shownOnce = true;
        // The first fill waits 200 ms after the dialog becomes visible.
        SetTimer(dialog, kTimerFirstFill, 200, nullptr);
      }
      break;
    case WM_TIMER:
      switch (wParam) {
        case kTimerFirstFill:
          KillTimer(dialog, kTimerFirstFill);
          n.loading = 2;
          // One is taken off so the refresh builds the level the navigation starts at. kFirstFill
          // makes OnNavigate paint first and skip the transition.
          n.depth -= 1;
          PostMessageW(dialog, kNavigateMessage, kFirstFill, kActionRefresh);
          break;
        case kTimerStatus:
          UpdateStatusLine(dialog);
          break;
        case kTimerAddedMessage:
          KillTimer(dialog, kTimerAddedMessage);
          ShowWindow(GetDlgItem(dialog, kStatusLine), SW_HIDE);
          g_window.statusShown = false;
          LayOutBrowseWindow(dialog);
          // Status updates resume. ShowAddedMessage had stopped them so its text could stay for
          // its two seconds.
          SetTimer(dialog, kTimerStatus, 1000, nullptr);
          break;
        case kTimerSearch:
          KillTimer(dialog, kTimerSearch);
          // The search runs only if the field is still shown when the wait ends.
          if (SearchFieldShown(dialog)) {
            MarkStepAsCommand();
            Navigate(dialog, 0, kActionRefresh);
          }
          break;
        case kTimerTransition:
          StepPageTransition(dialog);
          break;
      }
      return TRUE;
    case WM_COMMAND:
      OnCommand(dialog, wParam, lParam);
      return TRUE;
    case WM_INITMENUPOPUP:
      OnInitMenuPopup(reinterpret_cast<HMENU>(wParam));
      return TRUE;
    case WM_HOTKEY:
      OnHotKey(dialog, lParam);
      return TRUE;
    case WM_NOTIFY:
      if (reinterpret_cast<NMHDR*>(lParam)->idFrom == kListControl) {
        // A dialog procedure returns its notification result through DWL_MSGRESULT while answering
        // TRUE.
        SetWindowLongW(dialog, DWL_MSGRESULT, static_cast<LONG>(OnListNotify(dialog, reinterpret_cast<NMHDR*>(lParam))));
        return TRUE;
      }
      break;
    case kNavigateMessage:
      SetWindowLongW(dialog, DWL_MSGRESULT, static_cast<LONG>(OnNavigate(dialog, wParam, static_cast<int>(lParam))));
      return TRUE;
    case kThumbnailIcon:
      SetWindowLongW(dialog, DWL_MSGRESULT, AddThumbnailIcon(reinterpret_cast<HICON>(wParam)));
      return TRUE;
    case kThumbnailsWanted:
    case kThumbnailBatchDone:
      // For kThumbnailBatchDone, wParam is the batch's last row, and the next request starts after
      // it.
      if (n.albumLevel) QueueMissingThumbnails(BrowseList(), message == kThumbnailsWanted, static_cast<int>(wParam));
      return TRUE;
    case kThumbnailReady: {
      const int row = static_cast<int>(wParam);
      // A row past the current count, or a list no longer at album level, gets no image.
      if (row < RowCount() && n.albumLevel) {
        LVITEMW item{};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        item.iImage = static_cast<int>(lParam);
        UberListSetItem(BrowseList(), &item);
        UberListRedrawItems(BrowseList(), row, row);
      }
      return TRUE;
    }
    case WM_SIZE:
      LayOutBrowseWindow(dialog);
      return TRUE;
    case WM_CTLCOLORSTATIC:
      break;
    case WM_DESTROY:
      // Clearing Browser().dialog lets ShowBrowser open the window again and stops OnNavigate's
      // repeat loop.
      KillTimer(dialog, kTimerStatus);
      EndPageTransition(dialog);
      if (g_window.background) DeleteObject(g_window.background);
      g_window.background = nullptr;
      Browser().dialog = nullptr;
      break;
  }
  return FALSE;
}

}  // namespace

// Lays out from the bottom up: the status line at the bottom, the search field above it, and the
// list filling the rest. For example, a client 320 tall with a status line of 20 and a field of 24
// puts the status line at 300, the field at 276, and the list from 0 to 276.
void LayOutBrowseWindow(HWND dialog) {
  RECT client{};
  GetClientRect(dialog, &client);
  int bottom = client.bottom;
  HWND status = GetDlgItem(dialog, kStatusLine);
  if (Shown(status)) {
    const int height = StatusLineHeight(status);
    bottom -= height;
    MoveWindow(status, 0, bottom, client.right, height, TRUE);
  }
  HWND search = GetDlgItem(dialog, kSearchField);
  if (Shown(search)) {
    RECT r{};
    GetWindowRect(search, &r);
    const int height = r.bottom - r.top;
    bottom -= height;
    MoveWindow(search, 0, bottom, client.right, height, TRUE);
  }
  MoveWindow(GetDlgItem(dialog, kListControl), 0, 0, client.right, bottom, TRUE);
}

// The home list is depth 0. Home and the first fill reach it by a refresh from -1.
bool HomeListShown() { return Navigation().depth == 0; }

void SetInputPanel(HWND window, bool up) {
  typedef BOOL (*SipPreferenceFn)(HWND, SIPSTATE);
  // Looked up once per process. Without the export, the call does nothing.
  static const SipPreferenceFn prefer = [] {
    HMODULE shell = LoadLibraryW(u"aygshell.dll");
    return shell ? ProcAs<SipPreferenceFn>(GetProcAddressW(shell, u"SHSipPreference")) : nullptr;
  }();
  if (prefer) prefer(window, up ? SIP_UP : SIP_DOWN);
}

void ShowSearchField(HWND dialog, bool shown) {
  HWND field = GetDlgItem(dialog, kSearchField);
  // Nothing happens when the field is missing or already in the state asked for.
  if (!field || Shown(field) == shown) return;
  ShowWindow(field, shown ? SW_SHOW : SW_HIDE);
  SetInputPanel(dialog, shown);
  LayOutBrowseWindow(dialog);
  if (shown) SetFocus(field);
}

bool SearchFieldShown(HWND dialog) { return Shown(GetDlgItem(dialog, kSearchField)); }

INT_PTR ShowBrowser(HWND parent) {
  BrowserModule& b = Browser();
  // Returns 0 without opening when a browse window is already up or the module has no record.
  if (b.dialog || !b.record) return 0;
  ComputeListColors();
  IMediaItem* context = nullptr;
  DWORD first = 0;
  // Asks for playlist entry 0 as the context item.
  CallBrowserPlayer(PLAYER_MSG_GET_PLAYLIST_ITEM, &first, sizeof first, &context, sizeof context);
  // An empty playlist is when Browse is wanted most: the library's own empty item names the tags.
  if (!context) CallBrowserPlayer(PLAYER_MSG_CREATE_QUERY_ITEM, nullptr, 0, &context, sizeof context);
  if (!context) return 0;
  WCHAR title[101] = {};
  GetWindowTextW(parent, title, 101);
  CallBrowserPlayer(PLAYER_MSG_BEFORE_MODAL_DIALOG, nullptr, 0, nullptr, 0);
  ResetNavigation();
  // Both the navigation and the window state start fresh for each run.
  g_window = WindowState{};
  g_window.context = context;
  const INT_PTR result =
      DialogBoxParamW(b.record->hDllInstance, MAKEINTRESOURCEW(kBrowseDialog), parent, BrowseDialogProc, 0);
  g_window.context = nullptr;
  // The one reference ShowBrowser received is released after the dialog.
  context->Release();
  StopThumbnailLoader();
  SetWindowTextW(parent, title);
  SetForegroundWindow(parent);
  // A list handed over for playing is started here with a press and then a release of the play
  // action.
  if (result == kEndedPlaying) {
    UpdateWindow(parent);
    SendMessageW(parent, WM_ZB_COMMAND, kPlayAction, ZB_CMDSRC_PRESS);
    SendMessageW(parent, WM_ZB_COMMAND, kPlayAction, ZB_CMDSRC_RELEASE);
  }
  return result;
}
