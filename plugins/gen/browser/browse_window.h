// The browse window: a full-screen modal dialog (resource 101) over the player's main window with
// one list, a status line and a search field. It runs the navigation for the list's rows and
// commands, keeps the status line, and draws album thumbnails that a loader thread makes.
#pragma once
#include <windows.h>

#include "library/items/mediaitem.h"

constexpr INT_PTR kEndedPlaying = 1001;  // a list was handed to the player for playing
constexpr UINT kBrowseDialog = 101;
constexpr UINT kBrowseMenu = 103;
constexpr WPARAM kCommandGuideRefresh = 9999;
constexpr UINT kNavigateMessage = WM_APP + 1;

enum : UINT_PTR {
  kTimerStatus = 1,
  kTimerAddedMessage = 2,
  kTimerSearch = 3,
  kTimerTransition = 4,
  kTimerFirstFill = 5,
};

enum : WPARAM {
  kCommandPlay = 40037,
  kCommandEnqueue = 40051,
  kCommandDelete = 40053,
  kCommandBack = 40015,
  kCommandHome = 40054,
  kCommandAddToGuide = 40055,
  kCommandMoveTo = 40056,
  kCommandDone = 40009,
};

// Opens the browse window over `parent` and runs it until it closes; its result.
INT_PTR ShowBrowser(HWND parent);

void LayOutBrowseWindow(HWND dialog);
// Subclasses the list and the search field for the browse window's keys.
void SubclassBrowseKeys(HWND dialog);
// Raises or lowers the input panel through the shell, when the device's shell has it.
void SetInputPanel(HWND window, bool up);
bool HomeListShown();
void ShowSearchField(HWND dialog, bool shown);
bool SearchFieldShown(HWND dialog);

// The thumbnail loader thread of album rows.
void StartThumbnailLoader(HWND dialog);
void StopThumbnailLoader();
// Forgets the thumbnails made, whose indices go with the thumbnail list.
void ForgetThumbnails();
// Asks the loader for the thumbnail of a row; answers the icon to draw meanwhile.
int RequestThumbnail(int row);
constexpr UINT kThumbnailsWanted = WM_APP + 2;   // the loader asks for the page's thumbnails
constexpr UINT kThumbnailReady = WM_APP + 3;     // (row, image index)
constexpr UINT kThumbnailBatchDone = WM_APP + 4; // (last row of the batch, 0)
// The list the loader serves is filled: it may ask for the rows' thumbnails.
void ThumbnailListReady();
// Asks for the rows still without a thumbnail: those of the visible page, or those off it from
// the row after `after` round to it.
void QueueMissingThumbnails(HWND list, bool visiblePage, int after);
constexpr UINT kThumbnailIcon = WM_APP + 13;
int AddThumbnailIcon(HICON icon);
