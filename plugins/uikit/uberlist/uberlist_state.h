// The state record of an UBERLIST window and the helpers its files share: the data model, the
// layout and scroll range, the letter map of the jump bar, painting and the pixel scroll.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <map>
#include <string>
#include <vector>

#include "plugins/uikit/list_touch.h"
#include "uberlist.h"

namespace uberlist {

// Timers of the control window.
enum : UINT_PTR {
  kTimerHold = 2325,
  kTimerHoldProgress = 2326,
  kTimerMomentum = 2327,
  kTimerBounce = 2328,
  kTimerAnimation = 2329,
  kTimerTypeAhead = 2330,
};

struct Item {
  std::u16string text;
  std::vector<std::u16string> subTexts;  // one per column after the first
  UINT state = 0;
  int image = I_IMAGENONE;
  LPARAM data = 0;
};

// Letters compare by their upper-case forms.
struct LetterOrder {
  bool operator()(WCHAR a, WCHAR b) const;
};

struct Animation {
  bool running = false;
  int bar = 0;  // bar positions are row tops relative to row 0
  DWORD start = 0;
  DWORD end = 0;
  int startOffset = 0;
  int targetOffset = 0;
  int startBar = 0;
  int targetBar = 0;
};

struct State {
  HWND hwnd = nullptr;
  DWORD style = 0;
  DWORD ownerData = 0;
  HWND target = nullptr;
  RECT client{};
  RECT bar{};
  int thumb = 0;
  NMLVCUSTOMDRAW draw{};
  LRESULT prepaint = 0;
  COLORREF background = 0;
  COLORREF barColour = 0;
  COLORREF selectionText = 0;
  HBRUSH selectionBrush = nullptr;
  HBITMAP selectionBitmap = nullptr;
  RECT margins{};
  HIMAGELIST images = nullptr;
  int iconWidth = 0;
  int iconHeight = 0;
  int textHeight = 0;
  int rowHeight = 0;
  int offset = 0;
  int minOffset = 0;
  int maxOffset = 0;
  std::u16string typed;
  // Stylus and keys.
  int step = 0;
  int repeats = 0;
  bool buttonDown = false;
  bool barDrag = false;
  POINT down{}, last{}, up{};
  DWORD downTime = 0, upTime = 0;
  // The hold is timed from the press's own time when the stylus made it (stamped), so a thread
  // busy meanwhile still sees the hold; from when it was handled when a program sent it.
  DWORD holdFrom = 0;
  bool stamped = false;
  int velocity = 0;
  int overshoot = 0;
  RECT bounds{};  // smallest and largest x and y since the press
  TouchDistance accumulated;  // its start time is also the time of the last momentum or bounce step
  int pressed = -1;
  UINT gesture = 0;
  bool held = false;  // the press became a hold
  Animation animation;
  // Painting. The back buffer stays selected into a memory DC of its own for the window's life:
  // a scroll step would otherwise make and free a DC for it.
  HBITMAP back = nullptr;
  HDC backDc = nullptr;
  bool deferred = false;
  bool wholeBuffer = false;
  bool barDirty = false;
  // How the back buffer's bar was last drawn and its thumb's top there (-1: not drawn), and the
  // part of the bar the last paint changed, for the copy to the screen.
  struct BarLook {
    RECT bar;
    COLORREF background, text, textBack;
    int thumb, letterHeight;
    size_t letters;
    HFONT letterFont;
    bool operator==(const BarLook& o) const {
      return EqualRect(&bar, &o.bar) && background == o.background && text == o.text && textBack == o.textBack &&
             thumb == o.thumb && letterHeight == o.letterHeight && letters == o.letters && letterFont == o.letterFont;
    }
  };
  BarLook drawnBar{};
  int drawnThumb = -1;
  RECT barChange{};
  std::vector<RECT> pending;
  // The background brush and the thumb's pen and brush, kept while their colours stay: a scroll
  // step paints with them.
  struct Solid {
    HGDIOBJ object = nullptr;
    COLORREF colour = 0;
    int width = -1;  // a pen's; -1 for a brush
  };
  Solid backBrush, thumbBrush, thumbPen;
  HFONT letterFont = nullptr;
  int letterHeight = 0;
  std::map<WCHAR, int, LetterOrder> letters;
  int selected = -1;
  std::vector<int> widths;  // one per column
  std::vector<Item> items;

  int Count() const { return static_cast<int>(items.size()); }
  bool Valid(int item) const { return item >= 0 && item < Count(); }
  bool CanScroll() const { return minOffset != maxOffset; }
};

// The state of the library's current control, or null when `list` is not it.
State* Current(HWND list);
State* StateOf(HWND hwnd);
int DpiX();
int DpiY();

// Data model and layout (uberlist_layout.cpp).
void ComputeRowHeight(State& s);
void ComputeScrollRange(State& s);
void ComputeLayout(State& s);
void CountLetter(State& s, const std::u16string& text, int delta);
void SetLetters(State& s, const WCHAR* letters);
void ComputeLetterFont(State& s);
int LetterCount(const State& s, int index);
// Jump-bar positions: from the bar to the scroll scale and back, over the range r.
int BarToScroll(const State& s, int pos, int r);
int ScrollToBar(const State& s, int pos, int r);
LRESULT Notify(State& s, NMHDR* header, UINT code);
int ImageOf(State& s, int item);

// Painting (uberlist_paint.cpp).
void CreateBackBuffer(State& s);
void DeleteBackBuffer(State& s);
void DeleteSolids(State& s);
LRESULT OnEraseBackground(State& s, HDC dc);
void OnPaint(State& s, HDC dc);
void EraseStep(State& s, HDC dc, const RECT& rect);
void PaintPass(State& s, HDC dc, const RECT* update, bool clipRows);  // clipRows: on a DC with no clip of its own
void ScrollPixels(State& s, int change);
void FlushDeferred(State& s);
void RedrawRows(State& s, int first, int last);
RECT TextRect(const State& s, int rowTop);

// Scrolling: with range keeping the offset is clamped and the answer tells whether it changed;
// without it the overshoot is kept and the answer tells whether the offset is inside the range.
bool ScrollBy(State& s, int dy, bool keepRange);
void SelectItem(State& s, int item);
bool EnsureVisible(State& s, int item, bool partial);

// Input (uberlist_input.cpp, uberlist_keys.cpp, uberlist_animation.cpp).
void OnPress(State& s, POINT at);
void OnMove(State& s, POINT at);
void OnRelease(State& s, POINT at);
void OnTimer(State& s, UINT_PTR id);
void OnKeyDown(State& s, UINT key, LPARAM data);
void OnKeyUp(State& s, UINT key);
void OnChar(State& s, WCHAR c);
bool StartAnimation(State& s, int item, int dy);
void AnimationFrame(State& s);
void StopAnimation(State& s);
void CancelPress(State& s);
void SendPressNote(State& s, UINT code, POINT screen, int item);
int HitRow(const State& s, int y);
void Activate(State& s, int item, POINT at);
void StopHoldTimers(State& s);
bool RowVisible(const State& s, int item, bool partial);

}  // namespace uberlist
