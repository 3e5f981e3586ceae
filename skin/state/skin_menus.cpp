// The popup menus of the skinned main window, built for the skin and the player's state: which
// items show depends on the elements the skin has, checks follow the settings, plug-ins add
// items by slot and see the choice before the player runs it.
#include "skin_menus.h"

#include <string>

#include "core/common/name_as_title.h"
#include "skin.h"
#include "skin_state.h"

namespace {

// Bookmarks take ids 1001 + i and 2001 + i: at most 999 of them keep clear of each other and of 3000.
constexpr int kMaxMenuBookmarks = 999;
// Bookmark i plays as 1001 + i and is deleted as 2001 + i; for example, bookmark 0 takes 1001 and
// 2001, and bookmark 998 takes 1999 and 2999.
constexpr int kPlayBookmark = 1001, kDeleteBookmark = 2001;

// A menu row: a null text marks a separator, and its id is then ignored.
struct Item {
  int id;
  LPCWSTR text;
};

// Every id here is 10001 or more, so ShowMainMenu sends a choice of one to SeekLoop. The null
// entry separates rewinding from forwarding.
constexpr Item kSeekItems[] = {{10004, u"Rewind 10 Seconds"},  {10005, u"Rewind 60 Seconds"},
                               {10006, u"Rewind 5 Minutes"},   {10011, u"Rewind 15 Minutes"},
                               {0, nullptr},                   {10007, u"Forward 10 Seconds"},
                               {10008, u"Forward 60 Seconds"}, {10009, u"Forward 5 Minutes"},
                               {10012, u"Forward 15 Minutes"}};
// The same ids as kSeekItems, each paired with a signed step in ms (10 seconds is 10000, 15
// minutes is 900000); RunSeekCommand scans it, so the two tables must stay in step.
constexpr struct {
  int id, delta;
} kSeekSteps[] = {{10004, -10000}, {10005, -60000},  {10006, -300000}, {10011, -900000},
                  {10007, 10000},  {10008, 60000},   {10009, 300000},  {10012, 900000}};

// Id 4, "Equalizer Presets", is appended by each caller ahead of these rows. These ids overlap the
// main menu's (8, 9, 10, 11, 14), so they only mean presets inside the equaliser menus.
constexpr Item kEqPresetItems[] = {{8, u"Add Equalizer Preset"}, {0, nullptr},           {5, u"Auto-load Preset List"},
                                   {9, u"Add Auto-load Preset"}, {0, nullptr},           {6, u"Load Default"},
                                   {10, u"Save As Default"},     {14, u"Reset Equalizer"}, {0, nullptr},
                                   {7, u"Load EQF..."},          {11, u"Save EQF..."}};
// Id to the (code, value) pair passed to SetEqValue. Id 4 is included, so the "Equalizer Presets"
// row that callers append runs through the same scan.
constexpr struct {
  int id, code, value;
} kEqPresetCommands[] = {{4, -11, -8}, {5, -11, -7}, {6, -11, -6}, {7, -11, -5}, {8, -10, -8},
                         {9, -10, -7}, {10, -10, -6}, {11, -10, -5}, {14, -4, 1}};

// The main menu's setting flips.
constexpr struct {
  int id;
  SkinSetting setting;
} kSettingFlips[] = {{21, SKIN_SETTING_DSP_ENABLED},
                     {24, SKIN_SETTING_GAPLESS},
                     {38, SKIN_SETTING_AUTO_RESUME_PLAYLISTS},
                     {39, SKIN_SETTING_MANUAL_ADVANCE}};

// The open dialogs of the "Open..." submenu: id, dialog mode, add instead of replacing.
constexpr struct {
  // Id 10, the Local Content entry of the submenu, is not listed, so it falls through to the
  // host's RunMenuCommand.
  int id, mode;
  BOOL add;
} kOpenItems[] = {{7, 0, FALSE},  {11, 2, FALSE}, {13, 1, FALSE}, {15, 3, FALSE},
                  {12, 2, TRUE},  {14, 1, TRUE},  {16, 3, TRUE}};

// A null text appends a separator and ignores the id and both flags.
void Append(HMENU menu, int id, LPCWSTR text, bool checked = false, bool greyed = false) {
  if (!text) {
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    return;
  }
  AppendMenuW(menu, MF_STRING | (checked ? MF_CHECKED : 0) | (greyed ? MF_GRAYED : 0), id, text);
}

// The popup handle travels as the item id under MF_POPUP; the parent then owns it, and DestroyMenu
// on the parent destroys it too, which is why callers destroy only the top menu.
void AppendPopup(HMENU menu, HMENU popup, LPCWSTR text) { AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), text); }

