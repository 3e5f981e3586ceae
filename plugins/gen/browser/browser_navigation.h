// The browse window's navigation: where the user stands (depth, home row, the value chosen at
// each level, the kept feed, playlist and page addresses) and the step that turns the chosen row
// and an action into the next list or into a list handed to the player.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "library/items/mediaitem.h"
#include "library/queries/medialist.h"

enum BrowserAction { kActionRefresh = -1, kActionOpen = 0, kActionPlay = 1, kActionEnqueue = 2, kActionDelete = 3 };
constexpr WPARAM kFirstFill = 0xBEEF;
constexpr WPARAM kDeleteWithoutAsking = 0xDE7E;

// Item data of list rows.
enum RowMark : LPARAM { kMarkUnknown = 1, kMarkAll = 2, kMarkShuffle = 4, kMarkSingle = 8 };

constexpr WCHAR kAllValue[] = u"~**ALL**~";
constexpr WCHAR kShuffleValue[] = u"~**SHUFFLE**~";
constexpr size_t kValueChars = 260;
constexpr size_t kPageChars = 4096;
constexpr int kMaxDepth = 8;

struct BrowserLevel {
  DWORD tag = 0;
  std::u16string value;
  std::u16string albumArtist;
};

struct BrowserNavigation {
  int depth = -1;
  int homeRow = 0;
  BrowserLevel levels[kMaxDepth + 1];
  std::u16string feedUrl;
  std::u16string keptPath, keptTitle;
  std::vector<std::u16string> pageUrls;  // by depth; storing at d drops d and beyond
  std::vector<int> pageRows;
  IMediaList* results = nullptr;
  bool itemList = false;
  bool feedList = false;
  bool page = false;
  int feedFirst = -1, feedLast = -1;
  std::u16string emptyText;
  int loading = 0;
  LONG busy = 0;
  bool noTransition = false;  // the step asked for no page transition
  int deletedFavorite = -1;   // row of a favourite deleted from the root page
  bool albumLevel = false;    // the list shows album rows with thumbnails
  IMediaItem* context = nullptr;  // the browse window's, during a step
  DWORD queryFlags = 0;       // the flags of the drill-down query being built
  bool stayed = false;        // the step acted on the list shown and kept the level
};

// Whether the level about to be shown holds album rows (thumbnails).
bool AlbumLevelAhead();

BrowserNavigation& Navigation();
// Resets the state for a new opening of the window.
void ResetNavigation();

// One navigation step of the browse window; answers 0.
int BrowserNavigate(IMediaItem* context, HWND dialog, WPARAM wParam, int action);

// The search text escaped for "%QUERY%" in a page address.
std::u16string EscapeSearchText(const std::u16string& text);

// Runs the search dialog (resource 112) with a prompt; the text, or false when cancelled.
bool RunSearchDialog(HWND owner, const std::u16string& prompt, std::u16string* text);

// Readies the key-peek routine for a query about to run for the dialog.
void StartKeyPeek(HWND dialog);
// The key-peek routine the library polls during long queries.
int BrowserKeyPeek(DWORD code, DWORD_PTR context, DWORD_PTR, DWORD_PTR, DWORD* answer, DWORD* answerSize);
