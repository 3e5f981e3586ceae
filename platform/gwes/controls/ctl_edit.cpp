// The "EDIT" class: single-line edits that scroll sideways and multi-line edits that wrap and
// scroll by lines (with their own bar under WS_VSCROLL); read-only, number-only, password and
// case-folding forms; the selection and its messages; EN_CHANGE after every change the user or
// a replacing message makes. Text is kept here, in the model, and answers WM_GETTEXT.
#include <algorithm>

#include "gwes/input/caret.h"
#include "gwes/windows/control_state.h"
#include "gwes/controls/ctl_bounds.h"
#include "gwes/controls/ctl_common.h"
#include "gwes/controls/ctl_edit_text.h"
#include "gwes/controls/ctl_procs.h"
#include "gwes/controls/scroll_bar.h"
#include "gwes/windows/wm_text.h"

namespace zb::wm {
namespace {

// The default limits in characters. WM_CREATE picks one by ES_MULTILINE, and EM_LIMITTEXT with
// zero falls back to it.
constexpr size_t kSingleLineLimit = 0x7FFE;
constexpr size_t kMultiLineLimit = 0x7FFFFFFE;

// What cut and paste share within the process; the device has no other reader of it here.
std::u16string& Clipboard() {
  static std::u16string text;
  return text;
}

// One per edit window, handed to Handle through WithState. `model` holds the text, the selection
// and the laid-out lines; the remaining fields are view and input state.
struct EditState {
  EditText model;
  HFONT font = nullptr;
  // Zero until WM_CREATE sets it. Replace and WM_SETTEXT cut what comes in so the text stays
  // within it.
  size_t limit = 0;
  bool modified = false;
  char16_t passwordChar = u'*';
  int xOffset = 0;         // single line: pixels the text is moved left
  size_t firstLine = 0;    // multi-line: the top line shown
  int leftMargin = 1, rightMargin = 1;
  bool tracking = false;   // the stylus is selecting
  bool focused = false;
  BarTracker bar;
  // The whole text before the last change. Undo swaps it with the current text, so a second undo
  // puts the change back.
  std::u16string undoText;
  bool canUndo = false;
  int laidWidth = -1;      // the width the lines were laid out for
};

LONG_PTR Style(HWND hwnd) { return GetWindowLongW(hwnd, GWL_STYLE); }
bool Multi(HWND hwnd) { return (Style(hwnd) & ES_MULTILINE) != 0; }
bool ReadOnly(HWND hwnd) { return (Style(hwnd) & ES_READONLY) != 0; }

// Where text goes: the client area less the border, the bar and the margins.
RECT FormatRect(HWND hwnd, const EditState& e) {
  RECT r;
  GetClientRect(hwnd, &r);
  // One pixel comes off each side for the frame Paint draws under WS_BORDER.
  if (Style(hwnd) & WS_BORDER) InflateRect(&r, -1, -1);
  RECT bar = VerticalBarStrip(hwnd);
  if (Multi(hwnd) && !IsRectEmpty(&bar)) r.right = bar.left;
  r.left += e.leftMargin;
  r.right -= e.rightMargin;
  // Margins wider than the client collapse the rectangle to zero width instead of inverting it.
  if (r.right < r.left) r.right = r.left;
  return r;
}

// The characters as shown: the password character in place of each when asked.
std::u16string Shown(HWND hwnd, const EditState& e) {
  // Multi-line edits ignore ES_PASSWORD. The masked string has the text's length, so every model
  // index is also valid in it.
  if ((Style(hwnd) & ES_PASSWORD) && !Multi(hwnd)) return std::u16string(e.model.text().size(), e.passwordChar);
  return e.model.text();
}

// A DC of the control with its font, for measuring.
class MeasureDc {
 public:
  // Holds the control's font in a borrowed DC for the object's lifetime; the destructor restores
  // the old font and releases the DC.
  MeasureDc(HWND hwnd, HFONT font) : hwnd_(hwnd), dc_(GetDC(hwnd)) { old_ = SelectObject(dc_, FontOr(font)); }
  ~MeasureDc() {
    SelectObject(dc_, old_);
    ReleaseDC(hwnd_, dc_);
  }
  int Width(const char16_t* text, size_t count) const {
    SIZE size{0, 0};
    if (count) GetTextExtentPoint32W(dc_, text, static_cast<int>(count), &size);
    return size.cx;
  }
  int LineHeight() const {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc_, &tm);
    // Kept at least 1 so line and page arithmetic never divides by zero.
    return std::max<int>(tm.tmHeight, 1);
  }

