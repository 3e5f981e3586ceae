// The "General" page: the screen and sleep timers as number combo boxes, what happens while
// another program is in front, and crossfading with its length on a track bar.
#include <commctrl.h>
#include <prsht.h>

#include <cstdio>

#include "core/settings/settings.h"
#include "settingsui/options/number_combo.h"
#include "settingsui/options/options_pages.h"
#include "settingsui/options/page_kit.h"

namespace {

constexpr int kScreen = 1118, kSleep = 1042, kBackground = 1029, kCrossfade = 1046, kCrossfadeBar = 1045,
              kFontSize = 1059;
// Each track bar step is 500 ms; with the range of 0 to 20 set at init, crossfades run from 0 to
// 10 seconds.
constexpr int kMsPerStep = 500;

// "Crossfade: 1.5s", or "Crossfade: Gapless" at 0: everything from the colon on is rewritten.
void ShowCrossfade(HWND page, int position) {
  // The label keeps its text up to the colon. Position 3 gives 3 × 500 / 1000 = 1.5, shown as ":
  // 1.5s".
  std::u16string text = ControlText(page, kCrossfade);
  const size_t colon = text.find(u':');
  if (colon != std::u16string::npos) text.resize(colon);
  WCHAR tail[32];
  if (position == 0)
    lstrcpyW(tail, u": Gapless");
  else
    _snwprintf(tail, 31, u": %.1fs", position * kMsPerStep / 1000.0);
  SetDlgItemTextW(page, kCrossfade, (text + tail).c_str());
}

void Apply(HWND page, CSettings* s) {
  // Index 1 is "Pause playback", matching the order in which the entries are added at init.
  s->pauseInBackground = SendDlgItemMessageW(page, kBackground, CB_GETCURSEL, 0, 0) == 1;
  const std::u16string size = ControlText(page, kFontSize, 15);
  int number = 0;
  // Only a size a font can have: a stray 0 or a negative number is no text size.
  if (!size.empty() && swscanf(size.c_str(), u"%d", &number) == 1 && number > 0) s->playlistFontSize = -number;
  int selection = 0;
  number = 0;
  NumberComboGet(page, kSleep, &selection, &number);
  s->enableSleep = static_cast<DWORD>(selection);
  // The sleep combo works in minutes, which are stored as seconds (5 becomes 300). The screen
  // combo's number is stored as it is, in seconds.
  s->sleepTimeout = static_cast<DWORD>(number) * 60;
  NumberComboGet(page, kScreen, &selection, &number);
  s->enableDimming = static_cast<DWORD>(selection);
  s->dimmingTimeout = static_cast<DWORD>(number);
  // The crossfade length is stored in milliseconds: position 4 gives 2000.
  s->gaplessAdjustment = static_cast<DWORD>(SendDlgItemMessageW(page, kCrossfadeBar, TBM_GETPOS, 0, 0)) * kMsPerStep;
  s->gaplessPlayback = IsDlgButtonChecked(page, kCrossfade) == BST_CHECKED;
}

}  // namespace

INT_PTR CALLBACK GeneralPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  CSettings* s = GetSettings();
  switch (message) {
    case WM_INITDIALOG: {
      CenterPageInParent(page);
      HWND background = GetDlgItem(page, kBackground);
      SendMessageW(background, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Continue playback"));
      SendMessageW(background, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Pause playback"));
      NumberComboSetup(page, kSleep, u"Do not use a sleep timer", u"Turn device off after %d minutes",
                       s->enableSleep ? 1 : 0, static_cast<int>(s->sleepTimeout / 60));
      NumberComboSetup(page, kScreen, u"Do not turn screen off", u"Turn screen off after %d seconds",
                       s->enableDimming ? 1 : 0, static_cast<int>(s->dimmingTimeout));
      HWND bar = GetDlgItem(page, kCrossfadeBar);
      SendMessageW(bar, TBM_SETRANGE, FALSE, MAKELONG(0, 20));
      SendMessageW(bar, TBM_SETTICFREQ, 1, 0);
      // The range is set before the position, so the stored milliseconds divided by 500 land
      // within 0 to 20.
      SendMessageW(bar, TBM_SETPOS, TRUE, static_cast<LPARAM>(s->gaplessAdjustment / kMsPerStep));
      // A made-up TB_ENDTRACK runs the WM_HSCROLL handler once, which reads the position from the
      // bar and writes the label at start.
      SendMessageW(page, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(bar));
      CheckDlgButton(page, kCrossfade, s->gaplessPlayback ? BST_CHECKED : BST_UNCHECKED);
      SendMessageW(background, CB_SETCURSEL, s->pauseInBackground ? 1 : 0, 0);
      return TRUE;
    }
    case WM_SIZE:
      // The choices run the page's width: their longest entries ("Turn screen off after 60
      // seconds") show whole at every screen size.
      for (int id : {kScreen, kSleep, kBackground}) StretchAcrossPage(page, id);
      return TRUE;
    case WM_HSCROLL: {
      HWND bar = reinterpret_cast<HWND>(lParam);
      if (bar != GetDlgItem(page, kCrossfadeBar)) return FALSE;
      const int code = LOWORD(wParam);
      // While the thumb is being dragged, the position comes in HIWORD, read as a short. For every
      // other code the bar itself is asked.
      const int position = code == TB_THUMBPOSITION || code == TB_THUMBTRACK
                               ? static_cast<short>(HIWORD(wParam))
                               : static_cast<int>(SendMessageW(bar, TBM_GETPOS, 0, 0));
      ShowCrossfade(page, position);
      return TRUE;
    }
    case WM_COMMAND:
      // A selection change in any combo, the background one included, is passed to
      // NumberComboSyncSelection along with the control's id.
      if (HIWORD(wParam) == CBN_SELCHANGE) NumberComboSyncSelection(page, LOWORD(wParam));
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
