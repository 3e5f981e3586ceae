// The device's storage cards as the player knows them: the ones the storage manager names, the
// ones in the device when the main window starts watching, and every card the shell tells of
// since. A missing file on a card that is out is no bad entry: the transport stops there and
// plays on when the shell says it is back.
#pragma once
#include <aygshell.h>
#include <windows.h>

#include <string>

// Notes the cards in the device now and asks the shell to tell `window` of cards coming and
// going (WM_FILECHANGEINFO); false when the shell cannot.
bool WatchStorageCards(HWND window);
// Ends the shell's notices to `window` and frees the ones still queued for it.
void StopWatchingStorageCards(HWND window);
// Notes the cards in the device now: root folders with the directory and temporary attributes.
void NoteStorageCardsPresent();
// A shell notice the window got (it is freed here): the card's device path ("\Storage Card")
// when a card came, empty for anything else.
std::u16string TakeStorageCardNotice(LPARAM notice);
// The card `path` lies on ("\Storage Card") when its folder is a storage card's (the storage
// manager names it, or the player saw it as one) and the card is out of the device now; empty
// when the path is elsewhere or its card is in.
std::u16string GoneStorageCardOf(const std::u16string& path);
