// The dialogs' modal host: one state per call, a property sheet of one page whose procedure
// forwards to the file or folder dialog's, and the result written back into the caller's buffers.
#include "settingsui/filedialogs/file_dialog_host.h"

#include <aygshell.h>
#include <commctrl.h>

#include <cstring>
#include <memory>
#include <vector>

#include "path_helpers.h"
#include "settingsui/filedialogs/browse_dialog.h"
#include "settingsui/filedialogs/dialog_templates.h"
#include "settingsui/filedialogs/file_dialog.h"
#include "settingsui/special_folders.h"
#include "shell_calls.h"

namespace {

constexpr DWORD kSheetFlags = PSH_USECALLBACK | PSH_NOAPPLYNOW | 0x80000000;
constexpr LONG kSheetStyleBit = 0x10000;
constexpr int kSheetVersion = 0x20C;

// Titles of the sheets open now, innermost last: the folder dialog opens over the file dialog.
std::vector<std::u16string>& Titles() {
  // Pushed before PropertySheetW and popped after it returns, so a nested sheet's callback reads
  // its own title from back().
  static std::vector<std::u16string> titles;
  return titles;
}

// PSCB_INITIALIZED adds kSheetStyleBit and forces the input panel down; PSCB_GETTITLE fills the
// title, 127 characters at most plus the terminator.
int CALLBACK SheetCallback(HWND sheet, UINT message, LPARAM lParam) {
  switch (message) {
    case PSCB_INITIALIZED:
      SetWindowLongW(sheet, GWL_STYLE, GetWindowLongW(sheet, GWL_STYLE) | kSheetStyleBit);
      ShellSipPreference(sheet, SIP_FORCEDOWN);
      return 0;
    case PSCB_GETVERSION:
      return kSheetVersion;
    case PSCB_GETTITLE:
      if (lParam && !Titles().empty()) lstrcpynW(reinterpret_cast<LPWSTR>(lParam), Titles().back().c_str(), 128);
      return 0;
    default:
      return 0;
  }
}

DLGPROC ProcedureOf(const FileDialogState& s) { return s.mode == FileDialogMode::Browse ? BrowseDialogProc : FileDialogProc; }

// A dialog procedure returns a notification's result through DWL_MSGRESULT, not through its return
// value.
void Answer(HWND page, LONG_PTR value) { SetWindowLongW(page, DWL_MSGRESULT, value); }

// The sheet's own notifications to the page; false for those the dialog procedure takes.
bool HostNotification(HWND page, FileDialogState& s, const NMHDR& n) {
  // Only the sheet's own notifications are handled here; the list's and the tree's go on to the
  // dialog's procedure.
  if (n.hwndFrom != GetParent(page)) return false;
  switch (n.code) {
    case PSN_KILLACTIVE:
      // Leaving through the sheet's own OK: the dialog decides as for its OK command.
      if (!s.pressing) {
        // With `asking` set, EndFileDialog records the result but presses no button. If OK was
        // accepted, result becomes true and FALSE lets the sheet leave; if it was refused, TRUE
        // keeps the page open.
        s.asking = true;
        ProcedureOf(s)(page, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        s.asking = false;
      }
      Answer(page, s.pressing || s.result ? FALSE : TRUE);
      return true;
    case PSN_APPLY:
      // When `pressing`, EndFileDialog has already set `result`; only the sheet's own OK sets it
      // here.
      if (!s.pressing) s.result = true;
      Answer(page, PSNRET_NOERROR);
      return true;
    default:
      return false;
  }
}

INT_PTR CALLBACK FileDialogPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // The page's lParam carries the state; it is stored in DWL_USER before the dialog runs, and
    // the dialog receives the state as its own lParam.
    auto* s = reinterpret_cast<FileDialogState*>(reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
    SetWindowLongW(page, DWL_USER, reinterpret_cast<LONG_PTR>(s));
    return ProcedureOf(*s)(page, message, wParam, reinterpret_cast<LPARAM>(s));
  }
  FileDialogState* s = DialogStateOf(page);
  // Messages that arrive before WM_INITDIALOG find no state.
  if (!s) return FALSE;
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    // An OK or Cancel that the dialog does not handle ends the sheet with that command. TRUE keeps
    // default processing away.
    if (!ProcedureOf(*s)(page, message, wParam, lParam)) EndFileDialog(page, LOWORD(wParam));
    return TRUE;
  }
  if (message == WM_NOTIFY && lParam && HostNotification(page, *s, *reinterpret_cast<const NMHDR*>(lParam))) return TRUE;
  return ProcedureOf(*s)(page, message, wParam, lParam);
}

}  // namespace

void PlaceInitialFilePath(LPWSTR file, DWORD size) {
  // A path starting with "\" is kept as it is. Otherwise only its last name is kept and placed in
  // the documents folder: "a\b.txt" becomes "b.txt" joined to that folder. If joining fails, the
  // bare name stays.
  if (!file || !*file || file[0] == u'\\') return;
  if (LPWSTR slash = wcsrchr(file, u'\\')) memmove(file, slash + 1, (wcslen(slash + 1) + 1) * sizeof(WCHAR));
  WCHAR documents[MAX_PATH], joined[MAX_PATH];
  GetSpecialFolderPath(CSIDL_PERSONAL, documents);
  if (CombinePath(joined, documents, file)) lstrcpynW(file, joined, static_cast<int>(size));
}

