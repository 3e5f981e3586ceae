// The Local Content browser's module-wide state: what the module keeps from init to quit (guide
// entries, icons, feed lists, the drill-down table) and what the browse window and its navigation
// share while the window is open. The window is modal, so there is one set of each.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <array>
#include <string>
#include <vector>

#include "core/interface/artwork_service.h"
#include "core/interface/gen_module.h"
#include "library/queries/medialist.h"

// Tag ids the browser reads and writes.
enum : DWORD {
  kTagFileName = 0x00010003,
  kTagArtist = 0x00010005,
  kTagAlbum = 0x00010006,
  kTagSongTitle = 0x00010007,
  kTagAlbumArtist = 0x00010008,
  kTagDisplayTitle = 0x00010009,
  kTagGenre = 0x0001000B,
  kTagTrackNumber = 0x000203E9,
  kTagReleaseDate = 0x000407D3,
  kTagSourceCollection = 0x00064DBC,
  kTagMediaType = 0x00064DBD,
};

// The query item's control tags as the browser sets them.
enum : DWORD {
  kQueryOptions = 0x80027531,
  kQueryCondition = 0x80027532,
  kQueryEmpty = 0x80027534,
  kQuerySeparators = 0x80017535,
  kQueryColumns = 0x8002753B,
};

extern const GUID kImagesCategory;
extern const GUID kVideosCategory;
extern const GUID kMusicType;
extern const GUID kSourceCollection;

struct BrowserFeed {
  std::u16string url, name;
};
struct GuideEntry {
  std::u16string name, url;
};
struct GuideIcon {
  std::u16string url;
  int index;
};

// The drill-down order of one home-list row, outermost tag first, 0 past the last.
using IndexRow = std::array<DWORD, 4>;

struct BrowserModule {
  GenModule* record = nullptr;
  DWORD commandId = 0;
  HWND hidden = nullptr;
  HWND dialog = nullptr;  // the open browse window
  CRITICAL_SECTION guideLock{};
  bool lockReady = false;
  std::vector<GuideEntry> guide;
  std::vector<GuideIcon> mainIcons, folderIcons;
  std::vector<BrowserFeed> podcasts, favorites;
  HIMAGELIST smallIcons = nullptr;
  HIMAGELIST thumbIcons = nullptr;
  int defaultAlbumIcon = -1;
  SIZE thumbCell{};
  RECT thumbOffset{};  // where the art sits in its cell
  bool hasImages = false, hasVideos = false;
  std::vector<IndexRow> index;  // rows whose category is missing are taken out
  int dpiX = 96, dpiY = 96;
  IArtworkService* artwork = nullptr;
  bool menuButton = false;  // the "Browse" button is on the player's menu bar
  bool inMenu = false;      // the hook takes part in the menu being built
  DWORD menuContext = 0;
  COLORREF normalText = 0, normalBack = 0, selectedText = 0, selectedBack = 0;
};

BrowserModule& Browser();

// The row counts of the home list: N of the drill-down rows, the category rows' places.
int BrowserRowCount();
int PodcastsRow();
int VideosRow();  // -1 without videos
int ImagesRow();  // -1 without images

// Plug-in settings through the record's key.
int BrowserNumber(LPCWSTR name, int fallback);
void SetBrowserNumber(LPCWSTR name, int value);
std::u16string BrowserText(LPCWSTR name, bool* found = nullptr);
void SetBrowserText(LPCWSTR name, const std::u16string& text);
bool BrowserTouchMode();

int CallBrowserPlayer(UINT id, void* in, UINT inSize, void* out, UINT outSize);
