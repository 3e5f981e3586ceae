// The file dialog's OK: the typed name is joined to the listed folder, cleaned, given its
// extension and checked against the mode (replace, create, must exist) before the dialog ends.
// What Save accepts is a file of the folder the dialog shows, named by the whole typed text.
// A multi-selection then collects the checked files and writes its list into the caller's
// buffer, asking the hook to grow the buffer when the list does not fit.
#include <commctrl.h>

#include <string>
#include <vector>

#include "path_helpers.h"
#include "settingsui/filedialogs/dialog_templates.h"
#include "settingsui/filedialogs/file_dialog.h"
#include "settingsui/filedialogs/file_dialog_host.h"
#include "settingsui/filedialogs/file_list.h"
#include "settingsui/filedialogs/file_names.h"
#include "settingsui/filedialogs/shell_files.h"

namespace {

constexpr WCHAR kExistsForMove[] = u"A file with this name already exists. Enter a different name.";
constexpr WCHAR kReplace[] = u"File exists - do you want to replace the existing file?";
constexpr WCHAR kNotFound[] = u"File not found. Please verify that the path and file name are correct.";
constexpr WCHAR kCreate[] = u"File does not exist - do you want to create a new file?";
constexpr WCHAR kNoFolder[] = u"The folder shown does not exist. Choose a folder that does.";

bool Exists(LPCWSTR path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

bool EndsWithLnk(const std::u16string& path) {
  return path.size() >= 4 && _wcsicmp(path.c_str() + path.size() - 4, u".lnk") == 0;
}

// The buffer back to the folder the dialog shows; the dialog stays.
void CutBack(FileDialogState& s) { lstrcpynW(s.file(), s.listed.c_str(), static_cast<int>(s.fileSize())); }

// The typed text can name no file: said, and the dialog stays on the folder it shows.
void RefuseName(HWND window, FileDialogState& s) {
  MessageBoxW(window, kBadFileName, u"File Information", MB_OK | MB_ICONSTOP);
  CutBack(s);
}

bool Ask(HWND window, LPCWSTR text, LPCWSTR caption) { return MessageBoxW(window, text, caption, MB_YESNO) == IDYES; }

// Whether a checked path may be accepted: the mode's questions and refusals (steps 7 to 9).
bool MayAccept(HWND window, FileDialogState& s, const std::u16string& path) {
  const bool exists = Exists(path.c_str());
  const DWORD flags = s.ofn->Flags;
  if (s.save) {
    if ((flags & OFN_OVERWRITEPROMPT) && exists) {
      if (s.renameMove()) {
        if (_wcsicmp(path.c_str(), s.oldPath) == 0) return true;
        MessageBoxW(window, kExistsForMove, u"Rename/Move", MB_OK | MB_ICONSTOP);
        return false;
      }
      return Ask(window, kReplace, u"Save As");
    }
    if (!(flags & OFN_CREATEPROMPT) || exists) return true;
    return Ask(window, kCreate, u"Save As");
  }
  if (exists) return true;
  if (flags & OFN_CREATEPROMPT) return Ask(window, kCreate, u"Save As");
  MessageBoxW(window, kNotFound, u"Open", MB_OK | MB_ICONEXCLAMATION);
  return false;
}

std::u16string FolderOf(const std::u16string& path) {
  const size_t slash = path.rfind(u'\\');
  if (slash == std::u16string::npos) return path;
  return slash == 0 ? u"\\" : path.substr(0, slash);
}

}  // namespace

void OnFileDialogOk(HWND window, FileDialogState& s) {
  HWND list = GetDlgItem(window, IDC_FD_LIST);
  if (s.flags & kAccepted) return;
  LPWSTR buffer = s.file();
  const int bufferSize = static_cast<int>(s.fileSize());
  if ((s.flags & kFocusedIsFolder) && GetFocus() == list) {
    const int focused = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    WCHAR path[MAX_PATH];
    if (ItemPath(list, s, focused, path)) {
      lstrcpynW(buffer, path, bufferSize);
      RefreshFileDialog(window, s, 1);
    }
    return;
  }
  if (IsDirectory(buffer)) AddBackslash(buffer);
  WCHAR typed[MAX_PATH + 1] = {};
  GetDlgItemTextW(window, IDC_FD_NAME, typed, MAX_PATH);
  // A listed name as the box shows it is that entry, in the device's spelling.
  lstrcpynW(typed, NameOfTyped(s, typed).c_str(), MAX_PATH + 1);
  WCHAR joined[MAX_PATH];
  if (!JoinFolderAndName(joined, buffer, typed)) return RefuseName(window, s);
  std::u16string path = joined;
  if (EndsWithLnk(path) && !IsDirectory(path.c_str())) {
    WCHAR target[MAX_PATH];
    if (ResolveShortcut(path.c_str(), target) && IsDirectory(target)) path = target;
  }
  if (IsDirectory(path.c_str())) {
    const LPCWSTR namePart = FindPathFileName(joined);
    lstrcpynW(buffer, path.c_str(), bufferSize);
    RefreshFileDialog(window, s, 1);
    SetDlgItemTextW(window, IDC_FD_NAME, path == joined ? namePart : u"");
    SendDlgItemMessageW(window, IDC_FD_NAME, EM_SETSEL, 0, -1);
    return;
  }
  // Save names a file of the folder shown, by the whole text typed: "Best/Of" is a name with a
  // "/" in it, refused, not a file "Of" in a folder "Best" that nobody showed. Open may still
  // be given the path of a file elsewhere.
  const std::u16string folder = s.save ? s.listed : FolderOf(path);
  std::u16string name = s.save ? std::u16string(typed) : path.substr(path.rfind(u'\\') + 1);
  if (!(s.save ? CleanTypedFileName(name) : CleanFileName(name))) return RefuseName(window, s);
  if (s.save && !IsDirectory(folder.c_str())) {
    MessageBoxW(window, kNoFolder, s.renameMove() ? u"Rename/Move" : u"Save As", MB_OK | MB_ICONSTOP);
    return CutBack(s);
  }
  name = WithDialogExtension(name, s.pattern, s.ofn->lpstrDefExt);
  path = (folder == u"\\" ? folder : folder + u"\\") + name;
  if (path.size() >= static_cast<size_t>(bufferSize) || path.size() >= MAX_PATH) return RefuseName(window, s);
  lstrcpynW(buffer, path.c_str(), bufferSize);
  if (!MayAccept(window, s, path)) return CutBack(s);
  s.flags |= kAccepted;
  if (s.multiSelect()) {
    AddCheckedFiles(window, s);
    WriteMultiSelection(window, s);
  }
  EndFileDialog(window, IDOK);
}

void AddCheckedFiles(HWND window, FileDialogState& s) {
  HWND list = GetDlgItem(window, IDC_FD_LIST);
  if (!(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_CHECKBOXES)) return;
  // The buffer may hold the accepted file's path: the list's folder is the one its items are in.
  const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    if ((SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_STATEIMAGEMASK) >> 12) != 2) continue;
    const FileDialogEntry* entry = EntryOfItem(list, s, i);
    WCHAR path[MAX_PATH];
    if (entry && !IsFolderEntry(*entry) && ItemPath(list, s, i, path)) s.results.emplace_back(path);
    LVITEMW state{};
    state.stateMask = LVIS_STATEIMAGEMASK;
    state.state = INDEXTOSTATEIMAGEMASK(1);
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&state));
  }
}

