// The "Plugins" page: the general-purpose and decoder plug-in modules, each with a menu to run
// its configuration or about box, and, when the updater offers its service, an "update now" link
// that sends the inventory to the update check and reports what it found.
#include <commctrl.h>
#include <prsht.h>

#include <vector>

#include "core/interface/plugin_updater.h"
#include "core/modules/module_lists.h"
#include "core/player/player_core.h"
#include "plugins/uikit/dialog_kit.h"
#include "settingsui/options/options_pages.h"
#include "settingsui/options/options_sheet.h"
#include "settingsui/options/page_kit.h"
#include "settingsui/options/plugin_inventory.h"

namespace {

// kHeading matches controls given id -1 in the template; it is checked in both its -1 and its
// 16-bit 0xFFFF forms in Init.
constexpr int kHeading = -1, kLink = 1044, kList = 1023;
constexpr int kConfigure = 1, kAbout = 2;
constexpr UINT kQueryService = 4367;
constexpr LPCWSTR kStatusTexts[] = {
    u"There was an error while retrieving updates.",
    u"No updates were found.",
    u"Updates were installed. No restart is necessary.",
    u"Updates were installed. Restart Zonbrel for the updates to take effect.",
    u"A Zonbrel update is available. Visit http://www.kestrane.com/zonbrel for download and installation instructions.",
};

// One state shared by the page: the updater reference taken in Init and released on WM_DESTROY,
// the flag that an OK came from the list, and the link's original window procedure.
struct PluginsPageState {
  IPluginUpdater* updater = nullptr;
  bool listTookOk = false;
  WNDPROC linkPrevious = nullptr;
};
PluginsPageState g_plugins;

LRESULT CALLBACK LinkProc(HWND link, UINT message, WPARAM wParam, LPARAM lParam) {
  // Claims Enter for the link, so that Enter clicks the link instead of going to the sheet's
  // default button.
  if (message == WM_GETDLGCODE && wParam == VK_RETURN) return DLGC_WANTALLKEYS;
  return CallWindowProcW(g_plugins.linkPrevious, link, message, wParam, lParam);
}

template <class Record>
void AddEntries(HWND list, const std::vector<Record*>& records, bool skipProgram) {
  // Indices count runs of one library in a row. Records a.dll, a.dll, b.dll get 0, 1, 0; skipped
  // records do not break a run, and each call starts afresh.
  std::u16string previous;
  int index = -1;
  for (Record* r : records) {
    if (!r || (skipProgram && IsProgramModule(r->hDllInstance))) continue;
    const ModuleEntry e = MakeModuleEntry(r, previous, index);
    previous = e.file, index = e.index;
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = ListView_GetItemCount(list);
    item.pszText = const_cast<LPWSTR>(e.text.c_str());
    // The index within the library is kept as item data; Activate pairs it with the bracketed file
    // name to find the record again.
    item.lParam = e.index;
    ListView_InsertItem(list, &item);
  }
}

// The index-th module (in list order) whose library file is `file`.
template <class Record>
Record* FindModule(const std::vector<Record*>& records, const std::u16string& file, int index) {
  // Matches are counted across the whole list, case-insensitively. Null is returned when fewer
  // than index+1 records share the file.
  int count = 0;
  for (Record* r : records) {
    if (!r || _wcsicmp(ModuleFileName(r->hDllInstance).c_str(), file.c_str()) != 0) continue;
    if (count++ == index) return r;
  }
  return nullptr;
}

template <class Record>
bool RunModule(Record* r, int command, HWND page) {
  // Returns true whenever a record was found, even one with no handler for the command. Activate
  // therefore only searches the decoder list when the general list had no match.
  if (!r) return false;
  void (*fn)(HWND) = command == kConfigure ? r->Config : r->About;
  if (fn) fn(page);
  return true;
}

void Activate(HWND page, int row, POINT screen) {
  HWND list = GetDlgItem(page, kList);
  WCHAR text[600] = {};
  ListView_GetItemText(list, row, 0, text, 599);
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  ListView_GetItem(list, &item);
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, kConfigure, u"Configure");
  AppendMenuW(menu, MF_STRING, kAbout, u"About");
  const int command = TrackPopupMenu(menu, TPM_RETURNCMD, screen.x, screen.y, 0, page, nullptr);
  DestroyMenu(menu);
  if (command == kConfigure || command == kAbout) {
    // The entry text is "description [file]", so the last bracket pair gives the library file
    // name.
    const std::u16string file = BracketedName(text);
    const int index = static_cast<int>(item.lParam);
    if (!RunModule(FindModule(GenList().Snapshot(), file, index), command, page))
      RunModule(FindModule(DecoderList().Snapshot(), file, index), command, page);
  }
  // Passing TRUE makes wParam the window to focus, so focus returns to the list after the menu.
  SendMessageW(page, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(list), TRUE);
}