FileDialogState* DialogStateOf(HWND page) {
  return page ? reinterpret_cast<FileDialogState*>(GetWindowLongW(page, DWL_USER)) : nullptr;
}

void EndFileDialog(HWND page, int command) {
  FileDialogState* s = DialogStateOf(page);
  if (!s) return;
  // The result is recorded before any early return, so the PSN_KILLACTIVE answer can read it.
  s->result = command == IDOK;
  if (s->asking) return;  // the sheet is leaving the page already
  HWND sheet = GetParent(page);
  if (!sheet) {
    EndDialog(page, command);
    return;
  }
  // `pressing` stops HostNotification from running OK again and stops PSN_APPLY from overriding
  // `result`.
  s->pressing = true;
  SendMessageW(sheet, PSM_PRESSBUTTON, command == IDOK ? PSBTN_OK : PSBTN_CANCEL, 0);
  s->pressing = false;
}

BOOL RunFileDialogSheet(FileDialogState& s) {
  if (s.title.empty()) {
    const LPCWSTR own = s.ofn ? s.ofn->lpstrTitle : s.browse->title;
    const LPCWSTR fallback = s.mode == FileDialogMode::Browse ? u"Browse" : s.mode == FileDialogMode::Save ? u"Save As" : u"Open";
    s.title = own && *own ? own : fallback;
  }
  if (s.renameMove()) s.title = u"Rename/Move";
  if (s.mode != FileDialogMode::Browse) PlaceInitialFilePath(s.file(), s.fileSize());
  // Kept so that a rename/move may accept the file's own unchanged path.
  if (s.file()) lstrcpynW(s.oldPath, s.file(), MAX_PATH);

  INITCOMMONCONTROLSEX init{sizeof init, ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&init);
  // The copy is freed with delete[] only after PropertySheetW returns; when no copy can be made,
  // the shared static template is used.
  std::unique_ptr<BYTE[]> copy(s.mode == FileDialogMode::Browse ? CopyBrowseDialogTemplate() : CopyFileDialogTemplate());
  const DLGTEMPLATE* shared = s.mode == FileDialogMode::Browse ? BrowseDialogTemplate() : FileDialogTemplate();
  PROPSHEETPAGEW page{};
  page.dwSize = sizeof page;
  page.dwFlags = PSP_DLGINDIRECT;
  page.hInstance = GetModuleHandleW(nullptr);
  page.pResource = copy ? reinterpret_cast<const DLGTEMPLATE*>(copy.get()) : shared;
  page.pfnDlgProc = FileDialogPageProc;
  page.lParam = reinterpret_cast<LPARAM>(&s);
  HPROPSHEETPAGE handle = CreatePropertySheetPageW(&page);
  const HWND owner = s.ofn ? s.ofn->hwndOwner : s.browse->owner;
  if (handle) {
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.dwFlags = kSheetFlags;
    header.hwndParent = owner;
    header.hInstance = GetModuleHandleW(nullptr);
    header.pszCaption = s.title.c_str();
    header.nPages = 1;
    header.phpage = &handle;
    header.pfnCallback = SheetCallback;
    Titles().push_back(s.title);
    PropertySheetW(&header);
    Titles().pop_back();
  }
  // Failure covers both a page that could not be made and a dialog that was cancelled.
  const BOOL ok = handle && s.result ? TRUE : FALSE;
  if (s.ofn) {
    OPENFILENAMEW& r = *s.ofn;
    if (ok && r.lpstrFileTitle && r.nMaxFileTitle && r.lpstrFile) {
      lstrcpynW(r.lpstrFileTitle, FindPathFileName(r.lpstrFile), static_cast<int>(r.nMaxFileTitle));
    } else if (!ok) {
      // On failure, both caller buffers are cleared over their whole declared sizes.
      if (r.lpstrFile) memset(r.lpstrFile, 0, r.nMaxFile * sizeof(WCHAR));
      if (r.lpstrFileTitle) memset(r.lpstrFileTitle, 0, r.nMaxFileTitle * sizeof(WCHAR));
    }
  }
  s.entries.clear();
  s.results.clear();
  return ok;
}

BOOL ShowOpenDialog(OPENFILENAMEW* record) {
  if (!record) return FALSE;
  // Each call has its own state on the stack, so nested dialogs do not share state.
  FileDialogState s;
  s.ofn = record;
  s.mode = FileDialogMode::Open;
  return RunFileDialogSheet(s);
}

BOOL ShowSaveDialog(OPENFILENAMEW* record) {
  if (!record) return FALSE;
  FileDialogState s;
  s.ofn = record;
  s.mode = FileDialogMode::Save;
  s.save = true;
  return RunFileDialogSheet(s);
}

BOOL ShowBrowseDialog(BrowseRequest* request) {
  if (!request || !request->folder) return FALSE;
  FileDialogState s;
  s.browse = request;
  s.mode = FileDialogMode::Browse;
  return RunFileDialogSheet(s);
}
