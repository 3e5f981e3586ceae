// The equaliser window's procedure. Its controls are made at run time over whatever template
// it is given; each row is a label and a track bar of 11 steps, the top step the loudest. The rows
// share the window's height, laid out again when its size changes.
#include "settingsui/equalizer/eq_window.h"

#include <aygshell.h>
#include <commctrl.h>

#include <initializer_list>
#include <utility>

#include "settingsui/filedialogs/dialog_menu_bar.h"
#include "settingsui/filedialogs/dialog_templates.h"
#include "shell_calls.h"

namespace {

// Row 0 is the preamp and rows 1 to 10 are the bands, so row r's bar has id IDC_EQ_FIRST_BAR + r
// and edits values[r].
constexpr int kRows = 11;
// Used only for the labels: row r shows kBandHz[r - 1], so row 1 reads "60 Hz:" and row 5, at
// 1000, reads "1 KHz:".
constexpr int kBandHz[10] = {60, 170, 310, 600, 1000, 3000, 6000, 12000, 14000, 16000};
constexpr DWORD kLabelStyle = 0x50000000, kBarStyle = 0x50010000;

// onOff and values point at the caller's storage and are written through directly; the fonts,
// popup and menu bar are made by this window and released at WM_DESTROY.
struct EqualizerWindow {
  DWORD* onOff = nullptr;
  signed char* values = nullptr;
  HFONT normal = nullptr, bold = nullptr;
  HMENU popup = nullptr;
  HWND menuBar = nullptr;
};
// Filled by Initialise from ShowEqualizerDialog's struct and reset to empty at WM_DESTROY; every
// handler reads the pointers and handles from here.
EqualizerWindow g_window;  // one equaliser window at a time

HWND Bar(HWND window, int row) { return GetDlgItem(window, IDC_EQ_FIRST_BAR + row); }

void RowLabel(int row, LPWSTR out) {
  if (row == 0) {
    lstrcpyW(out, u"Preamp:");
    return;
  }
  const int hz = kBandHz[row - 1];
  wsprintfW(out, u"%d %sHz:", hz < 1000 ? hz : hz / 1000, hz < 1000 ? u"" : u"K");
}

// The first label (every label has id -1) supplies the font, else the system font. A height of
// either sign larger than a row is cut to the row, so with 20-pixel rows a height of -24 becomes
// 20. The fonts are made once, from the height at creation, and not remade on resize.
void MakeFonts(HWND window, int rowHeight) {
  LOGFONTW font{};
  HGDIOBJ own = reinterpret_cast<HGDIOBJ>(SendMessageW(GetDlgItem(window, -1), WM_GETFONT, 0, 0));
  GetObjectW(own ? own : GetStockObject(SYSTEM_FONT), sizeof font, &font);
  if (font.lfHeight > rowHeight || font.lfHeight < -rowHeight) font.lfHeight = rowHeight;
  g_window.normal = CreateFontIndirectW(&font);
  font.lfWeight = FW_BOLD;
  g_window.bold = CreateFontIndirectW(&font);
}

// Where row `r`'s label and bar lie in the window as it is now: the rows share its height, each
// label a third of the width, its bar the rest.
struct RowPlace {
  RECT label, bar;
};
// The margins are dialog units mapped to pixels. With a client 330 pixels high, rows are 30 high,
// so row 2 starts at 60 and ends at 90 less the bottom margin; pixels left over by the division
// stay below the last row.
RowPlace PlaceOfRow(HWND window, int r) {
  RECT client;
  GetClientRect(window, &client);
  const int rowHeight = client.bottom / kRows;
  RECT margin{4, 0, 4, 1};
  MapDialogRect(window, &margin);
  const int top = r * rowHeight, bottom = top + rowHeight - margin.bottom;
  const int left = margin.left, width = client.right - margin.right - left;
  const int barLeft = left + width / 3 + margin.left;
  return RowPlace{RECT{left, top, left + width / 3, bottom}, RECT{barLeft, top, barLeft + width * 2 / 3, bottom}};
}

// The rows laid out again for the window's size (the screen turned).
void PlaceRows(HWND window) {
  // Each label is found as its bar's previous sibling, which holds only because MakeRows creates a
  // label just before its bar; a WM_SIZE arriving before MakeRows has run finds no bar and changes
  // nothing.
  for (int r = 0; r < kRows; ++r) {
    HWND bar = Bar(window, r);
    HWND label = bar ? GetWindow(bar, GW_HWNDPREV) : nullptr;
    if (!label) return;  // not made yet
    const RowPlace place = PlaceOfRow(window, r);
    for (const auto& [control, at] : {std::pair{label, place.label}, std::pair{bar, place.bar}})
      MoveWindow(control, at.left, at.top, at.right - at.left, at.bottom - at.top, TRUE);
  }
}

// The label-then-bar creation order is what PlaceRows, CustomDraw and WM_CTLCOLORSTATIC rely on
// when they step between sibling windows.
void MakeRows(HWND window) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  for (int r = 0; r < kRows; ++r) {
    WCHAR text[32];
    RowLabel(r, text);
    const RowPlace place = PlaceOfRow(window, r);
    const RECT& label = place.label;
    const RECT& at = place.bar;
    CreateWindowExW(0, u"STATIC", text, kLabelStyle, label.left, label.top, label.right - label.left,
                    label.bottom - label.top, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(-1)), instance, nullptr);
    HWND bar = CreateWindowExW(0, TRACKBAR_CLASSW, u"", kBarStyle, at.left, at.top, at.right - at.left, at.bottom - at.top,
                               window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_EQ_FIRST_BAR + r)), instance, nullptr);
    // Low word 0 and high word 10: eleven steps, position 0 at the top.
    SendMessageW(bar, TBM_SETRANGE, FALSE, 0xA0000);
    // EqPositionOf gives 10 - value / 6: the flat 31 maps to 5, the middle step, and 63 to 0.
    SendMessageW(bar, TBM_SETPOS, TRUE, EqPositionOf(g_window.values[r]));
    SendMessageW(bar, TBM_CLEARTICS, FALSE, 0);
    // Ticks at both ends and at the middle step that Reset returns to.
    for (int tick : {0, 5, 10}) SendMessageW(bar, TBM_SETTIC, 0, tick);
  }
  RECT client;
  GetClientRect(window, &client);
  // Made after the rows, from the row height of the window as it is now.
  MakeFonts(window, client.bottom / kRows);
}

