// Resource ids of vis_omnia: the effects' and the album-art view's options dialogs and their menu bar.
#pragma once
#define IDD_EFFECT_OPTIONS 101
#define IDR_OPTIONS_BAR 102
#define IDD_ALBUM_ART_OPTIONS 103
#define IDS_OK 110
#define IDS_CANCEL 111
#define IDC_VIS_NAME 1000
#define IDC_EFFECT_PERSIST 1001
#define IDC_EFFECT_SCALE2X 1002
#define IDC_EFFECT_SCALE4X 1003
#define IDC_ART_DOWNLOAD 1005
#define IDC_ART_AUTOCONNECT 1006
#define IDC_ART_SMOOTH 1007
#define IDC_ART_METADATA 1008
