// The file dialog's procedure: set-up, the list's notifications, the menu's commands, the type
// box, the Browse button and the relayout after a resize. The OK command and the result of a
// multi-selection are in file_dialog_accept.cpp.
#include <commctrl.h>

#include <string>

#include "path_helpers.h"
#include "settingsui/filedialogs/dialog_menu_bar.h"
#include "settingsui/filedialogs/dialog_templates.h"
#include "settingsui/filedialogs/folder_line.h"
#include "settingsui/filedialogs/file_dialog.h"
#include "settingsui/filedialogs/file_dialog_host.h"
#include "settingsui/filedialogs/file_list.h"
#include "settingsui/filedialogs/file_names.h"
#include "settingsui/filedialogs/shell_files.h"
#include "shell_calls.h"

namespace {

constexpr WCHAR kAllFilesPattern[] = u"*.*";
constexpr UINT kGestureCodes[] = {static_cast<UINT>(-16), static_cast<UINT>(-50)};

HWND List(HWND window) { return GetDlgItem(window, IDC_FD_LIST); }

bool CheckBoxesOn(HWND window) {
  return (SendMessageW(List(window), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_CHECKBOXES) != 0;
}

void SetCheck(HWND list, int item, bool on) {
  LVITEMW state{};
  state.stateMask = LVIS_STATEIMAGEMASK;
  state.state = INDEXTOSTATEIMAGEMASK(on ? 2 : 1);
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&state));
}

bool IsChecked(HWND list, int item) {
  return (SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(item), LVIS_STATEIMAGEMASK) >> 12) == 2;
}

// "Select Many" checked, and the other two enabled, only while the check boxes show.
void UpdateMenu(HWND window, HMENU menu) {
  const bool on = CheckBoxesOn(window);
  CheckMenuItem(menu, IDM_FD_SELECTMANY, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
  EnableMenuItem(menu, IDM_FD_INVERT, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
  EnableMenuItem(menu, IDM_FD_ADDTORESULTS, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}

// Step 1 of opening: the OK and caption texts of the mode.
void SetTexts(HWND window, FileDialogState& s) {
  LPCWSTR ok = u"Open", caption = u"Open";
  if (s.renameMove()) {
    ok = u"Move", caption = u"Rename/Move";
    EnableWindow(GetDlgItem(window, IDC_FD_TYPE), FALSE);
    s.ownFilter = MakeExtensionFilter(DottedExtension(s.file()).c_str());
    s.ofn->lpstrFilter = s.ownFilter;
  } else if (s.save) {
    ok = u"Save", caption = u"Save As";
  }
  SetDlgItemTextW(window, IDOK, ok);
  SetWindowTextW(window, s.ofn->lpstrTitle && *s.ofn->lpstrTitle ? s.ofn->lpstrTitle : caption);
}

// Step 2: the input panel and the soft keys.
void SetUpMenuBar(HWND window, FileDialogState& s) {
  ShellSipPreference(window, s.save ? SIP_UP : SIP_DOWN);
  s.popup = CreatePopupMenu();
  if (s.multiSelect()) {
    AppendMenuW(s.popup, MF_STRING, IDM_FD_SELECTMANY, u"Select Many");
    AppendMenuW(s.popup, MF_STRING, IDM_FD_INVERT, u"Invert Selection");
    AppendMenuW(s.popup, MF_STRING, IDM_FD_ADDTORESULTS, u"Add To Results");
  }
  WCHAR text[64] = {};
  GetDlgItemTextW(window, IDC_FD_BROWSE, text, 64);
  AppendMenuW(s.popup, MF_STRING, IDC_FD_BROWSE, text);
  AppendMenuW(s.popup, MF_STRING, IDCANCEL, u"Cancel");
  GetDlgItemTextW(window, IDOK, text, 64);
  s.menuBar = CreateDialogMenuBar(window, text, IDOK, s.popup);
  UpdateMenu(window, s.popup);
}

// Step 3: icons, full-row one-click activation and the three columns.
void SetUpList(HWND window, FileDialogState& s) {
  HWND list = List(window);
  SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(GetSystemSmallImageList()));
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_ONECLICKACTIVATE,
               LVS_EX_FULLROWSELECT | LVS_EX_ONECLICKACTIVATE);
  const struct {
    LPCWSTR text;
    int format;
  } columns[] = {{u"Name", LVCFMT_LEFT}, {u"Size", LVCFMT_RIGHT}, {u"Date", LVCFMT_LEFT}};
  for (int i = 0; i < 3; ++i) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH | LVCF_SUBITEM;
    column.fmt = columns[i].format;
    column.cx = 1;
    column.pszText = const_cast<LPWSTR>(columns[i].text);
    column.iSubItem = i;
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
  }
  FitFileListColumns(list);
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  MakeSortArrows(header, s);
  UpdateSortArrows(header, s);
}

