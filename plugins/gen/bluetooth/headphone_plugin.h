// The Bluetooth headphone controls plug-in: it poses as the media player's window that the
// Widcomm stack clicks for the buttons of stereo headphones, learns the buttons from the media
// player's skin, and turns each click into the player's button action.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "plugins/gen/bluetooth/headphone_skin.h"
#include "plugins/gen/bluetooth/headphone_undo.h"
#include "plugins/gen/gen_plugin.h"

struct HeadphoneState {
  GenModule* record = nullptr;
  HANDLE mutex = nullptr;  // held while this copy runs the module
  HWND window = nullptr;
  std::vector<SkinButton> buttons;
  std::vector<UndoEntry> undo;
  std::u16string programFolder;
  std::u16string helperSkin;  // written this run, deleted at Quit
  bool replacedOnce = false;
};
HeadphoneState& Headphone();

// Reads the skins the media player uses into the button table; with `fixes`, points the player
// at the helper skin where its skin is of no use, recording every change in the undo log.
void ReadPlayerSkins(HeadphoneState& state, bool fixes);

void StartHeadphone(GenModule& record);
void StopHeadphone(GenModule& record);
void HeadphoneConfig(HWND parent);
void HeadphoneAbout(HWND parent);
