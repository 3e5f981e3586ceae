// The "Library" page: how the media library scans the device and where its database lives,
// and the media scan dialog that "Perform Media Scan" opens. A changed location is moved by the
// sheet once it has closed.
#include <aygshell.h>
#include <commctrl.h>
#include <prsht.h>

#include <algorithm>
#include <cstdio>

#include "local_content.h"
#include "media_library.h"
#include "shell_calls.h"
#include "core/common/name_as_title.h"
#include "core/player/player_core.h"
#include "core/settings/settings.h"
#include "settingsui/filedialogs/file_dialogs.h"
#include "settingsui/options/options_pages.h"
#include "settingsui/options/options_sheet.h"
#include "settingsui/options/page_kit.h"
#include "settingsui/options/scan_status.h"

namespace {

constexpr int kStartOnLibrary = 1046, kAutoScan = 1029, kSuspend = 1045, kScan = 1044, kLocation = 1124,
              kBrowse = 1122;
constexpr int kCounts = 1008, kProgress = 1125, kStatus = 1126;
constexpr UINT kScanTimer = 1;
constexpr UINT kMsgFound = 4363, kMsgScan = 4108, kMsgPending = 4114, kMsgScanFolder = 4359, kMsgTitle = 4360;
constexpr int kScanMenu = 171;

std::u16string ProgramFolder() {
  WCHAR path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (WCHAR* slash = wcsrchr(path, u'\\')) *slash = 0;
  return path;
}

void UpdateEnabling(HWND page) {
  const bool automatic = IsDlgButtonChecked(page, kAutoScan) == BST_CHECKED;
  EnableWindow(GetDlgItem(page, kSuspend), automatic);
  EnableWindow(GetDlgItem(page, kScan), !automatic);
}

// The location box shows the folder's names as the user wrote them (PathAsTitle); the setting
// holds the device's own spelling.
std::u16string LocationOf(HWND page) { return PathFromTitle(ControlText(page, kLocation)); }
void ShowLocation(HWND page, LPCWSTR folder) { SetDlgItemTextW(page, kLocation, PathAsTitle(folder).c_str()); }

void Browse(HWND page) {
  WCHAR folder[MAX_PATH] = {};
  lstrcpynW(folder, LocationOf(page).c_str(), MAX_PATH);
  if (!BrowseFolderDialog(page, folder, nullptr)) return;
  const size_t n = wcslen(folder);
  if (n > 1 && folder[n - 1] == u'\\') folder[n - 1] = 0;
  ShowLocation(page, folder);
}

void Apply(HWND page, CSettings* s) {
  s->showLibraryOnStartup = IsDlgButtonChecked(page, kStartOnLibrary) == BST_CHECKED;
  s->disableLocalContent = IsDlgButtonChecked(page, kAutoScan) == BST_CHECKED ? 0 : 1;
  s->suspendLibraryWhilePlaying = IsDlgButtonChecked(page, kSuspend) == BST_CHECKED;
  const std::u16string location = LocationOf(page);
  if (_wcsicmp(location.c_str(), ProgramFolder().c_str()) == 0)
    s->metadataLocation[0] = 0;
  else
    lstrcpynW(s->metadataLocation, location.c_str(), MAX_PATH);
}

DWORD Ask(CPlayerCore* core, UINT message) {
  DWORD value = 0;
  if (core) core->HandleMessage(message, nullptr, 0, &value, sizeof value);
  return value;
}

std::u16string AskText(CPlayerCore* core, UINT message) {
  WCHAR text[200] = {};
  if (core) core->HandleMessage(message, nullptr, 0, text, sizeof text);
  text[199] = 0;
  return text;
}

// The media files the scan passed over for their size, and the setting that says so; empty when
// it passed over none.
std::u16string PassedOverText() {
  DWORD smallest = 0;
  const int small = CountSmallMediaFiles(nullptr, &smallest);
  if (small <= 0) return {};
  WCHAR size[32] = {};
  if (smallest % 1024 == 0)
    _snwprintf(size, 31, u"%lu KB", static_cast<unsigned long>(smallest / 1024));
  else
    _snwprintf(size, 31, u"%lu bytes", static_cast<unsigned long>(smallest));
  WCHAR text[300] = {};
  _snwprintf(text, 299, u"%d %s smaller than %s %s left out: \"Hide small files from Local Content\" (Advanced) is on.",
             small, small == 1 ? u"file" : u"files", size, small == 1 ? u"was" : u"were");
  return text;
}

// Whether a full or failing store stopped the library's writes: the scan goes on finding files
// but stores none of them, until the library is opened again.
bool LibraryStoppedWriting(CPlayerCore* core) {
  const CMediaLibrary* library = core ? core->GetMediaLibrary() : nullptr;
  return library && library->WriteSuspended();
}

void Tick(HWND dialog) {
  CPlayerCore* core = PeekPlayerCore();
  const int found = static_cast<int>(Ask(core, kMsgFound));
  const int scan = static_cast<int>(Ask(core, kMsgScan));
  const int pending = static_cast<int>(Ask(core, kMsgPending));
  // Added is what the library's file holds: a song written into a batch that has not reached it
  // yet (or never will) is not.
  const int unsaved = GetListUnsaved(GetPlaylistFilesList()) + GetListUnsaved(GetLocalContentPlaylist());
  const int added = std::max(0, found - pending - unsaved);
  WCHAR counts[100];
  _snwprintf(counts, 99, u"%d items found. %d added.", found, added);
  SetDlgItemTextW(dialog, kCounts, counts);
  HWND bar = GetDlgItem(dialog, kProgress);
  const int upper = static_cast<int>(SendMessageW(bar, PBM_GETRANGE, FALSE, 0));
  if (scan != 0 || found == 0) {
    const int position = static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0));
    SendMessageW(bar, PBM_SETPOS, upper > 0 ? (position + 1) % upper : 0, 0);
  } else {
    if (upper != found) SendMessageW(bar, PBM_SETRANGE32, 0, found);
    SendMessageW(bar, PBM_SETPOS, added, 0);
  }
  std::u16string status;
  if (LibraryStoppedWriting(core)) {
    // The player tries again by itself, and the scan goes on once there is room: the dialog
    // keeps ticking to show it, even when the scan had nothing left to find.
    status = u"The library stopped writing: the storage is full or failing. What it stored before is kept; free "
             u"some space and the scan goes on.";
  } else if (pending == 0 && scan == 0 && unsaved == 0) {
    KillTimer(dialog, kScanTimer);
    status = u"The library has been updated.";
    const std::u16string passedOver = PassedOverText();
    if (!passedOver.empty()) status += u" " + passedOver;
  } else {
    status = ScanStatusLine(counts, scan != 0, AskText(core, scan ? kMsgScanFolder : kMsgTitle), 199);  // 400 bytes
  }
  SetDlgItemTextW(dialog, kStatus, status.c_str());
}

}  // namespace

