// The filter's match test and its hook on the player: event 8 answers whether the candidate the
// player is choosing gets skipped, and the playlist entry menu of a Local Content playlist gets
// "Filter Content...". Switches are read from the settings at each use, so the dialog's OK
// counts from the next candidate on.
#include "plugins/gen/filter/content_filter.h"

#include <oleauto.h>

#include <string>

#include "core/interface/player_events.h"
#include "core/interface/player_messages.h"
#include "library/items/mediaitem.h"
#include "plugins/gen/player_window.h"
#include "plugins/gen/plugin_settings.h"

namespace {

// Command id of the added entry; OnMenuChosen acts only on it.
constexpr UINT kFilterCommand = 2301;
constexpr DWORD kPlaylistEntryMenu = 1;
constexpr DWORD kMatchChars = 260;

// Filled by LoadFilterMatchText and read by FilterSkips; while it is empty, FilterMatches treats
// every item as a match.
WCHAR g_match[kMatchChars] = {};  // lower case

// armed gates the choose, build and chosen handlers and is reset at each menu-kind event on Local
// Content; row holds the row from the last choose event.
struct MenuState {
  bool armed = false;
  DWORD row = 0;
} g_menu;

void LowerInPlace(WCHAR* text) {
  for (; *text; ++text) *text = static_cast<WCHAR>(towlower(*text));
}

// A failed call counts as not Local Content.
bool OnLocalContent(GenModule& record) {
  DWORD local = 0;
  return CallPlayer(record, PLAYER_MSG_IS_LOCAL_CONTENT_PLAYLIST, nullptr, 0, &local, sizeof local) >= 0 && local != 0;
}

// item starts null, so a call that fills nothing yields null; a non-null result is Released by the
// caller.
IMediaItem* PlaylistItem(GenModule& record, DWORD index) {
  IMediaItem* item = nullptr;
  CallPlayer(record, PLAYER_MSG_GET_PLAYLIST_ITEM, &index, sizeof index, &item, sizeof item);
  return item;
}

// S_OK skips the candidate and E_FAIL lets it play; the switch is read first, so with filtering
// off no player calls are made.
int OnSkipItem(GenModule& record, void*, UINT, void*, UINT*) {
  if (ReadSettingNumber(record, u"fenable", 0) != 1) return E_FAIL;
  const LRESULT index = SendMessageW(record.hwndParent, WM_ZB_COMMAND, ZB_API_CANDIDATE_INDEX, ZB_CMDSRC_API);
  if (!OnLocalContent(record)) return E_FAIL;
  IMediaItem* item = PlaylistItem(record, static_cast<DWORD>(index));
  if (!item) return E_FAIL;
  const bool skip = FilterSkips(record, item);
  item->Release();
  return skip ? S_OK : E_FAIL;
}

int OnMenuKind(GenModule& record, void* in, UINT inSize, void*, UINT*) {
  if (!OnLocalContent(record)) return E_FAIL;
  g_menu.armed = in && inSize == sizeof(DWORD) && *static_cast<DWORD*>(in) == kPlaylistEntryMenu;
  return g_menu.armed ? S_OK : E_FAIL;
}

int OnMenuChoose(GenModule& record, void* in, UINT inSize, void*, UINT*) {
  if (OnLocalContent(record) && g_menu.armed && in && inSize == sizeof(DWORD)) g_menu.row = *static_cast<DWORD*>(in);
  return E_FAIL;
}

int OnMenuBuild(GenModule& record, void* in, UINT, void*, UINT*) {
  if (OnLocalContent(record) && g_menu.armed && in)
    AppendMenuW(static_cast<HMENU>(in), MF_STRING, kFilterCommand, u"Filter Content...");
  return E_FAIL;
}

int OnMenuChosen(GenModule& record, void*, UINT, void* out, UINT* outSize) {
  // out carries the chosen command id; E_FAIL is returned even after handling, which leaves the id
  // as it was.
  if (!OnLocalContent(record) || !g_menu.armed || !out || !outSize || *outSize != sizeof(DWORD)) return E_FAIL;
  if (*static_cast<DWORD*>(out) != kFilterCommand) return E_FAIL;
  WCHAR file[MAX_PATH] = {};
  DWORD row = g_menu.row;
  IMediaItem* item = nullptr;
  // The size counts the terminator in bytes: "a.mp3" gives (5 + 1) * 2 = 12.
  if (CallPlayer(record, PLAYER_MSG_GET_PLAYLIST_FILE, &row, sizeof row, file, sizeof file) >= 0 && file[0])
    CallPlayer(record, PLAYER_MSG_GET_ITEM_BY_PATH, file, static_cast<UINT>((wcslen(file) + 1) * sizeof(WCHAR)), &item,
               sizeof item);
  // Without a path, or without an item for that path, the index -1 lookup is tried instead.
  if (!item) item = PlaylistItem(record, static_cast<DWORD>(-1));
  if (item) {
    ShowFilterDialog(record, record.hwndParent, item);
    item->Release();
  }
  return E_FAIL;
}

}  // namespace

