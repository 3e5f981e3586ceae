// CustomItemOptionsDlgProc, the Today item's options dialog (dialog 500), which the Today
// screen's settings open through the export by ordinal 241. The Show check boxes are kept at IDOK
// only; the colour options take effect at once, since the preview shows them as they change.
#include <aygshell.h>
#include <commctrl.h>

#include "options_preview.h"
#include "shell_calls.h"
#include "today_options.h"

namespace {

// Control ids of the dialog template: kHeader is the static styled at WM_CTLCOLORSTATIC, kPreview
// the control subclassed as the preview.
constexpr int kHeader = 444;
constexpr int kShowButtonsBox = 1000;
constexpr int kShowSeekBox = 1001;
constexpr int kShowTitleBox = 1002;
constexpr int kAdjustColorsBox = 1029;
constexpr int kPreview = 1035;
constexpr int kSatBar = 1043;
constexpr int kHueBar = 1044;
constexpr int kReset = 1065;

// Made in OnInitDialog, selected for the header at each WM_CTLCOLORSTATIC, and deleted and cleared
// at WM_DESTROY.
HFONT g_headerFont = nullptr;

// Any nonzero option shows checked, and Checked gives back only 0 or 1, so a stored 2 goes back as
// 1 at IDOK.
void SetCheck(HWND dialog, int id, DWORD on) { SendDlgItemMessageW(dialog, id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }
DWORD Checked(HWND dialog, int id) { return SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0; }

// The range travels as two 16-bit words, so -180 goes in as its two's-complement word; the
// position is set last, with a redraw.
void SetUpBar(HWND dialog, int id, int low, int high, int page, int line, int position) {
  SendDlgItemMessageW(dialog, id, TBM_SETRANGE, FALSE, MAKELONG(static_cast<WORD>(low), static_cast<WORD>(high)));
  SendDlgItemMessageW(dialog, id, TBM_SETPAGESIZE, 0, page);
  SendDlgItemMessageW(dialog, id, TBM_SETLINESIZE, 0, line);
  SendDlgItemMessageW(dialog, id, TBM_SETPOS, TRUE, position);
}

HFONT MakeHeaderFont(HWND dialog) {
  HDC dc = GetDC(dialog);
  LOGFONTW font{};
  // A negative height asks for character height in pixels, which is 17 points scaled by the dpi
  // and halved: at 96 dpi 96*17/72 is 22, giving -11, and at 192 dpi -22.
  font.lfHeight = -(GetDeviceCaps(dc, LOGPIXELSY) * 17 / 72) / 2;
  font.lfWeight = FW_BOLD;
  TEXTMETRICW metrics{};
  font.lfCharSet = GetTextMetricsW(dc, &metrics) ? metrics.tmCharSet : DEFAULT_CHARSET;
  wcscpy(font.lfFaceName, u"Tahoma");
  ReleaseDC(dialog, dc);
  return CreateFontIndirectW(&font);
}

BOOL OnInitDialog(HWND dialog) {
  InitShellDialog(dialog, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLG);
  // The dialog's own bar at the bottom, where the Today screen's would show through.
  CreateEmptyMenuBar(dialog);
  g_headerFont = MakeHeaderFont(dialog);
  SetCheck(dialog, kShowTitleBox, ReadTodayOption(kShowTitle));
  SetCheck(dialog, kShowSeekBox, ReadTodayOption(kShowSeek));
  SetCheck(dialog, kShowButtonsBox, ReadTodayOption(kShowButtons));
  SetCheck(dialog, kAdjustColorsBox, ReadTodayOption(kAdjustColors));
  SetUpBar(dialog, kHueBar, -180, 180, 60, 5, ReadTodayShift(kHueAdj));
  SetUpBar(dialog, kSatBar, -255, 255, 128, 32, ReadTodayShift(kSatAdj));
  HWND preview = GetDlgItem(dialog, kPreview);
  // MakePreview must come first: RefreshPreview records the transparent colour only for a control
  // already subclassed, and only the preview procedure takes the bitmap it sends.
  MakePreview(preview);
  RefreshPreview(preview);
  return TRUE;
}

// The Show boxes are written only at IDOK; the colour box and Reset write at once, and other ids
// return FALSE for default handling.
BOOL OnCommand(HWND dialog, WORD id) {
  switch (id) {
    case IDOK:
      WriteTodayOption(kShowTitle, Checked(dialog, kShowTitleBox));
      WriteTodayOption(kShowSeek, Checked(dialog, kShowSeekBox));
      WriteTodayOption(kShowButtons, Checked(dialog, kShowButtonsBox));
      EndDialog(dialog, IDOK);
      return TRUE;
    case kAdjustColorsBox:
      WriteTodayOption(kAdjustColors, Checked(dialog, kAdjustColorsBox));
      RefreshPreview(GetDlgItem(dialog, kPreview));
      return TRUE;
    // TBM_SETPOS sends no scroll notification, so the zeroed shifts are written here rather than
    // through OnScroll.
    case kReset:
      WriteTodayOption(kHueAdj, 0);
      WriteTodayOption(kSatAdj, 0);
      SendDlgItemMessageW(dialog, kHueBar, TBM_SETPOS, TRUE, 0);
      SendDlgItemMessageW(dialog, kSatBar, TBM_SETPOS, TRUE, 0);
      RefreshPreview(GetDlgItem(dialog, kPreview));
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL OnScroll(HWND dialog, UINT message, WPARAM wParam, HWND bar) {
  const int id = GetDlgCtrlID(bar);
  if (id != kHueBar && id != kSatBar) return FALSE;
  // Thumb codes carry the position in the high word, -60 arriving as 0xFFC4; other codes ask the
  // bar for its position.
  const int code = LOWORD(wParam);
  // The thumb's position travels as a signed 16-bit word.
  int value = code == TB_THUMBPOSITION || code == TB_THUMBTRACK ? static_cast<SHORT>(HIWORD(wParam))
                                                                 : static_cast<int>(SendMessageW(bar, TBM_GETPOS, 0, 0));
  // A vertical bar is negated, so a thumb at -40 stores 40 and the shift grows toward the bar's
  // low end.
  if (message == WM_VSCROLL) value = -value;
  WriteTodayOption(id == kHueBar ? kHueAdj : kSatAdj, static_cast<DWORD>(value));
  // Each drag step is written, but the preview is redrawn only at a code other than TB_THUMBTRACK,
  // such as the one ending the drag.
  if (code != TB_THUMBTRACK) RefreshPreview(GetDlgItem(dialog, kPreview));
  return TRUE;
}

void OnPaint(HWND dialog) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(dialog, &paint);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  // The line sits 23 pixels down at 96 dpi, scaled and rounded: 192 dpi gives (4416+48)/96 = 46.
  const int y = (23 * dpi + 48) / 96;
  RECT client;
  GetClientRect(dialog, &client);
  HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
  // One line where the dpi rounds to a scale of 1 (48 to 143), two otherwise, so 192 dpi draws
  // rows 46 and 47.
  const int lines = (dpi + 48) / 96 != 1 ? 2 : 1;
  for (int i = 0; i < lines; ++i) {
    const POINT line[2] = {{client.left, y + i}, {client.right, y + i}};
    Polyline(dc, line, 2);
  }
  SelectObject(dc, old);
  EndPaint(dialog, &paint);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) INT_PTR CALLBACK CustomItemOptionsDlgProc(HWND dialog, UINT message,
                                                                                            WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog(dialog);
    case WM_COMMAND:
      return OnCommand(dialog, LOWORD(wParam));
    case WM_HSCROLL:
    case WM_VSCROLL:
      return OnScroll(dialog, message, wParam, reinterpret_cast<HWND>(lParam));
    // Only the header is styled: its font, the caption colour on white, and the white stock brush,
    // which needs no deleting; other statics get FALSE.
    case WM_CTLCOLORSTATIC:
      if (GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) != kHeader) return FALSE;
      SelectObject(reinterpret_cast<HDC>(wParam), g_headerFont);
      SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_ACTIVECAPTION));
      SetBkColor(reinterpret_cast<HDC>(wParam), RGB(255, 255, 255));
      return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
    case WM_PAINT:
      OnPaint(dialog);
      return TRUE;
    case WM_DESTROY:
      if (g_headerFont) DeleteObject(g_headerFont);
      g_headerFont = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}
