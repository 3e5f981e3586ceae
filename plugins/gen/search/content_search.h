// The Local Content Search plug-in: searches the media library for the keywords of "smatch",
// in one tag ("stagType" 1 to 18) or in the four common tags (0), and hands out the matches
// sorted by album artist, album and track number. The browser runs the same search.
#pragma once
#include <windows.h>

#include "plugins/gen/gen_plugin.h"

struct IMediaItem;
struct IMediaList;

// The tags of "stagType" 1 to 18, in the order of the dialog's list after "Common tags".
constexpr int kSearchTagCount = 18;
extern const DWORD kSearchTags[kSearchTagCount];
// The tag "stagType" names; 0 (the common tags) for 0 and for any number outside 1 to 18.
DWORD SearchTagOf(int stagType);

// The search itself with the stored "smatch" and "stagType". `item` is not used. With a
// `cancelWindow`, a key message waiting for that window stops the search (the browser passes a
// control of its window). Answers 0; *out is the sorted list, or null when there is none (no
// library, no match, cancelled).
int RunContentSearch(IMediaItem* item, IMediaList** out, HWND cancelWindow);

// The cancel test the library asks during a query (code 1, the window as context, a 4-byte out
// word): 0 with the word set to 1 when a key message is waiting for the window, or a close for
// the window's thread (posted, or kept by the player), else E_FAIL.
int SearchCancelTest(DWORD code, DWORD_PTR context, DWORD_PTR, DWORD_PTR, DWORD* answer, DWORD* answerSize);
// Waits for `done` while watching this thread's queue for keys for `window`, so that the cancel
// test, asked from another thread, knows whether one is waiting. Messages stay in the queue. A
// close posted to the thread, or one the player keeps for its loop, counts as such a key; once
// one came, the wait lasts a bound more at most: true when `done` came.
bool WaitWatchingKeys(HANDLE done, HWND window);
// Whether the search that runs, or ran last, was cancelled by a key; a new search begins with
// ResetSearchCancel.
bool LastSearchCancelled();
void ResetSearchCancel();

// The search dialog (resource 103) over `owner`, and the search when it ends with OK; *out as
// for RunContentSearch (null after Cancel).
void ShowSearchDialog(HWND owner, IMediaItem* item, IMediaList** out);
// The dialog and the search; with `play` the list found replaces the player's playlist and its
// first entry plays.
void SearchAndPlay(HWND owner, IMediaItem* item, BOOL play);

void StartSearch(GenModule& record);
void StopSearch(GenModule& record);
void SearchConfig(HWND parent);
void SearchAbout(HWND parent);
