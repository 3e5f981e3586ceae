// The browser module's record functions and event hook: init builds the drill-down table, the
// feed lists, the icons and the hidden window of the guide messages; the hook puts "Browse..."
// into the player's menu and opens the browse window; the start-up event sets up the menu-bar
// button and the album thumbnails.
#include "plugins/gen/browser/browser_module.h"

#include <aygshell.h>
#include <commctrl.h>

#include <algorithm>

#include "core/interface/player_events.h"
#include "core/interface/player_messages.h"
#include "plugins/gen/browser/browse_window.h"
#include "plugins/gen/browser/browser_state.h"
#include "plugins/gen/browser/feed_list_store.h"
#include "plugins/gen/browser/guide_window.h"
#include "plugins/gen/plugin_settings.h"
#include "plugins/uikit/platform_probe.h"

// Category and type ids passed to the player by value; AskCategory sends the images and videos ids
// to learn whether each category exists.
const GUID kImagesCategory = {0x5BB20836, 0xDC29, 0x4391, {0xB0, 0x36, 0x41, 0x7F, 0x56, 0xD7, 0xF3, 0xC7}};
const GUID kVideosCategory = {0x35B405E5, 0x6DB6, 0x457E, {0xB7, 0x9F, 0xBB, 0x24, 0xEE, 0xC5, 0xC9, 0xF4}};
const GUID kMusicType = {0xD21EF878, 0x87BC, 0x4277, {0x92, 0xEA, 0x58, 0x5E, 0x16, 0xC7, 0xAF, 0xD9}};
const GUID kSourceCollection = {0xBE5187BB, 0x35EE, 0x493A, {0x92, 0x5A, 0xED, 0x78, 0xF2, 0x4C, 0xC3, 0x6F}};

