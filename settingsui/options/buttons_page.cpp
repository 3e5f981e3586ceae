// The "Buttons" page: every action with the hardware buttons mapped to it (or "Not assigned"),
// and a menu per row to assign, add, remove and reset. A change is made in the settings object at
// once and the button registered again; Cancel puts the map back as the page found it.
#include <aygshell.h>
#include <commctrl.h>
#include <prsht.h>

#include <vector>

#include "core/device/capture_button.h"
#include "core/settings/button_table.h"
#include "core/settings/settings.h"
#include "plugins/uikit/dialog_kit.h"
#include "settingsui/options/action_names.h"
#include "settingsui/options/options_pages.h"
#include "settingsui/options/options_sheet.h"
#include "settingsui/options/page_kit.h"

namespace {

constexpr int kList = 1023;
// The menu command ids are nonzero because TrackPopupMenu with TPM_RETURNCMD returns 0 when the
// menu is dismissed, and that 0 takes ContextMenu's default branch without a refresh.
constexpr int kAssign = 1, kReset = 2, kRemove = 3, kAdd = 4;
// A notification code the page sends to itself when Enter is pressed. OnListNotify answers it by
// opening the row menu.
constexpr UINT kHoldCode = 1000;

// There is a single instance, shared by Init, the custom draw, the kill-active handling and
// Restore, so it serves one open page at a time.
struct ButtonsPageState {
  HFONT normal = nullptr, bold = nullptr;
  // Set when IDOK comes from the list. It is returned at PSN_KILLACTIVE so that the sheet keeps
  // this page active instead of closing.
  bool listTookOk = false;
  std::vector<DWORD> original;  // the map when the page opened, for Cancel
};
ButtonsPageState g_buttons;

// A row with indent 0 is an action header, and its param is the action code. A row with indent 1
// is a button, and its param is the button index, or -1 for "Not assigned".
struct Row {
  int indent;
  LPARAM param;
};

Row RowAt(HWND list, int index) {
  LVITEMW item{};
  item.mask = LVIF_PARAM | LVIF_INDENT;
  item.iItem = index;
  ListView_GetItem(list, &item);
  return Row{item.iIndent, item.lParam};
}

void AddRow(HWND list, int indent, LPARAM param, LPCWSTR text) {
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_INDENT;
  item.iItem = ListView_GetItemCount(list);
  item.iIndent = indent;
  item.lParam = param;
  item.pszText = const_cast<LPWSTR>(text);
  ListView_InsertItem(list, &item);
}

void Fill(HWND list) {
  CSettings* s = GetSettings();
  WCHAR name[MAX_PATH];
  // Action codes count up from 1 until a display name is missing. Each FindButtonCommand search
  // starts one past the last match, so every button mapped to the action is visited once. `any` is
  // set before the name lookup.
  for (int code = 1; GetActionDisplayName(code, name); ++code) {
    AddRow(list, 0, code, name);
    bool any = false;
    for (int b = s->FindButtonCommand(static_cast<DWORD>(code), 0); b >= 0;
         b = s->FindButtonCommand(static_cast<DWORD>(code), b + 1)) {
      any = true;
      WCHAR button[MAX_PATH];
      if (GetButtonName(b, button)) AddRow(list, 1, b, button);
    }
    if (!any) AddRow(list, 1, -1, u"Not assigned");
  }
}

// The rows follow the map again; the focus stays on the same row number.
void Refresh(HWND list) {
  const int focused = ListView_GetNextItem(list, -1, LVNI_FOCUSED);
  // Redraw is switched off while every row is deleted and rebuilt, and the list is repainted once
  // at the end. The focus row number is restored only if that row still exists.
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  ListView_DeleteAllItems(list);
  Fill(list);
  if (focused >= 0 && focused < ListView_GetItemCount(list))
    ListView_SetItemState(list, focused, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

// The result is the captured button index, or a negative value when nothing was captured. The
// focus goes back to the list either way.
int Capture(HWND page) {
  const int button = RunCaptureDialog(page, GetModuleHandleW(nullptr), kCaptureButtonDialog);
  SetFocus(GetDlgItem(page, kList));
  return button;
}

void ContextMenu(HWND page, int row, POINT screen) {
  HWND list = GetDlgItem(page, kList);
  if (row < 0 || row >= ListView_GetItemCount(list)) return;
  CSettings* s = GetSettings();
  const Row r = RowAt(list, row);
  // The header and the selected button are resolved from the row that was pressed. Take rows 0
  // (action 1), 1 (button 3), 2 (action 2) and 3 (-1). Row 0 gives header 0 and selected 3; row 3
  // walks up to header 2 and gives selected -1.
  int header = row;
  int selected = static_cast<int>(r.param);
  const bool fromHeader = r.indent == 0;
  if (fromHeader) {
    selected = row + 1 < ListView_GetItemCount(list) ? static_cast<int>(RowAt(list, row + 1).param) : -1;
  } else {
    while (header > 0 && RowAt(list, header).indent != 0) --header;
  }
  const DWORD action = static_cast<DWORD>(RowAt(list, header).param);
  HMENU menu = CreatePopupMenu();
  // With no button for the action, Assign only maps one. On a "Not assigned" row, "Assign" is
  // really kAdd. Otherwise the menu offers both replacing and adding.
  if (!s->HasButtonCommand(action)) {
    AppendMenuW(menu, MF_STRING, kAssign, u"Assign");
  } else if (selected == -1) {
    AppendMenuW(menu, MF_STRING, kAdd, u"Assign");
  } else {
    AppendMenuW(menu, MF_STRING, kAssign, fromHeader ? u"Assign" : u"Ressign");
    AppendMenuW(menu, MF_STRING, kAdd, u"Add");
  }
  AppendMenuW(menu, MF_STRING, kReset, u"Reset");
  AppendMenuW(menu, MF_STRING, kRemove, u"Remove");
  const int command = TrackPopupMenu(menu, TPM_RETURNCMD, screen.x, screen.y, 0, page, nullptr);
  DestroyMenu(menu);
  switch (command) {
    case kAssign: {
      const int captured = Capture(page);
      if (captured < 0) break;
      // The old button is cleared before the captured one is mapped, so capturing the same button
      // simply maps it again.
      if (selected >= 0) s->SetButtonCommand(selected, 0);
      s->SetButtonCommand(captured, action);
      break;
    }
    case kAdd: {
      const int captured = Capture(page);
      if (captured >= 0) s->SetButtonCommand(captured, action);
      break;
    }
    case kRemove:
      if (selected >= 0) s->SetButtonCommand(selected, 0);
      break;
    case kReset:
      // From the chosen row down to the next header; the rows above it keep their buttons.
      if (selected >= 0) {
        // Starting from a header, the walk begins on the row below it, so every button of the
        // action is cleared. `param >= 0` skips the "Not assigned" row.
        for (int i = fromHeader ? row + 1 : row; i < ListView_GetItemCount(list) && RowAt(list, i).indent != 0; ++i)
          if (RowAt(list, i).param >= 0) s->SetButtonCommand(static_cast<int>(RowAt(list, i).param), 0);
      }
      // The action is rebuilt even when no button was selected.
      s->RebuildButtonCommands(action);
      break;
    default: return;
  }
  Refresh(list);
}

void Init(HWND page) {
  CenterPageInParent(page);
  HWND list = GetDlgItem(page, kList);
  SubclassListViewKeys(list);
  RECT client{};
  GetClientRect(list, &client);
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH;
  // The column spans the list minus a vertical scroll bar's width.
  column.cx = client.right - GetSystemMetrics(SM_CXVSCROLL);
  ListView_InsertColumn(list, 0, &column);
  const int half = GetSystemMetrics(SM_CXSMICON) / 2;
  HIMAGELIST images = ImageList_Create(half, GetSystemMetrics(SM_CYSMICON), ILC_COLOR, 1, 1);
  ListView_SetImageList(list, images, LVSIL_SMALL);
  ListView_SetExtendedListViewStyle(list, 0x20000040);
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0));
  if (!font) font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  LOGFONTW lf{};
  GetObjectW(font, sizeof lf, &lf);
  // Two copies of the list's font are made, a normal one and a bold one for header rows.
  // WM_DESTROY deletes both.
  g_buttons.normal = CreateFontIndirectW(&lf);
  lf.lfWeight = FW_BOLD;
  g_buttons.bold = CreateFontIndirectW(&lf);
  g_buttons.listTookOk = false;
  CSettings* s = GetSettings();
  g_buttons.original.clear();
  // Every slot's command is snapshotted here for Restore at Cancel.
  for (int b = 0; b < s->GetButtonSlotCount(); ++b) g_buttons.original.push_back(s->GetButtonCommand(b));
  Fill(list);
}

// Cancel: every button whose action the page changed gets its old one again.
void Restore() {
  CSettings* s = GetSettings();
  // Only slots whose command differs from the snapshot are written back, and only up to the
  // smaller of the two slot counts.
  for (int b = 0; b < static_cast<int>(g_buttons.original.size()) && b < s->GetButtonSlotCount(); ++b)
    if (s->GetButtonCommand(b) != g_buttons.original[static_cast<size_t>(b)])
      s->SetButtonCommand(b, g_buttons.original[static_cast<size_t>(b)]);
}

LRESULT OnListNotify(HWND page, NMHDR* header) {
  HWND list = header->hwndFrom;
  switch (header->code) {
    case NM_CUSTOMDRAW: {
      auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
      // Item-level notifications are requested so that each row can select its own font; rows with
      // indent 0 are drawn bold.
      if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
      if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
        const bool bold = RowAt(list, static_cast<int>(draw->nmcd.dwItemSpec)).indent == 0;
        SelectObject(draw->nmcd.hdc, bold ? g_buttons.bold : g_buttons.normal);
        return CDRF_NEWFONT;
      }
      return CDRF_DODEFAULT;
    }
    case LVN_KEYDOWN:
      // Enter builds an NMRGINFO at the focused row's top-left corner in screen coordinates and
      // sends it to the page as WM_NOTIFY, so it takes the same path to ContextMenu.
      if (reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey == VK_RETURN) {
        const int row = ListView_GetNextItem(list, -1, LVNI_FOCUSED);
        if (row < 0) return 0;
        RECT r{};
        ListView_GetItemRect(list, row, &r, LVIR_BOUNDS);
        NMRGINFO hold{};
        hold.hdr.hwndFrom = list;
        hold.hdr.idFrom = kList;
        hold.hdr.code = kHoldCode;
        hold.ptAction = POINT{r.left, r.top};
        ClientToScreen(list, &hold.ptAction);
        hold.dwItemSpec = static_cast<DWORD>(row);
        SendMessageW(page, WM_NOTIFY, kList, reinterpret_cast<LPARAM>(&hold));
        return 1;
      }
      return 0;
    case kHoldCode: {
      auto* hold = reinterpret_cast<NMRGINFO*>(header);
      LVHITTESTINFO hit{};
      hit.pt = hold->ptAction;
      ScreenToClient(list, &hit.pt);
      int row = ListView_HitTest(list, &hit);
      // If the hit test at the point finds no row, the row stored in dwItemSpec is used instead.
      if (row < 0) row = static_cast<int>(hold->dwItemSpec);
      ContextMenu(page, row, hold->ptAction);
      return 1;
    }
    default: return 0;
  }
}

}  // namespace