// Order matches the dialog's list and the stored "ftagType"; an index into this table is the tag
// type.
const DWORD kFilterTags[kFilterTagCount] = {
    0x00010005, 0x00010006, 0x00010007, 0x00010008, 0x0001000B, 0x00010007, 0x00010009, 0x000407D3, 0x00010021,
    0x00010015, 0x00010016, 0x00010014, 0x0001001D, 0x00010001, 0x00010004, 0x00010010, 0x00010013, 0x0001001E,
};

const GenEventHandler kFilterEvents[5] = {
    {PLAYER_EVENT_SKIP_ITEM, OnSkipItem},   {PLAYER_EVENT_MENU_CHOOSE, OnMenuChoose}, {PLAYER_EVENT_MENU_KIND, OnMenuKind},
    {PLAYER_EVENT_MENU_BUILD, OnMenuBuild}, {PLAYER_EVENT_MENU_CHOSEN, OnMenuChosen},
};

bool FilterMatches(IMediaItem* item, int tagType, const WCHAR* match) {
  if (!match || !*match) return true;
  // A type beyond the table can only come from an edited registry: no tag, so no match.
  if (!item || tagType < 0 || tagType >= kFilterTagCount) return false;
  BSTR value = nullptr;
  if (FAILED(item->GetString(kFilterTags[tagType], &value)) || !value) {
    SysFreeString(value);
    return false;
  }
  // The test is a substring search on the lowered value, so "The Beatles" becomes "the beatles"
  // and contains "beatles"; the match text must already be lower case.
  std::u16string lower(value);
  SysFreeString(value);
  LowerInPlace(lower.data());
  return lower.find(match) != std::u16string::npos;
}

bool FilterSkips(GenModule& record, IMediaItem* item) {
  const bool exclude = ReadSettingNumber(record, u"fexclude", 0) == 1;
  const bool match = FilterMatches(item, ReadSettingNumber(record, u"ftagType", 0), g_match);
  // Include mode (exclude false) skips non-matches and exclude mode skips matches; with an empty
  // text every item matches, so exclude skips all and include skips none.
  return exclude == match;
}

void LoadFilterMatchText(GenModule& record) {
  WCHAR text[kMatchChars] = {};
  // A failed read keeps the previous g_match; the buffer has g_match's size, so the copy fits.
  if (!ReadSettingString(record, u"fmatch", text, sizeof text)) return;
  LowerInPlace(text);
  wcscpy(g_match, text);
}

void StartFilter(GenModule& record) {
  WCHAR probe[kMatchChars] = {};
  // Only a missing "fmatch" gets the default text.
  if (!ReadSettingString(record, u"fmatch", probe, sizeof probe)) WriteSettingString(record, u"fmatch", u"Filter value");
  LoadFilterMatchText(record);
}

void FilterConfig(HWND parent) {
  GenModule& record = GenRecordAt(kFilterPlugin);
  // The dialog opens over playlist row 0; with no item there it does not open.
  IMediaItem* item = PlaylistItem(record, 0);
  if (!item) return;
  ShowFilterDialog(record, parent, item);
  item->Release();
}

void FilterAbout(HWND parent) {
  MessageBoxW(parent, u"This plugin plays only the items in Local Content that you wish to listen to.", u"Kestrane", 0);
}