// The pattern of the type box's item `index`, found in the dialog's own filter, never read through
// a word the box hands back: the box's items are numbers another part may have set.
LPCWSTR PatternOfType(const FileDialogState& s, int index) {
  const LPCWSTR filter = s.ofn->lpstrFilter;
  if (!filter || !*filter || index < 0) return index == 0 ? kAllFilesPattern : nullptr;
  int at = 0;
  for (LPCWSTR text = filter; *text; ++at) {
    const LPCWSTR pattern = text + wcslen(text) + 1;
    if (at == index) return pattern;
    if (!*pattern) break;
    text = pattern + wcslen(pattern) + 1;
  }
  return nullptr;
}

// Step 5: one type per filter pair, in the filter's order.
void FillTypeBox(HWND window, FileDialogState& s) {
  HWND box = GetDlgItem(window, IDC_FD_TYPE);
  const LPCWSTR filter = s.ofn->lpstrFilter;
  if (!filter || !*filter) {
    SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"All Files (*.*)"));
    SendMessageW(box, CB_SETCURSEL, 0, 0);
    s.ofn->nFilterIndex = 0;
    lstrcpynW(s.pattern, kAllFilesPattern, MAX_PATH);
    return;
  }
  const std::u16string extension = DottedExtension(s.file());
  int chosen = 0, count = 0;
  for (LPCWSTR text = filter; *text;) {
    const LPCWSTR pattern = text + wcslen(text) + 1;
    SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(*text ? text : pattern));
    if (s.ofn->nFilterIndex == 0 && !extension.empty()) {
      const std::u16string own = DottedExtension(pattern);
      if (!own.empty() && _wcsicmp(own.c_str(), extension.c_str()) == 0) chosen = count;
    }
    ++count;
    if (!*pattern) break;
    text = pattern + wcslen(pattern) + 1;
  }
  if (s.ofn->nFilterIndex > 0 && static_cast<int>(s.ofn->nFilterIndex) <= count) chosen = static_cast<int>(s.ofn->nFilterIndex) - 1;
  SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
  const LPCWSTR pattern = PatternOfType(s, chosen);
  lstrcpynW(s.pattern, pattern ? pattern : kAllFilesPattern, MAX_PATH);
}

void Initialise(HWND window, FileDialogState& s) {
  SetTexts(window, s);
  SetUpMenuBar(window, s);
  SetUpList(window, s);
  FillTypeBox(window, s);
  RefreshFileDialog(window, s, 1);
  HWND name = GetDlgItem(window, IDC_FD_NAME);
  SendMessageW(name, EM_SETSEL, 0, -1);
  SetFocus(name);
}

void OpenFolder(HWND window, FileDialogState& s, LPCWSTR path) {
  lstrcpynW(s.file(), path, static_cast<int>(s.fileSize()));
  RefreshFileDialog(window, s, 1);
}

void OnBrowse(HWND window, FileDialogState& s) {
  WCHAR folder[MAX_PATH];
  lstrcpynW(folder, s.file(), MAX_PATH);
  if (IsDirectory(folder)) AddBackslash(folder);
  BrowseRequest request{window, 0, folder, nullptr, s.save ? 0u : kBrowseFromOpenDialog};
  if (ShowBrowseDialog(&request)) OpenFolder(window, s, folder);
}

void OnTypeChange(HWND window, FileDialogState& s) {
  HWND box = GetDlgItem(window, IDC_FD_TYPE);
  const int selected = static_cast<int>(SendMessageW(box, CB_GETCURSEL, 0, 0));
  if (selected < 0) return;
  const LPCWSTR pattern = PatternOfType(s, selected);
  if (!pattern) return;
  s.ofn->nFilterIndex = static_cast<DWORD>(selected + 1);
  lstrcpynW(s.pattern, pattern, MAX_PATH);
  FillFileList(List(window), s);
}

void ToggleCheckBoxes(HWND window) {
  HWND list = List(window);
  const bool on = !CheckBoxesOn(window);
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, on ? LVS_EX_CHECKBOXES : 0);
  if (!on) return;
  const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) SetCheck(list, i, false);
}

void InvertChecks(HWND window) {
  if (!CheckBoxesOn(window)) return;
  HWND list = List(window);
  const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) SetCheck(list, i, !IsChecked(list, i));
}