// With separators false the null entries are dropped, as the Smartphone's Manage submenu and
// ShowEqPresetMenu need.
template <size_t N>
void AppendItems(HMENU menu, const Item (&items)[N], bool separators = true) {
  for (const Item& item : items)
    if (item.text || separators) Append(menu, item.id, item.text);
}

// TPM_RETURNCMD makes TrackPopupMenuEx return the chosen id instead of posting a command; it
// returns 0 when the menu is dismissed.
int Track(CSkinState* state, HMENU menu, CSkinElement* anchor) {
  POINT at{};
  const UINT align = MenuPlacement(state, anchor, &at);
  return static_cast<int>(TrackPopupMenuEx(menu, TPM_RETURNCMD | align, at.x, at.y, state->GetSkin()->GetWindow(), nullptr));
}

// "(h:mm:ss) name" or "(mm:ss) name" for a position in ms, "name" for none.
std::u16string PositionText(LONG ms, const std::u16string& path) {
  std::u16string name = FileNameAsTitle(path);
  if (name.empty()) name = path;  // a stream's address ending in "/"
  // Both 0 and -1 mean no position, so only the name shows.
  if (ms == 0 || ms == -1) return name;
  WCHAR hours[16] = u"";
  // Hours show only from one hour on. For example, 3725000 ms gives "1:" and then 02 minutes and
  // 05 seconds, "(1:02:05) name"; 65000 ms gives "(01:05) name".
  if (ms >= 3600000) wsprintfW(hours, u"%d:", ms / 3600000);
  WCHAR text[64];
  wsprintfW(text, u"(%s%02d:%02d) ", hours, ms % 3600000 / 60000, ms % 60000 / 1000);
  return text + name;
}

void AppendResumeItems(ISkinHost* host, HMENU menu) {
  // 1 is one track and 2 is all tracks. The checks match the values RunSeekCommand sets.
  const int autoResume = host->GetSetting(SKIN_SETTING_AUTO_RESUME);
  Append(menu, 10020, u"Auto Resume One Track", autoResume == 1);
  Append(menu, 10021, u"Auto Resume All Tracks", autoResume == 2);
  const LONG p = host->GetResumePosition();
  // A negative position means no marker, so the seek and reset items are left out.
  if (p < 0) return;
  WCHAR hours[16] = u"", text[96];
  if (p >= 3600000) wsprintfW(hours, u"%d:", p / 3600000);
  wsprintfW(text, u"Seek to Marker (%s%02i:%02i)", hours, p % 3600000 / 60000, p % 60000 / 1000);
  Append(menu, 10001, text);
  Append(menu, 10002, u"Reset Resume Marker");
}

