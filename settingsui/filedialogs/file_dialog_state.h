// What one run of the program's own file or folder dialog keeps: the caller's OPENFILENAME, the
// mode, the listed folder's entries, the paths collected for a multi-selection. Made on the
// stack by RunFileDialogSheet and gone when it returns.
#pragma once
#include <commdlg.h>
#include <windows.h>

#include <deque>
#include <string>
#include <vector>

enum class FileDialogMode { Open, Save, Browse };

// The folder dialog's request (BrowseFolderDialog and the file dialog's "Browse" button).
struct BrowseRequest {
  HWND owner = nullptr;
  DWORD reserved = 0;
  LPWSTR folder = nullptr;  // MAX_PATH characters: the initial folder, then the chosen one
  LPCWSTR title = nullptr;
  DWORD flags = 0;
};
constexpr DWORD kBrowseFromOpenDialog = 0x200;  // no "New Folder"

// One listed entry: the find data, its size's high word holding the entry's group.
using FileDialogEntry = WIN32_FIND_DATAW;
enum FileDialogGroup : DWORD { kGroupUp = 0, kGroupFolder = 1, kGroupFile = 2 };

// Flags word bits.
constexpr DWORD kFocusedIsFolder = 0x1;
constexpr DWORD kLabelEditing = 0x2;
constexpr DWORD kAccepted = 0x4;

// The Rename/Move mode flag of the record (the OK button reads "Move").
constexpr DWORD kRenameMoveFlag = OFN_PROPERTY;
// The notification through which the dialog asks the hook for a larger result buffer; wParam is
// the characters needed, lParam an OFNOTIFYW holding the record.
constexpr UINT FDN_GROWBUFFER = static_cast<UINT>(-636);

// Private messages of the file dialog.
constexpr UINT FDM_REFRESH = WM_USER;  // lParam 1 refill and focus the list, 2 fit the folder box
constexpr UINT FDM_ADDCHECKED = WM_USER + 198;
constexpr UINT FDM_WRITERESULT = WM_USER + 199;

struct FileDialogState {
  OPENFILENAMEW* ofn = nullptr;
  BrowseRequest* browse = nullptr;
  FileDialogMode mode = FileDialogMode::Open;
  bool save = false;      // Save As and Rename/Move
  bool result = false;    // left through OK
  bool asking = false;    // the sheet asks whether the page may go: accept without pressing
  bool pressing = false;  // the page itself presses the sheet's OK or Cancel
  std::u16string title;
  WCHAR root[2] = u"\\";
  WCHAR pattern[MAX_PATH] = u"*.*";
  WCHAR defaultMask[4] = u"*.*";
  WCHAR oldPath[MAX_PATH] = {};
  std::deque<FileDialogEntry> entries;
  std::vector<std::u16string> results;
  WCHAR work[MAX_PATH] = {};
  // The folder the list shows and the folder box names: a name is taken as one of its files, and
  // a name refused leaves the buffer there, never in a folder the typed text made up.
  std::u16string listed;
  int sortMode = 1;  // +-1 name, +-2 size, +-3 date
  int arrowUp = -1, arrowDown = -1;
  DWORD flags = 0;
  HIMAGELIST arrows = nullptr;
  HMENU popup = nullptr;
  HWND menuBar = nullptr;
  LPWSTR ownFilter = nullptr;  // Rename/Move's filter, freed with the state
  ~FileDialogState() { delete[] ownFilter; }

  bool multiSelect() const { return ofn && (ofn->Flags & OFN_ALLOWMULTISELECT); }
  bool renameMove() const { return ofn && (ofn->Flags & kRenameMoveFlag); }
  LPWSTR file() const { return ofn ? ofn->lpstrFile : browse->folder; }
  DWORD fileSize() const { return ofn ? ofn->nMaxFile : MAX_PATH; }
};
