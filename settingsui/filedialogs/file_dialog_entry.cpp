// The file dialogs' entry functions (see file_dialogs.h): each fills a record for the dialog it
// runs, and the multi-selection lends the dialog a hook through which its buffer grows.
#include <new>

#include "settingsui/filedialogs/file_dialog_host.h"
#include "settingsui/filedialogs/file_dialogs.h"

namespace {

// A record over the caller's MAX_PATH buffer, run by `show`.
BOOL RunOnBuffer(HWND owner, LPWSTR path, LPCWSTR title, LPCWSTR filter, DWORD flags, BOOL (*show)(OPENFILENAMEW*)) {
  if (!path) return FALSE;
  OPENFILENAMEW record;
  InitOpenFileName(owner, &record);
  record.lpstrFile = path;
  record.lpstrTitle = title;
  record.lpstrFilter = filter;
  record.Flags = flags;
  return show(&record);
}

}  // namespace

void InitOpenFileName(HWND owner, OPENFILENAMEW* record) {
  if (!record) return;
  *record = OPENFILENAMEW{};
  record->lStructSize = sizeof(OPENFILENAMEW);
  record->hwndOwner = owner;
  record->hInstance = GetModuleHandleW(nullptr);
  record->nMaxFile = MAX_PATH;
  record->nMaxFileTitle = MAX_PATH;
}

BOOL OpenFileDialog(HWND owner, LPWSTR path, LPCWSTR title, LPCWSTR filter) {
  return RunOnBuffer(owner, path, title, filter, 0, ShowOpenDialog);
}

BOOL OpenFilesDialog(HWND owner, LPWSTR* out, LPCWSTR title, LPCWSTR filter) {
  if (!out) return FALSE;
  *out = nullptr;
  OPENFILENAMEW record;
  InitOpenFileName(owner, &record);
  record.lpstrFile = new (std::nothrow) WCHAR[MAX_PATH]();
  if (!record.lpstrFile) return FALSE;
  record.lpstrTitle = title;
  record.lpstrFilter = filter;
  record.Flags = OFN_ALLOWMULTISELECT;
  record.lpfnHook = GrowFileBufferHook;
  const BOOL ok = ShowOpenDialog(&record);
  // A list the buffer could not hold is a failure, never an empty success.
  if (!ok || record.nMaxFile == 0 || !record.lpstrFile[0]) {
    delete[] record.lpstrFile;
    return FALSE;
  }
  *out = record.lpstrFile;
  return TRUE;
}

UINT_PTR CALLBACK GrowFileBufferHook(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_NOTIFY || !lParam) return 0;
  const auto* notice = reinterpret_cast<const OFNOTIFYW*>(lParam);
  if (notice->hdr.code != FDN_GROWBUFFER) return 0;
  OPENFILENAMEW* record = notice->lpOFN;
  if (record && wParam > 0) {
    if (LPWSTR grown = new (std::nothrow) WCHAR[wParam]()) {
      delete[] record->lpstrFile;
      record->lpstrFile = grown;
      record->nMaxFile = static_cast<DWORD>(wParam);
    }
  }
  return 1;
}

BOOL SaveFileDialog(HWND owner, LPWSTR path, LPCWSTR title, LPCWSTR filter) {
  return RunOnBuffer(owner, path, title, filter, OFN_OVERWRITEPROMPT, ShowSaveDialog);
}

BOOL RenameMoveFileDialog(HWND owner, LPWSTR path, LPCWSTR title) {
  if (!path || !*path) return FALSE;
  PlaceInitialFilePath(path, MAX_PATH);  // the file the dialog shows is the one that moves
  WCHAR old[MAX_PATH];
  lstrcpynW(old, path, MAX_PATH);
  if (!RunOnBuffer(owner, path, title, nullptr, kRenameMoveFlag | OFN_OVERWRITEPROMPT, ShowSaveDialog)) return FALSE;
  return MoveFileW(old, path);
}

BOOL BrowseFolderDialog(HWND owner, LPWSTR path, LPCWSTR title) {
  BrowseRequest request{owner, 0, path, title, 0};
  return ShowBrowseDialog(&request);
}
