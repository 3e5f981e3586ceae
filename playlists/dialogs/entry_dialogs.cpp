// The small text dialogs of the playlist: the entry dialog, which edits one entry's path, and the
// URL dialog, which offers the recently used URLs, their rows across the window on any screen. A
// text too long for the caller's buffer is refused with a message, never cut. The entry's path is
// shown and edited with the user's characters where its names hold the device's stand-ins.
#include <aygshell.h>
#include <windows.h>

#include <algorithm>
#include <initializer_list>
#include <string>

#include "core/common/name_as_title.h"
#include "core/player/player_core.h"
#include "dialog_controls.h"
#include "playlist_dialogs.h"
#include "playlist_file_format.h"
#include "recent_list.h"
#include "settingsui/filedialogs/dialog_menu_bar.h"
#include "settingsui/filedialogs/dialog_templates.h"
#include "shell_calls.h"

namespace {

enum EntryIds { IDC_ENTRY_PATH = 1077, IDC_ENTRY_EDIT = 1078, IDC_URL_COMBO = 1033 };
enum UrlMenuIds { IDM_URL_CUT = 40131, IDM_URL_COPY = 40132, IDM_URL_PASTE = 40133, IDM_URL_DELETE = 40134,
                  IDM_URL_SELECTALL = 40032 };

constexpr int kEntryChars = 4096;

struct TextRequest {
  std::u16string text;  // in: shown; out: what the user confirmed
  int limit;            // characters the caller's buffer holds, terminator included
  int recentId;         // URL dialog: the recent list's id
  HMENU popup = nullptr;
};

// An entry's path as the dialog shows it: a device path with the user's characters; a URL as it is.
std::u16string ShownPath(const std::u16string& path) { return IsUrlPath(path) ? path : PathAsTitle(path); }

// The entry for the path the user confirmed: the entry as it was when the text was not changed,
// else the device's spelling of a device path, and a URL as typed.
std::u16string EntryPath(const std::u16string& typed, const std::u16string& before) {
  if (typed == ShownPath(before)) return before;
  return IsUrlPath(typed) ? typed : PathFromTitle(typed);
}

void StartDialog(HWND window, LPCWSTR title, HMENU popup) {
  StartFullScreenDialog(window, title);
  CreateDialogMenuBar(window, u"OK", IDOK, popup);
}

constexpr int kRowHeight = 22, kGap = 6;

RECT Row(HWND window, int index) {
  RECT client;
  GetClientRect(window, &client);
  return RECT{kGap, kGap + index * (kRowHeight + kGap), client.right - kGap, kGap + index * (kRowHeight + kGap) + kRowHeight};
}

// The height `text` takes in the control's font, wrapped to `width` (or on one line when 0).
int TextHeight(HWND control, const std::u16string& text, int width) {
  HDC dc = GetDC(control);
  if (!dc) return kRowHeight;
  // A control without a font of its own draws in the system font.
  const auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0));
  HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
  RECT r{0, 0, width, 0};
  const UINT flags = width > 0 ? DT_WORDBREAK | DT_EXPANDTABS : DT_SINGLELINE;
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_NOPREFIX | flags);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return r.bottom - r.top;
}

bool IsClass(HWND control, const char16_t* className) {
  WCHAR name[16] = {};
  return GetClassNameW(control, name, 16) && _wcsicmp(name, className) == 0;
}

