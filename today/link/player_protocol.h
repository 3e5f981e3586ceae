// What the Today item knows of the player's main window: its class and extra words, the control
// message with its sources, commands and button actions, the copy-data codes, and the named event
// of a new title. Numbers are the player's; the item only ever reaches it through these.
#pragma once
#include <windows.h>

#define ZB_PLAYER_CLASS u"Zonbrel"
#define ZB_TITLE_EVENT u"Zonbrel/Stream/Title"

// Words of the player window's extra memory.
#define ZB_WNDWORD_SIZE 0      // 12 once the window is set up
#define ZB_WNDWORD_POSITION 4  // play position in ms
#define ZB_WNDWORD_LENGTH 8    // length in ms
#define ZB_WNDWORD_SET_UP 12

// The control message: wParam = MAKELONG(command, signed argument), lParam = the source.
#define WM_ZB_COMMAND 0x594
#define ZB_CMDSRC_API 3
#define ZB_CMDSRC_EXTERNAL_PRESS 5
#define ZB_CMDSRC_EXTERNAL_RELEASE 6

// Commands sent with ZB_CMDSRC_API; the send's result is the answer.
#define ZB_API_SEEK 101
#define ZB_API_OPEN_COPYDATA 103
#define ZB_API_GET_LENGTH 104
#define ZB_API_GET_POSITION 105
#define ZB_API_GET_REPEAT 106
#define ZB_API_SET_REPEAT 107
#define ZB_API_GET_SHUFFLE 108
#define ZB_API_SET_SHUFFLE 109
#define ZB_API_GET_VOLUME 110
#define ZB_API_SET_VOLUME 111
#define ZB_API_OPEN_DIALOG 120
#define ZB_API_IS_OPEN 121
#define ZB_API_IS_PAUSED 122
#define ZB_API_IS_MUTED 131

// A command outside the API form: wParam 8524, the value in lParam.
#define ZB_EXTENDED_COMMAND 8524

// Button actions, sent as a press and a release.
#define ZB_ACTION_PLAY_PAUSE 1
#define ZB_ACTION_PLAY 2
#define ZB_ACTION_PAUSE 3
#define ZB_ACTION_STOP 4
#define ZB_ACTION_NEXT 5
#define ZB_ACTION_BACK 6
#define ZB_ACTION_MUTE 7

// WM_COPYDATA codes (dwData).
#define ZB_COPYDATA_PATH 220   // a UTF-16 path with its terminator
#define ZB_COPYDATA_QUERY 222  // the player answers with a WM_COPYDATA of the same code: its title

// The volume value that tells the player to take the system volume.
#define ZB_SYSTEM_VOLUME (-666)

// Posted to the item window by the link's watcher when the player raised its title event.
#define WM_ZBTODAY_TITLE 0x5F4
// Posted to the item window by the link's watcher when the player's process ended.
#define WM_ZBTODAY_ENDED 0x5F5