 private:
  HWND hwnd_;
  HDC dc_;
  HGDIOBJ old_;
};

void Layout(HWND hwnd, EditState& e, const MeasureDc& m) {
  const RECT r = FormatRect(hwnd, e);
  // Lines wrap only in multi-line edits without ES_AUTOHSCROLL; otherwise 0 is passed as the
  // width.
  const bool wrap = Multi(hwnd) && !(Style(hwnd) & ES_AUTOHSCROLL);
  const std::u16string shown = Shown(hwnd, e);
  // The model measures pieces of its own text. The callback moves each pointer to the same offset
  // in `shown`, so with a password the mask characters are measured: a piece at model offset 5 is
  // measured from shown.data() + 5.
  e.model.Layout([&](const char16_t* text, size_t count) { return m.Width(shown.data() + (text - e.model.text().data()), count); },
                 wrap ? std::max<int>(r.right - r.left, 1) : 0);
  e.laidWidth = r.right - r.left;
}

int VisibleLines(HWND hwnd, const EditState& e, const MeasureDc& m) {
  const RECT r = FormatRect(hwnd, e);
  return std::max<int>((r.bottom - r.top) / m.LineHeight(), 1);
}

// The pixel offset of character `index` within its line.
int XOf(HWND hwnd, const EditState& e, const MeasureDc& m, size_t index) {
  const std::u16string shown = Shown(hwnd, e);
  const auto& line = e.model.lines()[e.model.LineOf(index)];
  // An index past the line's end is clamped to it, so it gets the x of the line's end.
  return m.Width(shown.data() + line.start, std::min(index, line.start + line.length) - line.start);
}

// The character nearest to a point in the client area.
size_t CharAt(HWND hwnd, const EditState& e, const MeasureDc& m, POINT p) {
  const RECT r = FormatRect(hwnd, e);
  const auto& lines = e.model.lines();
  size_t l = 0;
  if (Multi(hwnd)) {
    const int row = p.y < r.top ? -1 : (p.y - r.top) / m.LineHeight();
    const int64_t wanted = static_cast<int64_t>(e.firstLine) + row;
    l = static_cast<size_t>(std::clamp<int64_t>(wanted, 0, static_cast<int64_t>(lines.size()) - 1));
  }
  const auto& line = lines[l];
  const std::u16string shown = Shown(hwnd, e);
  // Only a single line adds the sideways offset, because multi-line edits do not scroll sideways.
  const int x = p.x - r.left + (Multi(hwnd) ? 0 : e.xOffset);
  size_t best = line.start;
  // The point belongs after character i once x reaches the midpoint of the widths before and after
  // it. With prefix widths 0, 7 and 14 and x 10, the midpoints are 3 and 10, so the answer is
  // start + 2.
  for (size_t i = 0; i <= line.length; ++i) {
    const int here = m.Width(shown.data() + line.start, i);
    if (i > 0) {
      const int before = m.Width(shown.data() + line.start, i - 1);
      if (x < (before + here) / 2) break;
    }
    best = line.start + i;
  }
  return best;
}

void SyncBar(HWND hwnd, const EditState& e, const MeasureDc& m) {
  if (!Multi(hwnd) || !(Style(hwnd) & WS_VSCROLL)) return;
  // The range runs over line indexes, the page is the visible line count and the position is the
  // top line, so the thumb shows the share in view; TRUE redraws the bar at once.
  SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0,
                  static_cast<int>(e.model.lines().size()) - 1, static_cast<UINT>(VisibleLines(hwnd, e, m)),
                  static_cast<int>(e.firstLine), 0};
  SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
}

// Scrolls so the caret shows; places the caret.
void FollowCaret(HWND hwnd, EditState& e, const MeasureDc& m) {
  const RECT r = FormatRect(hwnd, e);
  const int caretX = XOf(hwnd, e, m, e.model.caret());
  if (Multi(hwnd)) {
    const size_t line = e.model.LineOf(e.model.caret());
    const size_t visible = static_cast<size_t>(VisibleLines(hwnd, e, m));
    if (line < e.firstLine) e.firstLine = line;
    if (line >= e.firstLine + visible) e.firstLine = line - visible + 1;
  } else {
    const int width = r.right - r.left;
    // Past the right edge, the text jumps so the caret sits a quarter width in from the right;
    // past the left edge, a quarter width in from the left, never below 0. Width 100, caretX 130
    // and xOffset 0 give xOffset 55, with the caret drawn at 75.
    if (caretX - e.xOffset > width) e.xOffset = caretX - width + width / 4;
    if (caretX < e.xOffset) e.xOffset = std::max(caretX - width / 4, 0);
    e.xOffset = std::max(e.xOffset, 0);
  }
  SyncBar(hwnd, e, m);
  // The caret exists only between WM_SETFOCUS and WM_KILLFOCUS, so it is placed only with focus.
  if (e.focused) {
    const size_t line = e.model.LineOf(e.model.caret());
    const int y = Multi(hwnd) ? r.top + static_cast<int>(line - e.firstLine) * m.LineHeight()
                              : r.top + (r.bottom - r.top - m.LineHeight()) / 2;
    SetCaretPos(r.left + caretX - (Multi(hwnd) ? 0 : e.xOffset), y);
  }
}