// The bookmarks popup; null when it has no item.
HMENU BuildBookmarks(ISkinHost* host) {
  HMENU menu = CreatePopupMenu();
  // Hooks run first, so plug-in items come ahead of the bookmark rows.
  host->RunMenuHooks(menu, 2, 0, 0);
  HMENU remove = CreatePopupMenu();
  bool any = false;
  // Stops at the first empty path, or after kMaxMenuBookmarks entries so the ids stay below 2000
  // and 3000.
  for (int i = 0; i < kMaxMenuBookmarks; ++i) {
    LONG position = 0;
    const std::u16string path = host->GetBookmarkText(i, &position);
    if (path.empty()) break;
    // The header items come only with a first bookmark: an empty list gets no Add, Replace or
    // Delete items here.
    if (!any) {
      Append(menu, 100, u"Add Bookmark");
      Append(menu, 200, u"Replace Bookmark");
      Append(remove, 3000, u"Stale Bookmarks");
      Append(remove, 3001, u"All Bookmarks");
      Append(remove, 0, nullptr);
      AppendPopup(menu, remove, u"Delete Bookmark");
      Append(menu, 0, nullptr);
      any = true;
    }
    const std::u16string text = PositionText(position, path);
    Append(menu, kPlayBookmark + i, text.c_str());
    Append(remove, kDeleteBookmark + i, text.c_str());
  }
  // With no bookmark, remove was never attached, so it is destroyed on its own; otherwise menu
  // owns it.
  if (!any) DestroyMenu(remove);
  // Plug-in items alone keep the menu. A null result makes the seek menu offer a plain "Add
  // Bookmark" instead.
  if (GetMenuItemCount(menu) > 0) return menu;
  DestroyMenu(menu);
  return nullptr;
}

void AppendEqMenuItems(ISkinHost* host, HMENU menu) {
  // Equaliser value -2 is the on switch and -3 is auto-load.
  Append(menu, 1, u"Enabled", host->GetEqValue(-2) != 0);
  Append(menu, 3, u"Adjust");
  Append(menu, 2, u"Auto-load Presets", host->GetEqValue(-3) != 0);
  // On a Smartphone the manage rows go into a submenu without separators, and the function returns
  // before the flat layout.
  if (host->IsSmartphone()) {
    Append(menu, 4, u"Equalizer Presets");
    HMENU manage = CreatePopupMenu();
    AppendItems(manage, kEqPresetItems, false);
    AppendPopup(menu, manage, u"Manage");
    return;
  }
  Append(menu, 0, nullptr);
  Append(menu, 4, u"Equalizer Presets");
  AppendItems(menu, kEqPresetItems);
}

bool RunEqPresetCommand(ISkinHost* host, int id) {
  for (const auto& c : kEqPresetCommands)
    if (c.id == id) return host->SetEqValue(c.code, c.value), true;
  return false;
}

void RunEqMenuCommand(CSkinState* state, int id) {
  ISkinHost* host = state->GetHost();
  // Ids 1 and 2 flip their values and 3 sends code -15 with 0. Any other id goes to the preset
  // table, where an unknown id does nothing.
  if (id == 1)
    host->SetEqValue(-2, !host->GetEqValue(-2));
  else if (id == 2)
    host->SetEqValue(-3, !host->GetEqValue(-3));
  else if (id == 3)
    host->SetEqValue(-15, 0);
  else
    RunEqPresetCommand(host, id);
}

// A seek step (and 1), or 0 for any other id.
int RunSeekCommand(ISkinHost* host, int id) {
  // Only a seek step answers 1, which keeps SeekLoop going. The marker and auto-resume ids are
  // handled but answer 0.
  for (const auto& step : kSeekSteps)
    if (step.id == id) return host->SeekRelative(step.delta), 1;
  if (id == 10001) {
    // Playback starts first so the marker seek has something to act on.
    if (!host->IsPlaying()) host->Play();
    host->RunMenuCommand(id);
  } else if (id == 10002) {
    host->RunMenuCommand(id);
  } else if (id == 10020 || id == 10021) {
    const int value = id == 10020 ? 1 : 2;
    // Choosing the checked mode turns auto-resume off: with mode 2, choosing 10021 gives 0; with
    // mode 1, choosing 10021 gives 2.
    host->SetSetting(SKIN_SETTING_AUTO_RESUME, host->GetSetting(SKIN_SETTING_AUTO_RESUME) == value ? 0 : value);
  }
  return 0;
}

// After a seek step the seek items show again, with "Done", until something else is chosen.
void SeekLoop(CSkinState* state, CSkinElement* anchor, int id) {
  ISkinHost* host = state->GetHost();
  // The loop ends on a dismissal (0), on Done (10010, which matches nothing) or on any other
  // non-step id; a marker or auto-resume id chosen here still runs once inside RunSeekCommand.
  while (RunSeekCommand(host, id)) {
    HMENU menu = CreatePopupMenu();
    AppendItems(menu, kSeekItems);
    Append(menu, 0, nullptr);
    Append(menu, 10010, u"Done");
    id = Track(state, menu, anchor);
    DestroyMenu(menu);
  }
}

