// The shell's file information and shortcut calls, looked up in aygshell by name once.
#include "settingsui/filedialogs/shell_files.h"

#include <zbproc.h>

#include "path_helpers.h"

namespace {

// Each Function type keeps its own module handle, loaded at its first call; when loading fails,
// the static stays null and every later call of that type returns null too.
template <class Function>
Function Bound(LPCWSTR name) {
  static HMODULE shell = LoadLibraryW(u"aygshell.dll");
  if (!shell) return nullptr;
  return ProcAs<Function>(GetProcAddressW(shell, name));
}

using FileInfoCall = DWORD_PTR (*)(LPCWSTR, DWORD, SHFILEINFO*, UINT, UINT);
using ShortcutCall = BOOL (*)(LPCWSTR, LPWSTR, int);

}  // namespace

int GetSystemSmallIconIndex(LPCWSTR path, bool folder) {
  // Bound once; where the shell is missing, every icon index is 0.
  static const auto fileInfo = Bound<FileInfoCall>(u"SHGetFileInfo");
  if (!fileInfo || !path) return 0;
  SHFILEINFO info{};
  if (fileInfo(path, 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON)) return info.iIcon;
  const DWORD attributes = folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
  // With SHGFI_USEFILEATTRIBUTES the shell answers from the name and the given attributes without
  // reaching the file, so a missing path still gets a folder icon or its extension's icon.
  if (fileInfo(path, attributes, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES))
    return info.iIcon;
  return 0;
}

HIMAGELIST GetSystemSmallImageList() {
  static const auto fileInfo = Bound<FileInfoCall>(u"SHGetFileInfo");
  if (!fileInfo) return nullptr;
  SHFILEINFO info{};
  // With SHGFI_SYSICONINDEX the call returns the image list handle itself; the name needs no real
  // file because of SHGFI_USEFILEATTRIBUTES.
  return reinterpret_cast<HIMAGELIST>(fileInfo(u"dummy.txt", FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                                               SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES));
}

BOOL ResolveShortcut(LPCWSTR shortcut, LPWSTR target) {
  static const auto resolve = Bound<ShortcutCall>(u"SHGetShortcutTarget");
  // The shell call is given the MAX_PATH size the caller's buffer must have.
  if (!resolve || !shortcut || !target || !resolve(shortcut, target, MAX_PATH)) return FALSE;
  StripQuotes(target);
  return TRUE;
}