// The parameter is ShowEqualizerDialog's local struct, copied so the pointers outlive this call.
// The template's own children go first, and the rows are made last, after the shell call has sized
// the dialog to the full screen, so they share that height.
void Initialise(HWND window, LPARAM parameter) {
  auto* given = reinterpret_cast<EqualizerWindow*>(parameter);
  g_window = *given;
  while (HWND child = GetWindow(window, GW_CHILD)) DestroyWindow(child);
  SetWindowTextW(window, u"Equalizer");
  SHINITDLGINFO init{};
  init.dwMask = SHIDIM_FLAGS;
  init.hDlg = window;
  init.dwFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN;
  ShellInitDialog(&init);
  g_window.popup = CreatePopupMenu();
  AppendMenuW(g_window.popup, MF_STRING, IDM_EQ_ENABLED, u"Enabled");
  AppendMenuW(g_window.popup, MF_STRING, IDM_EQ_RESET, u"Reset");
  AppendMenuW(g_window.popup, MF_STRING, IDCANCEL, u"Cancel");
  g_window.menuBar = CreateDialogMenuBar(window, u"Done", IDOK, g_window.popup);
  MakeRows(window);
}

// EqValueOf gives 61 - 6 * position, so a stored value is one of 1, 7, ..., 61: a value of 40
// shown at position 4 comes back as 37.
void Done(HWND window) {
  // Every row takes the value of its bar's step, moved or not.
  for (int r = 0; r < kRows; ++r)
    g_window.values[r] = EqValueOf(static_cast<int>(SendMessageW(Bar(window, r), TBM_GETPOS, 0, 0)));
  // IDOK makes ShowEqualizerDialog return TRUE.
  EndDialog(window, IDOK);
}

