// The "Vis" page: the built-in visualisation's frame rate, colour cycling and styles, and the
// visualisation module among those of the loaded libraries, with its own configuration; the
// modules' long entries read whole in the closed box and in the dropped list.
#include <commctrl.h>
#include <prsht.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "core/player/player_core.h"
#include "core/settings/settings.h"
#include "settingsui/options/options_pages.h"
#include "settingsui/options/page_kit.h"
#include "settingsui/options/vis_libraries.h"

namespace {

constexpr int kSpeedLabel = 1055, kSpeed = 1050, kCycleLabel = 1056, kCycle = 1052, kModules = 1051, kConfigure = 1044,
              kScope = 1049, kSpectrum = 1042;
constexpr LPCWSTR kScopes[] = {u"No Scope", u"Dot Scope", u"Line Scope", u"Solid Scope"};
constexpr LPCWSTR kSpectra[] = {u"No Spectrum", u"Normal Spectrum", u"Fire Spectrum", u"Line Spectrum"};

void Label(HWND page, int id, LPCWSTR tail) {
  std::u16string text = ControlText(page, id);
  const size_t colon = text.find(u':');
  if (colon == std::u16string::npos) return;
  text.resize(colon);
  SetDlgItemTextW(page, id, (text + tail).c_str());
}

void OnScroll(HWND page, WPARAM wParam, HWND bar) {
  const int code = LOWORD(wParam);
  const int position = code == TB_THUMBPOSITION || code == TB_THUMBTRACK
                           ? static_cast<short>(HIWORD(wParam))
                           : static_cast<int>(SendMessageW(bar, TBM_GETPOS, 0, 0));
  WCHAR tail[32];
  if (bar == GetDlgItem(page, kSpeed)) {
    _snwprintf(tail, 31, u": %d fps", position);
    Label(page, kSpeedLabel, tail);
  } else if (bar == GetDlgItem(page, kCycle)) {
    _snwprintf(tail, 31, u": %s", position == 0 ? u"Off" : position <= 10 ? u"Slow" : u"Fast");
    Label(page, kCycleLabel, tail);
  }
}

void SetupBar(HWND page, int id, int low, int high, int position) {
  HWND bar = GetDlgItem(page, id);
  SendMessageW(bar, TBM_SETRANGE, FALSE, MAKELONG(low, high));
  SendMessageW(bar, TBM_SETPOS, TRUE, position);
  SendMessageW(page, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, position), reinterpret_cast<LPARAM>(bar));
}

// The dropped list as wide as its longest name and the list's scroll bar need: the names end in
// the library's file, which a list as narrow as the field would cut off.
void DropWholeNames(HWND list) {
  HDC dc = GetDC(list);
  if (!dc) return;
  const auto font = reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0));
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  int widest = 0;
  const int count = static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    const std::u16string text = ComboEntryText(list, i);
    SIZE size{};
    if (GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size)) widest = std::max<int>(widest, size.cx);
  }
  if (old) SelectObject(dc, old);
  ReleaseDC(list, dc);
  const int margins = GetSystemMetrics(SM_CXVSCROLL) + 4 * GetSystemMetrics(SM_CXBORDER) + 8;
  SendMessageW(list, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(widest + margins), 0);
}

// The field's height for one line, taken before it is first fitted, by page.
std::map<HWND, int>& OneLineFields() {
  static std::map<HWND, int> fields;  // pages live on the sheet's thread
  return fields;
}

// The closed box shows the chosen module's entry whole: a field too narrow for the longest entry
// on one line holds it on as many lines as it needs, and what lies below the field on the page
// moves down by as much as the field grew (up again when a wider page needs fewer lines).
void FitModuleField(HWND page) {
  HWND box = GetDlgItem(page, kModules);
  if (!box) return;
  const int oneLine = OneLineFields().emplace(page, static_cast<int>(SendMessageW(box, CB_GETITEMHEIGHT, -1, 0))).first->second;
  HDC dc = GetDC(box);
  if (!dc) return;
  const auto font = reinterpret_cast<HFONT>(SendMessageW(box, WM_GETFONT, 0, 0));
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  RECT field{};
  GetWindowRect(box, &field);
  MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&field), 2);
  // The text's room: the field less its drop button and the text's margins.
  const int room = field.right - field.left - GetSystemMetrics(SM_CXVSCROLL) - 2 * tm.tmAveCharWidth;
  int lines = 1;
  const int count = static_cast<int>(SendMessageW(box, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count && room > 0; ++i) {
    const std::u16string text = ComboEntryText(box, i);
    RECT r{0, 0, room, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    if (tm.tmHeight > 0) lines = std::max<int>(lines, (r.bottom - r.top + tm.tmHeight - 1) / tm.tmHeight);
  }
  if (old) SelectObject(dc, old);
  ReleaseDC(box, dc);
  const int height = oneLine + (std::min(lines, 3) - 1) * tm.tmHeight;
  const int grown = height - (field.bottom - field.top);
  if (grown == 0) return;
  SendMessageW(box, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height);
  for (HWND w = GetWindow(page, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    RECT r{};
    GetWindowRect(w, &r);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
    if (w != box && r.top >= field.bottom) MoveWindow(w, r.left, r.top + grown, r.right - r.left, r.bottom - r.top, TRUE);
  }
}

void FillModules(HWND page, CSettings* s) {
  HWND list = GetDlgItem(page, kModules);
  WCHAR storedFile[MAX_PATH] = {};
  const DWORD storedIndex = s->GetVisPlugin(storedFile);
  for (const LoadedVisLibrary& lib : LoadedVisLibraries()) {
    for (int i = 0;; ++i) {
      VisModule* module = lib.header->getModule ? lib.header->getModule(i) : nullptr;
      if (!module) break;
      WCHAR text[600];
      _snwprintf(text, 599, u"%s - %s [%s]", lib.header->description ? lib.header->description : u"",
                 module->description ? module->description : u"", lib.file.c_str());
      const LRESULT at = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
      SendMessageW(list, CB_SETITEMDATA, at, i);
      if (static_cast<DWORD>(i) == storedIndex && _wcsicmp(lib.file.c_str(), storedFile) == 0)
        SendMessageW(list, CB_SETCURSEL, at, 0);
    }
  }
  if (SendMessageW(list, CB_GETCOUNT, 0, 0) > 0) {
    DropWholeNames(list);
    return;
  }
  // The empty choice is stored at apply: a Cancel leaves the registry alone.
  SendMessageW(list, CB_SETCURSEL, SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"No plugins found")), 0);
  EnableWindow(list, FALSE);
  EnableWindow(GetDlgItem(page, kConfigure), FALSE);
}