INT_PTR CALLBACK ButtonsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: Init(page); return TRUE;
    case WM_SIZE: {
      HWND list = GetDlgItem(page, kList);
      RECT client{}, r{};
      GetClientRect(page, &client);
      GetWindowRect(list, &r);
      MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
      // The list keeps its top-left corner and stretches to the page's right and bottom edges. The
      // column is then resized to the list's new width.
      MoveWindow(list, r.left, r.top, client.right - r.left, client.bottom - r.top, TRUE);
      GetClientRect(list, &client);
      ListView_SetColumnWidth(list, 0, client.right - GetSystemMetrics(SM_CXVSCROLL));
      return TRUE;
    }
    case WM_COMMAND:
      // Only an IDOK carrying notification code 0 from the list's own window sets the flag; any
      // other IDOK clears it.
      if (LOWORD(wParam) == IDOK && HIWORD(wParam) == 0)
        g_buttons.listTookOk = reinterpret_cast<HWND>(lParam) == GetDlgItem(page, kList);
      return FALSE;
    case WM_DESTROY:
      DeleteObject(g_buttons.normal);
      DeleteObject(g_buttons.bold);
      g_buttons.normal = g_buttons.bold = nullptr;
      return FALSE;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header->idFrom == kList && header->hwndFrom == GetDlgItem(page, kList)) {
        // List notifications return their result through DWL_MSGRESULT, because the dialog
        // procedure itself only says whether the message was handled.
        SetWindowLongW(page, DWL_MSGRESULT, OnListNotify(page, header));
        return TRUE;
      }
      switch (header->code) {
        case PSN_APPLY:
          if (!PageVetoApply(page)) SetWindowLongW(page, DWL_MSGRESULT, PSNRET_NOERROR);
          return TRUE;
        case PSN_KILLACTIVE:
          // A nonzero result keeps the page active. The flag is reset so that it blocks only once.
          SetWindowLongW(page, DWL_MSGRESULT, g_buttons.listTookOk);
          g_buttons.listTookOk = false;
          return TRUE;
        case PSN_RESET: Restore(); return TRUE;
        default: return FALSE;
      }
    }
    default: return FALSE;
  }
}