HMENU BuildMainMenu(CSkinState* state) {
  ISkinHost* host = state->GetHost();
  CSkin* skin = state->GetSkin();
  HMENU menu = CreatePopupMenu();
  if (skin->GetPragma(5) == 0) Append(menu, 4, u"Full Screen", host->GetSetting(SKIN_SETTING_TASKBAR) != 0);
  Append(menu, 8, u"Current Track...");
  // Play and Stop appear only when the skin has no STOP button; id 9 toggles between them.
  if (!skin->FindElement(SKIN_KIND_BUTTON, u"STOP")) Append(menu, 9, host->IsPlaying() ? u"Stop" : u"Play");
  // The equaliser and open items appear only when the skin shows no element of its own for them.
  if (!skin->HasVisibleElement(u"EQUALIZER")) Append(menu, 6, u"Equalizer", host->GetEqValue(-2) != 0);
  if (!skin->HasVisibleElement(u"OPEN")) {
    HMENU open = CreatePopupMenu();
    const std::u16string local = u"Open " + host->GetLocalContentName();
    Append(open, 10, local.c_str());
    Append(open, 11, u"Open Folder");
    Append(open, 13, u"Open File");
    Append(open, 15, u"Open URL");
    Append(open, 0, nullptr);
    Append(open, 12, u"Add Folder");
    Append(open, 14, u"Add File");
    Append(open, 16, u"Add URL");
    AppendPopup(menu, open, u"Open...");
  }
  Append(menu, 0, nullptr);

  HMENU playlist = CreatePopupMenu();
  Append(playlist, 17, u"Repeat", host->GetRepeat() != 0);
  Append(playlist, 18, u"Play Shuffled", host->GetShuffle() != 0);
  Append(playlist, 35, u"Shuffle List Now");
  HMENU sort = CreatePopupMenu();
  Append(sort, 37, u"By Title");
  Append(sort, 36, u"By Artist");
  Append(sort, 33, u"By Album");
  Append(sort, 32, u"By File Name");
  Append(sort, 0, nullptr);
  Append(sort, 34, u"Reverse List Now");
  AppendPopup(playlist, sort, u"Sort");
  Append(playlist, 0, nullptr);
  Append(playlist, 40, u"Clear List");
  Append(playlist, 0, nullptr);
  Append(playlist, 38, u"Remember Position", host->GetSetting(SKIN_SETTING_AUTO_RESUME_PLAYLISTS) != 0);
  Append(playlist, 39, u"Advance Manually", host->GetSetting(SKIN_SETTING_MANUAL_ADVANCE) != 0);
  AppendPopup(menu, playlist, u"Playlist");

  HMENU seek = CreatePopupMenu();
  host->RunMenuHooks(seek, 3, 0, 0);
  AppendResumeItems(host, seek);
  Append(seek, 0, nullptr);
  if (HMENU bookmarks = BuildBookmarks(host))
    AppendPopup(seek, bookmarks, u"Bookmarks");
  else
    Append(seek, 100, u"Add Bookmark");
  HMENU steps = CreatePopupMenu();
  AppendItems(steps, kSeekItems);
  AppendPopup(seek, steps, u"Rewind/Forward");
  AppendPopup(menu, seek, u"Seek/Resume");
  Append(menu, 0, nullptr);

  HMENU more = CreatePopupMenu();
  Append(more, 19, u"Visualization");
  Append(more, 20, u"Mute", host->IsMuted() != 0);
  SkinDspState dsp = SKIN_DSP_NONE;
  const std::u16string dspName = host->GetDspName(&dsp);
  // With no DSP module the item is a greyed "DSP"; otherwise it shows the module's description,
  // checked when the module is on.
  if (dsp == SKIN_DSP_NONE)
    Append(more, 21, u"DSP", false, true);
  else
    Append(more, 21, dspName.c_str(), dsp == SKIN_DSP_ENABLED);
  Append(more, 24, u"Crossfade", host->GetSetting(SKIN_SETTING_GAPLESS) != 0);
  Append(more, 22, u"Screen Off");
  Append(more, 0, nullptr);
  Append(more, 1, u"Options...");
  Append(more, 2, u"About...");
  if (!host->IsSmartphone()) Append(more, 3, u"Minimize");
  host->RunMenuHooks(more, 4, 0, 0);
  AppendPopup(menu, more, u"More...");
  Append(menu, 99, u"Exit");
  return menu;
}

