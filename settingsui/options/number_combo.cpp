// The number combo box's subclass: it lays the number out within the second entry, underlines
// it, opens an edit with an up-down over it on a tap (or Space or a digit), and takes the typed
// number back when the edit ends. The property sheet is guarded so that the Enter that ends an
// edit does not close it.
#include "shell_calls.h"
#include "settingsui/options/number_combo.h"

#include <aygshell.h>
#include <commctrl.h>

#include <cstdio>

#include "settingsui/options/options_sheet.h"

namespace {

constexpr UINT kLayout = WM_USER, kEndEdit = WM_USER + 1;
constexpr int kEditId = 2, kUpDownId = 3;
constexpr DWORD kEditStyle = 0x50803000, kUpDownStyle = 0x508000C6;

WNDPROC g_sheetPrevious = nullptr;
HWND g_guardedSheet = nullptr;
WNDPROC g_editPrevious = nullptr;

NumberComboState* StateOf(HWND combo) { return reinterpret_cast<NumberComboState*>(GetWindowLongW(combo, GWL_USERDATA)); }

// Rewrites entry 1 from format and number, so format "After %d min" with number 5 shows "After 5
// min". Deleting and inserting at index 1 leaves entry 0 as it is, and the selection is set again
// afterwards because removing the string can clear it.
void RebuildEntry(HWND combo, NumberComboState* s) {
  _snwprintf(s->shown, 259, s->format, s->number);
  SendMessageW(combo, CB_DELETESTRING, 1, 0);
  SendMessageW(combo, CB_INSERTSTRING, 1, reinterpret_cast<LPARAM>(s->shown));
  SendMessageW(combo, CB_SETCURSEL, s->selection, 0);
}

// Gives the pixel width of the first count characters, or 0 when count is 0 without asking GDI.
int TextWidth(HDC dc, LPCWSTR text, int count) {
  SIZE size{};
  if (count > 0) GetTextExtentPoint32W(dc, text, count, &size);
  return size.cx;
}

// Finds the number's span in the client area. start is the offset of "%d" in format, which is the
// same offset in shown while nothing before it expands. end then steps over digits and minus
// signs. For "After 15 min", start is 6 and end is 8, so left is the width of "After " and right
// is the width of "After 15".
void Layout(HWND combo, NumberComboState* s) {
  const WCHAR* mark = wcsstr(s->format, u"%d");
  const int start = mark ? static_cast<int>(mark - s->format) : 0;
  int end = start;
  while (s->shown[end] && ((s->shown[end] >= u'0' && s->shown[end] <= u'9') || s->shown[end] == u'-')) ++end;
  HDC dc = GetDC(combo);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(combo, WM_GETFONT, 0, 0)));
  const int left = TextWidth(dc, s->shown, start), right = TextWidth(dc, s->shown, end);
  SelectObject(dc, old);
  ReleaseDC(combo, dc);
  RECT client{};
  GetClientRect(combo, &client);
  const int border = GetSystemMetrics(SM_CXBORDER);
  s->numberRect = RECT{left + 2 * border, client.top, right + 2 * border, client.bottom};
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof v;
  // With a major version of 3, the rectangle shrinks by one border on each side and then gets one
  // border back on the right.
  if (GetVersionExW(&v) && v.dwMajorVersion == 3) {
    InflateRect(&s->numberRect, -border, -border);
    s->numberRect.right += border;
  }
  const int h = s->numberRect.bottom - s->numberRect.top;
  s->hitRect = s->numberRect;
  // hitRect is numberRect widened by half its height on each side and by 1 pixel up and down, so a
  // tap near the digits still counts.
  InflateRect(&s->hitRect, h / 2, 1);
}

void PaintUnderline(HWND combo, NumberComboState* s) {
  // The underline shows only while the second entry is selected. It is drawn after the combo's own
  // painting, 4 borders above numberRect's bottom, in the highlight colour while the combo has
  // focus.
  if (s->selection != 1) return;
  HDC dc = GetDC(combo);
  const int border = GetSystemMetrics(SM_CXBORDER);
  const COLORREF colour = GetFocus() == combo ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(0x4000001A);
  HPEN pen = CreatePen(PS_SOLID, border, colour);
  HGDIOBJ old = SelectObject(dc, pen);
  const int y = s->numberRect.bottom - 4 * border;
  POINT line[2] = {{s->numberRect.left, y}, {s->numberRect.right, y}};
  Polyline(dc, line, 2);
  SelectObject(dc, old);
  DeleteObject(pen);
  ReleaseDC(combo, dc);
}

LRESULT CALLBACK NumberEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  // Losing focus while visible, or releasing Enter, ends the edit. The edit's own procedure
  // handles the message first, then the combo gets kEndEdit. EndEditor hides the edit before
  // anything else, so a later focus loss finds it hidden and does not end it twice.
  if ((message == WM_KILLFOCUS && IsWindowVisible(edit)) || (message == WM_KEYUP && wParam == VK_RETURN)) {
    const LRESULT r = CallWindowProcW(g_editPrevious, edit, message, wParam, lParam);
    SendMessageW(GetParent(edit), kEndEdit, 0, 0);
    return r;
  }
  return CallWindowProcW(g_editPrevious, edit, message, wParam, lParam);
}

