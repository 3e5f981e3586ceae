// The Today screen and its custom items: the item record the screen hands each item library, the
// two exports it binds by ordinal, the messages between the screen and an item's window, and the
// registry key that lists the items.
#pragma once
#include "windows.h"

// HKEY_LOCAL_MACHINE: one subkey per item, its values DLL, Enabled, Flags, Options, Order, Type
// and Selectability.
#define TODAY_ITEMS_KEY u"Software\\Microsoft\\Today\\Items"

typedef enum _TODAYLISTITEMTYPE {
  tlitOwnerInfo = 0,
  tlitAppointments,
  tlitMail,
  tlitTasks,
  tlitCustom,  // an item library of its own (Type 4)
  tlitNil
} TODAYLISTITEMTYPE;

// How an item takes the screen's selection (the value Selectability).
#define TODAY_SELECTABILITY_NOTSELECTABLE 0
#define TODAY_SELECTABILITY_SELECTABLE 1
#define TODAY_SELECTABILITY_CUSTOMSELECTION 2  // the item moves its own focus (message 1270)

// The screen's record of an item; the item library gets it at its creation and with
// WM_TODAYCUSTOM_QUERYREFRESHCACHE, and writes its height into cyp.
typedef struct _TODAYLISTITEM {
  WCHAR szName[MAX_PATH];  // the subkey's name
  TODAYLISTITEMTYPE tlit;
  DWORD dwOrder;
  DWORD cyp;  // the item's height in pixels
  BOOL fEnabled;
  BOOL fOptions;  // the item has an options dialog
  DWORD grfFlags;
  WCHAR szDLLPath[MAX_PATH];
  HINSTANCE hinstDLL;
  HWND hwndCustom;
  BOOL fSizeOnDraw;
  BYTE* prgbCachedData;
  DWORD cbCachedData;
  DWORD dwSelectability;
} TODAYLISTITEM;

// The item library's exports by ordinal: the item's window (0 when the item does not show), and
// the dialog procedure of its options dialog (dialog template IDD_TODAY_CUSTOM of the library;
// WM_INITDIALOG's lParam is the item record).
#define ORDINAL_INITIALIZEITEM 240
#define ORDINAL_OPTIONSDIALOGPROC 241
#define IDD_TODAY_CUSTOM 500
typedef HWND (*PFNCUSTOMINITIALIZEITEM)(TODAYLISTITEM* item, HWND parent);
typedef DLGPROC PFNCUSTOMOPTIONSDLGPROC;

// An item asks the screen (its parent window):
#define TODAYM_GETCOLOR (WM_USER + 100)        // wParam: a TODAYCOLOR_ id; answer: the COLORREF
#define TODAYM_DRAWWATERMARK (WM_USER + 101)   // lParam: TODAYDRAWWATERMARKINFO*
#define TODAYM_TOOKSELECTION (WM_USER + 102)   // wParam: the item's window, which took the selection

// The screen tells an item's window:
#define WM_TODAYCUSTOM_CLEARCACHE (WM_USER + 242)         // forget a cached background
#define WM_TODAYCUSTOM_QUERYREFRESHCACHE (WM_USER + 243)  // wParam: the item record; TRUE: size or look changed
#define WM_TODAYCUSTOM_RECEIVEDSELECTION (WM_USER + 244)  // wParam: the key that brought it, or 0
#define WM_TODAYCUSTOM_LOSTSELECTION (WM_USER + 245)
#define WM_TODAYCUSTOM_USERNAVIGATION (WM_USER + 246)     // wParam: the key; FALSE: the selection leaves the item
#define WM_TODAYCUSTOM_ACTION (WM_USER + 247)             // the action key on the selected item

// Colours of the screen's theme for TODAYM_GETCOLOR.
#define TODAYCOLOR_TEXT 0x10000004
#define TODAYCOLOR_BUTTONFACE 0x10000006  // the face of buttons an item draws itself
#define TODAYCOLOR_HIGHLIGHT 0x10000022
#define TODAYCOLOR_HIGHLIGHTEDTEXT 0x10000023

// The screen draws its background under `rc` of the item's window `hwnd` into `hdc` at `rc`.
typedef struct _TODAYDRAWWATERMARKINFO {
  HDC hdc;
  RECT rc;
  HWND hwnd;
} TODAYDRAWWATERMARKINFO;
