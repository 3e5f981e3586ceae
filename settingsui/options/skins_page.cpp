// The "Skins" page: the skin files found on the device, a preview of the chosen one recoloured
// live by the hue and saturation bars, and on apply the choice stored and worn when anything
// changed. Cancel puts the colour values back as they were. The built-in skin is always listed,
// under the default skin file's name, which it stands in for while no such file is there: with
// skins of other shapes on the card, it is the way back to a skin that fits.
#include <aygshell.h>
#include <commctrl.h>
#include <prsht.h>

#include "shell_calls.h"
#include "core/settings/settings.h"
#include "core/window/main_window_neighbours.h"
#include "settingsui/data_files.h"
#include "settingsui/options/options_pages.h"
#include "settingsui/options/options_sheet.h"
#include "settingsui/options/page_kit.h"
#include "settingsui/options/skin_list.h"
#include "settingsui/path_parts.h"
#include "skin/images/bitmap_helpers.h"
#include "skin/images/image_loader.h"
#include "skin/script/builtin_skin.h"
#include "skin/script/skin_choice.h"
#include "skin/script/skin_file_types.h"
#include "skin/script/skin_package.h"

namespace {

constexpr int kList = 1040, kPreview = 1035, kAdjust = 1029, kHue = 1044, kSat = 1043, kReset = 1065;

// The page's snapshot, kept in one global: taken at Init, compared at Apply and put back into the
// settings on Cancel.
struct SkinsPageState {
  // The name selected at Init or stored by the last Apply that changed anything; Apply compares it
  // with the list's text, ignoring case.
  WCHAR initialName[MAX_PATH] = {};
  WCHAR builtInName[MAX_PATH] = {};  // the default skin file's name when the built-in skin stands in
  // The colour values as they were at Init or at the last Apply that changed anything; the bars
  // and the check write the live settings, so these are what Cancel restores.
  DWORD adjust = 0;
  LONG hue = 0, sat = 0;
  // The preview control's own window procedure; SkinPreviewProc passes every message on to it
  // except those it answers.
  WNDPROC previewPrevious = nullptr;
};
SkinsPageState g_skins;

// The preview control's subclass: it owns the HBITMAP kept in GWL_USERDATA, deleting the old one
// when WM_USER brings a new one and deleting it on WM_DESTROY.
LRESULT CALLBACK SkinPreviewProc(HWND area, UINT message, WPARAM wParam, LPARAM lParam) {
  auto bitmap = reinterpret_cast<HBITMAP>(GetWindowLongW(area, GWL_USERDATA));
  switch (message) {
    // Filled white and reported as erased, so the default procedure does no erasing of its own;
    // WM_PAINT draws the picture over white.
    case WM_ERASEBKGND: {
      RECT client{};
      GetClientRect(area, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      return 1;
    }
    // lParam is the new bitmap, which may be null; from here on the control owns it.
    case WM_USER:
      if (bitmap) DeleteObject(bitmap);
      SetWindowLongW(area, GWL_USERDATA, lParam);
      InvalidateRect(area, nullptr, TRUE);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(area, &ps);
      RECT client{};
      GetClientRect(area, &client);
      FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      BITMAP info{};
      // Without a bitmap, or when its size cannot be read, the area stays plain white.
      if (bitmap && GetObjectW(bitmap, sizeof info, &info)) {
        RECT fit = client;
        // The picture keeps its aspect: a 100x200 client and a 240x320 bitmap give a 100x133
        // rectangle, 33 pixels down from the top.
        FitRectToAspect(&fit, info.bmWidth, info.bmHeight);
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, bitmap);
        StretchBlt(dc, fit.left, fit.top, fit.right - fit.left, fit.bottom - fit.top, memory, 0, 0, info.bmWidth,
                   info.bmHeight, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
      }
      EndPaint(area, &ps);
      return 0;
    }
    // The handle is cleared after deletion, and the message still reaches the previous procedure.
    case WM_DESTROY:
      if (bitmap) DeleteObject(bitmap);
      SetWindowLongW(area, GWL_USERDATA, 0);
      break;
    case WM_SIZE: InvalidateRect(area, nullptr, TRUE); break;
    default: break;
  }
  return CallWindowProcW(g_skins.previewPrevious, area, message, wParam, lParam);
}

// Turns the list's text into a skin file, loads its preview image, recolours it as the settings
// say and hands the result to the preview control.
void UpdateSkinPreview(HWND page) {
  HBITMAP bitmap = nullptr;
  const std::u16string name = ControlText(page, kList);
  // An empty name skips the search; the search's result may be null or empty when no file has that
  // name.
  const WCHAR* file = name.empty() ? u"" : FindDataFile(name.c_str(), FALSE, FALSE);
  // The built-in skin previews in its variant for the screen as it stands.
  const std::u16string builtIn = BuiltInSkinForScreen(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  if ((!file || !*file) && g_skins.builtInName[0] && name == g_skins.builtInName)
    file = builtIn.empty() ? kBuiltInSkinPackage : builtIn.c_str();
  WCHAR image[MAX_PATH] = {};
  BOOL temporary = FALSE;
  // LoadSkinPreview may write the image to a temporary file, which is deleted once it is loaded.
  if (file && *file && LoadSkinPreview(file, image, &temporary)) {
    bitmap = LoadImageFile(page, image, FALSE, nullptr);
    const CSettings* s = GetSettings();
    // Recoloured only while the check is on and at least one of the two values is nonzero.
    if (bitmap && s->adjustColors && (s->adjustColorsHue || s->adjustColorsSat))
      bitmap = AdjustBitmapColours(bitmap, s->adjustColorsHue, s->adjustColorsSat);
    if (temporary) DeleteFileW(image);
  }
  // Sent even when no bitmap was made, so a name that cannot be previewed clears the picture.
  SendDlgItemMessageW(page, kPreview, WM_USER, 0, reinterpret_cast<LPARAM>(bitmap));
}

// Range is symmetric: 180 gives -180 to 180. The bar holds the negated value, which OnScroll
// undoes for vertical bars.
void SetBar(HWND page, int id, int range, int pageSize, int line, LONG value) {
  HWND bar = GetDlgItem(page, id);
  SendMessageW(bar, TBM_SETRANGEMIN, FALSE, -range);
  SendMessageW(bar, TBM_SETRANGEMAX, FALSE, range);
  SendMessageW(bar, TBM_SETPAGESIZE, 0, pageSize);
  SendMessageW(bar, TBM_SETLINESIZE, 0, line);
  SendMessageW(bar, TBM_SETPOS, TRUE, -value);
}

void Init(HWND page) {
  CSettings* s = GetSettings();
  ShellSipPreference(page, SIP_DOWN);
  SHINITDLGINFO init{SHIDIM_FLAGS, page, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLG};
  ShellInitDialog(&init);
  // Taken before anything on the page can change the settings.
  g_skins.adjust = s->adjustColors;
  g_skins.hue = s->adjustColorsHue;
  g_skins.sat = s->adjustColorsSat;
  CheckDlgButton(page, kAdjust, s->adjustColors ? BST_CHECKED : BST_UNCHECKED);
  SetBar(page, kHue, 180, 60, 20, s->adjustColorsHue);
  SetBar(page, kSat, 255, 128, 32, s->adjustColorsSat);
  HCURSOR cursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  WCHAR masks[64] = {};
  BuildSkinFileMask(-1, masks);
  FillSkinList(page, kList, FindDataFiles(masks, FALSE, FALSE, FALSE), FALSE);
  auto listed = [page](LPCWSTR name) {
    return SendDlgItemMessageW(page, kList, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name)) !=
           CB_ERR;
  };
  // Cleared on each Init, so a name left from an earlier opening never marks an existing file as
  // the built-in skin.
  g_skins.builtInName[0] = 0;
  WCHAR defaultSkin[MAX_PATH] = {};
  s->GetSkinPath(defaultSkin);
  // Only when the default skin file is missing does the built-in skin stand in under its name. It
  // is added only if FillSkinList did not list that name already.
  if (GetFileAttributesW(defaultSkin) == INVALID_FILE_ATTRIBUTES) {
    GetFileNamePart(g_skins.builtInName, defaultSkin);
    if (!listed(g_skins.builtInName))
      SendDlgItemMessageW(page, kList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(g_skins.builtInName));
  }
  WCHAR current[MAX_PATH] = {};
  // An empty stored choice falls back to the default skin's path.
  s->LoadSkin(current);
  if (!current[0]) s->GetSkinPath(current);
  GetFileNamePart(g_skins.initialName, current);
  // Without a choice of its own the player wears the first skin that suits; when the chosen file
  // cannot be worn it wears the next that can: either way the skin worn is current.
  WCHAR worn[MAX_PATH] = {};
  GetFileNamePart(worn, AppliedSkinPath());
  // When nothing is chosen, or the chosen name is not in the list, the skin worn is selected
  // instead, if it is listed.
  if ((!IsSkinChosen() || !listed(g_skins.initialName)) && worn[0] && listed(worn))
    lstrcpynW(g_skins.initialName, worn, MAX_PATH);
  // A name not in the list leaves no selection and empty text.
  SelectComboString(page, kList, g_skins.initialName);
  SetCursor(cursor);
  HWND area = GetDlgItem(page, kPreview);
  // The preview is subclassed before its first update, since only SkinPreviewProc handles the
  // WM_USER that UpdateSkinPreview sends.
  g_skins.previewPrevious = reinterpret_cast<WNDPROC>(SetWindowLongW(area, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(SkinPreviewProc)));
  UpdateSkinPreview(page);
}

// Writes the moved value straight into the settings, which is why Cancel must put them back.
void OnScroll(HWND page, UINT message, WPARAM wParam, HWND bar) {
  const int id = GetDlgCtrlID(bar);
  if (id != kHue && id != kSat) return;
  const int code = LOWORD(wParam);
  // Thumb codes carry the position in the high word as a signed short, so negative positions
  // survive; other codes ask the bar.
  int value = code == TB_THUMBPOSITION || code == TB_THUMBTRACK ? static_cast<short>(HIWORD(wParam))
                                                                 : static_cast<int>(SendMessageW(bar, TBM_GETPOS, 0, 0));
  // SetBar stored the negated value; a vertical bar's value is negated back.
  if (message == WM_VSCROLL) value = -value;
  CSettings* s = GetSettings();
  (id == kHue ? s->adjustColorsHue : s->adjustColorsSat) = value;
  // While the thumb is dragged the preview is not rebuilt; the drag's later codes rebuild it.
  if (code != TB_THUMBTRACK) UpdateSkinPreview(page);
}

// Stretches the preview and both bars down to 3 pixels above the page's bottom.
void Stretch(HWND page, int id, int bottom) {
  HWND control = GetDlgItem(page, id);
  RECT r{};
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
  // With the control's top at 40 and a bottom of 200, its height becomes 157; a control that would
  // have no height is left alone.
  if (bottom - 3 > r.top) MoveWindow(control, r.left, r.top, r.right - r.left, bottom - 3 - r.top, TRUE);
}

void Apply(HWND page) {
  // When the apply is vetoed, nothing is stored and no result is set.
  if (PageVetoApply(page)) return;
  // The result is set before the checks below, so each early return still reports success.
  SetWindowLongW(page, DWL_MSGRESULT, PSNRET_NOERROR);
  const std::u16string name = ControlText(page, kList);
  if (name.empty()) return;
  const CSettings* s = GetSettings();
  // With the same name, ignoring case, and the same colours, nothing is stored or reapplied.
  if (_wcsicmp(name.c_str(), g_skins.initialName) == 0 && s->adjustColors == g_skins.adjust &&
      s->adjustColorsHue == g_skins.hue && s->adjustColorsSat == g_skins.sat)
    return;
  // The choice is stored even when only the colours changed, since ApplyChosenSkin wears the
  // stored choice.
  GetSettings()->SaveSkin(name.c_str(), FALSE);
  HCURSOR cursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  ApplyChosenSkin();
  SetCursor(cursor);
  // A new snapshot, so a later Cancel restores what was applied and a second unchanged Apply does
  // nothing.
  lstrcpynW(g_skins.initialName, name.c_str(), MAX_PATH);
  g_skins.adjust = s->adjustColors, g_skins.hue = s->adjustColorsHue, g_skins.sat = s->adjustColorsSat;
}

}  // namespace

