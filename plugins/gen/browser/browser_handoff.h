// What the navigation hands to the player: the play sequence (stop, replace the playlist, play
// entry n, close the window), enqueueing a list, the "added" message in the status line, and the
// rows a media list gives.
#pragma once
#include <windows.h>

#include <string>

#include "library/queries/medialist.h"

// Stops the player, makes the list its playlist with entry n open, and closes the window.
void RunPlaySequence(HWND dialog, IMediaList* list, int entry);
void EnqueueList(IMediaList* list);
void ShowAddedMessage(HWND dialog, const std::u16string& text);
// "Item added." for an empty row text, else the text and " added.".
std::u16string AddedText(const std::u16string& rowText);
bool PlaylistIsLocalContent();
// Fills the list from a media list; link rows get `linkIcon` and their source in column 1.
void FillFromMediaList(IMediaList* list, int linkIcon);
// The songs of a library query, whose media type the query fixed: every row gets `icon`, and no
// row is a link, so only the texts are read.
void FillFromSongs(IMediaList* list, int icon);
// Asks for the file's deletion when it exists; true when it was deleted.
bool ConfirmAndDelete(HWND dialog, const std::u16string& path);
std::u16string SourceOf(IMediaItem* item);
std::u16string StringTag(IMediaItem* item, DWORD tag);
