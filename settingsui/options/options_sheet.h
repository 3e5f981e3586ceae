// The player's settings sheet and About sheet: the entry points the main window's menu calls,
// the pages' dialog ids, and the few words the pages share while a sheet is up.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

enum OptionsDialogId {
  IDD_OPTIONS_GENERAL = 514,
  IDD_OPTIONS_LIBRARY = 535,
  IDD_OPTIONS_SKINS = 131,
  IDD_OPTIONS_BUTTONS = 533,
  IDD_OPTIONS_VIS = 513,
  IDD_OPTIONS_DSP = 530,
  IDD_OPTIONS_PLUGINS = 532,
  IDD_OPTIONS_ASSOCIATIONS = 512,
  IDD_OPTIONS_ADVANCED = 528,
  IDD_MEDIA_SCAN = 536,
  IDD_CAPTURE_BUTTON = 534,
  IDD_ABOUT_VERSION = 115,
  IDD_ABOUT_LOGOS = 531,
  IDD_ABOUT_COPYRIGHTS = 527,
};

// Set while an in-place editor of a page holds Enter, so that the Enter or OK that ends the edit
// does not also close the sheet.
extern DWORD g_editorTookEnter;
// Bit 0 of "buttonFlags", copied when the sheet closes.
extern DWORD g_alternateWheel;

struct OptionsPage {
  int dialogId;
  DLGPROC proc;
  LPCWSTR name;  // the dialog's caption
};

// The pages the sheet shows for the modules registered now, in the sheet's order.
std::vector<OptionsPage> OptionsPages();
// The page of that caption (no case), or null.
const OptionsPage* FindOptionsPage(const std::vector<OptionsPage>& pages, LPCWSTR name);

// Runs the settings sheet modally over `owner`, then saves the settings and carries out what
// depends on them (library move, playlist layout, the screen-switching default).
void ShowOptionsSheet(HWND owner);
// Runs a sheet of the given pages; the property sheet's result.
INT_PTR RunOptionsPages(HWND owner, const std::vector<OptionsPage>& pages, LPCWSTR caption);
// The About sheet: version, logos and credits.
void ShowAboutSheet(HWND owner);

// On a page's apply: TRUE (and the apply refused) when an editor took the Enter that caused it.
BOOL PageVetoApply(HWND page);
INT_PTR CALLBACK PlainPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
int CALLBACK SettingsSheetCallback(HWND sheet, UINT message, LPARAM lParam);
