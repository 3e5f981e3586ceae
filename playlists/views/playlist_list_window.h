// The playlist list window: a subclassed "STATIC" child holding an owner-drawn report list view,
// one view of one playlist. The playlist's view messages keep its rows in step; taps, keys and
// menu choices become calls on the playlist and, through IPlaylistWindowHost, on the player.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

class CPlaylist;

// Messages of the list window beside the playlist's view protocol (playlist_messages.h).
#define PLW_CONTEXTMENU 1034    // wParam: row; lParam: packed tap point (client), 0 for none
#define PLW_LAYOUT 1037         // lParam: packed client size
#define PLW_MULTISELECT 1039    // wParam: 0 single, 1 multiple
#define PLW_ISMULTISELECT 1040
#define PLW_LISTCOMMAND 1041    // wParam: list command; lParam: crop flag
#define PLW_REPORTSCROLL 1045
#define PLW_SELECTFOCUSED 1052  // lParam: select flag

// List commands (PLW_LISTCOMMAND).
enum PlaylistListCommand {
  PLC_MOVE_UP = 1,
  PLC_MOVE_DOWN = 2,
  PLC_REMOVE = 3,
  PLC_KEEP_FIRST = 4,
  PLC_PLAY = 5,
  PLC_ENTRY = 6,
  PLC_DELETE_FILES = 7,
  PLC_INVERT = 8,
};

// Control id of the list window in the main window and in the playlist dialog.
#define PLAYLIST_LIST_ID 1002
// The list view inside it.
#define PLAYLIST_LISTVIEW_ID 1

// Timers of the list window.
#define PLW_TIMER_TITLES 23
#define PLW_TIMER_DRAG 24
#define PLW_TIMER_MARQUEE 25
#define PLW_TIMER_TOTALS 26

// What the list window asks of the player around it. The player core installs one; without it
// the window still shows and edits its playlist.
struct IPlaylistWindowHost {
  // The skinned main window the playlist's own list window lives in.
  virtual HWND MainWindow() = 0;
  // Makes the entry current, stops and plays it.
  virtual void PlayIndex(CPlaylist* playlist, int index) = 0;
  // Keys the list does not take itself, as the main window would get them.
  virtual void ForwardKey(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  // The skin's playlist scroll bar: top row and range.
  virtual void ShowScroll(int top, int range) = 0;
  // The core's deferred timers (posted as WM_TIMER to the window).
  virtual void ScheduleCall(HWND window, UINT id, DWORD delayMs) = 0;
  virtual void CancelCall(HWND window, UINT id) = 0;
  virtual void AddToFavorites(LPCWSTR path) = 0;
  // Stops playback when the file is playing (so it can be deleted); true when it was.
  virtual BOOL ReleaseFile(LPCWSTR path) = 0;
  // The entry dialog: the path edited in place; false when cancelled.
  virtual BOOL EditEntry(HWND parent, std::u16string& path) = 0;
  // Menu ids 6 and 999: a new name for the playlist (empty when cancelled) and saving into it.
  virtual void SaveAsNew(HWND parent, CPlaylist* playlist) = 0;
  virtual void CopyToNew(HWND parent, CPlaylist* playlist, const std::vector<int>& rows) = 0;
  // The saved playlists for "Add To Playlist": names, and appending rows to saved list i (a
  // file that cannot be written is said over `parent`).
  virtual std::vector<std::u16string> SavedPlaylistNames() = 0;
  virtual void AppendToSaved(HWND parent, int index, CPlaylist* playlist, const std::vector<int>& rows) = 0;
  // The plug-ins' hooks on the hold menu: phase 0 while it is built (`value` the row held; -1 lets
  // the menu show, another answer is taken as chosen), phase 1 with a command that is not the
  // list's own (the answer is the command left).
  virtual int RunMenuHooks(HMENU menu, int phase, int value) = 0;

 protected:
  ~IPlaylistWindowHost() = default;
};

void SetPlaylistWindowHost(IPlaylistWindowHost* host);
// The playlists' notices go to their view windows (once a window view exists).
void UsePlaylistWindowViews();
IPlaylistWindowHost* GetPlaylistWindowHost();

// Creates the window as a visible child of `parent` at the rectangle, showing `playlist`; embedded
// is 0 in the skinned main window (scroll reports and the status strip), 1 in the dialog.
HWND CreatePlaylistListWindow(HWND parent, const RECT& rect, CPlaylist* playlist, BOOL embedded);
// Makes an existing "STATIC" control (the dialog's 1002) a list window of `playlist`.
void AttachPlaylistListWindow(HWND control, CPlaylist* playlist, BOOL embedded);

// The status strip's text: "%d Item%s", with ": " and the total and " (est.)" when unread entries
// were left out of it.
std::u16string FormatPlaylistStatus(int count, LONG totalMs, int unreadCount);
// A length as the rows and the strip show it: m:ss below an hour, else h:mm:ss.
std::u16string FormatPlaylistLength(LONG ms);
// Row height for a font size: negative points at the screen's dpi, positive pixels at 96 dpi,
// 0 the setting's size, and 14 when that is 0 too.
int PlaylistRowHeight(int size, int settingSize, int dpi);
// The row's text as drawn: "n. " when numbered, at most 128 characters in all.
std::u16string PlaylistRowText(int row, const std::u16string& name, BOOL numbered);
