// The media-properties plug-in's hook on the player's menus: "Media Properties" and the "Rating..."
// submenu of a playlist entry's menu, the player's "Media Properties" request, and the command
// "Rating Increment" that steps the playing item's rating. Every failure ends the step quietly.
#include <commctrl.h>
#include <oleauto.h>

#include "core/interface/player_events.h"
#include "core/interface/player_messages.h"
#include "library/items/mediaitem.h"
#include "library/object/medialibrary.h"
#include "plugins/gen/properties/media_properties.h"
#include "plugins/gen/ratings/ratings.h"
#include "plugins/uikit/platform_probe.h"

namespace {

// Four player events share g_menu: the menu-kind event decides whether the plug-in takes part, the
// choose event stores the playlist row, the build event fills the menu or opens the properties,
// and the chosen event acts on the picked command. OnMenuChoose stores a row only while active, so
// an accepted kind must come first. The row and the kept source stay until they are overwritten. A
// handled command is claimed by setting it to 0, while the handlers still return E_FAIL.
constexpr DWORD kPlaylistEntryMenu = 1;
constexpr DWORD kPropertiesRequest = 122;
constexpr DWORD kSkinHasElement = 30;

// Kept across events. selected starts at -1 and only OnMenuChoose changes it, so a menu that gets
// no choose event reuses the last row.
struct MenuState {
  bool active = false;
  DWORD kind = 0;
  int selected = -1;
  BSTR keptSource = nullptr;  // the item the open rating submenu belongs to
} g_menu;

void FreeKeptSource() {
  SysFreeString(g_menu.keptSource);
  g_menu.keptSource = nullptr;
}

// Returns an item reference the caller must Release, or null. A null index sends no row, which
// RunRatingIncrement uses to step the playing item.
IMediaItem* PlaylistItem(GenModule& record, const DWORD* index) {
  IMediaItem* item = nullptr;
  CallPlayer(record, PLAYER_MSG_GET_PLAYLIST_ITEM, const_cast<DWORD*>(index), index ? sizeof(DWORD) : 0, &item, sizeof item);
  return item;
}

// The submenu with the stars, a separator and "Not rated", the current rating's entry checked.
HMENU BuildRatingMenu(LONG rating) {
  struct Entry {
    UINT id;
    const WCHAR* text;
  };
  constexpr Entry kEntries[] = {{4401, u"1 Star"},  {4402, u"2 Stars"}, {4403, u"3 Stars"},
                                {4404, u"4 Stars"}, {4405, u"5 Stars"}, {0, nullptr},
                                {kNotRatedCommand, u"Not rated"}};
  HMENU popup = CreatePopupMenu();
  if (!popup) return nullptr;
  // Example: a rating of 60 gives 4401 + 60/25 = 4403, so "3 Stars" carries the mark, and a rating
  // of 0 marks "Not rated".
  const UINT checked = CheckedRatingCommand(rating);
  for (const Entry& e : kEntries) {
    // An entry with no text stands for the separator between the stars and "Not rated".
    if (!e.text)
      AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
    else
      AppendMenuW(popup, MF_STRING | (e.id == checked ? MF_CHECKED : MF_UNCHECKED), e.id, e.text);
  }
  return popup;
}

void FillPlaylistMenu(GenModule& record, HMENU menu) {
  if (g_menu.selected >= 0) AppendMenuW(menu, MF_STRING, kMediaPropertiesCommand, u"Media Properties");
  if (!IsSmartphonePlatform()) {
    // A skin that shows its own rating element rates there; the menu then offers no submenu.
    DWORD command = kSkinHasElement;
    UINT_PTR element = reinterpret_cast<UINT_PTR>(u"RATING");
    if (CallPlayer(record, PLAYER_MSG_RUN_PLAYER_COMMAND, &command, sizeof command, &element, sizeof element) > 0) return;
  }
  // The previous menu's source is dropped first. If no item is found it stays null, and
  // OnMenuChosen then ignores every rating command.
  FreeKeptSource();
  DWORD index = static_cast<DWORD>(g_menu.selected);
  IMediaItem* item = PlaylistItem(record, &index);
  if (!item) return;
  if (SUCCEEDED(item->GetSource(&g_menu.keptSource)) && g_menu.keptSource) {
    // The popup is attached with MF_POPUP, so it goes when the caller destroys the menu. If it
    // cannot be built, the source is still kept.
    if (HMENU popup = BuildRatingMenu(ReadRating(item)))
      AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), u"Rating...");
  }
  item->Release();
}