BOOL OnCommand(HWND window, FileDialogState& s, WORD id, WORD code) {
  switch (id) {
    case IDOK:
      OnFileDialogOk(window, s);
      return TRUE;  // the OK path ends the dialog itself when it accepts
    case IDCANCEL:
      return FALSE;
    case IDC_FD_BROWSE:
      OnBrowse(window, s);
      return TRUE;
    case IDC_FD_TYPE:
      if (code == CBN_SELCHANGE) OnTypeChange(window, s);
      return TRUE;
    case IDM_FD_SELECTMANY:
      if (s.multiSelect()) ToggleCheckBoxes(window);
      UpdateMenu(window, s.popup);
      return TRUE;
    case IDM_FD_INVERT:
      if (s.multiSelect()) InvertChecks(window);
      return TRUE;
    case IDM_FD_ADDTORESULTS:
      if (s.multiSelect()) AddCheckedFiles(window, s);
      return TRUE;
    default:
      return FALSE;
  }
}

void OnFocusChanged(HWND window, FileDialogState& s, int item) {
  WCHAR path[MAX_PATH];
  if (!ItemPath(List(window), s, item, path)) return;
  const FileDialogEntry* entry = EntryOfItem(List(window), s, item);
  if (!entry) return;
  if (IsFolderEntry(*entry)) {
    s.flags |= kFocusedIsFolder;
    return;
  }
  s.flags &= ~kFocusedIsFolder;
  ShowNameInBox(window, s, entry->cFileName);
}

void OnActivate(HWND window, FileDialogState& s, int item) {
  WCHAR path[MAX_PATH];
  const FileDialogEntry* entry = EntryOfItem(List(window), s, item);
  if (!entry || !ItemPath(List(window), s, item, path)) return;
  if (IsFolderEntry(*entry)) return OpenFolder(window, s, path);
  ShowNameInBox(window, s, entry->cFileName);
  if (s.save) {
    lstrcpynW(s.file(), path, static_cast<int>(s.fileSize()));
  } else if (!CheckBoxesOn(window)) {
    lstrcpynW(s.file(), path, static_cast<int>(s.fileSize()));
    s.flags |= kAccepted;
    // A multi-selection's one path still ends its list with an empty string.
    if (s.multiSelect()) WriteMultiSelection(window, s);
    EndFileDialog(window, IDOK);
  }
}

// WM_NOTIFY from the list and its header; true with `answer` set when handled.
bool OnListNotify(HWND window, FileDialogState& s, const NMHDR& n, LRESULT* answer) {
  HWND list = List(window);
  for (UINT code : kGestureCodes)
    if (n.code == code && (n.hwndFrom == list || n.idFrom == IDC_FD_LIST)) return *answer = 1, true;
  if (n.code == HDN_ITEMCLICKW || (n.hwndFrom == list && n.code == LVN_COLUMNCLICK)) {
    const int column = n.code == LVN_COLUMNCLICK ? reinterpret_cast<const NMLISTVIEW&>(n).iSubItem
                                                 : reinterpret_cast<const NMHEADERW&>(n).iItem;
    s.sortMode = s.sortMode == column + 1 ? -(column + 1) : column + 1;
    UpdateSortArrows(reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)), s);
    SortFileList(list, s);
    return *answer = 0, true;
  }
  if (n.hwndFrom != list) return false;
  switch (n.code) {
    case LVN_ITEMCHANGING: {
      const auto& change = reinterpret_cast<const NMLISTVIEW&>(n);
      const bool checking = (change.uChanged & LVIF_STATE) && ((change.uNewState & LVIS_STATEIMAGEMASK) >> 12) == 2 &&
                            ((change.uOldState & LVIS_STATEIMAGEMASK) >> 12) != 2;
      if (!checking) return *answer = 0, true;
      const FileDialogEntry* entry = EntryOfItem(list, s, change.iItem);
      if (!entry || IsFolderEntry(*entry)) return *answer = 1, true;  // folders cannot be checked
      LVITEMW focus{};
      focus.stateMask = focus.state = LVIS_FOCUSED;
      SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(change.iItem), reinterpret_cast<LPARAM>(&focus));
      return *answer = 0, true;
    }
    case LVN_ITEMCHANGED: {
      const auto& change = reinterpret_cast<const NMLISTVIEW&>(n);
      if ((change.uChanged & LVIF_STATE) && (change.uNewState & LVIS_FOCUSED) && !(change.uOldState & LVIS_FOCUSED))
        OnFocusChanged(window, s, change.iItem);
      return *answer = 0, true;
    }
    case LVN_ITEMACTIVATE:
      OnActivate(window, s, reinterpret_cast<const NMITEMACTIVATE&>(n).iItem);
      return *answer = 0, true;
    case LVN_KEYDOWN: {
      const auto& key = reinterpret_cast<const NMLVKEYDOWN&>(n);
      const int focused = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
      if (key.wVKey == VK_UP && (focused <= 0 || SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 0))
        PostMessageW(window, WM_NEXTDLGCTL, 1, FALSE);
      return *answer = 0, true;
    }
    default:
      return false;
  }
}