void OpenEditor(HWND combo, NumberComboState* s) {
  // A combo has at most one editor; asking again while one exists does nothing.
  if (GetDlgItem(combo, kEditId)) return;
  const int border = GetSystemMetrics(SM_CXBORDER);
  const RECT& n = s->numberRect;
  const int h = n.bottom - n.top;
  // Covers the number plus room for the up-down. With a number 20 wide, border 1, scroll bar 13
  // and height 20, the width is 20 + 3 + (13 + 20) * 3 / 2 = 72.
  const int width = (n.right - n.left) + 3 * border + (GetSystemMetrics(SM_CXVSCROLL) + h) * 3 / 2;
  WCHAR text[16];
  _snwprintf(text, 15, u"%d", s->number);
  HWND edit = CreateWindowExW(0, u"EDIT", text, kEditStyle, n.left - 3 * border, n.top, width, h, combo,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), nullptr, nullptr);
  if (!edit) return;
  SendMessageW(edit, WM_SETFONT, SendMessageW(combo, WM_GETFONT, 0, 0), 0);
  HWND updown = CreateWindowExW(0, UPDOWN_CLASSW, u"", kUpDownStyle, 0, 0, 0, 0, combo,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kUpDownId)), nullptr, nullptr);
  if (updown) {
    SendMessageW(updown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
    // Uses the same bounds EndEditor accepts.
    SendMessageW(updown, UDM_SETRANGE32, 0, kNumberComboMax);
    SendMessageW(updown, UDM_SETPOS32, 0, s->number);
  }
  g_editPrevious = reinterpret_cast<WNDPROC>(SetWindowLongW(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(NumberEditProc)));
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SetFocus(edit);
  ShellSipPreference(combo, SIP_UP);
  // While this is set, SheetOkGuardProc and PageVetoApply swallow the sheet's OK once, so the
  // Enter meant for the edit does not close or apply the sheet.
  g_editorTookEnter = 1;
}

void EndEditor(HWND combo, NumberComboState* s) {
  HWND edit = GetDlgItem(combo, kEditId);
  // Returns at once unless an editor is showing, which lets NumberComboGet call it whether or not
  // one is open.
  if (!edit || !IsWindowVisible(edit)) return;
  ShowWindow(edit, SW_HIDE);
  WCHAR text[33] = {};
  GetWindowTextW(edit, text, 33);
  int value = 0;
  // Only a number within the up-down's range is taken; anything else leaves the number as it was.
  if (swscanf(text, u"%d", &value) == 1 && value >= 0 && value <= kNumberComboMax) {
    s->number = value;
    RebuildEntry(combo, s);
    // Tells the page through CBN_CLOSEUP, as if its list had closed, so the page's usual handler
    // notices the new number.
    SendMessageW(s->page, WM_COMMAND, MAKEWPARAM(s->id, CBN_CLOSEUP), reinterpret_cast<LPARAM>(combo));
  }
  ShellSipPreference(combo, SIP_DOWN);
  DestroyWindow(edit);
  if (HWND updown = GetDlgItem(combo, kUpDownId)) DestroyWindow(updown);
  SendMessageW(combo, CB_SETCURSEL, s->selection, 0);
  // Layout runs again because the new number may be wider or narrower.
  Layout(combo, s);
  g_editorTookEnter = 0;
}

