// Filling and sorting the file dialog's list. Entries live in the state; each list item's
// parameter is its entry's index, and the entry's size high word holds its group, so that
// "(Up)" sorts first, folders next and files last (all reversed when sorting descending). Names
// show, and sort, as the user wrote them; the entries keep the device's own.
#include "settingsui/filedialogs/file_list.h"

#include <commctrl.h>
#include <winnls_dates.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/common/name_as_title.h"
#include "path_helpers.h"
#include "settingsui/filedialogs/dialog_templates.h"
#include "settingsui/filedialogs/file_names.h"
#include "settingsui/filedialogs/shell_files.h"

namespace {

constexpr WCHAR kUp[] = u"(Up)";
constexpr WCHAR kNetwork[] = u"Network";
constexpr WCHAR kNetworkPath[] = u"\\Network";
constexpr int kMaxPatterns = 64;

bool IsDots(LPCWSTR name, bool two) { return two ? wcscmp(name, u"..") == 0 : wcscmp(name, u".") == 0; }

bool EndsWithLnk(LPCWSTR name) {
  const size_t n = wcslen(name);
  return n >= 4 && _wcsicmp(name + n - 4, u".lnk") == 0;
}

std::u16string Joined(const std::u16string& folder, LPCWSTR name) {
  return folder == u"\\" ? u"\\" + std::u16string(name) : folder + u"\\" + name;
}

// The date column: the time alone for today, else the date; nothing for a zero time.
std::u16string DateText(const FILETIME& time) {
  if (time.dwLowDateTime == 0 && time.dwHighDateTime == 0) return {};
  FILETIME local;
  SYSTEMTIME when, today;
  if (!FileTimeToLocalFileTime(&time, &local) || !FileTimeToSystemTime(&local, &when)) return {};
  GetLocalTime(&today);
  WCHAR text[64] = {};
  if (when.wYear == today.wYear && when.wMonth == today.wMonth && when.wDay == today.wDay)
    GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &when, nullptr, text, 64);
  else
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &when, nullptr, text, 64);
  return text;
}

// Step 1: the folder and the name the buffer names; false when neither the path nor its
// folder exists.
bool SplitBuffer(LPCWSTR buffer, std::u16string& folder, std::u16string& name) {
  folder = u"\\";
  name.clear();
  if (!buffer || !*buffer) return true;
  std::u16string path = buffer;
  const DWORD attributes = GetFileAttributesW(buffer);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    while (path.size() > 1 && path.back() == u'\\') path.pop_back();
    folder = path;
    return true;
  }
  const size_t slash = path.rfind(u'\\');
  std::u16string parent = slash == std::u16string::npos || slash == 0 ? u"\\" : path.substr(0, slash);
  if (attributes == INVALID_FILE_ATTRIBUTES && !IsDirectory(parent.c_str())) return false;
  folder = parent;
  name = slash == std::u16string::npos ? path : path.substr(slash + 1);
  return true;
}

struct Lister {
  HWND list;
  FileDialogState& state;
  std::u16string folder;

  void Add(const FileDialogEntry& entry, LPCWSTR text, int icon) {
    const int index = static_cast<int>(state.entries.size());
    state.entries.push_back(entry);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
    item.iItem = index;
    item.pszText = const_cast<LPWSTR>(text);
    item.iImage = icon;
    item.lParam = index;
    const int at = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    if (at < 0) return;
    WCHAR size[32] = {};
    if (entry.nFileSizeHigh == kGroupFile) FormatFileSize(entry.nFileSizeLow, size);
    SetColumn(at, 1, size);
    SetColumn(at, 2, entry.nFileSizeHigh == kGroupUp ? u"" : DateText(entry.ftLastWriteTime).c_str());
  }
  void SetColumn(int at, int column, LPCWSTR text) {
    LVITEMW sub{};
    sub.iSubItem = column;
    sub.pszText = const_cast<LPWSTR>(text);
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&sub));
  }
  void AddSynthetic(LPCWSTR name, DWORD group, int icon) {
    FileDialogEntry entry{};
    entry.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
    entry.nFileSizeHigh = group;
    lstrcpynW(entry.cFileName, name, MAX_PATH);
    Add(entry, name, icon);
  }

  // A shortcut whose target is an existing folder: its target's attributes, else 0.
  DWORD FolderShortcut(const FileDialogEntry& found) {
    if (!EndsWithLnk(found.cFileName) || (found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY)))
      return 0;
    WCHAR target[MAX_PATH];
    if (!ResolveShortcut(Joined(folder, found.cFileName).c_str(), target)) return 0;
    const DWORD attributes = GetFileAttributesW(target);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? attributes : 0;
  }

  void Pass(LPCWSTR pattern, bool folders) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(Joined(folder, pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) || IsDots(found.cFileName, false)) continue;
      const DWORD shortcut = FolderShortcut(found);
      const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || shortcut;
      if (isFolder != folders) continue;
      FileDialogEntry entry = found;
      const std::u16string path = Joined(folder, found.cFileName);
      if (IsDots(found.cFileName, true)) {
        entry.nFileSizeHigh = kGroupUp;
        Add(entry, kUp, GetSystemSmallIconIndex(folder.c_str(), true));
        continue;
      }
      if (shortcut) {
        entry.dwFileAttributes = shortcut;
        entry.ftLastWriteTime = FILETIME{};
      }
      entry.nFileSizeHigh = isFolder ? kGroupFolder : kGroupFile;
      Add(entry, ShownEntryName(entry.cFileName).c_str(), GetSystemSmallIconIndex(path.c_str()));
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
};

}  // namespace

