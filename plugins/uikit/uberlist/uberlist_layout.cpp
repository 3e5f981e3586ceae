// The control's geometry: row height from the font and icon, the scroll range and the bar at the
// right edge, the letter map and letter font of the jump bar and the mapping between jump-bar and
// scroll positions, and scrolling itself. Every index into the items and letters is kept inside
// its table, and a letter scale too short to hold a pixel per letter maps nothing.
#include <algorithm>
#include <iterator>

#include "uberlist_state.h"

namespace uberlist {

// Compares by upper-case forms, so 'a' and 'A' are one key in the letters map; when both appear in
// a string given to SetLetters, emplace keeps whichever came first.
bool LetterOrder::operator()(WCHAR a, WCHAR b) const { return towupper(a) < towupper(b); }

// The header gets this control's handle, dialog ID and code even when there is no target; with no
// target nothing is sent and 0 comes back, which callers take as the parent's plain answer.
LRESULT Notify(State& s, NMHDR* header, UINT code) {
  header->hwndFrom = s.hwnd;
  header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(s.hwnd));
  header->code = code;
  if (!s.target) return 0;
  return SendMessageW(s.target, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

// An index outside the items gives I_IMAGENONE and a stored image is returned as it is.
// I_IMAGECALLBACK asks the parent and returns whatever it left in iImage, still I_IMAGECALLBACK if
// it wrote nothing. The answer is stored only when the parent set both LVIF_DI_SETITEM and
// LVIF_IMAGE, so later calls skip the notification.
int ImageOf(State& s, int item) {
  if (!s.Valid(item)) return I_IMAGENONE;
  if (s.items[item].image != I_IMAGECALLBACK) return s.items[item].image;
  NMLVDISPINFOW info{};
  info.item.mask = LVIF_IMAGE;
  info.item.iItem = item;
  info.item.iImage = I_IMAGECALLBACK;
  Notify(s, &info.hdr, static_cast<UINT>(LVN_GETDISPINFOW));
  // The parent may have deleted rows while it answered.
  if ((info.item.mask & (LVIF_DI_SETITEM | LVIF_IMAGE)) == (LVIF_DI_SETITEM | LVIF_IMAGE) && s.Valid(item))
    s.items[item].image = info.item.iImage;
  return info.item.iImage;
}

// Text height is 0 with no font at all, the small-icon height when the font's LOGFONT can't be
// read or the screen DC gives no metrics, and the screen DC's tmHeight plus 2 otherwise. The row
// takes the taller of text and icon-plus-margins: text 18 against icon 16 with margins 2 and 2
// gives 20.
void ComputeRowHeight(State& s) {
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(s.hwnd, WM_GETFONT, 0, 0));
  if (!font) font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  LOGFONTW log{};
  if (!font) {
    s.textHeight = 0;
  } else if (!GetObjectW(font, sizeof log, &log)) {
    s.textHeight = GetSystemMetrics(SM_CYSMICON);
  } else {
    HDC screen = GetDC(nullptr);
    TEXTMETRICW tm{};
    s.textHeight = screen && GetTextMetricsW(screen, &tm) ? tm.tmHeight + 2 : GetSystemMetrics(SM_CYSMICON);
    if (screen) ReleaseDC(nullptr, screen);
  }
  s.rowHeight = std::max<int>(s.textHeight, s.margins.top + s.iconHeight + s.margins.bottom);
  // The scroll range is counted in rows, so it must follow every change of row height.
  ComputeScrollRange(s);
}

// maxOffset stays 0 and minOffset is minus the overflow: 30 rows of 20 pixels in a 400-pixel
// client give -200, and rows that all fit give 0, so CanScroll turns false.
void ComputeScrollRange(State& s) {
  s.maxOffset = 0;
  s.minOffset = std::min(0, static_cast<int>(s.client.bottom) - s.Count() * s.rowHeight);
  if (s.offset > s.maxOffset || s.offset < s.minOffset) {
    s.offset = std::clamp(s.offset, s.minOffset, s.maxOffset);
    InvalidateRect(s.hwnd, nullptr, TRUE);
  }
  // Whether the bar takes room depends on the range just computed.
  ComputeLayout(s);
}

// client.right is read afresh from the window each time, so repeated calls don't narrow it twice.
// A plain thumb is height squared over height plus overflow: 400 and -200 give 400*400/600 = 266.
// A zero falls back to the scroll-bar width, and the jump bar's thumb is as wide as the bar.
void ComputeLayout(State& s) {
  RECT whole{};
  GetClientRect(s.hwnd, &whole);
  s.client.right = whole.right;
  s.bar = s.client;
  if (!s.CanScroll()) {
    s.thumb = 0;
    return;
  }
  const bool jump = s.style & UBERLIST_JUMPBAR;
  const int width = GetSystemMetrics(jump ? SM_CXICON : SM_CXVSCROLL);
  // A window narrower than the bar leaves a client of zero width, never a negative one.
  s.client.right = std::max(s.client.left, s.client.right - width);
  const int height = s.bar.bottom - s.bar.top;
  const int span = height - s.minOffset;
  s.thumb = span > 0 ? (height * height) / span : 0;
  if (s.thumb == 0) s.thumb = GetSystemMetrics(SM_CXVSCROLL);
  if (jump) s.thumb = s.bar.right - s.client.right;
  s.bar.left = s.client.right;
}

// The count for the index-th letter in map order; an index outside the map gives 0, so callers may
// ask past either end.
int LetterCount(const State& s, int index) {
  if (index < 0 || index >= static_cast<int>(s.letters.size())) return 0;
  return std::next(s.letters.begin(), index)->second;
}

// The first character, or 0 for empty text, is looked up case-insensitively. A character with no
// entry goes to the first letter when its raw code is below the second letter's, otherwise to the
// last: with "#ABC…Z" a digit lands on '#'.
void CountLetter(State& s, const std::u16string& text, int delta) {
  if (s.letters.size() < 2) return;
  const WCHAR first = text.empty() ? 0 : text[0];
  auto entry = s.letters.find(first);
  if (entry == s.letters.end()) {
    const WCHAR second = std::next(s.letters.begin())->first;
    entry = first < second ? s.letters.begin() : std::prev(s.letters.end());
  }
  // A letter never counts below none, whatever order its items came and went in.
  entry->second = std::max(0, entry->second + delta);
}

// The map must exist before the items are counted into it; a null or empty string leaves it empty.
void SetLetters(State& s, const WCHAR* letters) {
  s.letters.clear();
  for (const WCHAR* c = letters; c && *c; ++c) s.letters.emplace(*c, 0);
  for (const Item& item : s.items) CountLetter(s, item.text, 1);
  ComputeLetterFont(s);
}

// Client height less one icon width is shared among the gaps between letters: 27 letters, 320
// pixels and a 32-pixel icon give (320-32)/26 = 11. A new font is made only when that height is
// positive and below the screen font's height; otherwise the previous letterFont stays.
void ComputeLetterFont(State& s) {
  const int n = static_cast<int>(s.letters.size());
  if (n < 2) {
    s.letterHeight = 0;
    return;
  }
  const int barWidth = GetSystemMetrics(SM_CXICON);
  s.letterHeight = std::max(0, (static_cast<int>(s.client.bottom) - barWidth) / (n - 1));
  HDC screen = GetDC(nullptr);
  TEXTMETRICW tm{};
  const bool measured = screen && GetTextMetricsW(screen, &tm);
  if (screen) ReleaseDC(nullptr, screen);
  if (measured && s.letterHeight > 0 && s.letterHeight < tm.tmHeight) {
    LOGFONTW log{};
    GetObjectW(GetStockObject(SYSTEM_FONT), sizeof log, &log);
    log.lfHeight = s.letterHeight;
    log.lfWidth = 0;
    log.lfWeight = FW_BOLD;
    if (s.letterFont) DeleteObject(s.letterFont);
    s.letterFont = CreateFontIndirectW(&log);
  }
}

// Each gap between letters takes r/(letters-1) of the bar. pos is rounded by half a step to letter
// k and to a fraction f of h inside it; the end letters have half-slots, so f is stretched there.
// The item at that fraction is centred in the window and scaled back over the d scrollable rows.
int BarToScroll(const State& s, int pos, int r) {
  const int letters = static_cast<int>(s.letters.size());
  const int h = s.letterHeight;
  if (letters < 2 || s.Count() < 1 || h <= 0 || r <= 0 || s.rowHeight <= 0) return pos;
  const int last = letters - 1;
  const int step = std::max(1, r / last);
  const int p = pos + step / 2;
  const int k = std::clamp(p / step, 0, last);
  int f = ((p - k * step) * h) / step;
  if (k == 0) f = (f - h / 2) * 2;
  if (k == last) f = f * 2;
  f = std::clamp(f, 0, h);
  int before = 0;
  for (int i = 0; i < k; ++i) before += LetterCount(s, i);
  const int item = before + (LetterCount(s, k) * f) / h;
  const int rows = s.client.bottom / s.rowHeight;
  int d = s.Count() - rows;
  // Rows that exactly fill the window would otherwise divide by zero.
  if (d == 0) d = 1;
  const int q = std::max(0, item - rows / 2);
  return (q * r) / d;
}

// Maps the other way: the scroll position gives the item at the window's centre, and the walk
// finds the first letter whose running range holds it.
int ScrollToBar(const State& s, int pos, int r) {
  const int letters = static_cast<int>(s.letters.size());
  const int h = s.letterHeight;
  if (letters < 2 || h <= 0 || r <= 0 || s.rowHeight <= 0) return pos;
  const int rows = s.client.bottom / s.rowHeight;
  int d = s.Count() - rows;
  if (d == 0) d = 1;
  const int c = std::min((pos * d) / r + rows / 2, s.Count() - 1);
  int sum = 0;
  int k = 0;
  bool found = false;
  for (const auto& [letter, count] : s.letters) {
    // An item on a boundary, or an empty letter whose start equals c, matches the earlier letter.
    if (sum <= c && c <= sum + count) {
      found = true;
      break;
    }
    sum += count;
    ++k;
  }
  if (!found) return r - 1;
  const int count = LetterCount(s, k);
  int f = count ? ((c - sum) * h) / count : 0;
  if (k == 0) f = h / 2 + f / 2;
  if (k == letters - 1) f = f / 2;
  int t = r / letters - 1;
  if (t == 0) t = 1;
  return std::clamp(((k * h + f) * r) / ((letters - 1) * h) - t / 2, 0, r);
}

// A positive dy lowers the offset, so the rows move up. Without range keeping, an offset of 15
// past maxOffset 0 leaves overshoot 15 and the answer false.
bool ScrollBy(State& s, int dy, bool keepRange) {
  const int before = s.offset;
  int after = before - dy;
  if (keepRange) after = std::clamp(after, s.minOffset, s.maxOffset);
  s.offset = after;
  if (after != before) ScrollPixels(s, after - before);
  if (keepRange) {
    s.overshoot = 0;
    return after != before;
  }
  s.overshoot = after > s.maxOffset ? after - s.maxOffset : after < s.minOffset ? after - s.minOffset : 0;
  return s.overshoot == 0;
}

// Neighbouring rows are invalidated as one band, rows apart as two.
void SelectItem(State& s, int item) {
  if (!s.Valid(item) || item == s.selected) return;
  const int old = s.selected;
  s.selected = item;
  if (old < 0) {
    RedrawRows(s, item, item);
  } else if (old + 1 == item || item + 1 == old) {
    RedrawRows(s, std::min(old, item), std::max(old, item));
  } else {
    RedrawRows(s, old, old);
    RedrawRows(s, item, item);
  }
}

// Rows of 20 in a 400-pixel client: item 25 at offset 0 has top 500, above the limit 380, so
// ScrollBy(120) moves it to 380. True comes back even when clamping stops short.
bool EnsureVisible(State& s, int item, bool partial) {
  if (!s.Valid(item) || s.rowHeight <= 0) return false;
  const int top = item * s.rowHeight + s.offset;
  const int low = partial ? 1 - s.rowHeight : 0;
  const int high = partial ? s.client.bottom - 1 : s.client.bottom - s.rowHeight;
  if (top >= low && top <= high) return true;
  if (top < low) {
    ScrollBy(s, top, true);
  } else {
    ScrollBy(s, top - (s.client.bottom - s.rowHeight), true);
  }
  return true;
}

}  // namespace uberlist
