// The Podcast Handler's dialog (resource 111): the keywords that make an item a podcast and the
// three switches, stored in the plug-in's settings at OK. The hidden PCS/PCST box stays hidden.
#include "plugins/gen/plugin_dialog.h"
#include "plugins/gen/plugin_settings.h"
#include "plugins/gen/podcast/podcast_handler.h"
#include "plugins/uikit/dialog_kit.h"

namespace {

enum : int { kMatch = 1000, kSkipWhenShuffling = 1001, kAutoResume = 1002, kNoAdvance = 1003, kPcstTags = 1004 };
// Characters including the terminator; the edit box takes at most 259, so its text always fits the
// buffers of the init and store steps.
constexpr DWORD kMatchChars = 260;

struct Switch {
  int control;
  const WCHAR* name;
  int fallback;
};
// Read through ReadSettingNumber, so opening the dialog stores each missing default: with nothing
// stored, the first two show checked and podcast_noAdvance unchecked.
constexpr Switch kSwitches[] = {
    {kSkipWhenShuffling, u"podcast_skipWhenShuffling", 1},
    {kAutoResume, u"podcast_autoResume", 1},
    {kNoAdvance, u"podcast_noAdvance", 0},
};

// Lives on ShowPodcastDialog's stack for the whole modal loop; its address is what the dialog
// keeps in DWL_USER.
struct DialogState {
  GenModule* record;
  SHACTIVATEINFO activation;
};

void InitPodcastDialog(HWND dialog, GenModule& record) {
  SetUpFullScreenDialog(record, dialog);
  WCHAR match[kMatchChars] = {};
  // sizeof gives bytes (520), as ReadSettingString expects; a missing value becomes the default
  // and is stored, as podcast_match.cpp also does.
  if (!ReadSettingString(record, u"podcast_match", match, sizeof match)) {
    wcscpy(match, u"podcast");
    WriteSettingString(record, u"podcast_match", match);
  }
  SendDlgItemMessageW(dialog, kMatch, EM_LIMITTEXT, kMatchChars - 1, 0);
  SetDlgItemTextW(dialog, kMatch, match);
  for (const Switch& s : kSwitches)
    CheckDlgButton(dialog, s.control, ReadSettingNumber(record, s.name, s.fallback) ? BST_CHECKED : BST_UNCHECKED);
  ShowWindow(GetDlgItem(dialog, kPcstTags), SW_HIDE);
}

void StorePodcastSettings(HWND dialog, GenModule& record) {
  WCHAR match[kMatchChars] = {};
  GetDlgItemTextW(dialog, kMatch, match, kMatchChars);
  WriteSettingString(record, u"podcast_match", match);
  for (const Switch& s : kSwitches)
    WriteSettingNumber(record, s.name, IsDlgButtonChecked(dialog, s.control) == BST_CHECKED ? 1 : 0);
}

INT_PTR CALLBACK PodcastDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = StoredDialogState<DialogState>(dialog, message, lParam);
  // Messages sent before WM_INITDIALOG find no state and are left to the default handling.
  if (!state) return FALSE;
  if (message == WM_INITDIALOG) {
    InitPodcastDialog(dialog, *state->record);
    return TRUE;
  }
  if (message != WM_COMMAND) return HandleFullScreenDialogMessage(dialog, message, wParam, lParam, &state->activation);
  if (LOWORD(wParam) == kMatch && HIWORD(wParam) == EN_SETFOCUS) {
    // Selecting all the text on focus lets a new keyword list replace the old one as it is typed.
    SendDlgItemMessageW(dialog, kMatch, EM_SETSEL, 0, -1);
  } else if (LOWORD(wParam) == IDOK) {
    StorePodcastSettings(dialog, *state->record);
    EndDialog(dialog, IDOK);
  } else if (LOWORD(wParam) == IDCANCEL) {
    // 0 rather than IDCANCEL, so IDOK alone tells the caller the settings were stored.
    EndDialog(dialog, 0);
  }
  return TRUE;
}

}  // namespace

INT_PTR ShowPodcastDialog(GenModule& record, HWND parent) {
  DialogState state{&record, {}};
  // cbSize is set before the shell's activation handler first receives this structure.
  state.activation.cbSize = sizeof state.activation;
  return DialogBoxFromResource(record.hDllInstance, MAKEINTRESOURCEW(111), parent, PodcastDialogProc,
                               reinterpret_cast<LPARAM>(&state));
}