void Configure(HWND page) {
  HWND list = GetDlgItem(page, kModules);
  const LRESULT selection = SendMessageW(list, CB_GETCURSEL, 0, 0);
  if (selection < 0) return;
  const std::u16string file = BracketedName(ComboEntryText(list, static_cast<int>(selection)));
  if (file.empty()) return;
  const int index = static_cast<int>(SendMessageW(list, CB_GETITEMDATA, selection, 0));
  for (const LoadedVisLibrary& lib : LoadedVisLibraries()) {
    if (_wcsicmp(lib.file.c_str(), file.c_str()) != 0) continue;
    VisModule* module = lib.header->getModule ? lib.header->getModule(index) : nullptr;
    if (!module) return;
    if (lib.header->version == 2) module->flags = 0;
    if (module->flags & ZB_VIS_FLAG_HOST_CALLBACK) module->playerCallback = PlayerCallback;
    module->hwndParent = page;
    module->hDllInstance = lib.module;
    if (module->Config) module->Config(module);
    return;
  }
}

void Apply(HWND page, CSettings* s) {
  s->visOscilloMode = static_cast<LONG>(SendDlgItemMessageW(page, kScope, CB_GETCURSEL, 0, 0)) - 1;
  s->visSpectrumMode = static_cast<DWORD>(SendDlgItemMessageW(page, kSpectrum, CB_GETCURSEL, 0, 0) - 1);
  s->visSpeed = static_cast<DWORD>(SendDlgItemMessageW(page, kSpeed, TBM_GETPOS, 0, 0));
  s->visCycle = static_cast<DWORD>(SendDlgItemMessageW(page, kCycle, TBM_GETPOS, 0, 0));
  HWND list = GetDlgItem(page, kModules);
  const LRESULT selection = SendMessageW(list, CB_GETCURSEL, 0, 0);
  std::u16string file;
  int index = 0;
  if (IsWindowEnabled(list) && selection >= 0) {
    file = BracketedName(ComboEntryText(list, static_cast<int>(selection)));
    index = static_cast<int>(SendMessageW(list, CB_GETITEMDATA, selection, 0));
  }
  if (file.empty()) index = 0;
  s->SaveVisPlugin(file.c_str(), static_cast<DWORD>(index));
}

}  // namespace

INT_PTR CALLBACK VisPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  CSettings* s = GetSettings();
  switch (message) {
    case WM_INITDIALOG:
      CenterPageInParent(page);
      for (LPCWSTR t : kScopes) SendDlgItemMessageW(page, kScope, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
      for (LPCWSTR t : kSpectra) SendDlgItemMessageW(page, kSpectrum, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
      SendDlgItemMessageW(page, kScope, CB_SETCURSEL, static_cast<WPARAM>(s->visOscilloMode + 1), 0);
      SendDlgItemMessageW(page, kSpectrum, CB_SETCURSEL, static_cast<WPARAM>(s->visSpectrumMode + 1), 0);
      SetupBar(page, kSpeed, 2, 30, static_cast<int>(s->visSpeed));
      SetupBar(page, kCycle, 0, 20, static_cast<int>(s->visCycle));
      FillModules(page, s);
      FitModuleField(page);
      return TRUE;
    case WM_SIZE:
      FitModuleField(page);
      return FALSE;
    case WM_DESTROY:
      OneLineFields().erase(page);
      return FALSE;
    case WM_HSCROLL: OnScroll(page, wParam, reinterpret_cast<HWND>(lParam)); return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == kConfigure && HIWORD(wParam) == BN_CLICKED) {
        Configure(page);
        return TRUE;
      }
      return FALSE;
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
