// The player's main window as gen_omnia's plug-ins talk to it: the command message with its
// sources (button press and release, API request) and the API requests the plug-ins ask.
#pragma once
#include <windows.h>

#define WM_ZB_COMMAND 0x594
enum : LPARAM { ZB_CMDSRC_PRESS = 1, ZB_CMDSRC_RELEASE = 2, ZB_CMDSRC_API = 3 };
enum : WPARAM { ZB_API_VERSION = 100, ZB_API_GET_SHUFFLE = 108, ZB_API_CANDIDATE_INDEX = 123, ZB_API_PLAY_ENTRY = 124 };