void WriteMultiSelection(HWND window, FileDialogState& s) {
  OPENFILENAMEW& r = *s.ofn;
  if (!(r.Flags & OFN_ALLOWMULTISELECT) || !r.lpstrFile) return;
  std::vector<std::u16string> strings = s.results;
  if (strings.empty()) strings.emplace_back(r.lpstrFile);
  size_t needed = 1;
  for (const std::u16string& text : strings) needed += text.size() + 1;
  if (r.nMaxFile < needed) {
    const std::u16string saved = r.lpstrFile;
    OFNOTIFYW notice{};
    notice.hdr.hwndFrom = window;
    notice.hdr.idFrom = 0;
    notice.hdr.code = FDN_GROWBUFFER;
    notice.lpOFN = &r;
    SendMessageW(window, WM_NOTIFY, needed, reinterpret_cast<LPARAM>(&notice));
    if (r.lpstrFile && saved.size() < r.nMaxFile) lstrcpynW(r.lpstrFile, saved.c_str(), static_cast<int>(r.nMaxFile));
  }
  if (!r.lpstrFile) return;
  if (r.nMaxFile < needed) {
    if (r.nMaxFile > 0) r.lpstrFile[0] = 0;
    r.nMaxFile = 0;
    return;
  }
  LPWSTR out = r.lpstrFile;
  for (const std::u16string& text : strings) {
    text.copy(out, text.size());
    out += text.size();
    *out++ = 0;
  }
  *out = 0;
}
