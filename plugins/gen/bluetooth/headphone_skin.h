// The headphone plug-in's knowledge of the media player's skins: the button table read from a
// skin file's button section, and the helper skin whose four buttons it knows.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

// Button actions the player takes (WM_ZB_COMMAND's low word).
enum ButtonCommand : DWORD { kPlayPause = 1, kPlay = 2, kPause = 3, kStop = 4, kNext = 5, kBack = 6, kMute = 7 };

struct SkinButton {
  DWORD command;
  LPARAM point;  // (y << 16) | (x & 0xFFFF), the button's centre
};

constexpr size_t kMostButtons = 50;

struct SkinParse {
  bool ok = false;             // an entry was added, or the path names no file at all
  bool playPauseStop = false;  // the skin uses the verb the stack can't drive
  bool added = false;
};

// Adds the buttons of the skin file at `path` to `table` (at most kMostButtons in all).
SkinParse ParseSkinButtons(const std::u16string& path, std::vector<SkinButton>& table);

// The helper skin's text and the file it is written to in the player's folder.
extern const char kHelperSkin[];
// Writes the helper skin at the first index 0 ... 99 that takes it whole; its path, or empty.
std::u16string WriteHelperSkin(const std::u16string& programFolder);
