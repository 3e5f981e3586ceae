// The Today item's module-wide state (one item window a process, as the Today screen makes it)
// and the steps its messages share: the options it shows, its layout, the running state of the
// player, the selection and focus inside it, and its cached background.
#pragma once
#include <todaycmn.h>
#include <windows.h>

#include <memory>

#include "item_layout.h"
#include "player_link.h"
#include "title_scroll.h"

// Window classes, child ids, timers and texts of the item.
inline constexpr WCHAR kItemClass[] = u"ZonbrelToday";
inline constexpr WCHAR kItemTitle[] = u"ZonbrelTodayScreen";
inline constexpr WCHAR kTrackClass[] = u"ZonbrelTrack";
inline constexpr WCHAR kButtonClass[] = u"ZonbrelButton";
inline constexpr int kTitleStaticId = 2321;
inline constexpr int kSeekBarId = 2322;
inline constexpr int kFirstButtonId = 2350;  // back, play, pause, stop, next
inline constexpr int kButtonCount = 5;
inline constexpr UINT_PTR kTickTimer = 50;     // title scrolling, seek bar and running state
inline constexpr UINT_PTR kRepaintTimer = 51;  // a repaint a little later
inline constexpr UINT kTickRunningMs = 1500;
inline constexpr UINT kTickIdleMs = 5000;
inline constexpr WCHAR kStartText[] = u"Tap here to start Zonbrel";
inline constexpr int kIconResource = 129;
inline constexpr int kGlyphStrip = 103;       // the buttons' glyphs, and at twice the size:
inline constexpr int kGlyphStripLarge = 104;
inline constexpr size_t kTitleChars = 4096;   // 8192 bytes

struct ShownParts {
  bool title, seek, buttons;
};
ShownParts ReadShownParts();

struct ItemState {
  HINSTANCE instance = nullptr;
  HWND item = nullptr;
  HWND today = nullptr;
  std::unique_ptr<CPlayerLink> link;
  WCHAR title[kTitleChars] = {};
  bool running = false;
  bool runningKnown = false;
  bool showRemaining = false;
  bool selected = false;
  int focus = 0;  // 0 the item itself, then the seek bar (when shown), then the five buttons
  HBITMAP cacheBitmap = nullptr;
  HBRUSH cacheBrush = nullptr;
  RECT cacheFor{};  // the item's screen rectangle the cache was made for
  DWORD reportedHeight = 0;
  int titleNotifications = 0;
  TitleScroll scroll;
  int lastTop = 0;  // the item's top within the Today window at the last paint
  int layoutWidth = -1;  // W at the last check, -1 before the first
  UINT tickPeriod = 0;
  ItemMetrics metrics;
  ItemLayout layout;
  HWND titleStatic = nullptr;
  HWND seekBar = nullptr;
  HWND buttons[kButtonCount] = {};
};

ItemState& Item();

// Computes the layout again from the display, the options and the running state, and puts the
// children in their places (the title static on the title line, as a reset scroll leaves it).
void Relayout();
// Asks whether the player runs; on a change the layout follows and the item repaints; the seek
// bar and buttons show while it runs; the tick timer runs at the pace of the state.
void ApplyRunningState();
// The seek bar's range and position from the player (in seconds).
void UpdateSeekBar();
// The title asked of the player again, into the title buffer (empty when no answer comes).
void QueryTitle();
// Resets the title scroll: the title static back on the title line, repainted.
void ResetTitle();
// One tick of the title's marquee.
void TickTitle();

// How many controls the focus moves through, and the child that has it (nullptr for the item
// itself or an index out of range).
int FocusCount();
HWND FocusedControl();
// The focus index of a child (1 the seek bar, then the buttons), 0 for anything else.
int FocusIndexOf(HWND child);
void RepaintFocused();

// The background cache: a pattern brush of the Today background under the item, made again when
// the item moved or was resized. Null when it cannot be made.
HBRUSH BackgroundCache();
void FreeBackgroundCache();
// Draws the Today background into `dc` over `rect` (item coordinates).
void DrawTodayBackground(HDC dc, const RECT& rect);
// The focus frame: an unfilled rectangle in the system's border pen, inset by half a border.
void DrawFocusFrame(HDC dc, const RECT& rect);
// A colour of the Today screen (TODAYM_GETCOLOR).
COLORREF TodayColour(DWORD id);