std::u16string ShownEntryName(LPCWSTR name) { return NameAsTitle(name ? name : u""); }

std::u16string BoxedName(const FileDialogState& state, LPCWSTR name) {
  std::u16string shown = ShownEntryName(name);
  const std::u16string mask = SingleMaskExtension(state.pattern);
  const std::u16string own = DottedExtension(name);
  if (!mask.empty() && !own.empty() && _wcsicmp(mask.c_str(), own.c_str()) == 0) shown.resize(shown.size() - own.size());
  return shown;
}

std::u16string DeviceNameShownAs(const std::u16string& shown, const std::vector<std::u16string>& names,
                                 const std::function<std::u16string(LPCWSTR)>& alsoShown) {
  for (const std::u16string& name : names) {
    if (_wcsicmp(shown.c_str(), ShownEntryName(name.c_str()).c_str()) == 0 ||
        (alsoShown && _wcsicmp(shown.c_str(), alsoShown(name.c_str()).c_str()) == 0))
      return name;
  }
  return shown;
}

std::u16string NameOfTyped(const FileDialogState& state, const std::u16string& typed) {
  std::vector<std::u16string> names;
  for (const FileDialogEntry& entry : state.entries)
    if (entry.nFileSizeHigh != kGroupUp) names.emplace_back(entry.cFileName);
  return DeviceNameShownAs(typed, names, [&state](LPCWSTR name) { return BoxedName(state, name); });
}

namespace {

int CompareGroups(const FileDialogEntry& a, const FileDialogEntry& b) {
  return a.nFileSizeHigh < b.nFileSizeHigh ? -1 : a.nFileSizeHigh > b.nFileSizeHigh ? 1 : 0;
}

int CALLBACK CompareEntries(LPARAM first, LPARAM second, LPARAM context) {
  const auto& s = *reinterpret_cast<const FileDialogState*>(context);
  const size_t i = static_cast<size_t>(first), j = static_cast<size_t>(second);
  if (i >= s.entries.size() || j >= s.entries.size()) return 0;
  const FileDialogEntry &a = s.entries[i], &b = s.entries[j];
  int order = CompareGroups(a, b);
  if (order == 0) {
    switch (s.sortMode < 0 ? -s.sortMode : s.sortMode) {
      case 2: order = a.nFileSizeLow < b.nFileSizeLow ? -1 : a.nFileSizeLow > b.nFileSizeLow ? 1 : 0; break;
      case 3: order = CompareFileTime(&a.ftLastWriteTime, &b.ftLastWriteTime); break;
      // By the names as they show: the device's stand-ins would sort after every letter.
      default: order = _wcsicmp(ShownEntryName(a.cFileName).c_str(), ShownEntryName(b.cFileName).c_str()); break;
    }
  }
  return s.sortMode < 0 ? -order : order;
}

HBITMAP Triangle(HDC screen, int cx, int cy, bool up, bool mask) {
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = mask ? CreateBitmap(cx, cy, 1, 1, nullptr) : CreateCompatibleBitmap(screen, cx, cy);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const RECT all{0, 0, cx, cy};
  // The mask is white where the heading shows through, black under the triangle.
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(mask ? WHITE_BRUSH : BLACK_BRUSH)));
  if (mask) {
    const POINT points[3] = {{0, up ? cy - 1 : 0}, {cx - 1, up ? cy - 1 : 0}, {(cx - 1) / 2, up ? 0 : cy - 1}};
    HGDIOBJ brush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    Polygon(dc, points, 3);
    SelectObject(dc, pen);
    SelectObject(dc, brush);
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  return bitmap;
}

}  // namespace

bool IsFolderEntry(const FileDialogEntry& entry) { return entry.nFileSizeHigh != kGroupFile; }

const FileDialogEntry* EntryOfItem(HWND list, const FileDialogState& state, int item) {
  if (item < 0) return nullptr;
  LVITEMW lv{};
  lv.mask = LVIF_PARAM;
  lv.iItem = item;
  if (!SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&lv))) return nullptr;
  const size_t index = static_cast<size_t>(lv.lParam);
  return index < state.entries.size() ? &state.entries[index] : nullptr;
}

BOOL ItemPath(HWND list, const FileDialogState& state, int item, LPWSTR out) {
  const FileDialogEntry* entry = EntryOfItem(list, state, item);
  if (!entry) return FALSE;
  const LPCWSTR buffer = state.file();
  if (entry->nFileSizeHigh == kGroupUp) return JoinFolderAndName(out, buffer, u"..");
  if (wcscmp(entry->cFileName, kNetwork) == 0 && IsRootPath(buffer)) {
    lstrcpynW(out, kNetworkPath, MAX_PATH);
    return TRUE;
  }
  return JoinFolderAndName(out, buffer, entry->cFileName);
}

