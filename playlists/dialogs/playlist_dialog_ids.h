// The playlist dialog's resource and command numbers, shared by its resource script and its code.
#pragma once

// Menu bars: with pictures on a touch screen, two soft keys on a Smartphone.
#define IDR_PLAYLIST_MENUBAR 134
#define IDR_PLAYLIST_MENUBAR_PHONE 169
// The touch bar's pictures: six cells of 16 pixels, and of 32 for dense screens.
#define IDB_PLAYLIST_TOOLBAR 135
#define IDB_PLAYLIST_TOOLBAR_LARGE 136
#define PLAYLIST_TOOLBAR_CELLS 6
#define IDS_PLAYLIST_MENU 41136
#define IDS_PLAYLIST_DONE 41137

#define IDM_PLAYLIST_MENUKEY 40001
#define IDM_ADD_FILE 40015
#define IDM_ADD_FOLDER 40016
#define IDM_ADD_URL 40017
#define IDM_REMOVE 40021
#define IDM_REMOVE_ALL 40022
#define IDM_MOVE_UP 40035
#define IDM_MOVE_DOWN 40036
#define IDM_SORT_TITLE 40053
#define IDM_SORT_FILENAME 40054
#define IDM_SORT_PATH 40055
#define IDM_SORT_REVERSE 40056
#define IDM_SORT_RANDOM 40057
#define IDM_PLAY_PAUSE 40066
#define IDM_PREVIOUS 40067
#define IDM_STOP 40069
#define IDM_NEXT 40071
#define IDM_PAUSE 40072
#define IDM_MULTIPLE 40076
#define IDM_MOVE_UP_KEY 40078
#define IDM_MOVE_DOWN_KEY 40080
#define IDM_INVERT 40081
#define IDM_DELETE_FILES 40082
#define IDM_MOVE_UP_PHONE 40100
#define IDM_MOVE_DOWN_PHONE 40101
#define IDM_PLAY_PAUSE_PHONE 40102
#define IDM_SORT_TRACK 40130

// The folder chooser: the path box, the frame the folder tree covers (the tree takes its own id),
// the chosen folders with their title, and its commands (those of the tree's menu come as
// messages of these numbers).
#define IDC_CHOOSER_PATH 1067
#define IDC_CHOOSER_FRAME 1068
#define IDC_CHOOSER_RESULTS 1069
#define IDC_CHOOSER_LABEL 1071
#define IDC_CHOOSER_TREE 1072
#define IDM_INCLUDE_SUBFOLDERS 1029
#define IDM_ADD_NETWORK_PATH 1525
#define IDM_REMOVE_NETWORK_PATH 1526
#define IDM_ADD_TO_RESULTS 1527
