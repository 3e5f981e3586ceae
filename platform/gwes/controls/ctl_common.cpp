// Helpers of the built-in controls (see ctl_common.h).
#include "gwes/controls/ctl_common.h"

#include <algorithm>

#include "gwes/drawing/gdi_host.h"

namespace zb::wm {

HFONT FontOr(HFONT font) { return font ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT)); }

// The font is selected before the parent is asked, so a parent handling WM_CTLCOLOR* finds the
// control's font already in the DC and can replace it; selecting it afterwards would undo the
// parent's choice.
HBRUSH ParentColours(HWND control, HDC dc, HFONT font, UINT message) {
  SelectObject(dc, FontOr(font));
  HWND parent = GetParent(control);
  HBRUSH brush = nullptr;
  // A control whose parent is itself does not send the colour message to itself.
  if (parent && parent != control) {
    brush = reinterpret_cast<HBRUSH>(
        SendMessageW(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
  }
  // With no parent, or a parent that answers zero, default window processing chooses the brush for
  // the message.
  if (!brush) {
    brush = reinterpret_cast<HBRUSH>(
        DefWindowProcW(control, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
  }
  return brush;
}

void NotifyCommand(HWND control, UINT code) {
  HWND parent = GetParent(control);
  if (!parent) return;
  // MAKEWPARAM keeps only the low 16 bits of the id and puts the code in the high word: id 1001
  // with EN_CHANGE (0x300) gives wParam 0x030003E9.
  const int id = static_cast<int>(GetWindowLongW(control, GWL_ID));
  SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

LRESULT NotifyParent(HWND control, UINT code, NMHDR* header) {
  // The header is filled even when there is no parent, so the caller sees the same fields either
  // way; with no parent the answer is 0.
  header->hwndFrom = control;
  header->idFrom = static_cast<UINT_PTR>(GetWindowLongW(control, GWL_ID));
  header->code = code;
  HWND parent = GetParent(control);
  if (!parent) return 0;
  return SendMessageW(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

int TextHeight(HWND hwnd, HFONT font) {
  // Borrows the window's DC and puts the old font back before releasing it, so the DC is left as
  // it was found.
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, FontOr(font));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  return tm.tmHeight;
}

int WrappedLines(HDC dc, const std::u16string& text, int width) {
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  // An empty text, a width of zero or less, or a font of no height counts as one line, which also
  // keeps the division below from dividing by zero.
  if (text.empty() || width <= 0 || tm.tmHeight <= 0) return 1;
  RECT r{0, 0, width, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  // DT_CALCRECT only measures, growing r.bottom to the wrapped height, which is then rounded up to
  // whole lines: with tmHeight 13 and 27 pixels measured, (27 + 12) / 13 = 3.
  return std::max<int>(1, (r.bottom - r.top + tm.tmHeight - 1) / tm.tmHeight);
}

void DrawItemText(HDC dc, const std::u16string& text, RECT r) {
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  const int width = r.right - r.left;
  // One line is drawn when `r` is less than two lines tall or the text fits on one; with tmHeight
  // 13 a 25-pixel rectangle always draws one line, even for text too wide for it.
  if (r.bottom - r.top < 2 * tm.tmHeight || WrappedLines(dc, text, width) < 2) {
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    return;
  }
  RECT measured{0, 0, width, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  // The top moves down by half the spare height: `r` 60 tall with 39 measured moves down 10. When
  // the text is taller than `r`, the shift is 0 and drawing starts at the top.
  r.top += std::max<int>(0, (r.bottom - r.top - (measured.bottom - measured.top)) / 2);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_WORDBREAK | DT_NOPREFIX);
}

std::u16string WindowText(HWND hwnd) {
  const int length = GetWindowTextLengthW(hwnd);
  // One more character of room than the length, for the terminator GetWindowTextW writes; a
  // negative length counts as zero.
  std::u16string text(static_cast<size_t>(std::max(length, 0)) + 1, u'\0');
  const int got = GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()));
  // Trimmed to the count actually copied, which drops the terminator and any room left over if the
  // text shrank between the two calls.
  text.resize(static_cast<size_t>(std::max(got, 0)));
  return text;
}

void Fill(HDC dc, const RECT& r, COLORREF colour) { zb::gdi::FillSolidRect(dc, r, colour); }

void Frame(HDC dc, const RECT& r, COLORREF colour) {
  // An empty or inverted rectangle draws nothing.
  if (r.right <= r.left || r.bottom <= r.top) return;
  // Four one-pixel bands along the inside edges (top, bottom, left, right); the corner pixels are
  // filled twice.
  Fill(dc, RECT{r.left, r.top, r.right, r.top + 1}, colour);
  Fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, colour);
  Fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, colour);
  Fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, colour);
}

namespace {

void Triangle(HDC dc, const POINT (&points)[3], COLORREF colour) {
  // Brush and pen share the colour so the outline matches the fill. Both are deselected before
  // they are deleted, so the DC is never left holding a deleted object.
  HBRUSH brush = CreateSolidBrush(colour);
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  Polygon(dc, points, 3);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
}

}  // namespace

void Arrow(HDC dc, const RECT& r, bool up, COLORREF colour) {
  // The half-width is a quarter of the shorter side, at least 2. In a 16 by 20 rectangle size is
  // 4: the up triangle runs from cx-4 to cx+4 across and from cy-3 to cy+2 down.
  const int size = std::max<int>(2, std::min<int>(r.right - r.left, r.bottom - r.top) / 4);
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  if (up) {
    Triangle(dc, {{cx - size, cy + size / 2}, {cx + size, cy + size / 2}, {cx, cy - size / 2 - 1}}, colour);
  } else {
    Triangle(dc, {{cx - size, cy - size / 2}, {cx + size, cy - size / 2}, {cx, cy + size / 2 + 1}}, colour);
  }
}

void SideArrow(HDC dc, const RECT& r, bool right, COLORREF colour) {
  // The same sizing as Arrow, with the triangle turned so its tip points sideways.
  const int size = std::max<int>(2, std::min<int>(r.right - r.left, r.bottom - r.top) / 4);
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  if (right) {
    Triangle(dc, {{cx - size / 2, cy - size}, {cx - size / 2, cy + size}, {cx + size / 2 + 1, cy}}, colour);
  } else {
    Triangle(dc, {{cx + size / 2, cy - size}, {cx + size / 2, cy + size}, {cx - size / 2 - 1, cy}}, colour);
  }
}

int TitleStripHeight() { return GetSystemMetrics(SM_CYCAPTION); }

RECT TitleOkBox(const RECT& strip) {
  // At 96 dpi, in a strip from x 0 to 240 and y 0 to 26, the box spans x 209 to 237 and y 3 to 23.
  const int inset = Scaled(3);
  const int width = Scaled(28);
  return RECT{strip.right - inset - width, strip.top + inset, strip.right - inset, strip.bottom - inset};
}

void PaintTitleStrip(HDC dc, const RECT& strip, const std::u16string& title, bool ok) {
  Fill(dc, strip, GetSysColor(COLOR_ACTIVECAPTION));
  LOGFONTW bold{};
  // The bold font is the stock system font's description with only the weight changed. It is
  // created on every paint and deleted at the end, after the old font is put back.
  GetObjectW(GetStockObject(SYSTEM_FONT), sizeof bold, &bold);
  bold.lfWeight = FW_BOLD;
  HFONT font = CreateFontIndirectW(&bold);
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
  RECT text{strip.left + Scaled(6), strip.top, strip.right - Scaled(6), strip.bottom};
  if (ok) {
    const RECT box = TitleOkBox(strip);
    // With the box, the title stops Scaled(4) short of it, so any ellipsis ends before the box.
    text.right = box.left - Scaled(4);
    Frame(dc, box, GetSysColor(COLOR_CAPTIONTEXT));
    RECT label = box;
    DrawTextW(dc, u"ok", 2, &label, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
  }
  DrawTextW(dc, title.c_str(), static_cast<int>(title.size()), &text,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  SelectObject(dc, old);
  DeleteObject(font);
}

// Integer arithmetic truncates: 28 at 144 dpi gives 42, and 3 at 120 dpi gives 360 / 96 = 3.
int Scaled(int at96) { return at96 * gdi::CurrentScreenMode().dpi / 96; }

}  // namespace zb::wm