INT_PTR CALLBACK MediaScanDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      SHINITDLGINFO init{SHIDIM_FLAGS, dialog, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN};
      ShellInitDialog(&init);
      SHMENUBARINFO bar{};
      bar.cbSize = sizeof bar;
      bar.hwndParent = dialog;
      bar.nToolBarId = kScanMenu;
      bar.hInstRes = GetModuleHandleW(nullptr);
      ShellCreateMenuBar(&bar);
      SetTimer(dialog, kScanTimer, 100, nullptr);
      SendDlgItemMessageW(dialog, kProgress, PBM_SETRANGE32, 0, 10);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        KillTimer(dialog, kScanTimer);
        EndDialog(dialog, 1);
        return TRUE;
      }
      return FALSE;
    case WM_TIMER:
      if (wParam == kScanTimer) Tick(dialog);
      return TRUE;
    default: return FALSE;
  }
}

void RunMediaScanDialog(HWND owner) {
  CSettings* s = GetSettings();
  const DWORD disabled = s->disableLocalContent, suspended = s->suspendLibraryWhilePlaying;
  s->disableLocalContent = 0;
  s->suspendLibraryWhilePlaying = 0;
  CPlayerCore* core = PeekPlayerCore();
  if (core) core->ResetLocalContent();
  DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_MEDIA_SCAN), owner, MediaScanDialogProc, 0);
  s->disableLocalContent = disabled;
  s->suspendLibraryWhilePlaying = suspended;
  if (core) core->ResetLocalContent();
}

INT_PTR CALLBACK LibraryPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  CSettings* s = GetSettings();
  switch (message) {
    case WM_INITDIALOG:
      CenterPageInParent(page);
      CheckDlgButton(page, kStartOnLibrary, s->showLibraryOnStartup ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(page, kAutoScan, s->disableLocalContent ? BST_UNCHECKED : BST_CHECKED);
      CheckDlgButton(page, kSuspend, s->suspendLibraryWhilePlaying ? BST_CHECKED : BST_UNCHECKED);
      UpdateEnabling(page);
      ShowLocation(page, s->metadataLocation[0] ? s->metadataLocation : ProgramFolder().c_str());
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kAutoScan: UpdateEnabling(page); return TRUE;
        case kBrowse: Browse(page); return TRUE;
        case kScan: RunMediaScanDialog(page); return TRUE;
        default: return FALSE;
      }
    case WM_NOTIFY:
      if (reinterpret_cast<NMHDR*>(lParam)->code == static_cast<UINT>(PSN_APPLY)) {
        Apply(page, s);
        SetWindowLongW(page, DWL_MSGRESULT, PSNRET_NOERROR);
        return TRUE;
      }
      return FALSE;
    default: return FALSE;
  }
}
