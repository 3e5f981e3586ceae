// The settings sheet: the pages for the modules registered now, the run of the sheet, and what
// follows its close: the screen-switching default, one save of the settings, the library moved
// when its folder changed, the playlist laid out again when its text size changed, and the
// visualisation host given the module the Vis page chose.
#include "shell_calls.h"
#include "settingsui/options/options_sheet.h"

#include <aygshell.h>
#include <prsht.h>

#include "core/modules/module_lists.h"
#include "core/player/player_core.h"
#include "core/player/playlist_skin.h"
#include "core/settings/settings.h"
#include "core/vis/vis_host.h"
#include "core/window/main_window_neighbours.h"
#include "library/files/library_location.h"
#include "library/files/library_room.h"
#include "settingsui/options/options_pages.h"
#include "settingsui/options/page_kit.h"
#include "settingsui/options/page_layout.h"

DWORD g_editorTookEnter = 0;
DWORD g_alternateWheel = 0;

namespace {

constexpr DWORD kSheetFlags = 0x80002180;
constexpr DWORD kCommonControlsVersion = 0x20C;
constexpr DWORD kLockButtons = 17, kToggleScreen = 10, kPlayPauseHold = 29;
constexpr UINT kMoveLibrary = 0x80000005;
constexpr int kBubbleDialog = 130, kBubbleRestore = 1;

bool PluginsPageWanted() {
  for (DecModule* d : DecoderList().Snapshot())
    if (d && !IsProgramModule(d->hDllInstance)) return true;
  return GenList().Count() > 0;
}

bool ScreenSwitchMapped(const CSettings& s) {
  return (s.HasButtonCommand(kLockButtons) && s.dimScreenWithButtons != 0) || s.HasButtonCommand(kToggleScreen) ||
         s.HasButtonCommand(kPlayPauseHold);
}

void MakeEmptyMenuBar(HWND sheet) {
  SHMENUBARINFO bar{};
  bar.cbSize = sizeof bar;
  bar.hwndParent = sheet;
  bar.dwFlags = SHCMBF_EMPTYBAR;
  ShellCreateMenuBar(&bar);
}

int SheetCallback(HWND sheet, UINT message, LPARAM lParam, LPCWSTR title) {
  switch (message) {
    case PSCB_INITIALIZED: MakeEmptyMenuBar(sheet); return 0;
    case PSCB_GETVERSION: return kCommonControlsVersion;
    case PSCB_GETTITLE:
      if (lParam) lstrcpyW(reinterpret_cast<LPWSTR>(lParam), title);
      return 0;
    default: return 0;
  }
}

int CALLBACK AboutSheetCallback(HWND sheet, UINT message, LPARAM lParam) {
  return SheetCallback(sheet, message, lParam, u"About");
}

INT_PTR RunSheet(HWND owner, const std::vector<OptionsPage>& pages, LPCWSTR caption, PFNPROPSHEETCALLBACK callback) {
  std::vector<HPROPSHEETPAGE> handles;
  for (const OptionsPage& p : pages) {
    PROPSHEETPAGEW record{};
    record.dwSize = sizeof record;
    record.hInstance = GetModuleHandleW(nullptr);
    record.pszTemplate = MAKEINTRESOURCEW(p.dialogId);
    // Every page is laid out for the screen by one rule before its own procedure sees it.
    record.pfnDlgProc = LaidOutPageProc;
    record.lParam = reinterpret_cast<LPARAM>(p.proc);
    if (HPROPSHEETPAGE h = CreatePropertySheetPageW(&record)) handles.push_back(h);
  }
  if (handles.empty()) return -1;
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof header;
  header.dwFlags = kSheetFlags;
  header.hwndParent = owner;
  header.hInstance = GetModuleHandleW(nullptr);
  header.pszCaption = caption;
  header.nPages = static_cast<UINT>(handles.size());
  header.nStartPage = 0;
  header.phpage = handles.data();
  header.pfnCallback = callback;
  return PropertySheetW(&header);
}

// The library goes where the settings now say; a failure puts the old folder back, in the
// registry as well, since the settings were saved with the new one just before.
void MoveLibraryIfNeeded(HWND owner, CSettings* settings, const std::u16string& oldPath, const WCHAR* oldLocation) {
  const std::u16string newPath = GetLibraryDatabasePath(*settings);
  // The device's paths have no case: a folder named again in other letters is the same folder.
  if (_wcsicmp(oldPath.c_str(), newPath.c_str()) == 0) return;
  std::u16string oldFolder = oldPath.substr(0, oldPath.rfind(u'\\'));
  CPlayerCore* core = PeekPlayerCore();
  const int moved = core ? core->HandleMessage(kMoveLibrary, oldFolder.data(), 4, nullptr, 0) : 0;
  if (moved > 0) return;
  const DWORD error = core ? GetLastError() : 0;
  lstrcpynW(settings->metadataLocation, oldLocation, MAX_PATH);
  settings->Save();
  // The reason as zblibrary gives it, so that the user knows what to mend before trying again.
  std::u16string why = LibraryMoveFailureText(newPath, error, oldPath);
  why[0] = u'T';
  const std::u16string text =
      u"Zonbrel could not relocate the library. Please try moving the file manually via File Explorer.\n\n" + why + u".";
  MessageBoxW(owner, text.c_str(), u"Error", 0x10030);
}

}  // namespace