namespace {

// Each row lists the tags shown at successive drill-down depths for one home row, with 0 marking
// that no tag follows. A row's position in the trimmed table is its home-list position. Rows 6 and
// 7 are removed by BuildIndexTable when their category is absent, and the podcasts row always
// stays last.
constexpr IndexRow kIndexTable[9] = {
    {kTagSongTitle, 0, 0, 0},
    {kTagAlbumArtist, kTagAlbum, kTagSongTitle, 0},
    {kTagArtist, kTagAlbum, kTagSongTitle, 0},
    {kTagAlbum, kTagSongTitle, 0, 0},
    {kTagGenre, kTagArtist, kTagSongTitle, 0},
    {kTagReleaseDate, kTagAlbum, kTagSongTitle, 0},
    {kTagSongTitle, 0, 0, 0},  // images
    {kTagSongTitle, 0, 0, 0},  // videos
    {kTagAlbum, kTagSongTitle, 0, 0},  // podcasts
};

constexpr UINT kBrowseMenuCommand = 2401;
// The only two menu-context words OnMenuKind accepts; any other context makes the menu handlers do
// nothing.
constexpr DWORD kMainMenu = 0, kBrowseRequest = 123;

BrowserModule g_browser;

bool AskCategory(const GUID& category) {
  // Starts at 0 so that a call that fails or never writes the word reads as "category absent".
  DWORD present = 0;
  GUID asked = category;
  // The player answers in the out word alone.
  CallBrowserPlayer(PLAYER_MSG_QUERY_CATEGORY, &asked, sizeof asked, &present, sizeof present);
  return present != 0;
}

void BuildIndexTable() {
  BrowserModule& b = Browser();
  b.hasImages = AskCategory(kImagesCategory);
  b.hasVideos = AskCategory(kVideosCategory);
  // Worked case with both categories missing: 9 rows, then erase 6 leaves 8, then videos (now at
  // 6) is erased, leaving 7. With only videos missing, the erase is at 7, leaving 8.
  b.index.assign(std::begin(kIndexTable), std::end(kIndexTable));
  if (!b.hasImages) b.index.erase(b.index.begin() + 6);
  // Videos sit at 7 only while images still occupy 6; once images are gone, videos have moved down
  // to 6.
  if (!b.hasVideos) b.index.erase(b.index.begin() + (b.hasImages ? 7 : 6));
}

// Returns 1 for Yes and 0 otherwise, so the answer can be stored directly as a numeric setting.
int YesNo(HWND parent, LPCWSTR question) {
  return MessageBoxW(parent, question, u"Browser", MB_YESNO | MB_SETFOREGROUND) == IDYES ? 1 : 0;
}

// Start-up at event 38: the "Browse" button on the player's menu bar, then the artwork service
// and the thumbnail cells for album rows.
void SetUpMenuButton() {
  BrowserModule& b = Browser();
  if (!BrowserNumber(u"BrowserOnMenuBar", 1)) return;
  PlayerMenuInfo info{};
  // The out size stops at rightCommand, so the player fills only the fields before it; leftCommand
  // and menuBar are read from that part.
  CallBrowserPlayer(PLAYER_MSG_GET_MENU_INFO, nullptr, 0, &info, offsetof(PlayerMenuInfo, rightCommand));
  if (!info.menuBar) return;
  TBBUTTON button{};
  SendMessageW(info.menuBar, TB_GETBUTTON, 0, reinterpret_cast<LPARAM>(&button));
  // The first toolbar button keeps its own command if it has one; otherwise it takes the player's
  // left command.
  const int command = button.idCommand ? button.idCommand : static_cast<int>(info.leftCommand);
  TBBUTTONINFOW change{};
  change.cbSize = sizeof change;
  change.dwMask = TBIF_TEXT | TBIF_COMMAND;
  change.idCommand = command;
  change.pszText = const_cast<WCHAR*>(u"Browse");
  // menuButton records whether the relabel succeeded; while it is true, OnMenuBuild does not add
  // the "Browse..." menu item.
  b.menuButton = SendMessageW(info.menuBar, TB_SETBUTTONINFOW, static_cast<WPARAM>(button.idCommand),
                              reinterpret_cast<LPARAM>(&change)) != 0;
}

// Clears the low bit after adding 1, so 33 becomes 34 and 34 stays 34.
int RoundUpEven(int value) { return (value + 1) & ~1; }

void SetUpThumbnails() {
  BrowserModule& b = Browser();
  if (!BrowserNumber(u"BrowserAlbumArt", 1)) return;
  GUID service = SERVICE_ARTWORK;
  void* found = nullptr;
  // On failure or a null service, artwork stays unset, thumbIcons is never built, and album rows
  // fall back to small icons.
  if (CallBrowserPlayer(PLAYER_MSG_QUERY_SERVICE, &service, sizeof service, &found, sizeof found) < 0 || !found) return;
  b.artwork = static_cast<IArtworkService*>(found);
  const int artWidth = BrowserNumber(u"AlbumArtWidth", GetSystemMetrics(SM_CXICON));
  const int artHeight = BrowserNumber(u"AlbumArtHeight", GetSystemMetrics(SM_CYICON));
  // The service learns the size it will be asked for; its answer is nothing to keep here.
  HBITMAP registered = nullptr;
  b.artwork->GetDefaultArtwork(artWidth, artHeight, &registered);
  if (registered) DeleteObject(registered);
  // The cell adds a quarter of the width and about one pixel per 96 dpi of height. Example with a
  // 32x32 icon at 96 dpi: cx = RoundUpEven(40) = 40, cy = RoundUpEven(32 + 1) = 34.
  b.thumbCell = {RoundUpEven(artWidth + artWidth / 4), RoundUpEven(artHeight + (b.dpiY + 48) / 96)};
  // Centres the artwork in the cell. For the 32x32 example: left 4, top 1, right 36, bottom 33.
  b.thumbOffset = {(b.thumbCell.cx - artWidth) / 2, (b.thumbCell.cy - artHeight) / 2, 0, 0};
  b.thumbOffset.right = b.thumbOffset.left + artWidth;
  b.thumbOffset.bottom = b.thumbOffset.top + artHeight;
  // Copies the first 15 small icons into thumbnail-sized cells, so home and song icons can share
  // the thumbnail list.
  if (b.smallIcons) b.thumbIcons = CopyIconsIntoCells(b.smallIcons, 15, b.thumbCell);
  // Registers image 11 as overlay 1 of the thumbnail list.
  if (b.thumbIcons) ImageList_SetOverlayImage(b.thumbIcons, 11, 1);
  WCHAR program[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  std::u16string path(program);
  // When no backslash is found, rfind returns npos; npos + 1 wraps to 0, and the path becomes just
  // the file name.
  path = path.substr(0, path.rfind(u'\\') + 1) + u"small_album.jpg";
  HBITMAP album = nullptr;
  // defaultAlbumIcon is set only when the list exists and the picture loaded. Otherwise it keeps
  // its earlier value, which StopBrowser resets to -1.
  if (b.thumbIcons && SUCCEEDED(b.artwork->LoadImageFile(path.c_str(), artWidth, artHeight, &album)) && album)
    b.defaultAlbumIcon = AddCentredBitmap(b.thumbIcons, album, b.thumbCell);
  // The loaded bitmap is deleted here whether or not it was added to the list.
  if (album) DeleteObject(album);
}

int OnMenuKind(GenModule&, void* in, UINT inSize, void*, UINT*) {
  BrowserModule& b = Browser();
  // Cleared before the size check, so a malformed event also leaves the build and chosen handlers
  // inactive.
  b.inMenu = false;
  if (!in || inSize != sizeof(DWORD)) return E_FAIL;
  b.menuContext = *static_cast<DWORD*>(in);
  b.inMenu = b.menuContext == kMainMenu || b.menuContext == kBrowseRequest;
  return b.inMenu ? S_OK : E_FAIL;
}

int OnMenuChoose(GenModule&, void*, UINT, void*, UINT*) { return E_FAIL; }

// On a browse request, it opens the window instead of adding to a menu. On the main menu, it
// inserts "Browse..." at position 1 unless the menu-bar button already offers it. It returns
// E_FAIL in every case.
int OnMenuBuild(GenModule& record, void* in, UINT, void*, UINT*) {
  BrowserModule& b = Browser();
  if (!b.inMenu) return E_FAIL;
  if (b.menuContext == kBrowseRequest) {
    ShowBrowser(record.hwndParent);
  } else if (in && !b.menuButton) {
    InsertMenuW(static_cast<HMENU>(in), 1, MF_BYPOSITION | MF_STRING, kBrowseMenuCommand, u"Browse...");
  }
  return E_FAIL;
}

int OnMenuChosen(GenModule& record, void*, UINT, void* out, UINT* outSize) {
  // The out word holds the chosen command id; only the id inserted by OnMenuBuild opens the
  // browser, and only while the last menu kind was accepted.
  if (Browser().inMenu && out && outSize && *outSize == sizeof(DWORD) && *static_cast<DWORD*>(out) == kBrowseMenuCommand)
    ShowBrowser(record.hwndParent);
  return E_FAIL;
}

int OnShowWindow(GenModule& record, void*, UINT, void*, UINT*) {
  ShowBrowser(record.hwndParent);
  return S_OK;
}

int OnPlayerReady(GenModule& record, void* in, UINT inSize, void* out, UINT* outSize) {
  SetUpMenuButton();
  SetUpThumbnails();
  // Opens the browser at start-up only when both the in and out words are present and non-zero;
  // outSize is then zeroed before the window is shown.
  if (in && out && outSize && inSize == sizeof(DWORD) && *outSize == sizeof(DWORD) && *static_cast<DWORD*>(in) &&
      *static_cast<DWORD*>(out)) {
    *outSize = 0;
    ShowBrowser(record.hwndParent);
  }
  return E_FAIL;
}

}  // namespace

// Maps player event ids to the handlers above; the table is exported with exactly six entries.
const GenEventHandler kBrowserEvents[6] = {
    {PLAYER_EVENT_MENU_CHOOSE, OnMenuChoose},   {PLAYER_EVENT_MENU_KIND, OnMenuKind},
    {PLAYER_EVENT_MENU_BUILD, OnMenuBuild},     {PLAYER_EVENT_MENU_CHOSEN, OnMenuChosen},
    {37, OnShowWindow},                         {PLAYER_EVENT_LIBRARY_ON_START, OnPlayerReady},
};

BrowserModule& Browser() { return g_browser; }
const IndexRow* BrowserIndexTable() { return kIndexTable; }

int BrowserRowCount() { return static_cast<int>(Browser().index.size()); }
// The podcasts row is always last. Worked case with all 9 rows: podcasts 8, videos 7, images 6.
// Without videos (8 rows): podcasts 7, images 6.
int PodcastsRow() { return BrowserRowCount() - 1; }
int VideosRow() { return Browser().hasVideos ? BrowserRowCount() - 2 : -1; }
int ImagesRow() {
  if (!Browser().hasImages) return -1;
  return Browser().hasVideos ? BrowserRowCount() - 3 : BrowserRowCount() - 2;
}

// Before StartBrowser stores the record, every player call returns -1 and every setting read
// returns its fallback.
int CallBrowserPlayer(UINT id, void* in, UINT inSize, void* out, UINT outSize) {
  return Browser().record ? CallPlayer(*Browser().record, id, in, inSize, out, outSize) : -1;
}

int BrowserNumber(LPCWSTR name, int fallback) {
  return Browser().record ? ReadSettingNumber(*Browser().record, name, fallback) : fallback;
}
void SetBrowserNumber(LPCWSTR name, int value) {
  if (Browser().record) WriteSettingNumber(*Browser().record, name, value);
}
std::u16string BrowserText(LPCWSTR name, bool* found) {
  WCHAR text[131] = {};  // the helpers read at most 260 bytes
  // found is set false both when no record exists and when the read fails; either way, an empty
  // string is returned.
  const BOOL read = Browser().record && ReadSettingString(*Browser().record, name, text, sizeof text - sizeof(WCHAR));
  if (found) *found = read != FALSE;
  return read ? std::u16string(text) : std::u16string();
}
void SetBrowserText(LPCWSTR name, const std::u16string& text) {
  if (Browser().record) WriteSettingString(*Browser().record, name, text.c_str());
}
// The setting defaults to off on the smartphone platform and on elsewhere.
bool BrowserTouchMode() { return BrowserNumber(u"BrowserTouch", IsSmartphonePlatform() ? 0 : 1) != 0; }

// The record must be stored first, because BuildIndexTable and LoadFeedList reach the player and
// settings through it. dpiY is kept here for the thumbnail cell height computed later at start-up.
void StartBrowser(GenModule& record) {
  BrowserModule& b = Browser();
  b.record = &record;
  b.commandId = GenCommandId(kBrowserPlugin);
  HDC screen = GetDC(nullptr);
  b.dpiX = GetDeviceCaps(screen, LOGPIXELSX);
  b.dpiY = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  BuildIndexTable();
  b.podcasts = LoadFeedList(u"podcast_feeds");
  b.favorites = LoadFeedList(u"favorite_feeds");
  InitializeCriticalSection(&b.guideLock);
  // lockReady lets StopBrowser delete the critical section only if it was initialised, and only
  // once.
  b.lockReady = true;
  b.smallIcons = BuildSmallIcons(record.hDllInstance, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                 BrowserTouchMode());
  CreateGuideWindow(record.hDllInstance);
}

// Undoes both StartBrowser and the start-up event. Each image list is destroyed only when present,
// the fields are then nulled, and the menu flags are cleared so a later start begins fresh.
void StopBrowser(GenModule&) {
  BrowserModule& b = Browser();
  if (b.artwork) {
    b.artwork->Reserved();  // the service lets go of the size it was told
    b.artwork->Release();
    b.artwork = nullptr;
  }
  DestroyGuideWindow();
  if (b.lockReady) DeleteCriticalSection(&b.guideLock);
  b.lockReady = false;
  if (b.smallIcons) ImageList_Destroy(b.smallIcons);
  if (b.thumbIcons) ImageList_Destroy(b.thumbIcons);
  ForgetThumbnails();
  b.smallIcons = b.thumbIcons = nullptr;
  b.defaultAlbumIcon = -1;
  b.guide.clear();
  b.mainIcons.clear();
  b.folderIcons.clear();
  b.menuButton = b.inMenu = false;
}

// Each question writes its setting as 1 for Yes and 0 for No; closing the box counts as No.
void BrowserConfig(HWND parent) {
  SetBrowserNumber(u"browserDebug", YesNo(parent, u"Enable verbose messages for library status?"));
  SetBrowserNumber(u"includeInferred", YesNo(parent, u"Include untagged items, sorted by their containing folder?"));
  SetBrowserNumber(u"BrowserTouch", YesNo(parent, u"Enable finger-friendly list gestures?"));
}

void BrowserAbout(HWND parent) {
  MessageBoxW(parent, u"This plugin pops up an interface to browse items in Local Content. Tap Menu > Browse to open.",
              u"Kestrane", MB_OK);
}

void RunBrowserCommand(GenModule& record) { ShowBrowser(record.hwndParent); }

// If any channel differs from the reference by 24 or more, the colour is returned unchanged.
// Otherwise each channel moves 48 away from the reference, or up when equal. If that leaves
// 0..255, it is reflected about the reference and then clamped. Example: c=250, r=240 gives 298,
// then 480-298=182.
COLORREF SeparateColor(COLORREF colour, COLORREF reference) {
  const int c[3] = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
  const int r[3] = {GetRValue(reference), GetGValue(reference), GetBValue(reference)};
  for (int i = 0; i < 3; ++i)
    if (std::abs(c[i] - r[i]) >= 24) return colour;
  int moved[3];
  for (int i = 0; i < 3; ++i) {
    moved[i] = c[i] < r[i] ? c[i] - 48 : c[i] + 48;
    if (moved[i] < 0 || moved[i] > 255) moved[i] = 2 * r[i] - moved[i];
    moved[i] = std::clamp(moved[i], 0, 255);
  }
  return RGB(moved[0], moved[1], moved[2]);
}

void ComputeListColors() {
  BrowserModule& b = Browser();
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  COLORREF text[2], back[2];
  // State 0 is a normal row and state 1 a selected one; the device context starts with the system
  // colours, and the player may replace them.
  for (int state = 0; state < 2; ++state) {
    // The player reads the row record the list controls hand to their owner.
    DRAWITEMSTRUCT row{};
    row.hDC = dc;
    row.itemState = static_cast<UINT>(state);
    SetTextColor(dc, GetSysColor(state ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(state ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    CallBrowserPlayer(PLAYER_MSG_APPLY_ROW_COLORS, &row, sizeof row, nullptr, 0);
    text[state] = GetTextColor(dc);
    back[state] = GetBkColor(dc);
  }
  DeleteDC(dc);
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  b.normalBack = SeparateColor(back[0], highlight);
  b.normalText = SeparateColor(text[0], b.normalBack);
  // The selected background is separated first from the highlight and then from the normal
  // background, so selected rows stay distinct from both.
  b.selectedBack = SeparateColor(SeparateColor(back[1], highlight), b.normalBack);
  b.selectedText = SeparateColor(text[1], b.selectedBack);
}