void FillFileList(HWND list, FileDialogState& s) {
  LPWSTR buffer = s.file();
  std::u16string folder, name;
  const bool listable = SplitBuffer(buffer, folder, name);
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  s.entries.clear();
  if (!listable) {
    // Nothing is listed; the folder box shows the buffer as it stands.
    s.listed = buffer;
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    return;
  }
  s.listed = folder;
  Lister lister{list, s, folder};
  WCHAR patternText[MAX_PATH];
  lstrcpynW(patternText, s.pattern, MAX_PATH);
  LPWSTR patterns[kMaxPatterns];
  int count = SplitFilterPatterns(patterns, patternText, u';', kMaxPatterns);
  if (count == 0) patterns[count++] = s.defaultMask;
  lister.Pass(s.defaultMask, true);
  if (folder == u"\\")
    lister.AddSynthetic(kNetwork, kGroupFolder, GetSystemSmallIconIndex(kNetworkPath, true));
  else
    lister.AddSynthetic(kUp, kGroupUp, GetSystemSmallIconIndex(folder.c_str(), true));
  for (int i = 0; i < count; ++i) lister.Pass(patterns[i], false);
  SortFileList(list, s);
  FitFileListColumns(list);
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);

  if (!name.empty()) {
    LVFINDINFOW find{};
    find.flags = LVFI_STRING;
    const std::u16string shown = ShownEntryName(name.c_str());
    find.psz = shown.c_str();
    const int item = static_cast<int>(SendMessageW(list, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
    if (item >= 0) {
      LVITEMW state{};
      state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
      SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&state));
      SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(item), FALSE);
    }
  }
  if (s.save) SetDlgItemTextW(GetParent(list), IDC_FD_NAME, BoxedName(s, name.c_str()).c_str());
  lstrcpynW(buffer, folder.c_str(), static_cast<int>(s.fileSize()));
}

void FitFileListColumns(HWND list) {
  RECT client{};
  GetClientRect(list, &client);
  const int width = client.right - GetSystemMetrics(SM_CXVSCROLL);
  if (width < GetSystemMetrics(SM_CXSMICON)) return;
  auto textWidth = [list](LPCWSTR text) {
    return static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text)));
  };
  // Room for the list's own inset on both sides of a cell.
  const int margin = textWidth(u"0");
  // The headings sit a little further in than the cells.
  int needed[3] = {0, textWidth(u"Size") + margin, textWidth(u"Date") + margin};
  const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int item = 0; item < count; ++item) {
    for (int column = 1; column < 3; ++column) {
      WCHAR text[64] = {};
      LVITEMW cell{};
      cell.iSubItem = column;
      cell.pszText = text;
      cell.cchTextMax = 64;
      SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&cell));
      needed[column] = std::max(needed[column], textWidth(text));
    }
  }
  const int name = std::max(width - needed[1] - needed[2] - 2 * margin, width / 3);
  const int size = std::min(needed[1] + margin, (width - name) / 2);
  const int widths[3] = {name, size, width - name - size};
  for (int column = 0; column < 3; ++column)
    SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), MAKELPARAM(widths[column], 0));
}

void SortFileList(HWND list, FileDialogState& s) {
  SendMessageW(list, LVM_SORTITEMS, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(CompareEntries));
}

void MakeSortArrows(HWND header, FileDialogState& s) {
  const int cx = GetSystemMetrics(SM_CXSMICON) / 2, cy = GetSystemMetrics(SM_CXSMICON) / 4;
  if (!header || cx <= 0 || cy <= 0) return;
  s.arrows = ImageList_Create(cx, cy, ILC_COLOR | ILC_MASK, 2, 0);
  if (!s.arrows) return;
  HDC screen = GetDC(nullptr);
  for (bool up : {true, false}) {
    HBITMAP image = Triangle(screen, cx, cy, up, false), mask = Triangle(screen, cx, cy, up, true);
    (up ? s.arrowUp : s.arrowDown) = ImageList_Add(s.arrows, image, mask);
    DeleteObject(image);
    DeleteObject(mask);
  }
  ReleaseDC(nullptr, screen);
  SendMessageW(header, HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(s.arrows));
}

void UpdateSortArrows(HWND header, const FileDialogState& s) {
  const int count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
  for (int column = 0; column < count; ++column) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
    item.mask = HDI_FORMAT | HDI_IMAGE;
    item.fmt &= ~(HDF_IMAGE | HDF_BITMAP_ON_RIGHT);
    item.iImage = -1;
    if (column + 1 == s.sortMode || column + 1 == -s.sortMode) {
      item.iImage = column + 1 == s.sortMode ? s.arrowUp : s.arrowDown;
      if (item.iImage >= 0) item.fmt |= HDF_IMAGE | HDF_BITMAP_ON_RIGHT;
    }
    SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
  }
}
