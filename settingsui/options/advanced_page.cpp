// The "Advanced" page: about seventy settings in one tree of categories, checks, radio groups
// and in-place editors. The tree shows the stored values; everything reaches the settings object
// at once when the sheet's OK applies the page.
#include <aygshell.h>
#include <prsht.h>

#include <algorithm>

#include "core/device/display_control.h"
#include "core/player/player_core.h"
#include "settingsui/options/options_pages.h"
#include "settingsui/options/page_kit.h"
#include "settingsui/options/setting_access.h"
#include "settingsui/options/settings_tree.h"
#include "settingsui/shell_platform.h"

namespace {

// The dialog control id of the settings tree that every message handler looks up.
constexpr int kTree = 1113;
// The equaliser value Apply reads and sets to switch the equaliser off (0) and on (1).
constexpr int kEqOnOff = -2;
HICON const kArrow = reinterpret_cast<HICON>(1);

using S = CSettings;

// The three choices offered (1, 5, 10) already lie inside the clamp; other values are held to
// 1..10.
void SetUiSpeed(CSettings* s, DWORD value) { s->uiSpeed = std::clamp<DWORD>(value, 1, 10); }
// Stored as 1 for on and 2 for off; any other stored value shows unchecked, and setting always
// writes 1 or 2.
DWORD GetOpenFolder(CSettings* s) { return s->useOpenFolder == 1; }
void SetOpenFolder(CSettings* s, DWORD value) { s->useOpenFolder = value ? 1 : 2; }

// One radio item: its text and the value written to the field when it is chosen.
struct Choice {
  LPCWSTR text;
  DWORD value;
};

// A category holding one radio item per choice, all bound to the same field through its Get and
// Set instantiations, closed again before returning.
template <auto Field>
void Group(HWND tree, HICON image, LPCWSTR title, std::initializer_list<Choice> choices) {
  AddTreeCategory(tree, image, title);
  for (const Choice& c : choices) AddTreeChoice(tree, c.text, c.value, Get<Field>, Set<Field>);
  CloseTreeCategory(tree);
}

template <auto Field>
void Check(HWND tree, LPCWSTR text) {
  AddTreeCheck(tree, text, Get<Field>, Set<Field>);
}

// Opens a level: the items after it, up to the matching CloseTreeCategory, sit beneath it, so each
// ParentCheck needs its own close, as the Fill functions show.
template <auto Field>
void ParentCheck(HWND tree, LPCWSTR text) {
  AddTreeParentCheck(tree, text, Get<Field>, Set<Field>);
}

bool OsMajorAtLeast(DWORD major) {
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof v;
  // False when the version cannot be read, so the dependent option is then left out.
  return GetVersionExW(&v) && v.dwMajorVersion >= major;
}

void FillPlayback(HWND tree, HWND page) {
  AddTreeCategory(tree, LoadCategoryIcon(165), u"Playback");
  Check<&S::playAtOpen>(tree, u"Start playing at open");
  // The next check sits beneath this one until the close that follows it; the last close of this
  // function ends the Playback category.
  ParentCheck<&S::disableSleep>(tree, u"Disable device auto-sleep");
  Check<&S::disableHomescreen>(tree, u"Disable switching to home screen");
  CloseTreeCategory(tree);
  Check<&S::noCloseWhilePlaying>(tree, u"Ignore close requests while playing");
  ParentCheck<&S::autoPauseDuringCall>(tree, u"Pause during phone calls");
  Check<&S::autoUnpauseAfterCall>(tree, u"Resume playback after phone calls");
  CloseTreeCategory(tree);
  Check<&S::enqueueByDefault>(tree, u"Enqueue when opening items");
  Group<&S::videoFullscreenMode>(tree, LoadCategoryIcon(161), u"Play video in full screen",
                                 {{u"Never", 0}, {u"Always", 1}, {u"Only when oversized", 2}});
  Group<&S::videoStretchMode>(tree, LoadCategoryIcon(161), u"Scale video to window",
                              {{u"Never", 0}, {u"Always", 1}, {u"Only when smaller", 2}, {u"Only when oversized", 3}});
  Check<&S::videoScreenPowerOn>(tree, u"Keep screen on during video playback");
  // Offered only where the reported major version is 4 or more.
  if (OsMajorAtLeast(4)) Check<&S::useSystemVolume>(tree, u"Use and set device system volume");
  AddTreeCategory(tree, kArrow, u"Balance (-128 left, 128 right)");
  // The item object is made here; the tree's records are freed by DestroySettingsTreeItems, after
  // Apply or when the page is destroyed.
  AddTreeValueItem(tree, 0, 0, new CBalanceItem, TRUE);
  CloseTreeCategory(tree);
  AddTreeCategory(tree, kArrow, u"FFwd/Back Jump Amounts");
  AddTreeValueItem(tree, 0, 0, new CForwardJumpItem, TRUE);
  AddTreeValueItem(tree, 0, 0, new CBackJumpItem, TRUE);
  CloseTreeCategory(tree);
  Check<&S::gaplessTransitions>(tree, u"Crossfade on Back / Next");
  AddTreeObjectCheck(tree, u"Hide small files from Local Content", new CSmallFilesCheck, TRUE);
  // Bound through GetOpenFolder and SetOpenFolder, which map the check to the stored 1 or 2.
  AddTreeCheck(tree, u"Open Folder instead of Open File", GetOpenFolder, SetOpenFolder);
  CloseTreeCategory(tree);
  (void)page;
}

void FillPlaylist(HWND tree, HWND page) {
  AddTreeCategory(tree, LoadCategoryIcon(164), u"Playlist");
  Check<&S::readTitles>(tree, u"Read song titles");
  Check<&S::showPlaylistIndex>(tree, u"Show song index");
  Check<&S::showPlaylistLength>(tree, u"Show song length");
  Check<&S::playlistStatus>(tree, u"Show playlist totals");
  // The cue check below is nested under this one until the next close.
  ParentCheck<&S::manualPlaylistAdvance>(tree, u"Advance playlist manually");
  Check<&S::manualPlaylistCue>(tree, u"Cue next song");
  CloseTreeCategory(tree);
  AddTreeCategory(tree, LoadCategoryIcon(108), u"Save playlists to location");
  AddTreeValueItem(tree, 3, 0, new CPlaylistFolderItem(page), TRUE);
  CloseTreeCategory(tree);
  AddTreeCategory(tree, LoadCategoryIcon(177), u"Song title format");
  AddTreeValueItem(tree, 3, 0, new CSongTitleFormatItem, TRUE);
  CloseTreeCategory(tree);
  Check<&S::processUnhandledTags>(tree, u"Process unknown tags");
  CloseTreeCategory(tree);
}

void FillInterface(HWND tree) {
  const bool phone = IsSmartphonePlatform() != FALSE;
  AddTreeCategory(tree, LoadCategoryIcon(161), u"Interface");
  // The negative values are stored as their DWORD bit patterns, so the field matches
  // static_cast<DWORD>(-12) and the others exactly.
  Group<&S::playlistFontSize>(tree, kArrow, u"Playlist text size",
                              {{u"Small", static_cast<DWORD>(-9)}, {u"Normal", static_cast<DWORD>(-12)},
                               {u"Large", static_cast<DWORD>(-16)}});
  // Both icon options are left out on the smartphone platform.
  if (!phone) Check<&S::showNotificationIcon>(tree, u"Show notification icon");
  if (!phone) Check<&S::showTodayIcon>(tree, u"Show Today icon");
  Check<&S::scrollTitle>(tree, u"Scroll song title");
  AddTreeCategory(tree, kArrow, u"Interface Redraw Speed");
  // Built by hand rather than with Group because writes go through SetUiSpeed, which clamps,
  // instead of Set.
  for (const Choice& c : {Choice{u"Fast", 1}, Choice{u"Normal", 5}, Choice{u"Slow", 10}})
    AddTreeChoice(tree, c.text, c.value, Get<&S::uiSpeed>, SetUiSpeed);
  CloseTreeCategory(tree);
  Check<&S::useGDIFont>(tree, u"Disable skinned font for song titles");
  Check<&S::showPlaylistOnWmpSkins>(tree, u"Show playlist on WMP skins");
  Check<&S::visForceFullscreen>(tree, u"Force full screen visualizations");
  AddTreeObjectCheck(tree, u"Show remaining track time onscreen",
                     new CInvertedCheck(Get<&S::showingElapsed>, Set<&S::showingElapsed>), TRUE);
  CloseTreeCategory(tree);
}

void FillSystem(HWND tree, HWND page) {
  AddTreeCategory(tree, LoadCategoryIcon(160), u"System Parameters");
  Group<&S::threadPriority>(tree, kArrow, u"Decoder Priority",
                            {{u"Lowest", 1}, {u"Below Normal", 2}, {u"Normal", 3}, {u"Above Normal", 4},
                             {u"Highest", 5}, {u"Critical", 6}, {u"Extreme", 7}});
  Check<&S::fillBuffers>(tree, u"Fill input buffer before playing");
  Check<&S::agressiveBuffers>(tree, u"Use fast input buffering");
  Group<&S::fileCacheSize>(tree, kArrow, u"Input buffer size",
                           {{u"Small (64 KB)", 64}, {u"Large (1 MB)", 1024}, {u"Auto (Microdrive Mode)", 21}});
  Group<&S::audioBuffer>(tree, kArrow, u"Audio buffer size",
                         {{u"Normal (1500 msec)", 1500}, {u"Large (5000 msec)", 5000}});
  Group<&S::wmaEqDisabled>(tree, LoadCategoryIcon(166), u"High-quality Equalizer",
                           {{u"Always use", static_cast<DWORD>(-1)}, {u"Never use", 1},
                            {u"Use fast EQ (when available)", 0}});
  AddTreeObjectCheck(tree, u"Log library errors to file", new CLogFileCheck(page), TRUE);
  Check<&S::compactLibraryAtClose>(tree, u"Compact library on exit");
  Check<&S::ensureBothArtistValues>(tree, u"Ensure valid Album Artist tags");
  CloseTreeCategory(tree);
}

void FillPower(HWND tree) {
  const bool phone = IsSmartphonePlatform() != FALSE;
  AddTreeCategory(tree, LoadCategoryIcon(167), u"Power and Buttons");
  Check<&S::noDimStatusChecks>(tree, u"Don't query screen power status");
  Check<&S::preSleepWakeup>(tree, u"Power-on screen pre-sleep");
  Check<&S::postStopWakeup>(tree, u"Power-on screen when stopped");
  Check<&S::dimInBackground>(tree, u"Auto power-off screen in background");
  BOOL lightOn = FALSE;
  // The check only appears when asking for the keypad light's state succeeds.
  if (SUCCEEDED(IsKeypadLightOn(&lightOn))) Check<&S::dimmingKeyboard>(tree, u"Power-off keyboard lights");
  Check<&S::allowDimOnAC>(tree, u"Allow screen power-off on AC power");
  // Left out on the smartphone platform.
  if (!phone) Check<&S::mapAllButtons>(tree, u"Trap all button events");
  Check<&S::unDimOnButtonPress>(tree, u"Turn on screen after any button press");
  Check<&S::lockScreenWithButtons>(tree, u"Lock screen along with buttons");
  Check<&S::dimScreenWithButtons>(tree, u"Lock buttons toggles screen");
  Check<&S::permitActions>(tree, u"Allow playback buttons when Locked");
  Check<&S::trapAllWhenLocked>(tree, u"Trap all buttons when Locked");
  AddTreeObjectCheck(tree, u"Use alternate wheel detection", new CSettingBitCheck(1), TRUE);
  if (!phone) AddTreeObjectCheck(tree, u"Toggle screen using power button", new CSettingBitCheck(2), TRUE);
  Check<&S::backgroundUnmap>(tree, u"Unmap buttons in background");
  CloseTreeCategory(tree);
}

// Committing reads the tree's records, so it must come before DestroySettingsTreeItems frees them.
// The equaliser is switched back on only when it was on before; with no player core the settings
// are committed without touching it.
void Apply(HWND tree) {
  CPlayerCore* core = PeekPlayerCore();
  // The equaliser is off while the values change under it, and on again after.
  const bool eqOn = core && core->GetEqValue(kEqOnOff) != 0;
  if (eqOn) core->SetEqValue(kEqOnOff, 0);
  CommitSettingsTree(tree);
  DestroySettingsTreeItems(tree);
  if (eqOn) core->SetEqValue(kEqOnOff, 1);
}

}  // namespace