std::vector<OptionsPage> OptionsPages() {
  std::vector<OptionsPage> pages = {
      {IDD_OPTIONS_GENERAL, GeneralPageProc, u"General"},
      {IDD_OPTIONS_LIBRARY, LibraryPageProc, u"Library"},
      {IDD_OPTIONS_SKINS, SkinsPageProc, u"Skins"},
      {IDD_OPTIONS_BUTTONS, ButtonsPageProc, u"Buttons"},
      {IDD_OPTIONS_VIS, VisPageProc, u"Vis"},
  };
  if (DSPList().Count() > 0) pages.push_back({IDD_OPTIONS_DSP, DspPageProc, u"DSP"});
  if (PluginsPageWanted()) pages.push_back({IDD_OPTIONS_PLUGINS, PluginsPageProc, u"Plugins"});
  pages.push_back({IDD_OPTIONS_ASSOCIATIONS, AssociationsPageProc, u"Associations"});
  pages.push_back({IDD_OPTIONS_ADVANCED, AdvancedPageProc, u"Advanced"});
  return pages;
}

const OptionsPage* FindOptionsPage(const std::vector<OptionsPage>& pages, LPCWSTR name) {
  for (const OptionsPage& p : pages)
    if (_wcsicmp(p.name, name) == 0) return &p;
  return nullptr;
}

int CALLBACK SettingsSheetCallback(HWND sheet, UINT message, LPARAM lParam) {
  return SheetCallback(sheet, message, lParam, u"Zonbrel Settings");
}

INT_PTR RunOptionsPages(HWND owner, const std::vector<OptionsPage>& pages, LPCWSTR caption) {
  g_editorTookEnter = 0;
  return RunSheet(owner, pages, caption, SettingsSheetCallback);
}

void ShowOptionsSheet(HWND owner) {
  CSettings* settings = GetSettings();
  if (!settings) return;
  const std::vector<OptionsPage> pages = OptionsPages();
  ShowNotificationBubble(kBubbleDialog);
  const LONG fontSize = settings->playlistFontSize;
  const bool switchedBefore = ScreenSwitchMapped(*settings);
  const DWORD unDim = settings->unDimOnButtonPress;
  WCHAR oldLocation[MAX_PATH];
  lstrcpynW(oldLocation, settings->metadataLocation, MAX_PATH);
  const std::u16string oldPath = GetLibraryDatabasePath(*settings);
  const std::u16string visFile = settings->PluginFile;
  const DWORD visIndex = settings->PluginIndex;

  // Cancel undoes what pages changed at once, so there is nothing to save then.
  if (RunOptionsPages(owner, pages, u"Options") > 0) {
    const bool switchedNow = ScreenSwitchMapped(*settings);
    if (settings->unDimOnButtonPress == unDim && switchedBefore != switchedNow)
      settings->unDimOnButtonPress = switchedNow ? 0 : 1;
    settings->Save();
    MoveLibraryIfNeeded(owner, settings, oldPath, oldLocation);
    // The view shows the module just chosen, not the one it had loaded before.
    if (visIndex != settings->PluginIndex || _wcsicmp(visFile.c_str(), settings->PluginFile) != 0)
      if (CPlayerCore* core = PeekPlayerCore())
        if (CVisHost* vis = core->GetVisHost()) vis->SwitchPlugin();
  }
  if (settings->playlistFontSize != fontSize) {
    if (CPlayerCore* core = PeekPlayerCore()) {
      LayoutPlaylistAndVis(core);
      LayoutPlaylistAndVis(core);
    }
  }
  g_alternateWheel = settings->buttonFlags & 1;
  ShowNotificationBubble(kBubbleRestore);
}

void ShowAboutSheet(HWND owner) {
  const std::vector<OptionsPage> pages = {
      {IDD_ABOUT_VERSION, PlainPageProc, u"Version"},
      {IDD_ABOUT_LOGOS, PlainPageProc, u"Logos"},
      {IDD_ABOUT_COPYRIGHTS, CreditsPageProc, u"Copyrights"},
  };
  ShowNotificationBubble(kBubbleDialog);
  RunSheet(owner, pages, u"About", AboutSheetCallback);
  ShowNotificationBubble(kBubbleRestore);
}

BOOL PageVetoApply(HWND page) {
  if (!g_editorTookEnter) return FALSE;
  SetWindowLongW(page, DWL_MSGRESULT, PSNRET_INVALID_NOCHANGEPAGE);
  g_editorTookEnter = 0;
  return TRUE;
}

INT_PTR CALLBACK PlainPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: CenterPageInParent(page); return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(page, 0);
      return TRUE;
    case WM_NOTIFY:
      if (reinterpret_cast<NMHDR*>(lParam)->code == static_cast<UINT>(PSN_APPLY)) {
        if (!PageVetoApply(page)) EndDialog(page, 1);
        return TRUE;
      }
      return FALSE;
    default: return FALSE;
  }
}
