// The playlist list window on a 240x320 window holding a Local Content list of 20,000 files:
// filling it and painting it, painting it once filled, and one scroll step of a row, each beside
// a full-screen BitBlt to the same window in the same run, and a plain owner-drawn list view of
// the same rows painted as the peer. Goals: a scroll step within three BitBlts, the filled list
// painted within two BitBlts of the plain list.
#include <benchmark/benchmark.h>
#include <windows.h>
#include <commctrl.h>

#include "core/settings/settings.h"
#include "playlist.h"
#include "playlist_colors.h"
#include "playlist_list_window.h"
#include "testing/test_device.h"
#include "full_screen_blit.h"

namespace {

constexpr int kW = 240, kH = 320;
constexpr int kRows = 20000;
constexpr int kRowHeight = 14;  // both lists: the scheme's size 14 is 14 pixels at 96 dpi

LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MEASUREITEM) {
    reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = kRowHeight;
    return TRUE;
  }
  if (message == WM_DRAWITEM) {
    // The peer: a row filled and the same numbered text drawn in a font of the row's height,
    // nothing more.
    static HFONT font = [] {
      LOGFONTW f{};
      f.lfHeight = kRowHeight;
      f.lfWeight = FW_NORMAL;
      return CreateFontIndirectW(&f);
    }();
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    WCHAR text[64];
    wsprintfW(text, u"%u. Artist %05u - Title.mp3", item->itemID + 1, item->itemID);
    RECT r = item->rcItem;
    FillRect(item->hDC, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HGDIOBJ old = SelectObject(item->hDC, font);
    DrawTextW(item->hDC, text, -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    SelectObject(item->hDC, old);
    return TRUE;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

struct Scene {
  zb::testing::TestDevice device;
  HWND frame = nullptr;
  CPlaylist playlist{nullptr};
  Scene() {
    INITCOMMONCONTROLSEX init{sizeof init, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&init);
    WNDCLASSW cls{};
    cls.lpfnWndProc = FrameProc;
    cls.lpszClassName = u"BenchPlaylistFrame";
    RegisterClassW(&cls);
    frame = CreateWindowExW(0, u"BenchPlaylistFrame", u"", WS_POPUP | WS_VISIBLE, 0, 0, kW, kH, nullptr, nullptr,
                            nullptr, nullptr);
    SetForegroundWindow(frame);  // as the player's window is
    GetSettings()->playlistStatus = 1;
    LoadPlaylistColorScheme(&playlist, nullptr, kRowHeight);
    playlist.SetBatching(TRUE);
    for (int i = 0; i < kRows; ++i) {
      WCHAR path[96];
      wsprintfW(path, u"\\Storage Card\\Music\\Artist %05d - Title.mp3", i);
      playlist.InsertItem(path, -1, nullptr, -2);
    }
    playlist.SetBatching(FALSE);
  }
  HWND MakeWindow() {
    HWND window = CreatePlaylistListWindow(frame, RECT{0, 0, kW, kH}, &playlist, FALSE);
    playlist.AddView(window);
    return window;
  }
  void DropWindow(HWND window) {
    playlist.RemoveView(window);
    DestroyWindow(window);
  }
  ~Scene() { DestroyWindow(frame); }
};

void BM_FullScreenBitBlt(benchmark::State& state) {
  Scene scene;
  RunFullScreenBitBlt(state, scene.frame, kW, kH);
}
BENCHMARK(BM_FullScreenBitBlt);

// The peer: a plain owner-drawn list view of the same number of rows, painted.
void BM_PlainListPaint(benchmark::State& state) {
  Scene scene;
  HWND list = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_NOCOLUMNHEADER |
                              LVS_OWNERDRAWFIXED, 0, 0, kW, kH, scene.frame, nullptr, nullptr, nullptr);
  LVCOLUMNW column{LVCF_WIDTH, 0, kW, nullptr, 0, 0, 0, 0};
  SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  for (int i = 0; i < kRows; ++i) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = const_cast<LPWSTR>(u"Artist - Title.mp3");
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  for (auto _ : state) {
    InvalidateRect(list, nullptr, TRUE);
    UpdateWindow(list);
  }
}
BENCHMARK(BM_PlainListPaint);

// Paints the list window and its list view (UpdateWindow paints one window, not its children).
void PaintList(HWND window) {
  UpdateWindow(window);
  UpdateWindow(GetDlgItem(window, PLAYLIST_LISTVIEW_ID));
}

// The filled list window painted (rows, current mark, status strip).
void BM_PlaylistPaint(benchmark::State& state) {
  Scene scene;
  HWND window = scene.MakeWindow();
  scene.playlist.SetCurrentIndex(3);
  HWND list = GetDlgItem(window, PLAYLIST_LISTVIEW_ID);
  for (auto _ : state) {
    InvalidateRect(window, nullptr, TRUE);
    InvalidateRect(list, nullptr, TRUE);
    PaintList(window);
  }
  scene.DropWindow(window);
}
BENCHMARK(BM_PlaylistPaint);

// Making the window over the 20,000 entries (every row filled in) and painting it once.
void BM_PlaylistFillAndPaint(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    HWND window = scene.MakeWindow();
    PaintList(window);
    state.PauseTiming();
    scene.DropWindow(window);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PlaylistFillAndPaint)->Unit(benchmark::kMillisecond);

// One scroll step of a row, as the skin's scroll elements and the keys move it, back and forth
// through the middle of the list.
void BM_PlaylistScrollStep(benchmark::State& state) {
  Scene scene;
  HWND window = scene.MakeWindow();
  PaintList(window);
  int top = kRows / 2, direction = 1, steps = 0;
  for (auto _ : state) {
    top += direction;
    scene.playlist.ScrollTo(top, 0);
    PaintList(window);
    if (++steps % 50 == 0) direction = -direction;
  }
  scene.DropWindow(window);
}
BENCHMARK(BM_PlaylistScrollStep);

}  // namespace

BENCHMARK_MAIN();