// A focused bar repaints its neighbours' labels (bold for its own) and is marked below.
LRESULT CustomDraw(HWND window, const NMCUSTOMDRAW& draw) {
  HWND bar = draw.hdr.hwndFrom;
  // Invalidating the neighbouring labels makes them ask WM_CTLCOLORSTATIC again, so the bold font
  // follows focus from bar to bar.
  if (draw.dwDrawStage == CDDS_PREPAINT) {
    if (HWND before = GetWindow(bar, GW_HWNDPREV)) InvalidateRect(before, nullptr, TRUE);
    if (HWND after = GetWindow(bar, GW_HWNDNEXT)) InvalidateRect(after, nullptr, TRUE);
    // Only a focused bar asks for the post-paint stage that draws the mark.
    return (draw.uItemState & CDIS_FOCUS) ? CDRF_NOTIFYPOSTPAINT : CDRF_DODEFAULT;
  }
  if (draw.dwDrawStage == CDDS_POSTPAINT) {
    RECT mark = draw.rc;
    // A two-pixel strip along the bar's bottom, shrunk to nothing when the bar is shorter; with rc
    // from 60 to 88 the strip covers 86 to 88.
    mark.top = mark.bottom - 2 > mark.top ? mark.bottom - 2 : mark.top;
    FillRect(draw.hdc, &mark, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
  return CDRF_DODEFAULT;
}

// A dialog procedure answers WM_NOTIFY through DWL_MSGRESULT; TRUE says the message was handled.
INT_PTR Reply(HWND window, LRESULT answer) {
  SetWindowLongW(window, DWL_MSGRESULT, answer);
  return TRUE;
}

}  // namespace

// Both pointers are required. The struct is a local whose address reaches WM_INITDIALOG; it only
// has to live through Initialise's copy, which the modal call covers. TRUE only when Done closed
// the window; on Cancel the values are untouched, but any "Enabled" toggles are already written.
BOOL ShowEqualizerDialog(HWND owner, DWORD* onOff, signed char values[11]) {
  if (!onOff || !values) return FALSE;
  // Registers the track bar class that MakeRows creates.
  INITCOMMONCONTROLSEX init{sizeof init, ICC_BAR_CLASSES};
  InitCommonControlsEx(&init);
  EqualizerWindow window;
  window.onOff = onOff;
  window.values = values;
  const INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), EmptyDialogTemplate(), owner,
                                                 EqualizerDialogProc, reinterpret_cast<LPARAM>(&window));
  return result == IDOK ? TRUE : FALSE;
}

INT_PTR CALLBACK EqualizerDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      Initialise(window, lParam);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          Done(window);
          return TRUE;
        case IDCANCEL:
          EndDialog(window, IDCANCEL);
          return TRUE;
        case IDM_EQ_ENABLED:
          *g_window.onOff = *g_window.onOff ? 0 : 1;
          return TRUE;
        case IDM_EQ_RESET:
          // Moves every bar to the middle step; the caller's values change, to 31, only if Done
          // follows.
          for (int r = 0; r < kRows; ++r) SendMessageW(Bar(window, r), TBM_SETPOS, TRUE, 5);
          return TRUE;
        default:
          return FALSE;
      }
    case WM_SIZE:
      PlaceRows(window);
      return TRUE;
    case WM_INITMENUPOPUP:
      // The check mark is set from the caller's word each time the popup opens.
      CheckMenuItem(reinterpret_cast<HMENU>(wParam), IDM_EQ_ENABLED,
                    MF_BYCOMMAND | (*g_window.onOff ? MF_CHECKED : MF_UNCHECKED));
      return TRUE;
    case WM_CTLCOLORSTATIC: {
      HWND label = reinterpret_cast<HWND>(lParam);
      // A label's next sibling is its own bar; the label is bold while that bar has focus, and the
      // returned brush paints its background.
      HWND own = GetWindow(label, GW_HWNDNEXT);
      SelectObject(reinterpret_cast<HDC>(wParam), own && GetFocus() == own ? g_window.bold : g_window.normal);
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_STATIC));
    }
    case WM_NOTIFY: {
      const auto* n = reinterpret_cast<const NMHDR*>(lParam);
      // Only the bars' ids get custom drawing; other notifications fall through to FALSE.
      if (n && n->code == NM_CUSTOMDRAW && n->idFrom >= IDC_EQ_FIRST_BAR && n->idFrom < IDC_EQ_FIRST_BAR + kRows)
        return Reply(window, CustomDraw(window, *reinterpret_cast<const NMCUSTOMDRAW*>(n)));
      return FALSE;
    }
    case WM_DESTROY:
      if (g_window.menuBar) DestroyWindow(g_window.menuBar);
      if (g_window.popup) DestroyMenu(g_window.popup);
      if (g_window.normal) DeleteObject(g_window.normal);
      if (g_window.bold) DeleteObject(g_window.bold);
      // Cleared so a later window starts from nothing rather than from handles just deleted.
      g_window = EqualizerWindow{};
      return FALSE;
    default:
      return FALSE;
  }
}
