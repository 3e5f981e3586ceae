// Resource ids of the shell's tests.
#pragma once
#define IDR_OKMENU_BAR 110
#define IDR_PLAIN_MENU 120
#define IDR_PICTURE_BAR 121
#define IDB_KEYS 122
#define IDS_OK 130
#define IDS_MENU 131
// Menu command ids start at 40001, well above the menu bar, bitmap and string ids above.
#define IDM_SORT 40001
#define IDM_DELETE 40002
#define IDM_NEW 40003
#define IDM_DONE 40004
#define IDM_RED 40005
#define IDM_GREEN 40006
#define IDM_BLUE 40007
