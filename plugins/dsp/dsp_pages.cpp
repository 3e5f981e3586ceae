// The pages' shared handling and the pages of the one-slider modules (Pitch Adjust, Chorus
// Effect and Surround share dialog 103, each setting its own title and range).
#include "plugins/dsp/dsp_pages.h"

#include <commctrl.h>

#include "plugins/dsp/chorus_effect.h"
#include "plugins/dsp/pitch_adjust.h"
#include "plugins/dsp/stereo_image.h"

namespace {

// Control ids in the slider dialog; kMoveCommand is the WM_COMMAND id that PageCommand answers by
// moving the page.
constexpr int kSlider = 1000, kLabel = 1002, kMoveCommand = 1003;
// Written over the page's whole extended style at WM_INITDIALOG, so any extended style from the
// resource is replaced.
constexpr LONG kNoActivate = 0x08000000;

// Sets the page's left edge dpi*8/96 pixels in from the screen's right edge (8 at 96 dpi, 16 at
// 192 dpi), keeping its top, size and z order.
void MovePage(HWND page) {
  RECT r{};
  GetWindowRect(page, &r);
  HDC dc = GetDC(page);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  ReleaseDC(page, dc);
  SetWindowPos(page, nullptr, GetSystemMetrics(SM_CXSCREEN) - (dpi * 8) / 96, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// One track bar, one label: the module's range, how a position becomes its value, and the label.
struct SliderPage {
  const WCHAR* title;
  int low, high;
  int (*position)();           // the track bar's position from the module's value
  void (*store)(int position, WCHAR* label);  // the value from the position, and the label text
};

// At WM_INITDIALOG the WM_HSCROLL branch runs once, so the label shows the starting value and
// store writes it back. Returning FALSE there leaves focus where the procedure puts it.
INT_PTR SliderProc(const SliderPage& p, HWND page, UINT message, WPARAM wParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongW(page, GWL_EXSTYLE, kNoActivate);
      if (p.title) SetWindowTextW(page, p.title);
      SetTrackBar(page, kSlider, p.low, p.high, p.position());
      SliderProc(p, page, WM_HSCROLL, 0);
      return FALSE;
    case WM_HSCROLL: {
      WCHAR label[64];
      p.store(TrackBarPosition(page, kSlider), label);
      SetDlgItemTextW(page, kLabel, label);
      return TRUE;
    }
    case WM_COMMAND:
      return PageCommand(page, wParam);
    default:
      return 0;
  }
}

// Positions 0..150 map to pitch 50..200 percent. Above 100 the label shows the gain, so 150
// becomes "+50%". At or below 100 it shows 10000/pitch - 100, so pitch 50 becomes "-100%" and
// pitch 100 becomes "-0%".
const SliderPage kPitchPage{nullptr, 0, 150, [] { return PitchPercent() - 50; }, [](int position, WCHAR* label) {
                              const int pitch = position + 50;
                              PitchPercent() = pitch;
                              if (pitch > 100) {
                                wsprintfW(label, u"%s%d%%", u"+", pitch - 100);
                              } else {
                                wsprintfW(label, u"%s%d%%", u"-", 10000 / pitch - 100);
                              }
                            }};
// The position is stored unchanged. The label splits it into whole and thousandths parts, so 1500
// is shown as 1 and 500.
const SliderPage kChorusPage{u"Chorus", 100, 5000, [] { return ChorusSpeed().load(); }, [](int position, WCHAR* label) {
                               ChorusSpeed() = position;
                               wsprintfW(label, u"Amount: %d.%03d%Hz ", position / 1000, position % 1000);
                             }};
// The label's percentage rounds down, so position 128 shows 50%.
const SliderPage kSurroundPage{u"Surround", 0, 255, [] { return SurroundAmount(); }, [](int position, WCHAR* label) {
                                 SetSurroundAmount(position);
                                 wsprintfW(label, u"%d%% Surround", position * 100 / 255);
                               }};

}  // namespace

// The range is set without a redraw; only the position change repaints the bar.
void SetTrackBar(HWND page, int id, int low, int high, int position) {
  HWND bar = GetDlgItem(page, id);
  SendMessageW(bar, TBM_SETRANGEMAX, FALSE, high);
  SendMessageW(bar, TBM_SETRANGEMIN, FALSE, low);
  SendMessageW(bar, TBM_SETPOS, TRUE, position);
}

int TrackBarPosition(HWND page, int id) { return static_cast<int>(SendDlgItemMessageW(page, id, TBM_GETPOS, 0, 0)); }

// IDCANCEL only hides the page, so the same page can be shown again. With movable false, command
// 1003 returns 0 and is left unhandled.
INT_PTR PageCommand(HWND page, WPARAM wParam, bool movable) {
  switch (LOWORD(wParam)) {
    case IDCANCEL: ShowWindow(page, SW_HIDE); return TRUE;
    case IDOK: EndDialog(page, 1); return TRUE;
    case kMoveCommand:
      if (!movable) return 0;
      MovePage(page);
      return TRUE;
    default: return 0;
  }
}

INT_PTR PitchPageProc(HWND page, UINT message, WPARAM wParam, LPARAM) { return SliderProc(kPitchPage, page, message, wParam); }
INT_PTR ChorusPageProc(HWND page, UINT message, WPARAM wParam, LPARAM) { return SliderProc(kChorusPage, page, message, wParam); }
INT_PTR SurroundPageProc(HWND page, UINT message, WPARAM wParam, LPARAM) {
  return SliderProc(kSurroundPage, page, message, wParam);
}
