// Drop-down combo boxes as spinners (see spinner.h): a list box over the combo box shows the
// choice and an up-down control beside it steps through it, while every question and answer goes
// to the combo box, so the dialog's own code sees its combo box as before. Track bars get a focus
// ring on the systems that draw none.
#include "plugins/uikit/spinner.h"

#include <commctrl.h>

#include <algorithm>

#include "plugins/uikit/platform_probe.h"

namespace {

constexpr DWORD kSpinnerListStyle = 0x50210102;
constexpr DWORD kSpinnerUpDownStyle = 0x50000267;
constexpr int kClassChars = 32;

WNDPROC g_comboProc = nullptr;
WNDPROC g_listProc = nullptr;
WNDPROC g_trackbarProc = nullptr;

bool IsClass(HWND window, LPCWSTR name) {
  WCHAR cls[kClassChars] = {};
  GetClassNameW(window, cls, kClassChars);
  return _wcsicmp(cls, name) == 0;
}

bool Excluded(int id, const int* excluded, int count) {
  for (int i = 0; excluded && i < count; ++i)
    if (excluded[i] == id) return true;
  return false;
}

HWND ComboOf(HWND list) { return reinterpret_cast<HWND>(GetWindowLongW(list, GWL_USERDATA)); }

// The combo box shows its field up to the arrows. It keeps all of its height: a strip cut from it
// is painted by no one, since the list box behind is clipped by the combo's whole place, and shows
// what lay there before.
void ShowFieldUpTo(HWND combo, int width, int height, BOOL redraw) {
  SetWindowRgn(combo, CreateRectRgn(0, 0, width, height), redraw);
}

// A converted combo box's list box and arrows, by its id; null when it has none.
struct Spinner {
  HWND list, arrows;
};
Spinner SpinnerOf(HWND dialog, int combo) {
  HWND list = GetDlgItem(dialog, combo + KIT_SPINNER_LIST_OFFSET), arrows = GetDlgItem(dialog, combo + KIT_SPINNER_UPDOWN_OFFSET);
  return list && arrows ? Spinner{list, arrows} : Spinner{};
}

RECT PlaceIn(HWND dialog, HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void Convert(HWND dialog, HWND combo, int id) {
  const auto previous = reinterpret_cast<WNDPROC>(SetWindowLongW(combo, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(ConvertedComboProc)));
  if (!g_comboProc) g_comboProc = previous;
  RECT r;
  GetWindowRect(combo, &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  const int width = r.right - r.left, height = r.bottom - r.top;
  HINSTANCE instance = nullptr;  // system classes: any module will do
  HWND list = CreateWindowExW(0, u"listbox", nullptr, kSpinnerListStyle, r.left, r.top, width, height, dialog,
                              reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id + KIT_SPINNER_LIST_OFFSET)), instance, nullptr);
  // The up-down takes the right end of the combo box's place, two arrows wide; the list box
  // gives that width up when the up-down takes it as its buddy.
  const int arrows = std::min(width / 2, 2 * GetSystemMetrics(SM_CXVSCROLL));
  HWND spinner = CreateWindowExW(0, UPDOWN_CLASSW, u"", kSpinnerUpDownStyle, r.right - arrows, r.top, arrows, height, dialog,
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id + KIT_SPINNER_UPDOWN_OFFSET)), instance, nullptr);
  if (!list || !spinner) return;
  SetWindowLongW(list, GWL_USERDATA, reinterpret_cast<LONG_PTR>(combo));
  const auto listPrevious = reinterpret_cast<WNDPROC>(SetWindowLongW(list, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(SpinnerListProc)));
  if (!g_listProc) g_listProc = listPrevious;
  // The list box lies behind the combo box, which shows the choice; the arrows lie above it, at
  // its right end, where its own drop-down arrow was.
  SetWindowPos(list, combo, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetWindowPos(spinner, combo, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetWindowPos(combo, spinner, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SendMessageW(spinner, UDM_SETBUDDY, reinterpret_cast<WPARAM>(list), 0);
  RECT spun;
  GetWindowRect(spinner, &spun);
  const int spinnerWidth = spun.right - spun.left;
  if (HWND edit = GetWindow(combo, GW_CHILD)) {
    SetWindowPos(edit, nullptr, 0, 0, width - spinnerWidth + GetSystemMetrics(SM_CXVSCROLL), height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    SetWindowLongW(combo, GWL_STYLE, GetWindowLongW(combo, GWL_STYLE) & ~WS_TABSTOP);
  }
  ShowFieldUpTo(combo, width - spinnerWidth, height, FALSE);
}

// The one-pixel ring around the track bar, in the parent's coordinates.
RECT RingOf(HWND trackbar) {
  RECT r;
  GetWindowRect(trackbar, &r);
  MapWindowPoints(nullptr, GetParent(trackbar), reinterpret_cast<POINT*>(&r), 2);
  InflateRect(&r, 1, 1);
  return r;
}

}  // namespace

bool IsSpinnerPart(HWND dialog, HWND child) {
  const int id = GetDlgCtrlID(child);
  for (int combo : {id - KIT_SPINNER_LIST_OFFSET, id - KIT_SPINNER_UPDOWN_OFFSET}) {
    const Spinner s = SpinnerOf(dialog, combo);
    if (combo > 0 && GetDlgItem(dialog, combo) && (s.list == child || s.arrows == child)) return true;
  }
  return false;
}

void FitSpinner(HWND dialog, HWND combo) {
  const Spinner s = SpinnerOf(dialog, GetDlgCtrlID(combo));
  if (!s.list) return;
  const RECT box = PlaceIn(dialog, combo), list = PlaceIn(dialog, s.list), arrows = PlaceIn(dialog, s.arrows);
  const int width = box.right - box.left, arrowsWidth = arrows.right - arrows.left;
  SetWindowPos(s.list, nullptr, box.left, list.top, width - arrowsWidth, list.bottom - list.top, SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(s.arrows, nullptr, box.right - arrowsWidth, arrows.top, arrowsWidth, arrows.bottom - arrows.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  ShowFieldUpTo(combo, width - arrowsWidth, box.bottom - box.top, TRUE);
}

int ConvertDialogControls(HWND dialog, DWORD flags, const int* excludedIds, int count) {
  int converted = 0;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    const int id = GetDlgCtrlID(child);
    if (Excluded(id, excludedIds, count)) continue;
    if (IsClass(child, u"COMBOBOX")) {
      if (!(GetWindowLongW(child, GWL_STYLE) & 3) || GetDlgItem(dialog, id + KIT_SPINNER_LIST_OFFSET)) continue;
      Convert(dialog, child, id);
      ++converted;
    } else if (IsClass(child, TRACKBAR_CLASSW) &&
               reinterpret_cast<WNDPROC>(GetWindowLongW(child, GWL_WNDPROC)) != TrackbarFocusProc) {
      WNDCLASSW cls{};
      if (!g_trackbarProc && GetClassInfoW(nullptr, TRACKBAR_CLASSW, &cls)) g_trackbarProc = cls.lpfnWndProc;
      SetWindowLongW(child, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(TrackbarFocusProc));
    }
  }
  return converted;
}

LRESULT CALLBACK ConvertedComboProc(HWND combo, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ENABLE) {
    HWND dialog = GetParent(combo);
    const int id = GetDlgCtrlID(combo);
    if (HWND list = GetDlgItem(dialog, id + KIT_SPINNER_LIST_OFFSET)) EnableWindow(list, static_cast<BOOL>(wParam));
    if (HWND spinner = GetDlgItem(dialog, id + KIT_SPINNER_UPDOWN_OFFSET)) EnableWindow(spinner, static_cast<BOOL>(wParam));
  }
  return CallWindowProcW(g_comboProc, combo, message, wParam, lParam);
}

LRESULT CALLBACK SpinnerListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND combo = ComboOf(list);
  if (!combo) return CallWindowProcW(g_listProc, list, message, wParam, lParam);
  switch (message) {
    case LB_GETCOUNT: return SendMessageW(combo, CB_GETCOUNT, wParam, lParam);
    case LB_GETCURSEL: return SendMessageW(combo, CB_GETCURSEL, wParam, lParam);
    case LB_GETTEXTLEN: return SendMessageW(combo, CB_GETLBTEXTLEN, wParam, lParam);
    case LB_GETTEXT: return SendMessageW(combo, CB_GETLBTEXT, wParam, lParam);
    case LB_SETCURSEL: {
      const LRESULT answer = SendMessageW(combo, CB_SETCURSEL, wParam, lParam);
      // The dialog hears the choice from its own combo box, as if the user had used it.
      const int id = GetDlgCtrlID(combo);
      SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
      InvalidateRect(list, nullptr, TRUE);
      return answer;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR: {
      const LRESULT answer = SendMessageW(combo, message, wParam, lParam);
      if (message == WM_KEYDOWN && wParam == VK_RETURN) {
        SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
        SendMessageW(GetParent(list), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(list), TRUE);
      }
      return answer;
    }
    default:
      return CallWindowProcW(g_listProc, list, message, wParam, lParam);
  }
}

LRESULT CALLBACK TrackbarFocusProc(HWND trackbar, UINT message, WPARAM wParam, LPARAM lParam) {
  if ((message == WM_SETFOCUS || message == WM_KILLFOCUS) && (IsOsVersionAtLeast(3, TRUE) || IsOsVersionAtLeast(4, TRUE))) {
    HWND parent = GetParent(trackbar);
    const RECT ring = RingOf(trackbar);
    if (message == WM_SETFOCUS) {
      HDC dc = GetDC(parent);
      HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_HIGHLIGHT));
      HGDIOBJ oldPen = SelectObject(dc, pen);
      HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
      Rectangle(dc, ring.left, ring.top, ring.right, ring.bottom);
      SelectObject(dc, oldBrush);
      SelectObject(dc, oldPen);
      DeleteObject(pen);
      ReleaseDC(parent, dc);
    } else {
      InvalidateRect(parent, &ring, TRUE);
    }
  }
  return CallWindowProcW(g_trackbarProc, trackbar, message, wParam, lParam);
}