void RunUpdate(HWND page) {
  if (!g_plugins.updater) return;
  if (MessageBoxW(page,
                  u"Zonbrel will now connect to the Kestrane website and look for updates to the software. No private "
                  u"information is shared. Standard data rates apply. Continue?",
                  u"Zonbrel", MB_YESNO) != IDYES)
    return;
  BSTR inventory = BuildPluginInventory();
  if (!inventory) return;
  // Only statuses 0 to 4 index kStatusTexts. A failed call or an out-of-range status shows no
  // message; the inventory is freed on every path after it was built.
  int status = 1;
  if (SUCCEEDED(g_plugins.updater->RunUpdateCheck(page, 1, inventory, &status)) && status >= 0 && status <= 4)
    MessageBoxW(page, kStatusTexts[status], u"Zonbrel", MB_OK);
  SysFreeString(inventory);
}

void DrawLink(HWND page, DRAWITEMSTRUCT* draw) {
  FillRect(draw->hDC, &draw->rcItem, GetSysColorBrush(COLOR_WINDOW));
  const std::u16string text = ControlText(page, kLink);
  // The text is split at the first '[' and the first ']'. Without such a pair only the background
  // is painted.
  const size_t open = text.find(u'['), close = text.find(u']');
  if (open == std::u16string::npos || close == std::u16string::npos || close < open) return;
  const std::u16string parts[3] = {text.substr(0, open), text.substr(open + 1, close - open - 1), text.substr(close + 1)};
  HFONT font = reinterpret_cast<HFONT>(SendDlgItemMessageW(page, kList, WM_GETFONT, 0, 0));
  LOGFONTW lf{};
  GetObjectW(font ? font : GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
  lf.lfUnderline = TRUE;
  // An underlined copy of the list's font marks the middle part; it is created per draw and
  // deleted at the end.
  HFONT underlined = CreateFontIndirectW(&lf);
  SetBkMode(draw->hDC, TRANSPARENT);
  int x = draw->rcItem.left;
  for (int i = 0; i < 3; ++i) {
    HGDIOBJ old = SelectObject(draw->hDC, i == 1 ? underlined : (font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT)));
    SetTextColor(draw->hDC, GetSysColor(i == 1 ? COLOR_ACTIVECAPTION : 26));
    RECT r{x, draw->rcItem.top, draw->rcItem.right, draw->rcItem.bottom};
    // DT_CALCRECT shrinks r to the part's text. The bottom is then restored so that DT_VCENTER
    // centres the part in the full item height, and r.right becomes the start of the next part.
    DrawTextW(draw->hDC, parts[i].c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    r.bottom = draw->rcItem.bottom;
    DrawTextW(draw->hDC, parts[i].c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // The focus rectangle surrounds only the bracketed part.
    if (i == 1 && (draw->itemState & ODS_FOCUS)) DrawFocusRect(draw->hDC, &r);
    SelectObject(draw->hDC, old);
    x = r.right;
  }
  DeleteObject(underlined);
}

// The column fills the list less its bar, and is wider where an entry needs it: the list then
// scrolls across to show the whole text.
void FitColumn(HWND list, int width) {
  ListView_SetColumnWidth(list, 0, LVSCW_AUTOSIZE);
  if (ListView_GetColumnWidth(list, 0) < width) ListView_SetColumnWidth(list, 0, width);
}

void Init(HWND page) {
  CenterPageInParent(page);
  HWND list = GetDlgItem(page, kList);
  ListView_SetExtendedListViewStyle(list, 0x20000040);
  HWND link = GetDlgItem(page, kLink);
  g_plugins.linkPrevious = reinterpret_cast<WNDPROC>(SetWindowLongW(link, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(LinkProc)));
  SubclassListViewKeys(list);
  RECT client{};
  GetClientRect(list, &client);
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH;
  // The column starts at the list's width less a vertical bar, so no horizontal bar appears when
  // the list scrolls vertically.
  column.cx = client.right - GetSystemMetrics(SM_CXVSCROLL);
  ListView_InsertColumn(list, 0, &column);
  AddEntries(list, GenList().Snapshot(), false);
  // General-purpose modules come first, all of them; decoders follow, without the program's own.
  AddEntries(list, DecoderList().Snapshot(), true);
  FitColumn(list, column.cx);
  g_plugins.updater = nullptr;
  if (CPlayerCore* core = PeekPlayerCore()) {
    GUID service = SERVICE_UPDATER;
    void* out = nullptr;
    // The core writes the service's interface pointer into `out`. The link is shown only when one
    // comes back, and the page then holds that reference until WM_DESTROY.
    core->HandleMessage(kQueryService, &service, sizeof service, &out, sizeof out);
    g_plugins.updater = static_cast<IPluginUpdater*>(out);
  }
  if (g_plugins.updater) {
    ShowWindow(link, SW_SHOW);
    // Controls with id -1 may be reported as -1 or as 0xFFFF, so both forms are hidden.
    for (HWND c = GetWindow(page, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
      if (GetDlgCtrlID(c) == (kHeading & 0xFFFF) || GetDlgCtrlID(c) == kHeading) ShowWindow(c, SW_HIDE);
  }
  g_plugins.listTookOk = false;
}

LRESULT OnNotify(HWND page, NMHDR* header) {
  HWND list = GetDlgItem(page, kList);
  // Enter on the list is turned into the same LVN_ITEMACTIVATE a click sends, anchored at the
  // row's top-left corner. The popup menu then opens at the row.
  if (header->hwndFrom == list && header->code == static_cast<UINT>(LVN_KEYDOWN) &&
      reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey == VK_RETURN) {
    const int row = ListView_GetNextItem(list, -1, LVNI_FOCUSED);
    if (row < 0) return 0;
    RECT r{};
    ListView_GetItemRect(list, row, &r, LVIR_BOUNDS);
    NMITEMACTIVATE activate{};
    activate.hdr = NMHDR{list, static_cast<UINT_PTR>(kList), static_cast<UINT>(LVN_ITEMACTIVATE)};
    activate.iItem = row;
    activate.ptAction = POINT{r.left, r.top};
    SendMessageW(page, WM_NOTIFY, kList, reinterpret_cast<LPARAM>(&activate));
    return 1;
  }
  if (header->hwndFrom == list && header->code == static_cast<UINT>(LVN_ITEMACTIVATE)) {
    auto* activate = reinterpret_cast<NMITEMACTIVATE*>(header);
    if (activate->iItem < 0) return 0;
    POINT screen = activate->ptAction;
    ClientToScreen(list, &screen);
    Activate(page, activate->iItem, screen);
    return 0;
  }
  switch (header->code) {
    // A TRUE result keeps the page active. After an OK that came from the list, the sheet
    // therefore stays open once, and the flag is cleared each time.
    case PSN_KILLACTIVE: {
      const bool took = g_plugins.listTookOk;
      g_plugins.listTookOk = false;
      return took;
    }
    case PSN_APPLY: return PageVetoApply(page) ? PSNRET_INVALID_NOCHANGEPAGE : PSNRET_NOERROR;
    default: return 0;
  }
}

}  // namespace

INT_PTR CALLBACK PluginsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: Init(page); return TRUE;
    case WM_SIZE: {
      HWND list = GetDlgItem(page, kList);
      RECT client{}, r{};
      GetClientRect(page, &client);
      GetWindowRect(list, &r);
      MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
      // The list keeps its left offset as the margin on the right and at the foot. For example, in
      // a 240×300 client, a list at left 6 and top 40 gets 228×254.
      const int width = client.right - 2 * r.left;
      MoveWindow(list, r.left, r.top, width, client.bottom - r.left - r.top, TRUE);
      FitColumn(list, width - GetSystemMetrics(SM_CXVSCROLL));
      return TRUE;
    }
    case WM_DRAWITEM:
      if (wParam == kLink) {
        DrawLink(page, reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        SetWindowLongW(page, DWL_MSGRESULT, 1);
        return TRUE;
      }
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wParam) == kLink) {
        // While the link has focus, the shared flag marks Enter as taken, so the Enter that clicks
        // the link does not also apply and close the sheet.
        if (HIWORD(wParam) == BN_SETFOCUS) g_editorTookEnter = 1;
        if (HIWORD(wParam) == BN_KILLFOCUS) g_editorTookEnter = 0;
        if (HIWORD(wParam) == BN_CLICKED) RunUpdate(page);
        return TRUE;
      }
      if (LOWORD(wParam) == IDOK && HIWORD(wParam) == 0) {
        // An OK whose source is the list is Enter pressed in the list. Reporting it as handled,
        // and remembering it for PSN_KILLACTIVE, stops it from closing the sheet.
        g_plugins.listTookOk = reinterpret_cast<HWND>(lParam) == GetDlgItem(page, kList);
        return g_plugins.listTookOk;
      }
      return FALSE;
    case WM_NOTIFY:
      SetWindowLongW(page, DWL_MSGRESULT, OnNotify(page, reinterpret_cast<NMHDR*>(lParam)));
      return TRUE;
    case WM_DESTROY:
      // Releases the reference that Init obtained and clears it, so a later page starts without a
      // stale pointer.
      if (g_plugins.updater) g_plugins.updater->Release();
      g_plugins.updater = nullptr;
      return FALSE;
    default: return FALSE;
  }
}
