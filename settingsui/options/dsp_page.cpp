// The "DSP" page: the DSP module that processes the sound, DSP processing on or off, and the
// module's configuration: its own dialog hosted inside the page, or its "Configure" function.
// The choice is heard at once; the registry gets it at apply, and Cancel puts the old one back.
#include <commctrl.h>
#include <prsht.h>

#include <cstring>
#include <vector>

#include "core/modules/module_lists.h"
#include "core/player/player_core.h"
#include "core/settings/settings.h"
#include "settingsui/options/options_pages.h"
#include "settingsui/options/options_sheet.h"
#include "settingsui/options/page_kit.h"
#include "settingsui/options/page_layout.h"

namespace {

constexpr int kList = 1051, kOn = 1045, kAbout = 1119, kConfigure = 1120, kFrame = 1121, kHosted = 1122;
constexpr DWORD kHostedStyle = 0x50010440;
constexpr LONG kNoActivate = 0x08000000, kControlParent = 0x10000;

DSPModule* g_hostedRecord = nullptr;

struct DspPageState {
  WCHAR file[MAX_PATH] = {};
  DWORD index = 0, enabled = 0;
};
DspPageState g_original;

void DropCoreChoice() {
  if (CPlayerCore* core = PeekPlayerCore()) core->ResetDSPCache();
}

// The choice in the settings object, heard from the next block of samples on.
void Choose(LPCWSTR file, DWORD index) {
  CSettings* s = GetSettings();
  lstrcpynW(s->DSPPluginFile, file, MAX_PATH);
  s->DSPPluginIndex = index;
  DropCoreChoice();
}

DSPModule* ChosenModule() {
  const CSettings* s = GetSettings();
  if (!s->DSPPluginFile[0]) return nullptr;
  int count = 0;
  for (DSPModule* m : DSPList().Snapshot()) {
    if (!m || _wcsicmp(ModuleFileName(m->hDllInstance).c_str(), s->DSPPluginFile) != 0) continue;
    if (count++ == static_cast<int>(s->DSPPluginIndex)) return m;
  }
  return nullptr;
}

// `keep`: IDOK first, so that the module keeps what its dialog shows; a Cancel sends none.
void CloseHosted(HWND page, bool keep = true) {
  HWND frame = GetDlgItem(page, kFrame);
  for (HWND child; (child = GetDlgItem(frame, kHosted)) != nullptr;) {
    if (keep) SendMessageW(child, WM_COMMAND, IDOK, 0);
    if (IsWindow(child)) SendMessageW(child, WM_COMMAND, IDCANCEL, 0);
    if (IsWindow(child)) EndDialog(child, 1);
    if (IsWindow(child)) DestroyWindow(child);
  }
}

// The module's dialog spread across its frame as the frame is now: the page spreads its own
// controls for every screen, the frame among them, but not what the frame holds, which kept the
// width it was made at and lay cut off by the frame's edge once the screen turned narrower.
void FitHosted(HWND page) {
  HWND frame = GetDlgItem(page, kFrame);
  HWND dialog = GetDlgItem(frame, kHosted);
  RECT client{};
  if (!dialog || !GetClientRect(frame, &client)) return;
  SpreadAcross(dialog, client.right);
  MoveWindow(dialog, 0, 0, client.right, client.bottom, TRUE);
}

bool Host(HWND page, DSPModule* m) {
  HRSRC found = FindResourceW(m->hDllInstance, MAKEINTRESOURCEW(m->configDialogId), RT_DIALOG);
  if (!found) return false;
  HGLOBAL loaded = LoadResource(m->hDllInstance, found);
  const DWORD size = SizeofResource(m->hDllInstance, found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes || size < 4) return false;
  std::vector<BYTE> copy(size + 8, 0);
  std::memcpy(copy.data(), bytes, size);
  WORD second = 0;
  std::memcpy(&second, copy.data() + 2, 2);
  const size_t at = second == 0xFFFF ? 12 : 0;
  if (at + 4 > size) return false;
  std::memcpy(copy.data() + at, &kHostedStyle, 4);
  HWND frame = GetDlgItem(page, kFrame);
  HWND dialog = CreateDialogIndirectParamW(m->hDllInstance, reinterpret_cast<LPCDLGTEMPLATE>(copy.data()), frame,
                                           HostedDspDialogProc, reinterpret_cast<LPARAM>(m));
  if (!dialog) return false;
  SetWindowLongW(dialog, GWL_EXSTYLE, (GetWindowLongW(dialog, GWL_EXSTYLE) & ~kNoActivate) | kControlParent);
  SetWindowLongW(dialog, GWL_ID, kHosted);
  FitHosted(page);
  ShowWindow(dialog, SW_SHOW);
  ShowWindow(frame, SW_SHOW);
  return true;
}

void OnSelection(HWND page) {
  Choose(u"", 0);
  ShowWindow(GetDlgItem(page, kConfigure), SW_HIDE);
  ShowWindow(GetDlgItem(page, kFrame), SW_HIDE);
  EnableWindow(GetDlgItem(page, kAbout), FALSE);
  CloseHosted(page);
  HWND list = GetDlgItem(page, kList);
  const LRESULT selection = SendMessageW(list, CB_GETCURSEL, 0, 0);
  if (selection < 0) return;
  // Without a module nothing runs: "On" shows that, greyed, and the stored choice shows again
  // once a module is chosen.
  EnableWindow(GetDlgItem(page, kOn), selection != 0);
  CheckDlgButton(page, kOn, selection != 0 && GetSettings()->DSPEnabled ? BST_CHECKED : BST_UNCHECKED);
  const std::u16string file = BracketedName(ComboEntryText(list, static_cast<int>(selection)));
  if (file.empty()) return;
  Choose(file.c_str(), static_cast<DWORD>(SendMessageW(list, CB_GETITEMDATA, selection, 0)));
  DSPModule* m = ChosenModule();
  if (!m) return;
  const bool page_ = (m->flags & ZB_DSP_FLAG_CONFIG_PAGE) && !m->Config && m->configDialogId && m->configDialogProc;
  if (!page_ || !Host(page, m)) ShowWindow(GetDlgItem(page, kConfigure), SW_SHOW);
  EnableWindow(GetDlgItem(page, kAbout), TRUE);
}

void Init(HWND page) {
  CenterPageInParent(page);
  CSettings* s = GetSettings();
  g_original.index = s->GetDSPPlugin(g_original.file);
  g_original.enabled = s->DSPEnabled;
  CheckDlgButton(page, kOn, s->DSPEnabled ? BST_CHECKED : BST_UNCHECKED);
  SetWindowLongW(GetDlgItem(page, kFrame), GWL_EXSTYLE, GetWindowLongW(GetDlgItem(page, kFrame), GWL_EXSTYLE) | kControlParent);
  HWND list = GetDlgItem(page, kList);
  SendMessageW(list, CB_SETCURSEL, SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"DSP Disabled")), 0);
  std::u16string previous;
  int index = -1;
  for (DSPModule* m : DSPList().Snapshot()) {
    if (!m) continue;
    const ModuleEntry e = MakeModuleEntry(m, previous, index);
    previous = e.file, index = e.index;
    const LRESULT at = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.text.c_str()));
    SendMessageW(list, CB_SETITEMDATA, at, e.index);
    if (static_cast<DWORD>(e.index) == g_original.index && _wcsicmp(e.file.c_str(), g_original.file) == 0)
      SendMessageW(list, CB_SETCURSEL, at, 0);
  }
  OnSelection(page);
}