// The controls of `ids` one under another across the window as wide as it is now (the screen
// turned): a static as tall as its text wrapped to that width, so that what follows it never
// hides a line, and a field as tall as a line of its font and its border (the rows were made for
// the small screen's font); a combo keeps its height (its field's).
void SpanRows(HWND window, std::initializer_list<int> ids) {
  RECT client;
  GetClientRect(window, &client);
  const int width = client.right - 2 * kGap;
  int top = kGap;
  for (int id : ids) {
    HWND control = GetDlgItem(window, id);
    RECT now{};
    if (!control || !GetWindowRect(control, &now)) continue;
    int height = now.bottom - now.top;
    if (IsClass(control, u"STATIC")) height = std::max(kRowHeight, TextHeight(control, ControlText(control), width));
    if (IsClass(control, u"EDIT")) height = std::max(kRowHeight, TextHeight(control, u"Mg" + ControlText(control), 0) + 4 * GetSystemMetrics(SM_CYBORDER));
    SetWindowPos(control, nullptr, kGap, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    top += height + kGap;
  }
}

// OK: the text is taken only when the caller's buffer holds it whole.
bool Accept(HWND window, TextRequest& request, int control, LPCWSTR what) {
  const std::u16string text = ControlText(GetDlgItem(window, control));
  if (text.size() >= static_cast<size_t>(request.limit)) {
    WCHAR message[160];
    wsprintfW(message, u"The %s is too long (at most %d characters).", what, request.limit - 1);
    MessageBoxW(window, message, u"Zonbrel", MB_OK | MB_ICONERROR);
    return false;
  }
  request.text = text;
  return true;
}

INT_PTR CALLBACK EntryDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* request = reinterpret_cast<TextRequest*>(GetWindowLongW(window, DWL_USER));
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongW(window, DWL_USER, lParam);
      request = reinterpret_cast<TextRequest*>(lParam);
      StartDialog(window, u"Playlist Entry", nullptr);
      const std::u16string shown = ShownPath(request->text);
      // A name's "&" is a character of the name, not the mark of a key.
      MakeControl(window, u"STATIC", shown.c_str(), SS_LEFT | SS_NOPREFIX, IDC_ENTRY_PATH, Row(window, 0));
      HWND edit = MakeControl(window, u"EDIT", shown.c_str(), WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, IDC_ENTRY_EDIT,
                              Row(window, 1));
      SendMessageW(edit, EM_LIMITTEXT, kEntryChars, 0);
      SendMessageW(edit, EM_SETSEL, 0, -1);
      SpanRows(window, {IDC_ENTRY_PATH, IDC_ENTRY_EDIT});
      SetFocus(edit);
      ShellSipPreference(window, SIP_UP);
      return FALSE;
    }
    case WM_SIZE:
      SpanRows(window, {IDC_ENTRY_PATH, IDC_ENTRY_EDIT});
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK && request) {
        const std::u16string before = request->text;
        if (Accept(window, *request, IDC_ENTRY_EDIT, u"path")) {
          request->text = EntryPath(request->text, before);
          EndDialog(window, IDOK);
        }
      }
      if (LOWORD(wParam) == IDCANCEL) EndDialog(window, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK UrlDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* request = reinterpret_cast<TextRequest*>(GetWindowLongW(window, DWL_USER));
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongW(window, DWL_USER, lParam);
      request = reinterpret_cast<TextRequest*>(lParam);
      request->popup = CreatePopupMenu();
      AppendMenuW(request->popup, MF_STRING, IDM_URL_CUT, u"Cut");
      AppendMenuW(request->popup, MF_STRING, IDM_URL_COPY, u"Copy");
      AppendMenuW(request->popup, MF_STRING, IDM_URL_PASTE, u"Paste");
      AppendMenuW(request->popup, MF_STRING, IDM_URL_DELETE, u"Delete");
      AppendMenuW(request->popup, MF_STRING, IDCANCEL, u"Cancel");
      StartDialog(window, u"Add URL", request->popup);
      RECT box = Row(window, 0);
      box.bottom += 120;
      HWND combo = MakeControl(window, u"COMBOBOX", u"", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP,
                               IDC_URL_COMBO, box);
      CPlayerCore* core = PeekPlayerCore();
      if (CRecentList* recent = core ? core->GetRecentList() : nullptr) {
        WCHAR url[2048];
        for (int n = 0; recent->GetName(request->recentId, url, 2048, n); ++n)
          SendMessageW(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(url));  // newest first
      }
      SetFocus(combo);
      return FALSE;
    }
    case WM_SIZE:
      SpanRows(window, {IDC_URL_COMBO});
      return TRUE;
    case WM_COMMAND: {
      const UINT id = LOWORD(wParam);
      HWND combo = GetDlgItem(window, IDC_URL_COMBO);
      constexpr struct { UINT id; UINT message; } kEdits[] = {
          {IDM_URL_CUT, WM_CUT}, {IDM_URL_COPY, WM_COPY}, {IDM_URL_PASTE, WM_PASTE}, {IDM_URL_DELETE, WM_CLEAR}};
      for (const auto& e : kEdits)
        if (id == e.id) SendMessageW(combo, e.message, 0, 0);
      if (id == IDM_URL_SELECTALL) SendMessageW(combo, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
      if (id == IDOK && request && Accept(window, *request, IDC_URL_COMBO, u"URL")) {
        CPlayerCore* core = PeekPlayerCore();
        if (CRecentList* recent = core ? core->GetRecentList() : nullptr)
          if (!request->text.empty()) recent->Add(request->recentId, request->text.c_str());
        EndDialog(window, IDOK);
      }
      if (id == IDCANCEL) EndDialog(window, IDCANCEL);
      return TRUE;
    }
    case WM_DESTROY:
      if (request && request->popup) DestroyMenu(request->popup), request->popup = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}

INT_PTR Run(HWND parent, DLGPROC procedure, TextRequest& request) {
  return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), EmptyDialogTemplate(), parent, procedure,
                                 reinterpret_cast<LPARAM>(&request));
}

}  // namespace

BOOL ShowPlaylistEntryDialog(HWND parent, std::u16string& path) {
  TextRequest request{path, kEntryChars + 1, 0};
  if (Run(parent, EntryDialogProc, request) != IDOK) return FALSE;
  path = request.text;
  return TRUE;
}

BOOL ShowAddUrlDialog(HWND parent, LPWSTR buffer, int bufferChars, int recentId) {
  if (!buffer || bufferChars <= 0) return FALSE;
  buffer[0] = 0;
  TextRequest request{u"", bufferChars, recentId};
  if (Run(parent, UrlDialogProc, request) != IDOK) return FALSE;
  return CopyWhole(parent, buffer, bufferChars, request.text, u"URL");
}