// InitSettingsTree comes first; the order of the calls after it is the order of the top-level
// categories.
void FillAdvancedTree(HWND tree, HWND page) {
  InitSettingsTree(tree);
  FillPlayback(tree, page);
  FillPlaylist(tree, page);
  FillInterface(tree);
  FillSystem(tree, page);
  FillPower(tree);
}

// The tree handle is looked up again for every message rather than kept between them.
INT_PTR CALLBACK AdvancedPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND tree = GetDlgItem(page, kTree);
  switch (message) {
    case WM_INITDIALOG:
      CenterPageInParent(page);
      FillAdvancedTree(tree, page);
      return TRUE;
    case WM_SIZE: {
      RECT client{}, frame{};
      GetClientRect(page, &client);
      GetWindowRect(tree, &frame);
      POINT top{frame.left, frame.top};
      ScreenToClient(page, &top);
      // The tree keeps its top and fills the page's width and the rest of its height, never less
      // than 0: a client bottom of 200 and a top at 30 give a height of 170.
      MoveWindow(tree, 0, top.y, client.right, std::max<LONG>(0, client.bottom - top.y), TRUE);
      return TRUE;
    }
    case WM_DESTROY:
      // A sheet closed without OK leaves the records to free here.
      DestroySettingsTreeItems(tree);
      // FALSE lets the default processing of WM_DESTROY go on.
      return FALSE;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header->code == static_cast<UINT>(PSN_APPLY)) {
        Apply(tree);
        // A dialog procedure's return value is not the notification's result, so PSNRET_NOERROR is
        // passed back through DWL_MSGRESULT.
        SetWindowLongW(page, DWL_MSGRESULT, PSNRET_NOERROR);
        return TRUE;
      }
      // PSN_KILLACTIVE goes to the tree's handler as well as the tree's own notifications, so the
      // tree can act when the page is left.
      if (header->hwndFrom == tree || header->code == static_cast<UINT>(PSN_KILLACTIVE)) {
        SettingsTreeOnNotify(tree, page, message, wParam, header);
        return TRUE;
      }
      return FALSE;
    }
    default: return FALSE;
  }
}