void CallChosen(HWND page, bool configure) {
  DSPModule* m = ChosenModule();
  if (!m) return;
  if (configure && m->Config) m->Config(page);
  if (!configure && m->About) m->About(page);
}

}  // namespace

INT_PTR CALLBACK HostedDspDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) g_hostedRecord = reinterpret_cast<DSPModule*>(lParam);
  DSPModule* record = g_hostedRecord;
  if (!record || !record->configDialogProc) return 0;
  const INT_PTR result = record->configDialogProc(dialog, message, wParam, lParam);
  if (message == WM_DESTROY) g_hostedRecord = nullptr;
  return result;
}

INT_PTR CALLBACK DspPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: Init(page); return TRUE;
    case WM_SIZE: FitHosted(page); return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kList:
          if (HIWORD(wParam) == CBN_SELCHANGE) OnSelection(page);
          return TRUE;
        case kConfigure: CallChosen(page, true); return TRUE;
        case kAbout: CallChosen(page, false); return TRUE;
        case kOn: GetSettings()->SetDSPEnabled(IsDlgButtonChecked(page, kOn) == BST_CHECKED); return TRUE;
        default: return FALSE;
      }
    case WM_NOTIFY:
      switch (reinterpret_cast<NMHDR*>(lParam)->code) {
        case PSN_APPLY: {
          if (PageVetoApply(page)) return TRUE;
          CloseHosted(page);
          CSettings* s = GetSettings();
          WCHAR file[MAX_PATH];
          const DWORD index = s->GetDSPPlugin(file);
          s->SaveDSPPlugin(file, index);
          SetWindowLongW(page, DWL_MSGRESULT, PSNRET_NOERROR);
          return TRUE;
        }
        case PSN_RESET: {
          CloseHosted(page, false);
          Choose(g_original.file, g_original.index);
          GetSettings()->SetDSPEnabled(g_original.enabled);
          return TRUE;
        }
        default: return FALSE;
      }
    default: return FALSE;
  }
}
