// zbuberlist: the plug-ins' list control as a person sees it, on the device of $ZONBREL_DEVICE:
// a full-screen list of 500 artists in alphabetical order with the jump bar, finger scrolling,
// the moving selection bar and centre-follow. Stays up for SECONDS (default 60), long enough to
// drag and fling it with the mouse and take `zbdev screenshot`s; prints what the list tells.
//   zbuberlist [SECONDS]
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "plugins/uikit/uberlist/uberlist.h"

namespace {

// Timer id that FrameProc answers by destroying the frame; WM_DESTROY then posts the quit that
// ends main's message loop with exit code 0.
constexpr UINT_PTR kEndTimer = 1;
constexpr int kItems = 500;
constexpr const char16_t* kWords[] = {u"Ashen",  u"Bramble", u"Cinder", u"Dunes",  u"Ember",  u"Fjord",  u"Glass",
                                      u"Harbour", u"Ivory",  u"Juniper", u"Kestrel", u"Lantern", u"Meadow", u"Nettle",
                                      u"Orchard", u"Pebble", u"Quarry", u"Rowan",  u"Saffron", u"Thistle", u"Umber",
                                      u"Vesper", u"Willow", u"Xylem",  u"Yarrow", u"Zephyr"};

LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kEndTimer) {
    DestroyWindow(hwnd);
    return 0;
  }
  if (message == WM_DESTROY) PostQuitMessage(0);
  // Every notification from the list is answered 0 and flushed at once, so a reader of the piped
  // output sees each line as it happens.
  if (message == WM_NOTIFY) {
    const auto* header = reinterpret_cast<NMHDR*>(lParam);
    const int code = static_cast<int>(header->code);
    if (header->code == LVN_ITEMACTIVATE) {
      std::printf("activated %d\n", reinterpret_cast<NMITEMACTIVATE*>(lParam)->iItem);
    } else if (code >= 1000 && code <= 1004) {
      std::printf("touch %d\n", code);
    }
    std::fflush(stdout);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf("usage: zbuberlist [SECONDS]\n"
                "  shows 500 artists in the plug-ins' list control with its jump bar for SECONDS (60)\n");
    return 0;
  }
  char* end = nullptr;
  const long asked = argc > 1 ? std::strtol(argv[1], &end, 10) : 60;
  // Fails with exit code 1 on more than one argument, no digits, trailing characters or a value of
  // zero or less: "30s" stops strtol at 's', so *end is nonzero.
  if (argc > 2 || (argc > 1 && (end == argv[1] || *end || asked <= 0))) {
    std::fprintf(stderr, "zbuberlist: SECONDS must be a positive number (see --help)\n");
    return 1;
  }
  const UINT seconds = static_cast<UINT>(asked);
  INITCOMMONCONTROLSEX init{sizeof init, ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&init);
  WNDCLASSW cls{};
  cls.lpfnWndProc = FrameProc;
  cls.lpszClassName = u"ZbUberListFrame";
  cls.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  RegisterClassW(&cls);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  HWND frame = CreateWindowExW(0, u"ZbUberListFrame", u"Artists", WS_POPUP | WS_VISIBLE, work.left, work.top,
                               work.right - work.left, work.bottom - work.top, nullptr, nullptr, nullptr, nullptr);
  RECT client{};
  GetClientRect(frame, &client);
  // The placeholder spans the frame's whole client area; RegisterUberList takes it and answers the
  // list's window.
  HWND placeholder = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom, frame,
                                     reinterpret_cast<HMENU>(1000), nullptr, nullptr);
  HWND list = RegisterUberList(placeholder, 0x1F);
  // One column as wide as the client area, so the row text is cut only at the screen's edge.
  LVCOLUMNW column{LVCF_WIDTH, 0, client.right, nullptr, 0, 0, 0, 0};
  UberListInsertColumn(list, 0, &column);
  UberListReserveItems(list, kItems);
  constexpr int kLetters = sizeof kWords / sizeof kWords[0];
  for (int i = 0; i < kItems; ++i) {
    // Letters hold different numbers of artists, as a real library does.
    const int letter = (i * i) / (kItems * kItems / kLetters + 1);
    WCHAR text[96];
    // The clamp keeps the index inside kWords; items are numbered 001 to 500.
    wsprintfW(text, u"%s Ensemble %03d - Live Recordings", kWords[letter < kLetters ? letter : kLetters - 1], i + 1);
    UberListAppendItem(list, text, I_IMAGENONE);
  }
  SetFocus(list);
  UpdateWindow(frame);
  // Printed after UpdateWindow has painted the frame, so "ready" follows the first picture.
  std::printf("ready: %d items, row height %d\n", UberListGetItemCount(list), UberListGetRowHeight(list));
  std::fflush(stdout);
  SetTimer(frame, kEndTimer, seconds * 1000, nullptr);
  MSG msg;
  // A result of 0 (quit) or -1 (error) ends the loop.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