bool Confirm(CSkinState* state, LPCWSTR question) {
  return MessageBoxW(state->GetSkin()->GetWindow(), question, u"Zonbrel", MB_YESNO) == IDYES;
}

}  // namespace

// A null anchor leaves r at zero, so the menu opens at the skin's origin. The rectangle moves from
// skin coordinates to client coordinates by subtracting where the window's origin lies in the
// skin, then to screen coordinates.
UINT MenuPlacement(CSkinState* state, CSkinElement* anchor, POINT* at) {
  RECT r{};
  if (anchor) anchor->GetRect(&r);
  CSkin* skin = state->GetSkin();
  const POINT origin = skin->WindowToSkin(POINT{0, 0});
  POINT p{r.left - origin.x, r.top - origin.y};
  ClientToScreen(skin->GetWindow(), &p);
  *at = p;
  const int cx = GetSystemMetrics(SM_CXSCREEN) / 2, cy = GetSystemMetrics(SM_CYSCREEN) / 2;
  // For example, a point left of the screen's centre aligns left, so the menu grows rightwards,
  // towards the centre.
  const UINT h = p.x < cx ? TPM_LEFTALIGN : p.x == cx ? TPM_CENTERALIGN : TPM_RIGHTALIGN;
  const UINT v = p.y < cy ? TPM_TOPALIGN : p.y == cy ? TPM_VCENTERALIGN : TPM_BOTTOMALIGN;
  return h | v;
}

void ShowMainMenu(CSkinState* state, CSkinElement* anchor) {
  ISkinHost* host = state->GetHost();
  HMENU menu = BuildMainMenu(state);
  // In mode 0 a hook may answer an id chosen already, and the menu is then not tracked.
  int id = host->RunMenuHooks(menu, 0, 0, 0);
  if (id == -1) id = Track(state, menu, anchor);
  DestroyMenu(menu);
  // Each slot's hooks see the id in mode 1, in the order 3, 2, 4, 0, and each answer feeds the
  // next. The menu is gone by now, hence the null handle.
  for (int slot : {3, 2, 4, 0}) id = host->RunMenuHooks(nullptr, slot, 1, id);
  if (id <= 0) return;
  // Ids from 10001 up are seek and resume ids. SeekLoop runs a non-step id once and then stops.
  if (id >= 10001) return SeekLoop(state, anchor, id);
  // The Equalizer item opens the equaliser menu instead of running a command.
  if (id == 6) return ShowEqMenu(state, anchor);
  RunMainMenuCommand(state, id);
}