// The list fills the width below its top; the buttons keep their rows at the right edge; the
// boxes stretch up to the buttons.
void Relayout(HWND window, int width, int height) {
  HWND list = List(window);
  const int border = GetSystemMetrics(SM_CYBORDER);
  RECT margin{7, 0, 0, 0};
  MapDialogRect(window, &margin);
  RECT r;
  GetWindowRect(list, &r);
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
  MoveWindow(list, 0, r.top, width, height - r.top + border, TRUE);
  FitFileListColumns(list);
  int buttonsLeft = width;
  for (const int id : {int{IDOK}, int{IDCANCEL}, int{IDC_FD_BROWSE}}) {
    HWND button = GetDlgItem(window, id);
    GetWindowRect(button, &r);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    const int x = width - margin.left - (r.right - r.left);
    MoveWindow(button, x, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    buttonsLeft = x;
  }
  for (const int id : {int{IDC_FD_NAME}, int{IDC_FD_TYPE}, int{IDC_FD_FOLDER}}) {
    HWND box = GetDlgItem(window, id);
    GetWindowRect(box, &r);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    // The type box keeps its field's height: this platform's combo box is as tall as its window
    // (the list drops as a window of its own), so a taller one would lie over the file list.
    MoveWindow(box, r.left, r.top, buttonsLeft - margin.left / 3 - r.left, r.bottom - r.top, TRUE);
  }
  SendMessageW(window, FDM_REFRESH, 0, 2);
}


BOOL Reply(HWND window, LRESULT answer) {
  SetWindowLongW(window, DWL_MSGRESULT, answer);
  return TRUE;
}

}  // namespace

void ShowNameInBox(HWND window, const FileDialogState& s, LPCWSTR name) {
  SetDlgItemTextW(window, IDC_FD_NAME, BoxedName(s, name).c_str());
}

void RefreshFileDialog(HWND window, FileDialogState& s, LPARAM how) {
  if (how != 1 && how != 2) return;
  LPWSTR buffer = s.file();
  if (how == 1) {
    const size_t n = wcslen(buffer);
    if (n >= 4 && _wcsicmp(buffer + n - 4, u".lnk") == 0 && !IsDirectory(buffer)) {
      WCHAR target[MAX_PATH];
      if (ResolveShortcut(buffer, target) && IsDirectory(target)) lstrcpynW(buffer, target, static_cast<int>(s.fileSize()));
    }
    FillFileList(List(window), s);
  }
  ShowFolderLine(GetDlgItem(window, IDC_FD_FOLDER), buffer);
  if (how == 1) {
    HWND list = List(window);
    SetFocus(list);
    // The first item takes the focus, unless the entry the buffer named already has it.
    LVITEMW focus{};
    focus.stateMask = focus.state = LVIS_FOCUSED;
    if (SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) > 0 &&
        SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED) < 0)
      SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&focus));
  }
}

INT_PTR CALLBACK FileDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  FileDialogState* s = message == WM_INITDIALOG ? reinterpret_cast<FileDialogState*>(lParam) : DialogStateOf(window);
  if (!s || !s->ofn) return FALSE;
  if (s->ofn->lpfnHook) {
    if (const UINT_PTR hooked = s->ofn->lpfnHook(window, message, wParam, lParam)) return static_cast<INT_PTR>(hooked);
  }
  switch (message) {
    case WM_INITDIALOG:
      Initialise(window, *s);
      return FALSE;
    case WM_COMMAND:
      return OnCommand(window, *s, LOWORD(wParam), HIWORD(wParam));
    case WM_NOTIFY: {
      LRESULT answer = 0;
      if (lParam && OnListNotify(window, *s, *reinterpret_cast<const NMHDR*>(lParam), &answer)) return Reply(window, answer);
      return FALSE;
    }
    case WM_SIZE:
      Relayout(window, LOWORD(lParam), HIWORD(lParam));
      return TRUE;
    case WM_INITMENUPOPUP:
      UpdateMenu(window, reinterpret_cast<HMENU>(wParam));
      return TRUE;
    case FDM_REFRESH:
      RefreshFileDialog(window, *s, lParam);
      return TRUE;
    case FDM_ADDCHECKED:
      AddCheckedFiles(window, *s);
      return TRUE;
    case FDM_WRITERESULT:
      WriteMultiSelection(window, *s);
      return TRUE;
    case WM_DESTROY:
      if (s->menuBar) DestroyWindow(s->menuBar);
      if (s->popup) DestroyMenu(s->popup);
      if (s->arrows) ImageList_Destroy(s->arrows);
      s->menuBar = nullptr, s->popup = nullptr, s->arrows = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}