// Shrinks the rectangle to the largest one of the width:height aspect, centred in it; an empty
// rectangle or size leaves a zero-sized rectangle at the centre.
void FitRectToAspect(RECT* rect, int width, int height) {
  const int w = rect->right - rect->left, h = rect->bottom - rect->top;
  if (w <= 0 || h <= 0 || width <= 0 || height <= 0) {
    const int cx = (rect->left + rect->right) / 2, cy = (rect->top + rect->bottom) / 2;
    *rect = RECT{cx, cy, cx, cy};
    return;
  }
  int fw = w, fh = static_cast<int>(static_cast<long long>(w) * height / width);
  // For a 200x100 area and a 240x320 image, fh would be 266, so fh becomes 100 and fw 75, and left
  // moves right by 62.
  if (fh > h) fh = h, fw = static_cast<int>(static_cast<long long>(h) * width / height);
  rect->left += (w - fw) / 2;
  rect->top += (h - fh) / 2;
  rect->right = rect->left + fw;
  rect->bottom = rect->top + fh;
}

void FillSkinList(HWND page, int control, const DataFilePath* paths, BOOL addNone) {
  HWND box = GetDlgItem(page, control);
  // The array ends at its first empty entry; a null array adds nothing.
  for (const DataFilePath* p = paths; p && (*p)[0]; ++p) {
    SkinVariant variant{};
    ReadSkinVariant(*p, &variant);
    if (!SkinPlatformMatches(variant.platform)) continue;
    // A skin of another shape would be worn stretched; the player passes it over.
    if (!SkinSizeFitsScreen(variant.size, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN))) continue;
    WCHAR name[MAX_PATH];
    GetFileNamePart(name, *p);
    // Names are listed once only, even when a file of the same name is found again.
    if (SendMessageW(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name)) != CB_ERR) continue;
    SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  }
  // Inserted at index 0 after the files, so "(None)" comes first.
  if (addNone) SendMessageW(box, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(u"(None)"));
}