void Refresh(HWND hwnd, EditState& e) {
  MeasureDc m(hwnd, e.font);
  // Layout runs first because clamping the top line and following the caret both read the laid-out
  // lines.
  Layout(hwnd, e, m);
  const size_t lines = e.model.lines().size();
  // After the text shrinks, the top line is pulled back to the last laid-out line.
  if (e.firstLine >= lines) e.firstLine = lines - 1;
  FollowCaret(hwnd, e, m);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Applies a replacement of the selection the way typing does: case folding, the limit, and for
// a single line without sideways scrolling the width; false when nothing could go in.
bool Replace(HWND hwnd, EditState& e, std::u16string with) {
  const LONG_PTR style = Style(hwnd);
  // Case folding comes before the limit check, so the check counts the folded text; with both
  // styles, lower case wins because it runs last.
  if (style & ES_UPPERCASE) for (char16_t& c : with) c = static_cast<char16_t>(towupper(c));
  if (style & ES_LOWERCASE) for (char16_t& c : with) c = static_cast<char16_t>(towlower(c));
  if (!Multi(hwnd)) {
    // A single line keeps only the first line of what comes in.
    const size_t stop = with.find_first_of(u"\r\n");
    if (stop != std::u16string::npos) with.resize(stop);
  }
  // `kept` is what survives the replacement. With 10 characters, 3 selected, a limit of 12 and 8
  // coming in, 7 + 8 = 15, so only 5 go in and `full` is set.
  const size_t kept = e.model.text().size() - (e.model.selEnd() - e.model.selStart());
  bool full = false;
  if (kept + with.size() > e.limit) {
    with.resize(e.limit > kept ? e.limit - kept : 0);
    full = true;
  }
  // Nothing to insert and nothing to remove is no change: no undo step and no EN_CHANGE, only
  // EN_MAXTEXT if the limit emptied the insertion.
  if (with.empty() && !e.model.HasSelection()) {
    if (full) NotifyCommand(hwnd, EN_MAXTEXT);
    return false;
  }
  // The whole model is copied so that a failed width check restores the text and the selection
  // together.
  const EditText before = e.model;
  e.undoText = e.model.text();
  e.model.ReplaceSelection(with);
  // A single line without ES_AUTOHSCROLL must show all of its text within the format rectangle's
  // width.
  if (!Multi(hwnd) && !(style & ES_AUTOHSCROLL)) {
    MeasureDc m(hwnd, e.font);
    const RECT r = FormatRect(hwnd, e);
    const std::u16string shown = Shown(hwnd, e);
    if (m.Width(shown.data(), shown.size()) > r.right - r.left) {
      e.model = before;  // it would not fit: the text stays as it was
      NotifyCommand(hwnd, EN_MAXTEXT);
      return false;
    }
  }
  e.canUndo = true;
  e.modified = true;
  // Only after a change that stands: the text is stored for the window, the view is refreshed,
  // then EN_MAXTEXT (if cut), EN_UPDATE and EN_CHANGE follow in that order.
  StoreText(hwnd, e.model.text());
  Refresh(hwnd, e);
  if (full) NotifyCommand(hwnd, EN_MAXTEXT);
  NotifyCommand(hwnd, EN_UPDATE);
  NotifyCommand(hwnd, EN_CHANGE);
  return true;
}

void Select(HWND hwnd, EditState& e, size_t anchor, size_t caret) {
  // Sets the selection, scrolls the caret into view and repaints the whole control.
  e.model.Select(anchor, caret);
  MeasureDc m(hwnd, e.font);
  FollowCaret(hwnd, e, m);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Scrolls a multi-line edit by `lines` (clamped); the lines it actually moved.
int ScrollLines(HWND hwnd, EditState& e, int lines) {
  // Single-line edits do not scroll by lines and always report 0.
  if (!Multi(hwnd)) return 0;
  MeasureDc m(hwnd, e.font);
  const int count = static_cast<int>(e.model.lines().size());
  const int visible = VisibleLines(hwnd, e, m);
  // The new top is clamped to 0 through count - visible, so the last page stays full: with 20
  // lines, 5 visible, top 14 and +3, the top becomes 15.
  const int top = std::clamp(RangeSum(static_cast<int64_t>(e.firstLine), lines), 0, std::max(count - visible, 0));
  const int moved = top - static_cast<int>(e.firstLine);
  if (moved) {
    e.firstLine = static_cast<size_t>(top);
    SyncBar(hwnd, e, m);
    InvalidateRect(hwnd, nullptr, TRUE);
    if (e.focused) {
      // The caret stays at its character, so it moves with the text.
      const RECT r = FormatRect(hwnd, e);
      // Negative when the caret's line has scrolled above the top, which puts the caret above the
      // text.
      const int line = static_cast<int>(e.model.LineOf(e.model.caret())) - top;
      SetCaretPos(r.left + XOf(hwnd, e, m, e.model.caret()), r.top + line * m.LineHeight());
    }
  }
  return moved;
}

int ScrollCode(HWND hwnd, EditState& e, int code) {
  MeasureDc m(hwnd, e.font);
  // A page is one line less than the visible count, at least 1, so one line stays in view across a
  // page.
  const int page = std::max(VisibleLines(hwnd, e, m) - 1, 1);
  switch (code) {
    case SB_LINEUP: return ScrollLines(hwnd, e, -1);
    case SB_LINEDOWN: return ScrollLines(hwnd, e, 1);
    case SB_PAGEUP: return ScrollLines(hwnd, e, -page);
    case SB_PAGEDOWN: return ScrollLines(hwnd, e, page);
    // SB_TOP scrolls back by the whole top index. SB_BOTTOM asks for the full line count and
    // relies on ScrollLines' clamp.
    case SB_TOP: return ScrollLines(hwnd, e, -static_cast<int>(e.firstLine));
    case SB_BOTTOM: return ScrollLines(hwnd, e, static_cast<int>(e.model.lines().size()));
    default: return 0;
  }
}

void Paint(HWND hwnd, EditState& e) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  const int saved = SaveDC(dc);
  RECT client;
  GetClientRect(hwnd, &client);
  const LONG_PTR style = Style(hwnd);
  const bool enabled = IsWindowEnabled(hwnd);
  // Read-only and disabled edits take the colours a static control gets.
  const UINT colours = (ReadOnly(hwnd) || !enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
  HBRUSH brush = ParentColours(hwnd, dc, e.font, colours);
  FillRect(dc, &client, brush);
  if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  if (style & WS_BORDER) Frame(dc, client, GetSysColor(COLOR_WINDOWFRAME));
  // Lays out the lines if no Refresh has yet done so.
  if (e.laidWidth < 0) {
    MeasureDc m(hwnd, e.font);
    Layout(hwnd, e, m);
  }
  const RECT r = FormatRect(hwnd, e);
  TEXTMETRICW tm{};
  // The line height comes from this paint DC, after ParentColours has selected the font, which the
  // parent may have replaced.
  GetTextMetricsW(dc, &tm);
  const int lineHeight = std::max<int>(tm.tmHeight, 1);
  const std::u16string shown = Shown(hwnd, e);
  // Clipping to the format rectangle keeps scrolled text off the border and the bar; RestoreDC
  // lifts the clip before the bar is drawn.
  IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
  const COLORREF text = GetTextColor(dc);
  const COLORREF selText = GetSysColor(COLOR_HIGHLIGHTTEXT), selBack = GetSysColor(COLOR_HIGHLIGHT);
  // ES_NOHIDESEL keeps the selection drawn when the edit has no focus.
  const bool showSelection = e.focused || (style & ES_NOHIDESEL);
  const auto& lines = e.model.lines();
  const size_t first = Multi(hwnd) ? e.firstLine : 0;
  const int dx = Multi(hwnd) ? 0 : -e.xOffset;
  // A single line is centred down the rectangle, matching FollowCaret's caret y.
  int y = Multi(hwnd) ? r.top : r.top + (r.bottom - r.top - lineHeight) / 2;
  SetBkMode(dc, TRANSPARENT);
  for (size_t l = first; l < lines.size() && y < r.bottom; ++l, y += lineHeight) {
    const auto& line = lines[l];
    const char16_t* chars = shown.data() + line.start;
    ExtTextOutW(dc, r.left + dx, y, 0, nullptr, chars, static_cast<UINT>(line.length), nullptr);
    // The selected part of the line, drawn again over the highlight.
    const size_t from = std::max(e.model.selStart(), line.start), to = std::min(e.model.selEnd(), line.start + line.length);
    if (showSelection && from < to) {
      SIZE before{0, 0}, part{0, 0};
      // The band starts at the width of the unselected part of the line: a 24-pixel prefix and a
      // 30-pixel selection give a band from 24 to 54 past r.left + dx.
      GetTextExtentPoint32W(dc, chars, static_cast<int>(from - line.start), &before);
      GetTextExtentPoint32W(dc, shown.data() + from, static_cast<int>(to - from), &part);
      RECT band{r.left + dx + before.cx, y, r.left + dx + before.cx + part.cx, y + lineHeight};
      Fill(dc, band, selBack);
      SetTextColor(dc, selText);
      ExtTextOutW(dc, band.left, y, 0, nullptr, shown.data() + from, static_cast<UINT>(to - from), nullptr);
      SetTextColor(dc, text);
    }
  }
  RECT caret;
  // The caret is filled in the window text colour wherever CaretShownIn reports it.
  if (CaretShownIn(hwnd, &caret)) Fill(dc, caret, GetSysColor(COLOR_WINDOWTEXT));
  RestoreDC(dc, saved);
  // The bar is painted after RestoreDC, so the text clip does not cut it.
  if (Multi(hwnd) && (style & WS_VSCROLL)) {
    const RECT strip = VerticalBarStrip(hwnd);
    PaintBar(dc, LayBar(strip, true, WindowBar(hwnd, SB_VERT)), enabled);
  }
  EndPaint(hwnd, &ps);
}

// Keys that move the caret; with Shift the selection grows.
bool MoveKey(HWND hwnd, EditState& e, UINT vk) {
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const auto& text = e.model.text();
  size_t caret = e.model.caret();
  MeasureDc m(hwnd, e.font);
  const auto& lines = e.model.lines();
  const size_t line = e.model.LineOf(caret);
  // Walks the target line and keeps the last character whose x is at most one pixel right of the
  // caret's x, so Up and Down keep the caret's column as nearly as the text allows.
  auto column = [&](size_t target) {
    // The character in line `target` nearest the caret's x.
    POINT p{FormatRect(hwnd, e).left + XOf(hwnd, e, m, caret) - (Multi(hwnd) ? 0 : e.xOffset), 0};
    const RECT r = FormatRect(hwnd, e);
    p.y = r.top + static_cast<int>(target - e.firstLine) * m.LineHeight();
    if (target < e.firstLine) p.y = r.top - 1;
    size_t best = lines[target].start;
    for (size_t i = 0; i <= lines[target].length; ++i) {
      if (XOf(hwnd, e, m, lines[target].start + i) - (Multi(hwnd) ? 0 : e.xOffset) + r.left <= p.x + 1) best = lines[target].start + i;
    }
    return best;
  };
  // A single line has no other line, so Up and Down act as Left and Right.
  if (!Multi(hwnd) && (vk == VK_UP || vk == VK_DOWN)) vk = vk == VK_UP ? VK_LEFT : VK_RIGHT;
  switch (vk) {
    case VK_LEFT:
      // Without Shift, a selection collapses to its start (Left) or its end (Right) instead of
      // moving the caret.
      if (!shift && e.model.HasSelection()) caret = e.model.selStart();
      else if (caret > 0) caret -= (caret >= 2 && text[caret - 1] == u'\n' && text[caret - 2] == u'\r') ? 2 : 1;
      break;
    case VK_RIGHT:
      if (!shift && e.model.HasSelection()) caret = e.model.selEnd();
      else if (caret < text.size()) caret += (text[caret] == u'\r' && caret + 1 < text.size() && text[caret + 1] == u'\n') ? 2 : 1;
      break;
    case VK_HOME: caret = lines[line].start; break;
    case VK_END: caret = lines[line].start + lines[line].length; break;
    case VK_UP:
      if (line > 0) caret = column(line - 1);
      break;
    case VK_DOWN:
      if (line + 1 < lines.size()) caret = column(line + 1);
      break;
    default: return false;
  }
  // With Shift the anchor stays, so the selection grows or shrinks; without Shift it collapses to
  // the caret.
  Select(hwnd, e, shift ? e.model.anchor() : caret, caret);
  return true;
}

void DeleteKey(HWND hwnd, EditState& e, bool back) {
  if (ReadOnly(hwnd)) return;
  // With no selection, Backspace or Delete selects the character (or CR LF pair) beside the caret.
  // Replace then removes it, so undo and notifications work as they do for typing.
  if (!e.model.HasSelection()) {
    const auto& text = e.model.text();
    size_t caret = e.model.caret();
    if (back) {
      if (caret == 0) return;
      const size_t step = (caret >= 2 && text[caret - 1] == u'\n' && text[caret - 2] == u'\r') ? 2 : 1;
      e.model.Select(caret, caret - step);
    } else {
      if (caret >= text.size()) return;
      const size_t step = (text[caret] == u'\r' && caret + 1 < text.size() && text[caret + 1] == u'\n') ? 2 : 1;
      e.model.Select(caret, caret + step);
    }
  }
  Replace(hwnd, e, u"");
}

void Char(HWND hwnd, EditState& e, char16_t c) {
  switch (c) {
    // Ctrl shortcuts go through the window's own messages, which apply the password and read-only
    // rules.
    case 3:  // Ctrl+C
      SendMessageW(hwnd, WM_COPY, 0, 0);
      return;
    case 22:  // Ctrl+V
      SendMessageW(hwnd, WM_PASTE, 0, 0);
      return;
    case 24:  // Ctrl+X
      SendMessageW(hwnd, WM_CUT, 0, 0);
      return;
    case 1:  // Ctrl+A
      Select(hwnd, e, 0, e.model.text().size());
      return;
    case 8:
      DeleteKey(hwnd, e, true);
      return;
    default:
      break;
  }
  // The read-only check comes after the shortcuts, so copy and select-all still work on a
  // read-only edit.
  if (ReadOnly(hwnd)) return;
  if (c == u'\r' || c == u'\n') {
    // Enter inserts CR LF in a multi-line edit and nothing in a single-line one.
    if (Multi(hwnd)) Replace(hwnd, e, u"\r\n");
    return;
  }
  // Other control characters except tab are dropped, and ES_NUMBER accepts only the ASCII digits.
  if (c < 0x20 && c != u'\t') return;
  if ((Style(hwnd) & ES_NUMBER) && (c < u'0' || c > u'9')) return;
  Replace(hwnd, e, std::u16string(1, c));
}

DWORD SelectionWord(const EditState& e) {
  // Each position gets 16 bits, so both are capped: a selection from 70000 to 70010 reports 0xFFFF
  // twice. EM_GETSEL's pointer arguments still get the full values.
  return static_cast<DWORD>(MAKELONG(std::min<size_t>(e.model.selStart(), 0xFFFF), std::min<size_t>(e.model.selEnd(), 0xFFFF)));
}

size_t LineArg(HWND hwnd, EditState& e, WPARAM wParam) {
  // A negative wParam, such as -1, means the caret's line.
  return static_cast<INT_PTR>(wParam) < 0 ? e.model.LineOf(e.model.caret()) : static_cast<size_t>(wParam);
}

LRESULT Handle(HWND hwnd, EditState& e, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
      e.limit = (create->style & ES_MULTILINE) ? kMultiLineLimit : kSingleLineLimit;
      // The initial text is the window name, or empty when there is none.
      e.model.SetText(create->lpszName ? create->lpszName : u"");
      StoreText(hwnd, e.model.text());
      return 0;
    }
    case WM_SIZE:
      Refresh(hwnd, e);
      return 0;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      if (Multi(hwnd)) {
        code |= DLGC_WANTALLKEYS;
        const auto* msg = reinterpret_cast<const MSG*>(lParam);
        // For Escape, Tab, and Return without ES_WANTRETURN, DLGC_WANTALLKEYS is dropped so the
        // dialog handles those keys.
        if (msg && msg->message == WM_KEYDOWN &&
            (msg->wParam == VK_ESCAPE || msg->wParam == VK_TAB ||
             (msg->wParam == VK_RETURN && !(Style(hwnd) & ES_WANTRETURN))))
          code &= ~DLGC_WANTALLKEYS;
      }
      return code;
    }
    case WM_SETFONT:
      e.font = reinterpret_cast<HFONT>(wParam);
      Refresh(hwnd, e);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(e.font);
    case WM_SETTEXT: {
      e.model.SetText(lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"");
      // Text over the limit is truncated rather than refused. The scroll, the modified flag and
      // undo are reset, and only single-line edits send EN_CHANGE here.
      if (e.model.text().size() > e.limit) e.model.SetText(e.model.text().substr(0, e.limit));
      StoreText(hwnd, e.model.text());
      e.xOffset = 0;
      e.firstLine = 0;
      e.modified = false;
      e.canUndo = false;
      Refresh(hwnd, e);
      if (!Multi(hwnd)) NotifyCommand(hwnd, EN_CHANGE);
      return TRUE;
    }
    case WM_GETTEXT: {
      auto* out = reinterpret_cast<LPWSTR>(lParam);
      if (!out || wParam == 0) return 0;
      // Copies at most wParam - 1 characters and a terminator: a 5-character buffer and "abcdefg"
      // get "abcd" and the answer 4.
      const size_t n = std::min(e.model.text().size(), static_cast<size_t>(wParam) - 1);
      std::copy_n(e.model.text().data(), n, out);
      out[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(e.model.text().size());
    case EM_GETSEL:
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(e.model.selStart());
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(e.model.selEnd());
      return SelectionWord(e);
    case EM_SETSEL: {
      // Both arguments are read as int. A negative start removes the selection; a negative end
      // selects to the end of the text; the smaller index becomes the anchor, so (5, 2) selects 2
      // to 5 with the caret at 5.
      const INT_PTR start = static_cast<INT_PTR>(static_cast<int>(wParam)), end = static_cast<int>(lParam);
      const size_t size = e.model.text().size();
      if (start < 0) {
        Select(hwnd, e, e.model.caret(), e.model.caret());  // -1 takes the selection away
      } else {
        const size_t a = static_cast<size_t>(start), b = end < 0 ? size : static_cast<size_t>(end);
        Select(hwnd, e, std::min(a, b), std::max(a, b));
      }
      return 0;
    }
    case EM_REPLACESEL:
      Replace(hwnd, e, lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"");
      // With wParam FALSE the replacement cannot be undone.
      if (!wParam) e.canUndo = false;
      return 0;
    case EM_GETLINECOUNT:
      return Multi(hwnd) ? static_cast<LRESULT>(e.model.lines().size()) : 1;
    case EM_LINEINDEX: {
      const size_t line = LineArg(hwnd, e, wParam);
      return line < e.model.lines().size() ? static_cast<LRESULT>(e.model.lines()[line].start) : -1;
    }
    case EM_LINEFROMCHAR: {
      // A negative wParam means the start of the selection.
      const size_t index = static_cast<INT_PTR>(wParam) < 0 ? e.model.selStart() : static_cast<size_t>(wParam);
      return Multi(hwnd) ? static_cast<LRESULT>(e.model.LineOf(index)) : 0;
    }
    case EM_LINELENGTH: {
      if (static_cast<INT_PTR>(wParam) < 0) {
        // The characters of the selection's lines that are not selected.
        const auto& lines = e.model.lines();
        const auto& a = lines[e.model.LineOf(e.model.selStart())];
        const auto& b = lines[e.model.LineOf(e.model.selEnd())];
        // For a selection from column 3 of a 10-character line to column 4 of a 9-character line:
        // 3 + (9 - 4) = 8.
        return static_cast<LRESULT>((e.model.selStart() - a.start) + (b.start + b.length - e.model.selEnd()));
      }
      const size_t index = std::min(static_cast<size_t>(wParam), e.model.text().size());
      return static_cast<LRESULT>(e.model.lines()[e.model.LineOf(index)].length);
    }
    case EM_GETLINE: {
      const size_t line = static_cast<size_t>(wParam);
      auto* out = reinterpret_cast<WCHAR*>(lParam);
      if (!out || line >= e.model.lines().size()) return 0;
      // The buffer's first WORD gives its room in characters. The copy overwrites it, adds no
      // terminator, and the answer is the count copied.
      const size_t room = static_cast<WORD>(out[0]);
      const auto& l = e.model.lines()[line];
      const size_t n = std::min(room, l.length);
      std::copy_n(e.model.text().data() + l.start, n, out);
      return static_cast<LRESULT>(n);
    }
    case EM_GETFIRSTVISIBLELINE:
      return Multi(hwnd) ? static_cast<LRESULT>(e.firstLine) : 0;
    case EM_LINESCROLL:
      // Only the vertical count in lParam is used.
      ScrollLines(hwnd, e, static_cast<int>(lParam));
      return Multi(hwnd) ? TRUE : FALSE;
    case EM_SCROLL:
      if (!Multi(hwnd)) return 0;
      // The low word carries the lines actually moved and the high word TRUE.
      return MAKELRESULT(static_cast<WORD>(ScrollCode(hwnd, e, static_cast<int>(wParam))), TRUE);
    case EM_SCROLLCARET: {
      MeasureDc m(hwnd, e.font);
      FollowCaret(hwnd, e, m);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case EM_GETMODIFY:
      return e.modified ? TRUE : FALSE;
    case EM_SETMODIFY:
      e.modified = wParam != 0;
      return 0;
    case EM_SETREADONLY: {
      const LONG_PTR style = Style(hwnd);
      SetWindowLongW(hwnd, GWL_STYLE, wParam ? (style | ES_READONLY) : (style & ~ES_READONLY));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case EM_LIMITTEXT:
      // A limit of zero restores the default for the edit's kind.
      e.limit = wParam ? static_cast<size_t>(wParam) : (Multi(hwnd) ? kMultiLineLimit : kSingleLineLimit);
      return 0;
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(e.limit);
    case EM_CANUNDO:
      return e.canUndo ? TRUE : FALSE;
    case EM_UNDO:
    case WM_UNDO: {
      if (!e.canUndo) return FALSE;
      // Undo swaps the current and saved texts, so undoing twice puts the change back, and
      // EN_CHANGE follows.
      std::u16string previous = e.undoText;
      e.undoText = e.model.text();
      e.model.SetText(previous);
      StoreText(hwnd, e.model.text());
      Refresh(hwnd, e);
      NotifyCommand(hwnd, EN_CHANGE);
      return TRUE;
    }
    case EM_EMPTYUNDOBUFFER:
      e.canUndo = false;
      return 0;
    case EM_SETPASSWORDCHAR:
      e.passwordChar = static_cast<char16_t>(wParam);
      Refresh(hwnd, e);
      return 0;
    case EM_GETPASSWORDCHAR:
      return e.passwordChar;
    case EM_SETMARGINS:
      // The margins are pixels, left from the low word and right from the high word of lParam,
      // each taken only when its flag is set.
      if (wParam & EC_LEFTMARGIN) e.leftMargin = LOWORD(lParam);
      if (wParam & EC_RIGHTMARGIN) e.rightMargin = HIWORD(lParam);
      Refresh(hwnd, e);
      return 0;
    case EM_GETMARGINS:
      return MAKELRESULT(e.leftMargin, e.rightMargin);
    case EM_GETRECT:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = FormatRect(hwnd, e);
      return 0;
    case EM_POSFROMCHAR: {
      MeasureDc m(hwnd, e.font);
      const size_t index = std::min(static_cast<size_t>(wParam), e.model.text().size());
      const RECT r = FormatRect(hwnd, e);
      // The index is clamped to the text's length and the line is counted from the top shown line;
      // x and y each get 16 bits of the answer.
      const int line = static_cast<int>(e.model.LineOf(index)) - (Multi(hwnd) ? static_cast<int>(e.firstLine) : 0);
      const int x = r.left + XOf(hwnd, e, m, index) - (Multi(hwnd) ? 0 : e.xOffset);
      return MAKELRESULT(x, r.top + line * m.LineHeight());
    }
    case EM_CHARFROMPOS: {
      MeasureDc m(hwnd, e.font);
      const size_t index = CharAt(hwnd, e, m, PointOf(lParam));
      // The character index goes in the low word and its line in the high word, each truncated to
      // 16 bits.
      return MAKELRESULT(index, e.model.LineOf(index));
    }
    case WM_COPY:
    case WM_CUT:
      // A password edit never puts its text on the clipboard, though WM_CUT still deletes the
      // selection.
      if (e.model.HasSelection() && !(Style(hwnd) & ES_PASSWORD)) {
        Clipboard() = e.model.text().substr(e.model.selStart(), e.model.selEnd() - e.model.selStart());
      }
      if (message == WM_CUT && e.model.HasSelection() && !ReadOnly(hwnd)) Replace(hwnd, e, u"");
      return 0;
    case WM_PASTE:
      if (!ReadOnly(hwnd)) Replace(hwnd, e, Clipboard());
      return 0;
    case WM_CLEAR:
      if (!ReadOnly(hwnd) && e.model.HasSelection()) Replace(hwnd, e, u"");
      return 0;
    case WM_CHAR:
      Char(hwnd, e, static_cast<char16_t>(wParam));
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_DELETE) {
        DeleteKey(hwnd, e, false);
      } else {
        MoveKey(hwnd, e, static_cast<UINT>(wParam));
      }
      return 0;
    case WM_VSCROLL:
      ScrollCode(hwnd, e, LOWORD(wParam));
      // After ScrollCode, the thumb codes scroll to the position in HIWORD, given as a difference
      // from the current top: thumb 12 with top 4 scrolls 8 lines.
      if (LOWORD(wParam) == SB_THUMBTRACK || LOWORD(wParam) == SB_THUMBPOSITION)
        ScrollLines(hwnd, e, static_cast<SHORT>(HIWORD(wParam)) - static_cast<int>(e.firstLine));
      // Every code but SB_ENDSCROLL sends EN_VSCROLL.
      if (LOWORD(wParam) != SB_ENDSCROLL) NotifyCommand(hwnd, EN_VSCROLL);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const POINT p = PointOf(lParam);
      // A press on the edit's own bar goes to its BarTracker and does not move the caret.
      if (Multi(hwnd) && e.bar.PressOwn(hwnd, p)) return 0;
      SetFocus(hwnd);
      MeasureDc m(hwnd, e.font);
      const size_t at = CharAt(hwnd, e, m, p);
      if (message == WM_LBUTTONDBLCLK) {
        Select(hwnd, e, e.model.WordStart(at), e.model.WordEnd(at));
        return 0;
      }
      const bool shift = GetKeyState(VK_SHIFT) < 0;
      // Shift-click extends from the anchor. The capture keeps the drag selecting when the stylus
      // leaves the control.
      Select(hwnd, e, shift ? e.model.anchor() : at, at);
      e.tracking = true;
      SetCapture(hwnd);
      return 0;
    }
    case WM_MOUSEMOVE: {
      const POINT p = PointOf(lParam);
      // A drag the bar owns takes precedence over selecting.
      if (!e.bar.MoveOwn(hwnd, p) && e.tracking) {
        MeasureDc m(hwnd, e.font);
        Select(hwnd, e, e.model.anchor(), CharAt(hwnd, e, m, p));
      }
      return 0;
    }
    case WM_LBUTTONUP:
      if (!e.bar.ReleaseOwn(hwnd, PointOf(lParam)) && e.tracking) {
        e.tracking = false;
        ReleaseCapture();
      }
      return 0;
    case WM_SETFOCUS: {
      e.focused = true;
      MeasureDc m(hwnd, e.font);
      // A fresh caret, one pixel wide and one line tall, is made on each gain of focus;
      // WM_KILLFOCUS destroys it.
      CreateCaret(hwnd, nullptr, 1, m.LineHeight());
      FollowCaret(hwnd, e, m);
      ShowCaret(hwnd);
      InvalidateRect(hwnd, nullptr, TRUE);
      NotifyCommand(hwnd, EN_SETFOCUS);
      return 0;
    }
    case WM_KILLFOCUS:
      e.focused = false;
      // Ending tracking here stops a drag that was cut off by the loss of focus.
      e.tracking = false;
      DestroyCaret();
      InvalidateRect(hwnd, nullptr, TRUE);
      NotifyCommand(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND:
      // Paint fills the whole client itself, so no background erase is needed.
      return 1;
    case WM_PAINT:
      Paint(hwnd, e);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return WithState<EditState, Handle>(hwnd, message, wParam, lParam);
}

}  // namespace zb::wm