void RunMainMenuCommand(CSkinState* state, int id) {
  ISkinHost* host = state->GetHost();
  // An open item shows its dialog; a cancelled dialog gives an empty path, and nothing is
  // enqueued.
  for (const auto& open : kOpenItems) {
    if (open.id != id) continue;
    const std::u16string path = host->ShowOpenDialog(open.mode);
    if (!path.empty()) host->EnqueuePath(path.c_str(), open.add);
    return;
  }
  for (const auto& flip : kSettingFlips) {
    if (flip.id != id) continue;
    host->SetSetting(flip.setting, !host->GetSetting(flip.setting));
    // Flipping DSP redraws the DSP elements at once.
    if (flip.setting == SKIN_SETTING_DSP_ENABLED) state->UpdateDspElements();
    return;
  }
  switch (id) {
    case 8: {
      // The skin's own playlist shows the current track already.
      CSkin* skin = state->GetSkin();
      // With a visible PLAYLISTLIST, the current row is repainted and no menu opens.
      if (skin && skin->HasVisibleElement(u"PLAYLISTLIST")) return host->RepaintCurrentPlaylistRow();
      HMENU menu = CreatePopupMenu();
      // Ids 1 and 2 are local to this menu. The hooks receive the current playlist index as their
      // value.
      Append(menu, host->IsPlaying() ? 2 : 1, host->IsPlaying() ? u"Stop" : u"Play");
      Append(menu, 0, nullptr);
      int chosen = host->RunMenuHooks(menu, 1, 0, host->GetCurrentIndex());
      if (chosen == -1) chosen = Track(state, menu, nullptr);
      DestroyMenu(menu);
      if (chosen == 1)
        host->Play();
      else if (chosen == 2)
        host->Stop();
      else if (chosen > 0)
        host->RunMenuHooks(nullptr, 1, 1, chosen);
      return;
    }
    case 9:
      return host->IsPlaying() ? host->Stop() : host->Play();
    case 17:
      return host->SetRepeat(!host->GetRepeat());
    case 18:
      return host->SetShuffle(!host->GetShuffle());
    case 19:
      return host->UpdateVisMode(0);
    case 20:
      return host->SetMute(!host->IsMuted());
    case 3000:
      // Both bulk deletions wait for a Yes before the host runs them.
      if (Confirm(state, u"Delete all bookmarks for non-existent files?")) host->RunMenuCommand(id);
      return;
    case 3001:
      if (Confirm(state, u"Delete all bookmarks for all files?")) host->RunMenuCommand(id);
      return;
    default:
      // Everything else, including 1001 + i, 2001 + i and the player's own ids, belongs to the
      // host.
      host->RunMenuCommand(id);
  }
}

void ShowSeekMenu(CSkinState* state, CSkinElement* anchor) {
  HMENU menu = CreatePopupMenu();
  AppendResumeItems(state->GetHost(), menu);
  // This menu holds only the auto-resume and marker items. A dismissal (0) runs nothing.
  const int id = Track(state, menu, anchor);
  DestroyMenu(menu);
  if (id > 0) RunSeekCommand(state->GetHost(), id);
}

void ShowEqPresetMenu(CSkinState* state, CSkinElement* anchor) {
  ISkinHost* host = state->GetHost();
  HMENU menu = CreatePopupMenu();
  Append(menu, 4, u"Equalizer Presets");
  // Separators are dropped on a Smartphone.
  AppendItems(menu, kEqPresetItems, !host->IsSmartphone());
  const int id = Track(state, menu, anchor);
  DestroyMenu(menu);
  // A dismissal returns 0, which matches no entry and does nothing.
  RunEqPresetCommand(host, id);
}

void ShowEqMenu(CSkinState* state, CSkinElement* anchor) {
  ISkinHost* host = state->GetHost();
  HMENU menu = CreatePopupMenu();
  AppendEqMenuItems(host, menu);
  const int id = Track(state, menu, anchor);
  DestroyMenu(menu);
  if (id > 0) RunEqMenuCommand(state, id);
  // The equaliser elements are updated even when the menu was dismissed.
  state->UpdateEqualizerElements();
}

void ShowCustomMenu(CSkinState* state, CSkinElement* anchor, int number) {
  ISkinHost* host = state->GetHost();
  HMENU menu = CreatePopupMenu();
  const int slot = 100 + number;
  int id = host->RunMenuHooks(menu, slot, 0, 0);
  // The menu is tracked only when hooks added items and none chose already, so an empty menu never
  // opens.
  if (id == -1 && GetMenuItemCount(menu) > 0) id = Track(state, menu, anchor);
  DestroyMenu(menu);
  if (id <= 0) return;
  const int answer = host->RunMenuHooks(nullptr, slot, 1, id);
  // If the hooks answer a different id, it is offered once more; the second answer is dropped.
  if (answer != id) host->RunMenuHooks(nullptr, slot, 1, answer);
}
