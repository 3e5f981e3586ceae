// The search dialog (resource 103): which tag to search ("Common tags" or one of the eighteen)
// and the keywords, stored as "stagType" and "smatch" at OK; then the search, and for
// search-and-play the player's playlist replaced by what it found.
#include <oleauto.h>

#include "core/interface/player_messages.h"
#include "library/items/mediaitem.h"
#include "library/queries/medialist.h"
#include "plugins/gen/player_window.h"
#include "plugins/gen/plugin_dialog.h"
#include "plugins/gen/plugin_settings.h"
#include "plugins/gen/search/content_search.h"
#include "plugins/uikit/dialog_kit.h"
#include "plugins/uikit/shell_binding.h"

namespace {

enum : int { kTagList = 1001, kKeywords = 1002 };
constexpr DWORD kMatchChars = 260;
constexpr WORD kDoneButtonOrdinal = 21;

struct DialogState {
  GenModule* record;
  IMediaItem* item;
  SHACTIVATEINFO activation;
};

void ShowStoredKeywords(HWND dialog, GenModule& record) {
  WCHAR match[kMatchChars] = {};
  ReadSettingString(record, u"smatch", match, sizeof match);
  SetDlgItemTextW(dialog, kKeywords, match);
}

// Each row keeps its "stagType" as its data: a tag whose name can't be had leaves no row, and
// the rows after it still stand for their own tags.
void AddTagRow(HWND dialog, const WCHAR* name, int stagType, int stored) {
  const LRESULT row = SendDlgItemMessageW(dialog, kTagList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  if (row < 0) return;
  SendDlgItemMessageW(dialog, kTagList, CB_SETITEMDATA, static_cast<WPARAM>(row), stagType);
  if (stagType == stored) SendDlgItemMessageW(dialog, kTagList, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
}

int ChosenTagType(HWND dialog) {
  const LRESULT row = SendDlgItemMessageW(dialog, kTagList, CB_GETCURSEL, 0, 0);
  return row < 0 ? -1 : static_cast<int>(SendDlgItemMessageW(dialog, kTagList, CB_GETITEMDATA, static_cast<WPARAM>(row), 0));
}

void InitSearchDialog(HWND dialog, DialogState& state) {
  GenModule& record = *state.record;
  SetUpFullScreenDialog(record, dialog);
  CallPlayer(record, PLAYER_MSG_DIALOG_INIT, &dialog, sizeof dialog, nullptr, 0);
  const int stored = ReadSettingNumber(record, u"stagType", 0);
  AddTagRow(dialog, u"Common tags", 0, stored);
  for (int type = 1; type <= kSearchTagCount; ++type) {
    BSTR name = nullptr;
    if (state.item && SUCCEEDED(state.item->GetTagName(SearchTagOf(type), &name)) && name && *name)
      AddTagRow(dialog, name, type, stored);
    SysFreeString(name);
  }
  SendDlgItemMessageW(dialog, kKeywords, EM_LIMITTEXT, kMatchChars - 1, 0);
  ShowStoredKeywords(dialog, record);
}

// The item's own value of the chosen tag as the keywords to start from; "smatch" without one.
void ShowValueOfChosenTag(HWND dialog, DialogState& state) {
  const DWORD tag = SearchTagOf(ChosenTagType(dialog));
  BSTR value = nullptr;
  if (tag && state.item && SUCCEEDED(state.item->GetString(tag, &value)) && value)
    SetDlgItemTextW(dialog, kKeywords, value);
  else
    ShowStoredKeywords(dialog, *state.record);
  SysFreeString(value);
}

void StoreSearchSettings(HWND dialog, GenModule& record) {
  // No row chosen (a "stagType" past the table): the stored number stays as it is.
  const int type = ChosenTagType(dialog);
  if (type >= 0) WriteSettingNumber(record, u"stagType", type);
  WCHAR match[kMatchChars] = {};
  GetDlgItemTextW(dialog, kKeywords, match, kMatchChars);
  WriteSettingString(record, u"smatch", match);
}

INT_PTR CALLBACK SearchDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = StoredDialogState<DialogState>(dialog, message, lParam);
  if (!state) return FALSE;
  if (message == WM_INITDIALOG) {
    InitSearchDialog(dialog, *state);
    return TRUE;
  }
  if (message != WM_COMMAND) return HandleFullScreenDialogMessage(dialog, message, wParam, lParam, &state->activation);
  const WORD control = LOWORD(wParam), code = HIWORD(wParam);
  if (control == kTagList && (code == CBN_SELCHANGE || code == CBN_CLOSEUP)) {
    ShowValueOfChosenTag(dialog, *state);
  } else if (control == kKeywords && code == EN_SETFOCUS) {
    SendDlgItemMessageW(dialog, kKeywords, EM_SETSEL, 0, -1);
  } else if (control == IDOK) {
    StoreSearchSettings(dialog, *state->record);
    EndDialog(dialog, IDOK);
  } else if (control == IDCANCEL) {
    EndDialog(dialog, IDCANCEL);
  }
  return TRUE;
}

}  // namespace

void ShowSearchDialog(HWND owner, IMediaItem* item, IMediaList** out) {
  if (!out) return;
  *out = nullptr;
  GenModule& record = GenRecordAt(kSearchPlugin);
  DialogState state{&record, item, {}};
  state.activation.cbSize = sizeof state.activation;
  CallPlayer(record, PLAYER_MSG_BEFORE_MODAL_DIALOG, nullptr, 0, nullptr, 0);
  // Only OK searches: a dialog that could not be made is no OK.
  if (DialogBoxFromResource(record.hDllInstance, MAKEINTRESOURCEW(103), owner, SearchDialogProc,
                            reinterpret_cast<LPARAM>(&state)) != IDOK)
    return;
  if (auto done = KitShellFunction<BOOL (*)(HWND, DWORD)>(kDoneButtonOrdinal)) done(owner, 1);
  RunContentSearch(item, out, nullptr);
}

void SearchAndPlay(HWND owner, IMediaItem* item, BOOL play) {
  IMediaList* list = nullptr;
  ShowSearchDialog(owner, item, &list);
  if (!list) return;
  if (play) {
    GenModule& record = GenRecordAt(kSearchPlugin);
    CallPlayer(record, PLAYER_MSG_PLAY_MEDIA_LIST, list, sizeof list, nullptr, 0);
    SendMessageW(record.hwndParent, WM_ZB_COMMAND, ZB_API_PLAY_ENTRY, ZB_CMDSRC_API);
  }
  list->Release();
}

void SearchConfig(HWND parent) {
  GenModule& record = GenRecordAt(kSearchPlugin);
  DWORD first = 0;
  IMediaItem* item = nullptr;
  CallPlayer(record, PLAYER_MSG_GET_PLAYLIST_ITEM, &first, sizeof first, &item, sizeof item);
  if (!item) return;
  IMediaList* list = nullptr;
  ShowSearchDialog(parent, item, &list);
  if (list) list->Release();
  item->Release();
}