// A null, empty or unlisted text leaves the box with no selection and empty text.
void SelectComboString(HWND page, int control, LPCWSTR text) {
  HWND box = GetDlgItem(page, control);
  const LRESULT at = text && *text ? SendMessageW(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text))
                                   : CB_ERR;
  SendMessageW(box, CB_SETCURSEL, at == CB_ERR ? static_cast<WPARAM>(-1) : static_cast<WPARAM>(at), 0);
  if (at == CB_ERR) SetWindowTextW(box, u"");
}

INT_PTR CALLBACK SkinsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: Init(page); return TRUE;
    case WM_HSCROLL:
    case WM_VSCROLL: OnScroll(page, message, wParam, reinterpret_cast<HWND>(lParam)); return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kAdjust:
          GetSettings()->adjustColors = IsDlgButtonChecked(page, kAdjust) == BST_CHECKED;
          UpdateSkinPreview(page);
          return TRUE;
        case kList:
          // Typing in the box updates the preview as well as choosing from the list.
          if (HIWORD(wParam) == CBN_SELCHANGE || HIWORD(wParam) == CBN_EDITCHANGE) UpdateSkinPreview(page);
          return TRUE;
        case kReset:
          // Reset writes zero into the settings and sets both bars to the middle.
          GetSettings()->adjustColorsHue = GetSettings()->adjustColorsSat = 0;
          SendDlgItemMessageW(page, kHue, TBM_SETPOS, TRUE, 0);
          SendDlgItemMessageW(page, kSat, TBM_SETPOS, TRUE, 0);
          UpdateSkinPreview(page);
          return TRUE;
        default: return FALSE;
      }
    case WM_SIZE: {
      // The check and "Reset" keep to the bottom; the preview and the bars fill what is above.
      RECT client{}, reset{}, adjust{};
      GetClientRect(page, &client);
      GetWindowRect(GetDlgItem(page, kReset), &reset);
      GetWindowRect(GetDlgItem(page, kAdjust), &adjust);
      MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&reset), 2);
      MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&adjust), 2);
      // With a 24-pixel Reset button and a client bottom at 300, the row starts at 273.
      const int rowHeight = reset.bottom - reset.top;
      const int rowTop = client.bottom - 3 - rowHeight;
      MoveWindow(GetDlgItem(page, kReset), reset.left, rowTop, reset.right - reset.left, rowHeight, TRUE);
      // The check is centred in the row: with a 14-pixel check, it sits 5 pixels below the row's
      // top.
      MoveWindow(GetDlgItem(page, kAdjust), adjust.left, rowTop + (rowHeight - (adjust.bottom - adjust.top)) / 2,
                 adjust.right - adjust.left, adjust.bottom - adjust.top, TRUE);
      for (int id : {kPreview, kHue, kSat}) Stretch(page, id, rowTop);
      return TRUE;
    }
    case WM_ACTIVATE:
      // The input panel is forced down while the page is active.
      ShellSipPreference(page, LOWORD(wParam) != WA_INACTIVE ? SIP_FORCEDOWN : SIP_DOWN);
      return FALSE;
    case WM_NOTIFY: {
      const UINT code = reinterpret_cast<NMHDR*>(lParam)->code;
      if (code == static_cast<UINT>(PSN_APPLY)) {
        Apply(page);
        return TRUE;
      }
      if (code == static_cast<UINT>(PSN_RESET)) {
        // Cancel: the colours the bars moved go back to what they were.
        CSettings* s = GetSettings();
        // The list's choice is stored only by Apply, so Cancel has just the colours to undo.
        s->adjustColors = g_skins.adjust, s->adjustColorsHue = g_skins.hue, s->adjustColorsSat = g_skins.sat;
        return TRUE;
      }
      return FALSE;
    }
    default: return FALSE;
  }
}
