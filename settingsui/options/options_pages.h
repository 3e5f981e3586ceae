// The dialog procedures of the settings sheet's pages, the media scan dialog and the About
// sheet's credits page, for the sheet and for the tests that drive one page at a time.
#pragma once
#include <windows.h>

INT_PTR CALLBACK GeneralPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK LibraryPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SkinsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ButtonsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK VisPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK DspPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PluginsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK AssociationsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK AdvancedPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK CreditsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// Fills an Advanced tree (the page's own init does this).
void FillAdvancedTree(HWND tree, HWND page);
// The Library page's "Perform Media Scan": runs the scan dialog with scanning forced on.
void RunMediaScanDialog(HWND owner);
INT_PTR CALLBACK MediaScanDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The DSP page's hosted module dialog.
INT_PTR CALLBACK HostedDspDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
