// The kit's property sheet (see property_sheet.h). The sheet is a dialog built in memory; its
// pages are modeless child dialogs made the first time they are shown and kept, hidden, until
// the sheet ends. The header's start-page word holds the current page while the sheet runs.
#include "plugins/uikit/property_sheet.h"

#include <aygshell.h>

#include <cstring>
#include <string>
#include <vector>

#include "plugins/uikit/dialog_kit.h"
#include "plugins/uikit/dialog_template_reader.h"
#include "plugins/uikit/menu_bar.h"
#include "plugins/uikit/platform_probe.h"
#include "plugins/uikit/shell_binding.h"

namespace {

// These are the window styles written into the sheet's in-memory template and into each page's
// copied template (see SheetTemplate and CreatePage).
constexpr DWORD kSheetStyle = 0x90C80400;
constexpr DWORD kPageStyle = 0x50010440;
constexpr short kSheetUnits = 100;
// These shell ordinals are bound through KitShellFunction in SheetProc's WM_SETTINGCHANGE and
// WM_ACTIVATE cases.
constexpr WORD kSettingChangeOrdinal = 83, kActivateOrdinal = 84;
constexpr int kTitleChars = 128;
// nStartPage holds this while no page is current: before InitSheet selects the first page, or when
// that selection was refused.
constexpr UINT kNoPage = static_cast<UINT>(-1);

// The record behind each HPROPSHEETPAGE is a copy of the caller's PROPSHEETPAGEW. Its address is
// the lParam the page's dialog procedure receives at creation.
struct KitPage {
  PROPSHEETPAGEW page;
  HWND focus;  // the window that last had the focus on this page
};

SHACTIVATEINFO g_activation{};  // shared by every sheet, as the shell's handlers expect one

// Returns the header stored by InitSheet, or null before WM_INITDIALOG.
PROPSHEETHEADERW* HeaderOf(HWND sheet) { return reinterpret_cast<PROPSHEETHEADERW*>(GetWindowLongW(sheet, DWL_USER)); }
KitPage* PageAt(PROPSHEETHEADERW* header, UINT index) { return reinterpret_cast<KitPage*>(header->phpage[index]); }
// A page's window is found by the control id CreatePage gives it, so this is null until the page
// is first shown.
HWND PageWindow(HWND sheet, UINT index) { return GetDlgItem(sheet, static_cast<int>(KIT_PAGE_WINDOW_ID + index)); }

// Sends the page a property-sheet notification that appears to come from the sheet, and returns
// the page's answer. Callers read a nonzero PSN_KILLACTIVE or PSN_QUERYCANCEL as a refusal.
LRESULT Notify(HWND page, UINT code) {
  PSHNOTIFY n{};
  n.hdr.hwndFrom = GetParent(page);
  n.hdr.idFrom = 0;
  n.hdr.code = code;
  return SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

// The page's template and its module, or null.
const void* PageTemplate(const KitPage& kit, HINSTANCE sheetModule) {
  // An in-memory page is used as given. Otherwise the RT_DIALOG resource is looked up in the
  // page's module, or in the sheet's when the page names none.
  if (kit.page.dwFlags & PSP_DLGINDIRECT) return kit.page.pResource;
  HINSTANCE module = kit.page.hInstance ? kit.page.hInstance : sheetModule;
  HRSRC found = FindResourceW(module, kit.page.pszTemplate, RT_DIALOG);
  return found ? LockResource(LoadResource(module, found)) : nullptr;
}

// The title is empty when the template is missing or unreadable; BuildSheetMenu leaves such pages
// out of its Page menu.
std::u16string PageTitle(const KitPage& kit, HINSTANCE sheetModule) {
  TemplateLayout layout;
  const void* bytes = PageTemplate(kit, sheetModule);
  return bytes && ReadDialogTemplate(bytes, &layout) ? std::u16string(layout.caption.text) : std::u16string();
}

HWND CreatePage(HWND sheet, PROPSHEETHEADERW* header, UINT index) {
  KitPage* kit = PageAt(header, index);
  const void* bytes = PageTemplate(*kit, header->hInstance);
  TemplateLayout layout;
  if (!bytes || !ReadDialogTemplate(bytes, &layout)) return nullptr;
  // The template is copied into WORDs, with its byte size rounded up, because its style is
  // rewritten before the dialog is made.
  std::vector<WORD> copy((layout.size + 1) / 2);
  std::memcpy(copy.data(), bytes, layout.size);
  // A page's style, with the font flag only where the template carries a font: the flag without
  // one would send the reader past the template's end.
  const DWORD style = layout.hasFont ? kPageStyle : kPageStyle & ~DS_SETFONT;
  // The style is the first DWORD of a DLGTEMPLATE, but in a DLGTEMPLATEEX it sits 12 bytes in,
  // after dlgVer, signature, helpID and exStyle.
  std::memcpy(reinterpret_cast<BYTE*>(copy.data()) + (layout.extended ? 12 : 0), &style, sizeof style);
  HWND page = CreateDialogIndirectParamW(header->hInstance, reinterpret_cast<const DLGTEMPLATE*>(copy.data()), sheet,
                                         kit->page.pfnDlgProc, reinterpret_cast<LPARAM>(&kit->page));
  if (!page) return nullptr;
  // The id lets PageWindow find the page again; the page is then stretched over the sheet's whole
  // client area.
  SetWindowLongW(page, GWL_ID, static_cast<LONG>(KIT_PAGE_WINDOW_ID + index));
  RECT client;
  GetClientRect(sheet, &client);
  SetWindowPos(page, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
  return page;
}

// Makes page `index` current, moving the header's word first. A nonzero PSN_KILLACTIVE from the
// old page restores the old index. A page that cannot be made, or a negative PSN_SETACTIVE, also
// restores it and sends the old page PSN_SETACTIVE again. An index past the last page changes
// nothing.
void SelectPage(HWND sheet, UINT index) {
  PROPSHEETHEADERW* header = HeaderOf(sheet);
  if (!header || index >= header->nPages) return;
  const UINT old = header->nStartPage;
  header->nStartPage = index;
  if (old != kNoPage) {
    HWND oldPage = PageWindow(sheet, old);
    if (oldPage && Notify(oldPage, PSN_KILLACTIVE) != 0) {
      header->nStartPage = old;
      return;
    }
    // The old page's focus is remembered so that returning to the page restores it.
    PageAt(header, old)->focus = GetFocus();
  }
  HWND page = PageWindow(sheet, index);
  HWND focus = PageAt(header, index)->focus;
  if (!page) {
    page = CreatePage(sheet, header, index);
    if (!page) {
      header->nStartPage = old;
      if (old != kNoPage)
        if (HWND oldPage = PageWindow(sheet, old)) Notify(oldPage, PSN_SETACTIVE);
      return;
    }
    // A newly made page keeps the focus only where creation put it inside the page; otherwise it
    // starts at its first tab stop.
    focus = GetFocus();
    if (!focus || !IsChild(page, focus)) focus = GetNextDlgTabItem(page, nullptr, FALSE);
  }
  if (Notify(page, PSN_SETACTIVE) < 0) {
    header->nStartPage = old;
    if (old != kNoPage)
      if (HWND oldPage = PageWindow(sheet, old)) Notify(oldPage, PSN_SETACTIVE);
    return;
  }
  ShowWindow(page, SW_SHOW);
  SetWindowPos(page, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Selecting the current page again leaves it shown; only a different old page is pushed to the
  // bottom and hidden.
  if (old != kNoPage && old != index) {
    if (HWND oldPage = PageWindow(sheet, old)) {
      SetWindowPos(oldPage, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      ShowWindow(oldPage, SW_HIDE);
    }
  }
  // WM_NEXTDLGCTL with lParam TRUE takes wParam as the window to focus. It is posted, so it runs
  // after this selection returns.
  if (focus) PostMessageW(sheet, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(focus), TRUE);
}

// Every page that has a window, by index.
template <class Visit>
bool EachPage(HWND sheet, PROPSHEETHEADERW* header, Visit visit) {
  // Stops at the first visit that returns false and reports false. Pages never shown have no
  // window and are skipped.
  for (UINT i = 0; i < header->nPages; ++i)
    if (HWND page = PageWindow(sheet, i))
      if (!visit(i, page)) return false;
  return true;
}

void PressOk(HWND sheet) {
  PROPSHEETHEADERW* header = HeaderOf(sheet);
  // OK needs every made page to accept PSN_KILLACTIVE. The current page then applies first, then
  // the others. The first PSNRET_INVALID_NOCHANGEPAGE keeps the sheet open, and pages already
  // applied stay applied.
  if (!EachPage(sheet, header, [](UINT, HWND page) { return Notify(page, PSN_KILLACTIVE) == 0; })) return;
  const UINT current = header->nStartPage;
  HWND currentPage = current != kNoPage ? PageWindow(sheet, current) : nullptr;
  if (currentPage && Notify(currentPage, PSN_APPLY) == PSNRET_INVALID_NOCHANGEPAGE) return;
  if (!EachPage(sheet, header, [&](UINT i, HWND page) {
        return i == current || Notify(page, PSN_APPLY) != PSNRET_INVALID_NOCHANGEPAGE;
      }))
    return;
  EndDialog(sheet, IDOK);
}

void PressCancel(HWND sheet) {
  PROPSHEETHEADERW* header = HeaderOf(sheet);
  // One nonzero PSN_QUERYCANCEL keeps the sheet open; otherwise every made page gets PSN_RESET
  // before the dialog ends.
  if (!EachPage(sheet, header, [](UINT, HWND page) { return Notify(page, PSN_QUERYCANCEL) == 0; })) return;
  EachPage(sheet, header, [](UINT, HWND page) {
    Notify(page, PSN_RESET);
    return true;
  });
  EndDialog(sheet, IDCANCEL);
}

// The soft-key menu puts OK first. With several pages it adds a Page submenu, where each titled
// page has the command KIT_PAGE_COMMAND_ID + index. A single page gets a Cancel item unless
// KIT_PSH_NO_CANCEL is set, and without it the bar gets a one-item menu.
HMENU BuildSheetMenu(PROPSHEETHEADERW* header) {
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, IDOK, u"OK");
  if (header->nPages > 1) {
    HMENU pages = CreatePopupMenu();
    for (UINT i = 0; i < header->nPages; ++i) {
      const std::u16string title = PageTitle(*PageAt(header, i), header->hInstance);
      if (!title.empty()) AppendMenuW(pages, MF_STRING, KIT_PAGE_COMMAND_ID + i, title.c_str());
    }
    AppendMenuW(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(pages), u"Page");
  } else if (!(header->dwFlags & KIT_PSH_NO_CANCEL)) {
    AppendMenuW(menu, MF_STRING, IDCANCEL, u"Cancel");
  }
  return menu;
}

void InitSheet(HWND sheet, PROPSHEETHEADERW* header) {
  SetWindowLongW(sheet, DWL_USER, reinterpret_cast<LONG_PTR>(header));
  // IsKitPropertySheet recognises a sheet by this marker in GWL_ID.
  SetWindowLongW(sheet, GWL_ID, static_cast<LONG>(KIT_SHEET_MARKER));
  g_activation = {};
  g_activation.cbSize = sizeof g_activation;
  HMENU menu = BuildSheetMenu(header);
  SHINITDLGINFO init{SHIDIM_FLAGS, sheet, SHIDIF_SIZEDLG};
  InitDialogKit(&init);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // The sheet fills the work area; outside Smartphone editions it also gives up the task bar's
  // height at the bottom.
  if (!IsSmartphonePlatform()) work.bottom -= GetTaskBarHeight();
  MoveWindow(sheet, work.left, work.top, work.right - work.left, work.bottom - work.top, TRUE);
  SHMENUBARINFO bar{};
  bar.cbSize = sizeof bar;
  bar.hwndParent = sheet;
  // The menu reaches CreateMenuBar as a handle, and the sheet also gets the Back key.
  bar.dwFlags = KIT_MB_FROM_MENU | KIT_MB_BACK_KEY;
  bar.nToolBarId = static_cast<UINT>(reinterpret_cast<UINT_PTR>(menu));
  bar.hInstRes = header->hInstance;
  CreateMenuBar(&bar);
  DestroyMenu(menu);  // the bar keeps copies of what it shows
  const UINT start = header->nStartPage;
  // kNoPage tells SelectPage there is no old page to deactivate; the caller's start page is
  // selected only after the callback has run.
  header->nStartPage = kNoPage;
  if ((header->dwFlags & PSH_USECALLBACK) && header->pfnCallback) {
    header->pfnCallback(sheet, PSCB_INITIALIZED, 0);
    // The bar is raised back to the top once PSCB_INITIALIZED has returned.
    if (bar.hwndMB) SetWindowPos(bar.hwndMB, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    header->pfnCallback(sheet, PSCB_GETVERSION, 0);
    WCHAR title[kTitleChars] = {};
    // The callback may fill up to 128 characters of title; an empty one keeps the template's
    // caption.
    header->pfnCallback(sheet, PSCB_GETTITLE, reinterpret_cast<LPARAM>(title));
    if (title[0]) SetWindowTextW(sheet, title);
  }
  SelectPage(sheet, start);
}

LRESULT ToCurrentPage(HWND sheet, UINT message, WPARAM wParam, LPARAM lParam) {
  PROPSHEETHEADERW* header = HeaderOf(sheet);
  // Messages reach the current page only; when there is none, the answer is 0.
  HWND page = header && header->nStartPage != kNoPage ? PageWindow(sheet, header->nStartPage) : nullptr;
  return page ? SendMessageW(page, message, wParam, lParam) : 0;
}

INT_PTR CALLBACK SheetProc(HWND sheet, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    InitSheet(sheet, reinterpret_cast<PROPSHEETHEADERW*>(lParam));
    // Returns FALSE so the dialog manager sets no focus here; SelectPage posts the page's focus
    // instead.
    return FALSE;
  }
  PROPSHEETHEADERW* header = HeaderOf(sheet);
  if (!header) return FALSE;
  switch (message) {
    case WM_COMMAND: {
      const UINT command = LOWORD(wParam);
      // Only commands with notification code 0 are the sheet's own; anything else, and any other
      // id, goes to the current page.
      if (HIWORD(wParam) == 0 && command == IDOK) {
        PressOk(sheet);
      } else if (HIWORD(wParam) == 0 && command == IDCANCEL) {
        PressCancel(sheet);
      } else if (HIWORD(wParam) == 0 && command >= KIT_PAGE_COMMAND_ID && command < KIT_PAGE_COMMAND_ID + header->nPages) {
        SelectPage(sheet, command - KIT_PAGE_COMMAND_ID);
      } else {
        ToCurrentPage(sheet, message, wParam, lParam);
      }
      return TRUE;
    }
    case WM_SIZE: {
      RECT client;
      GetClientRect(sheet, &client);
      // Every made page, hidden or not, follows the sheet's client size.
      EachPage(sheet, header, [&](UINT, HWND page) {
        SetWindowPos(page, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
        return true;
      });
      return TRUE;
    }
    case WM_INITMENUPOPUP: {
      // The current page may adjust the popup first; then the current page's item in the Page menu
      // is checked and the others are cleared.
      ToCurrentPage(sheet, message, wParam, lParam);
      auto menu = reinterpret_cast<HMENU>(wParam);
      for (UINT i = 0; i < header->nPages; ++i)
        CheckMenuItem(menu, KIT_PAGE_COMMAND_ID + i, MF_BYCOMMAND | (i == header->nStartPage ? MF_CHECKED : MF_UNCHECKED));
      return TRUE;
    }
    case PSM_QUERYSIBLINGS: {
      LRESULT answer = 0;
      // Children are asked in order until one answers nonzero, and that answer becomes the
      // message's result.
      for (HWND child = GetWindow(sheet, GW_CHILD); child && !answer; child = GetWindow(child, GW_HWNDNEXT))
        answer = SendMessageW(child, message, wParam, lParam);
      SetWindowLongW(sheet, DWL_MSGRESULT, answer);
      return TRUE;
    }
    case PSM_PRESSBUTTON:
      if (wParam == PSBTN_OK) PressOk(sheet);
      if (wParam == PSBTN_CANCEL) PressCancel(sheet);
      return TRUE;
    case WM_ACTIVATE:
      // Both shell handlers share g_activation, which InitSheet resets; the page then gets the
      // message too.
      if (auto handle = KitShellFunction<BOOL (*)(HWND, WPARAM, LPARAM, SHACTIVATEINFO*, DWORD)>(kActivateOrdinal))
        handle(sheet, wParam, lParam, &g_activation, 0);
      ToCurrentPage(sheet, message, wParam, lParam);
      return TRUE;
    case WM_SETTINGCHANGE:
      if (auto handle = KitShellFunction<BOOL (*)(HWND, WPARAM, LPARAM, SHACTIVATEINFO*)>(kSettingChangeOrdinal))
        handle(sheet, wParam, lParam, &g_activation);
      ToCurrentPage(sheet, message, wParam, lParam);
      return TRUE;
    case WM_NOTIFY:
      // A dialog procedure returns its WM_NOTIFY result through DWL_MSGRESULT, so the page's
      // answer is stored there.
      SetWindowLongW(sheet, DWL_MSGRESULT, ToCurrentPage(sheet, message, wParam, lParam));
      return TRUE;
    default:
      return FALSE;
  }
}

// The sheet's own template: a captioned popup with no controls and no font.
std::vector<WORD> SheetTemplate() {
  std::vector<WORD> t;
  auto dword = [&t](DWORD v) {
    t.push_back(LOWORD(v));
    t.push_back(HIWORD(v));
  };
  // The words follow DLGTEMPLATE order: style, extended style, then item count, x, y, cx and cy.
  // Empty menu and class words come before the caption.
  dword(kSheetStyle);
  dword(0);
  for (WORD w : {WORD{0}, WORD{0}, WORD{0}, static_cast<WORD>(kSheetUnits), static_cast<WORD>(kSheetUnits), WORD{0}, WORD{0}})
    t.push_back(w);
  for (char16_t c : std::u16string_view(u"Properties")) t.push_back(c);
  t.push_back(0);
  return t;
}

}  // namespace

HPROPSHEETPAGE KitCreatePropertySheetPage(LPCPROPSHEETPAGEW page) {
  // Rejects a record of any other size. The caller's record is copied, so it need not outlive this
  // call; KitPropertySheet frees the copy when the sheet ends.
  if (!page || page->dwSize != sizeof(PROPSHEETPAGEW)) return nullptr;
  auto* kit = new KitPage{*page, nullptr};
  return reinterpret_cast<HPROPSHEETPAGE>(kit);
}

BOOL KitDestroyPropertySheetPage(HPROPSHEETPAGE page) {
  // Only what looks like a record of ours: aligned, and of our size, which is cleared on the way.
  if (!page || (reinterpret_cast<UINT_PTR>(page) % alignof(KitPage)) != 0) return FALSE;
  auto* kit = reinterpret_cast<KitPage*>(page);
  if (kit->page.dwSize != sizeof(PROPSHEETPAGEW)) return FALSE;
  kit->page.dwSize = 0;
  delete kit;
  return TRUE;
}

BOOL IsKitPropertySheet(HWND window) {
  return window && static_cast<DWORD>(GetWindowLongW(window, GWL_ID)) == KIT_SHEET_MARKER;
}

INT_PTR KitPropertySheet(PROPSHEETHEADERW* header) {
  // Returns -1 for a null header.
  if (!header) return -1;
  // A sheet without a module takes the first page's module, else the program's.
  if (!header->hInstance)
    header->hInstance = header->nPages > 0 && header->phpage[0] && PageAt(header, 0)->page.hInstance
                            ? PageAt(header, 0)->page.hInstance
                            : GetModuleHandleW(nullptr);
  std::vector<WORD> sheet = SheetTemplate();
  // PSCB_PRECREATE receives the template's words and may change them in place before the dialog is
  // built.
  if ((header->dwFlags & PSH_USECALLBACK) && header->pfnCallback)
    header->pfnCallback(nullptr, PSCB_PRECREATE, reinterpret_cast<LPARAM>(sheet.data()));
  // Runs modally until PressOk or PressCancel ends the dialog with IDOK or IDCANCEL.
  const INT_PTR result = DialogBoxIndirectParamW(header->hInstance, reinterpret_cast<const DLGTEMPLATE*>(sheet.data()),
                                                 header->hwndParent, SheetProc, reinterpret_cast<LPARAM>(header));
  // Every page handle is destroyed after the sheet ends, whether or not its page was ever shown.
  for (UINT i = 0; i < header->nPages; ++i) KitDestroyPropertySheetPage(header->phpage[i]);
  return result;
}
