// zbkit: the user-interface kit as a person sees it, on the device of $ZONBREL_DEVICE.
//   zbkit sheet [SECONDS]  a kit property sheet of three pages, full screen, with its menu bar
//   zbkit fling [SECONDS]  a list view dragged by a finger, caught between two rows mid-fling
// Each stays up for SECONDS (default 30), long enough for `zbdev screenshot`.
#include <windows.h>
#include <aygshell.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plugins/uikit/list_touch.h"
#include "plugins/uikit/property_sheet.h"
#include "plugins/uikit/spinner.h"

namespace {

constexpr UINT_PTR kEndTimer = 1;
UINT g_seconds = 30;

INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) {
    for (int id : {1001, 1101})
      if (HWND combo = GetDlgItem(page, id))
        for (const WCHAR* text : {u"Off", u"Short", u"Long"}) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendDlgItemMessageW(page, 1001, CB_SETCURSEL, 1, 0);
    SendDlgItemMessageW(page, 1101, CB_SETCURSEL, 0, 0);
    SetDlgItemTextW(page, 1002, u"10");
    SetDlgItemTextW(page, 1201, u"\\Storage Card\\Music");
    CheckDlgButton(page, 1003, BST_CHECKED);
    ConvertDialogControls(page, 0, nullptr, 0);
    SetTimer(page, kEndTimer, g_seconds * 1000, nullptr);
    return TRUE;
  }
  if (message == WM_TIMER) PostMessageW(GetParent(page), WM_COMMAND, IDCANCEL, 0);
  return FALSE;
}

int Sheet() {
  HPROPSHEETPAGE pages[3];
  for (int i = 0; i < 3; ++i) {
    PROPSHEETPAGEW page{};
    page.dwSize = sizeof page;
    page.hInstance = GetModuleHandleW(nullptr);
    page.pszTemplate = MAKEINTRESOURCEW(100 + i);
    page.pfnDlgProc = PageProc;
    pages[i] = KitCreatePropertySheetPage(&page);
  }
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof header;
  header.nPages = 3;
  header.phpage = pages;
  return KitPropertySheet(&header) >= 0 ? 0 : 1;
}

LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kEndTimer) {
    DestroyWindow(hwnd);
    return 0;
  }
  if (message == WM_DESTROY) PostQuitMessage(0);
  if (message == WM_NOTIFY) return 0;  // every drag is left to the kit
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

int Fling() {
  WNDCLASSW cls{};
  cls.lpfnWndProc = FrameProc;
  cls.lpszClassName = u"ZbKitFrame";
  cls.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  RegisterClassW(&cls);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  HWND frame = CreateWindowExW(0, u"ZbKitFrame", u"Albums", WS_POPUP | WS_VISIBLE, work.left, work.top, work.right - work.left,
                               work.bottom - work.top, nullptr, nullptr, nullptr, nullptr);
  RECT client;
  GetClientRect(frame, &client);
  HWND list = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL, 0, 0,
                              client.right, client.bottom, frame, reinterpret_cast<HMENU>(10), nullptr, nullptr);
  LVCOLUMNW column{LVCF_WIDTH, 0, client.right - GetSystemMetrics(SM_CXVSCROLL), nullptr, 0, 0, 0, 0};
  SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  for (int i = 0; i < 80; ++i) {
    WCHAR text[64];
    wsprintfW(text, u"Album %02d - Track %d", i + 1, i % 12 + 1);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = text;
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  InstallListViewTouch(list);
  UpdateWindow(frame);
  RECT row{LVIR_BOUNDS, 0, 0, 0};
  SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
  const int height = row.bottom - row.top;
  // A finger on the eighth row moves up, two and a half rows, and stays down.
  int y = height * 7 + height / 2;
  PostMessageW(list, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, y - height));
  SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, y));
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  y -= height;
  for (int step = 0; step < 6; ++step) {
    Sleep(20);
    y -= height / 4;
    SendMessageW(list, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, y));
  }
  std::printf("mid-fling: top row %d, flinging %s\n", static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0)),
              IsListViewFlinging() ? "yes" : "no");
  std::fflush(stdout);
  SetTimer(frame, kEndTimer, g_seconds * 1000, nullptr);
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // The finger stays down: the kit's step timer would settle the list, so only the end timer runs.
    if (msg.message == WM_TIMER && msg.hwnd == list) continue;
    DispatchMessageW(&msg);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3) g_seconds = static_cast<UINT>(std::max(1, std::atoi(argv[2])));
  INITCOMMONCONTROLSEX init{sizeof init, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_UPDOWN_CLASS};
  InitCommonControlsEx(&init);
  SHInitExtraControls();
  const std::string_view mode = argc >= 2 ? argv[1] : "";
  if (mode == "sheet") return Sheet();
  if (mode == "fling") return Fling();
  const bool asked = mode == "--help" || mode == "-h";
  std::fprintf(asked ? stdout : stderr, "usage: zbkit sheet|fling [SECONDS]\n");
  return asked ? 0 : 2;
}
