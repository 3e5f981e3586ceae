// The item's seek bar (class "ZonbrelTrack"): a track-bar of its own that answers the track-bar
// messages the item uses, follows the stylus while it holds it, and on the release takes the
// dragged position and tells the item (WM_HSCROLL with TB_THUMBPOSITION). Drawn over the item's
// cached background, from the track and slider images or as a plain track and thumb.
#include <commctrl.h>

#include <algorithm>

#include "item_controls.h"
#include "item_state.h"
#include "today_images.h"

namespace {

// The three LONG window words in the class's 12 extra bytes: the position, the range, and the
// position while dragging.
constexpr int kPositionWord = 0;
constexpr int kRangeWord = 4;  // minimum in the low word, maximum in the high word
constexpr int kDragWord = 8;

// Both bounds are read back as signed 16-bit values.
int Minimum(HWND bar) { return static_cast<SHORT>(LOWORD(GetWindowLongW(bar, kRangeWord))); }
int Maximum(HWND bar) { return static_cast<SHORT>(HIWORD(GetWindowLongW(bar, kRangeWord))); }

// The stylus x is clamped to the bar and mapped linearly into the range. With the range 0..245,
// width 100 and x 40, it gives 98. The result goes to the drag word, not the position.
void Drag(HWND bar, LPARAM point) {
  RECT client;
  GetClientRect(bar, &client);
  const int width = client.right, range = Maximum(bar) - Minimum(bar);
  // With a zero range or width the drag word is left as it was, and nothing is divided by zero.
  if (range == 0 || width == 0) return;
  const int x = std::clamp(static_cast<int>(static_cast<SHORT>(LOWORD(point))), 0, width);
  SetWindowLongW(bar, kDragWord, Minimum(bar) + x * range / width);
}

int Width(int imageWidth, int imageHeight, int height) {
  // The image's width scaled to `height` keeping its aspect ratio. An image with no height gives
  // 0.
  return imageHeight > 0 ? imageWidth * height / imageHeight : 0;
}

void DrawImages(HDC dc, const RECT& client, int shown, int minimum, int maximum, bool dragging) {
  const TodayImages& images = Images();
  BITMAP track{}, slider{};
  GetObjectW(images.trackbar, sizeof track, &track);
  GetObjectW(images.slider, sizeof slider, &slider);
  const int trackHeight = track.bmHeight < 0 ? -track.bmHeight : track.bmHeight;
  // The slider image holds two frames stacked: the top one normally, the bottom one while
  // dragging. Negative heights (top-down bitmaps) are made positive.
  const int sliderHeight = (slider.bmHeight < 0 ? -slider.bmHeight : slider.bmHeight) / 2;
  const int height = client.bottom - 1;
  TransparentImage(dc, 0, 0, client.right, height, images.trackbar, 0, 0, track.bmWidth, trackHeight, images.transparent);
  const int w1 = Width(slider.bmWidth, sliderHeight, height);
  const int w2 = std::max(Width(track.bmWidth, trackHeight, height), 1);
  // The slider's width keeps its proportion to the track as the track image stretches to the
  // client width. w2 is at least 1, so the division is safe.
  const int s = w1 * client.right / w2;
  const int range = maximum - minimum;
  // The position is mapped over the client width minus the slider's width, so the slider ends
  // flush. With the range 0..200, shown 100, width 120 and slider 20, x is 50.
  const int x = range > 0 ? (shown - minimum) * (client.right - s) / range : 0;
  TransparentImage(dc, x, 0, s, height, images.slider, 0, dragging ? sliderHeight : 0, slider.bmWidth, sliderHeight,
                   images.transparent);
}

// Without images: a thin track across the middle and a round thumb on it.
void DrawPlain(HDC dc, const RECT& client, int shown, int minimum, int maximum, bool dragging) {
  const int height = client.bottom;
  // The thumb is half the bar's height, and at least 4.
  const int thumb = std::max(height / 2, 4);
  const int range = maximum - minimum;
  const int x = range > 0 ? (shown - minimum) * (client.right - thumb) / range : 0;
  const COLORREF ink = TodayColour(TODAYCOLOR_TEXT);
  HBRUSH inkBrush = CreateSolidBrush(ink);
  HGDIOBJ pen = SelectObject(dc, GetStockObject(NULL_PEN));
  HGDIOBJ brush = SelectObject(dc, inkBrush);
  const int mid = height / 2;
  // The track is 3 pixels high across the middle. Its ends are inset by half the thumb, so the
  // thumb's centre covers the track's length.
  Rectangle(dc, thumb / 2, mid - 1, client.right - thumb / 2, mid + 2);
  // While dragging, the thumb takes the system highlight colour.
  HBRUSH thumbBrush = CreateSolidBrush(dragging ? GetSysColor(COLOR_HIGHLIGHT) : ink);
  SelectObject(dc, thumbBrush);
  Ellipse(dc, x, mid - thumb / 2, x + thumb, mid - thumb / 2 + thumb);
  // The old pen and brush are selected back before the two brushes are deleted.
  SelectObject(dc, brush);
  SelectObject(dc, pen);
  DeleteObject(thumbBrush);
  DeleteObject(inkBrush);
}

void Paint(HWND bar) {
  PAINTSTRUCT paint;
  HDC target = BeginPaint(bar, &paint);
  RECT client;
  GetClientRect(bar, &client);
  // The bar is drawn off screen and then copied in one BitBlt.
  HDC dc = CreateCompatibleDC(target);
  HBITMAP bitmap = CreateCompatibleBitmap(target, client.right, client.bottom);
  HGDIOBJ old = SelectObject(dc, bitmap);
  if (HBRUSH cache = BackgroundCache()) {
    POINT origin{0, 0};
    MapWindowPoints(bar, Item().item, &origin, 1);
    // The brush origin is shifted by the bar's place in the item, so the item's cached background
    // lines up. A bar at (10,50) gets the origin (-10,-50).
    SetBrushOrgEx(dc, -origin.x, -origin.y, nullptr);
    FillRect(dc, &client, cache);
  } else {
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  }
  const bool dragging = GetCapture() == bar;
  // During a capture the dragged value is drawn; otherwise the stored position is.
  const int shown = static_cast<int>(GetWindowLongW(bar, dragging ? kDragWord : kPositionWord));
  if (Images().trackLoaded) {
    DrawImages(dc, client, shown, Minimum(bar), Maximum(bar), dragging);
  } else {
    DrawPlain(dc, client, shown, Minimum(bar), Maximum(bar), dragging);
  }
  // The frame is drawn only when the item is selected and its focus is on this bar.
  if (bar == FocusedControl() && Item().selected) DrawFocusFrame(dc, client);
  BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  EndPaint(bar, &paint);
}

LRESULT Store(HWND bar, int word, WPARAM redraw, LPARAM value) {
  const LONG old = static_cast<LONG>(GetWindowLongW(bar, word));
  SetWindowLongW(bar, word, static_cast<LONG>(value));
  // The bar repaints only when a redraw is asked for and the value changed.
  if (redraw && old != static_cast<LONG>(value)) InvalidateRect(bar, nullptr, TRUE);
  return 0;
}

LRESULT CALLBACK TrackProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case TBM_GETPOS:
      return GetWindowLongW(bar, kPositionWord);
    case TBM_GETRANGEMIN:
      return Minimum(bar);
    case TBM_GETRANGEMAX:
      return Maximum(bar);
    case TBM_SETPOS:
      return Store(bar, kPositionWord, wParam, lParam);
    case TBM_SETRANGE:
      return Store(bar, kRangeWord, wParam, lParam);
    case WM_LBUTTONDOWN:
      // The capture keeps moves and the release coming to the bar even off its area.
      SetCapture(bar);
      Drag(bar, lParam);
      InvalidateRect(bar, nullptr, FALSE);
      return 0;
    case WM_MOUSEMOVE:
      if (GetCapture() == bar) Drag(bar, lParam);
      InvalidateRect(bar, nullptr, FALSE);
      return 0;
    case WM_LBUTTONUP: {
      if (GetCapture() == bar) {
        Drag(bar, lParam);
        ReleaseCapture();
        const LONG position = static_cast<LONG>(GetWindowLongW(bar, kDragWord));
        // On release, the dragged value becomes the position.
        SetWindowLongW(bar, kPositionWord, position);
        HWND item = GetParent(bar);
        // The item gets TB_THUMBPOSITION with the position in the high word, cut to a WORD.
        SendMessageW(item, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, static_cast<WORD>(position)), reinterpret_cast<LPARAM>(bar));
        // This is posted, so the item handles it after this message returns.
        PostMessageW(item, TODAYM_TOOKSELECTION, reinterpret_cast<WPARAM>(bar), 0);
      }
      InvalidateRect(bar, nullptr, FALSE);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint(bar);
      return 0;
    default:
      return DefWindowProcW(bar, message, wParam, lParam);
  }
}

}  // namespace

WNDPROC SeekBarProc() { return TrackProc; }