LRESULT CALLBACK NumberComboProc(HWND combo, UINT message, WPARAM wParam, LPARAM lParam) {
  NumberComboState* s = StateOf(combo);
  if (!s) return DefWindowProcW(combo, message, wParam, lParam);
  // Copied before the switch because WM_DESTROY deletes s.
  const WNDPROC previous = s->previous;
  switch (message) {
    case kLayout: Layout(combo, s); return 0;
    case kEndEdit: EndEditor(combo, s); InvalidateRect(combo, nullptr, TRUE); return 0;
    case WM_PAINT: {
      const LRESULT r = CallWindowProcW(previous, combo, message, wParam, lParam);
      PaintUnderline(combo, s);
      return r;
    }
    // A tap inside hitRect with the second entry selected opens the editor and is not passed on,
    // so the list does not drop. Any other tap while editing ends the edit and is also swallowed.
    case WM_LBUTTONDOWN: {
      const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      const bool inside = PtInRect(&s->hitRect, p) != FALSE;
      if (inside && s->selection == 1) {
        OpenEditor(combo, s);
        return 0;
      }
      if (HWND edit = GetDlgItem(combo, kEditId)) {
        if (IsWindowVisible(edit)) {
          EndEditor(combo, s);
          return 0;
        }
      }
      break;
    }
    case WM_LBUTTONUP: {
      const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      // The button-up of such a tap is swallowed as well.
      if (PtInRect(&s->hitRect, p) && s->selection == 1) return 0;
      break;
    }
    case WM_CHAR:
      // The key only opens the editor and is not typed into it; the edit starts with the whole
      // number selected.
      if (s->selection == 1 && (wParam == u' ' || (wParam >= u'0' && wParam <= u'9'))) {
        OpenEditor(combo, s);
        return 0;
      }
      break;
    case WM_COMMAND:
      // EN_KILLFOCUS from the edit is a second way to end it, beside NumberEditProc.
      if (LOWORD(wParam) == kEditId && HIWORD(wParam) == EN_KILLFOCUS) {
        HWND edit = GetDlgItem(combo, kEditId);
        if (edit && IsWindowVisible(edit)) EndEditor(combo, s);
        return 0;
      }
      break;
    case WM_DESTROY:
      // The state goes with its control, whatever the sheet did before.
      SetWindowLongW(combo, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
      SetWindowLongW(combo, GWL_USERDATA, 0);
      delete s;
      return CallWindowProcW(previous, combo, message, wParam, lParam);
    default: break;
  }
  const LRESULT r = CallWindowProcW(previous, combo, message, wParam, lParam);
  return r;
}

LRESULT CALLBACK SheetOkGuardProc(HWND sheet, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only an OK with notification code 0 arriving while an editor holds the flag is dropped, and
  // only once, since the flag is cleared.
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK && HIWORD(wParam) == 0 && g_editorTookEnter) {
    g_editorTookEnter = 0;
    return 0;
  }
  WNDPROC previous = g_sheetPrevious;
  // On destroy, the guarded sheet gets its old procedure back and the guard forgets it, so a later
  // sheet can be guarded.
  if (message == WM_DESTROY && sheet == g_guardedSheet) {
    SetWindowLongW(sheet, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    g_guardedSheet = nullptr;
  }
  return CallWindowProcW(previous, sheet, message, wParam, lParam);
}

void GuardSheet(HWND page) {
  HWND sheet = GetParent(page);
  if (!sheet) return;
  // A second number combo on the same sheet finds the guard already in place and leaves it.
  if (reinterpret_cast<WNDPROC>(GetWindowLongW(sheet, GWL_WNDPROC)) == SheetOkGuardProc) return;
  g_sheetPrevious = reinterpret_cast<WNDPROC>(SetWindowLongW(sheet, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(SheetOkGuardProc)));
  g_guardedSheet = sheet;
}

}  // namespace

NumberComboState* NumberComboStateOf(HWND combo) { return StateOf(combo); }
HWND NumberComboEditor(HWND combo) { return GetDlgItem(combo, kEditId); }

void NumberComboSetup(HWND page, int id, LPCWSTR first, LPCWSTR format, int selection, int number) {
  HWND combo = GetDlgItem(page, id);
  // Does nothing for a missing control or one already set up.
  if (!combo || StateOf(combo)) return;
  auto* s = new NumberComboState{};
  lstrcpynW(s->first, first, 260);
  lstrcpynW(s->format, format, 260);
  s->selection = selection;
  s->number = number;
  s->page = page;
  s->id = id;
  // The state is stored before subclassing, so the first message NumberComboProc sees finds it.
  SetWindowLongW(combo, GWL_USERDATA, reinterpret_cast<LONG_PTR>(s));
  s->previous = reinterpret_cast<WNDPROC>(SetWindowLongW(combo, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(NumberComboProc)));
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s->first));
  _snwprintf(s->shown, 259, s->format, s->number);
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s->shown));
  Layout(combo, s);
  SendMessageW(combo, CB_SETCURSEL, selection, 0);
  GuardSheet(page);
}

// Replaces selection and number and lays the entry out again; does nothing for a control without
// state.
void NumberComboSet(HWND page, int id, int selection, int number) {
  HWND combo = GetDlgItem(page, id);
  NumberComboState* s = combo ? StateOf(combo) : nullptr;
  if (!s) return;
  s->selection = selection;
  s->number = number;
  RebuildEntry(combo, s);
  Layout(combo, s);
}

void NumberComboGet(HWND page, int id, int* selection, int* number) {
  HWND combo = GetDlgItem(page, id);
  NumberComboState* s = combo ? StateOf(combo) : nullptr;
  if (!s) return;
  // Ends an open editor first, so a number typed but not yet confirmed is taken, if it is in
  // range.
  EndEditor(combo, s);
  *selection = s->selection;
  *number = s->number;
}

void NumberComboSyncSelection(HWND page, int id) {
  HWND combo = GetDlgItem(page, id);
  NumberComboState* s = combo ? StateOf(combo) : nullptr;
  if (!s) return;
  const LRESULT selection = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  // A negative result (no selection) keeps the stored selection.
  if (selection >= 0) s->selection = static_cast<int>(selection);
}

void NumberComboFree(HWND page, int id) {
  HWND combo = GetDlgItem(page, id);
  NumberComboState* s = combo ? StateOf(combo) : nullptr;
  if (!s) return;
  // After this, the combo's messages go straight to its old procedure, WM_DESTROY included.
  SetWindowLongW(combo, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(s->previous));
  SetWindowLongW(combo, GWL_USERDATA, 0);
  delete s;
}