int OnMenuKind(GenModule&, void* in, UINT inSize, void*, UINT*) {
  if (!in || inSize != sizeof(DWORD)) return E_FAIL;
  const DWORD kind = *static_cast<DWORD*>(in);
  g_menu.active = kind == kPlaylistEntryMenu || kind == kPropertiesRequest;
  if (!g_menu.active) return E_FAIL;
  g_menu.kind = kind;
  return S_OK;
}

int OnMenuChoose(GenModule&, void* in, UINT inSize, void*, UINT*) {
  if (g_menu.active && in && inSize == sizeof(DWORD)) g_menu.selected = static_cast<int>(*static_cast<DWORD*>(in));
  return E_FAIL;
}

int OnMenuBuild(GenModule& record, void* in, UINT, void*, UINT*) {
  if (!g_menu.active) return E_FAIL;
  // A properties request shows the dialog at once with row -1 instead of filling a menu.
  if (g_menu.kind == kPropertiesRequest)
    ShowMediaProperties(record, -1);
  else if (in)
    FillPlaylistMenu(record, static_cast<HMENU>(in));
  return E_FAIL;
}

int OnMenuChosen(GenModule& record, void*, UINT, void* out, UINT* outSize) {
  if (!g_menu.active || !out || !outSize || *outSize != sizeof(DWORD)) return E_FAIL;
  DWORD& command = *static_cast<DWORD*>(out);
  if (command == kMediaPropertiesCommand) {
    command = 0;
    ShowMediaProperties(record, g_menu.selected);
    return S_OK;
  }
  // Without a kept source the rating command is left unchanged for others. When the item is not in
  // the library the write fails, but the command is still set to 0. The source is freed
  // afterwards, so a repeat without a new submenu writes nothing.
  if (command >= kNotRatedCommand && command <= kFiveStarsCommand && g_menu.keptSource) {
    // "Not rated" is written too: choosing it clears a rating the user gave before.
    WriteRating(record, g_menu.keptSource, RatingForCommand(command));
    FreeKeptSource();
    command = 0;
  }
  return E_FAIL;
}

}  // namespace

const GenEventHandler kRatingMenuEvents[4] = {
    {PLAYER_EVENT_MENU_CHOOSE, OnMenuChoose},
    {PLAYER_EVENT_MENU_KIND, OnMenuKind},
    {PLAYER_EVENT_MENU_BUILD, OnMenuBuild},
    {PLAYER_EVENT_MENU_CHOSEN, OnMenuChosen},
};

LONG ReadRating(IMediaItem* item) {
  LONG rating = 0;
  if (!item || FAILED(item->GetInt(TAG_RATING, &rating))) return 0;
  return rating;
}

bool WriteRating(GenModule& record, LPCWSTR source, LONG rating) {
  IMediaLibrary* library = nullptr;
  CallPlayer(record, PLAYER_MSG_GET_MEDIA_LIBRARY, nullptr, 0, &library, sizeof library);
  // False when the player gives no library. Once one is obtained, its reference is released on
  // every path.
  if (!library) return false;
  IMediaItem* item = nullptr;
  bool written = false;
  if (SUCCEEDED(library->OpenItem(source, LIBITEM_BOUND, LIBOPEN_OPEN_EXISTING, &item)) && item) {
    written = SUCCEEDED(item->SetInt(TAG_RATING, rating));
    item->Release();
  }
  library->Release();
  return written;
}

void RunRatingIncrement(GenModule& record) {
  IMediaItem* item = PlaylistItem(record, nullptr);
  if (!item) return;
  BSTR source = nullptr;
  // The stored rating is stepped and written by source: for example 60 is read and 75 written. An
  // item without a source writes nothing.
  if (SUCCEEDED(item->GetSource(&source)) && source) WriteRating(record, source, NextRating(ReadRating(item)));
  SysFreeString(source);
  item->Release();
}

void StartRatings(GenModule&) {
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
}

void RatingsConfig(HWND parent) { MessageBoxW(parent, u"Nothing to configure.", u"Kestrane", MB_OK); }

void RatingsAbout(HWND parent) {
  MessageBoxW(parent,
              u"Select an item in the playlist, pick Menu > Current Track > Media Properties or Rating to pop up a list of "
              u"tags.",
              u"Kestrane", MB_OK);
}
