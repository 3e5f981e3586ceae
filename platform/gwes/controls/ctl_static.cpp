// The "STATIC" class: text (wrapped or on one line), icons and bitmaps, filled and framed
// rectangles, owner-drawn areas. The parent picks colours and font through WM_CTLCOLORSTATIC,
// after the control has selected its own font into the DC. Without SS_NOTIFY a static takes no
// taps: they reach whatever lies beneath (the window table skips it).
#include <algorithm>

#include "gwes/windows/control_state.h"
#include "gwes/controls/ctl_common.h"
#include "gwes/controls/ctl_procs.h"

namespace zb::wm {
namespace {

// Per-window data of a static, fetched or made by StateOrMake on each message. It holds the font
// from WM_SETFONT and the one image an SS_ICON or SS_BITMAP static shows, with imageType telling
// Paint and the STM_GET* messages how to read it.
struct StaticState {
  HFONT font = nullptr;
  HANDLE image = nullptr;
  UINT imageType = IMAGE_ICON;
};

// A static made from a template item whose title is an ordinal names its image that way.
void LoadTemplateImage(HWND hwnd, StaticState& s, const CREATESTRUCTW& create) {
  // Only SS_ICON and SS_BITMAP statics with a non-empty title load an image. A title whose first
  // unit is 0xFFFF carries the resource ordinal in its next unit; any other title is used as the
  // resource name.
  const UINT kind = static_cast<UINT>(create.style & SS_TYPEMASK);
  if ((kind != SS_ICON && kind != SS_BITMAP) || !create.lpszName || !create.lpszName[0]) return;
  LPCWSTR name = create.lpszName;
  if (name[0] == 0xFFFF) name = MAKEINTRESOURCEW(name[1]);
  if (kind == SS_ICON) {
    s.image = LoadIconW(create.hInstance, name);
    s.imageType = IMAGE_ICON;
  } else {
    s.image = LoadBitmapW(create.hInstance, name);
    s.imageType = IMAGE_BITMAP;
  }
  // The title has been used as the image's name, so the text is cleared and the image is what the
  // control shows.
  SetWindowTextW(hwnd, u"");
}

// Maps the style to DrawTextW flags. Example: SS_CENTER with SS_CENTERIMAGE starts as
// DT_EXPANDTABS | DT_CENTER | DT_WORDBREAK, then trades DT_WORDBREAK for DT_SINGLELINE |
// DT_VCENTER, because DT_VCENTER centres only single-line text.
UINT TextFormat(LONG_PTR style) {
  UINT format = DT_EXPANDTABS;
  switch (style & SS_TYPEMASK) {
    case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP: format |= DT_SINGLELINE; break;
    default: format |= DT_WORDBREAK; break;
  }
  if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  // An end ellipsis forces one line, even for the styles that wrap.
  if (style & SS_ENDELLIPSIS) format |= DT_END_ELLIPSIS | DT_SINGLELINE;
  return format;
}

// Icons are placed as squares of SM_CXICON: with SS_CENTERIMAGE, a 32-pixel icon in a 100x60
// client goes to (34, 14); otherwise it goes to the top-left corner. Bitmaps are centred the same
// way by their own size.
void DrawImage(HDC dc, const RECT& client, const StaticState& s, LONG_PTR style) {
  if (!s.image) return;
  const bool centre = (style & SS_CENTERIMAGE) != 0;
  if (s.imageType == IMAGE_ICON || s.imageType == IMAGE_CURSOR) {
    const int size = GetSystemMetrics(SM_CXICON);
    const int x = centre ? (client.right - size) / 2 : 0, y = centre ? (client.bottom - size) / 2 : 0;
    DrawIconEx(dc, x, y, static_cast<HICON>(s.image), 0, 0, 0, nullptr, DI_NORMAL);
    return;
  }
  BITMAP bm{};
  // A handle GetObjectW can't describe draws nothing.
  if (!GetObjectW(s.image, sizeof bm, &bm)) return;
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, s.image);
  const int x = centre ? (client.right - bm.bmWidth) / 2 : 0, y = centre ? (client.bottom - bm.bmHeight) / 2 : 0;
  BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, source, 0, 0, SRCCOPY);
  // The bitmap is deselected before the memory DC is deleted, since a bitmap can be selected into
  // only one DC at a time.
  SelectObject(source, old);
  DeleteDC(source);
}

// The six rectangle and frame styles and the system colour each one paints. For a frame only the
// border takes the colour; its inside takes the parent's brush.
struct Shade {
  UINT kind;
  int colour;
  bool frame;
};
constexpr Shade kShades[] = {
    {SS_BLACKRECT, COLOR_WINDOWFRAME, false}, {SS_GRAYRECT, COLOR_GRAYTEXT, false},
    {SS_WHITERECT, COLOR_WINDOW, false},      {SS_BLACKFRAME, COLOR_WINDOWFRAME, true},
    {SS_GRAYFRAME, COLOR_GRAYTEXT, true},     {SS_WHITEFRAME, COLOR_WINDOW, true},
};

void Paint(HWND hwnd, StaticState& s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  RECT client;
  GetClientRect(hwnd, &client);
  const LONG_PTR style = GetWindowLongW(hwnd, GWL_STYLE);
  const UINT kind = static_cast<UINT>(style & SS_TYPEMASK);
  // Saved so that whatever ParentColours and the disabled-text branch select into the DC is undone
  // before EndPaint.
  const int saved = SaveDC(dc);
  // An owner-drawn static draws nothing itself. The parent gets one WM_DRAWITEM covering the whole
  // client, with ODS_DISABLED when the window is disabled.
  if (kind == SS_OWNERDRAW) {
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_STATIC;
    item.CtlID = static_cast<UINT>(GetWindowLongW(hwnd, GWL_ID));
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED;
    item.hwndItem = hwnd;
    item.hDC = dc;
    item.rcItem = client;
    if (HWND parent = GetParent(hwnd)) SendMessageW(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
  } else if (auto shade = std::find_if(std::begin(kShades), std::end(kShades), [&](const Shade& x) { return x.kind == kind; });
             shade != std::end(kShades)) {
    if (shade->frame) {
      FillRect(dc, &client, ParentColours(hwnd, dc, s.font, WM_CTLCOLORSTATIC));
      Frame(dc, client, GetSysColor(shade->colour));
    } else {
      // Solid rectangles use only the system colour; the parent is not asked through
      // WM_CTLCOLORSTATIC.
      Fill(dc, client, GetSysColor(shade->colour));
    }
  } else {
    // Text and image statics first clear the whole client with the parent's brush, so
    // WM_ERASEBKGND has nothing left to do.
    HBRUSH brush = ParentColours(hwnd, dc, s.font, WM_CTLCOLORSTATIC);
    FillRect(dc, &client, brush);
    if (kind == SS_ICON || kind == SS_BITMAP) {
      DrawImage(dc, client, s, style);
    } else {
      std::u16string text = WindowText(hwnd);
      if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
      // Transparent mode keeps the brush just painted behind the glyphs.
      SetBkMode(dc, TRANSPARENT);
      DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &client, TextFormat(style));
    }
    // The sunken frame is drawn last, over the image or text.
    if (style & SS_SUNKEN) Frame(dc, client, GetSysColor(COLOR_BTNSHADOW));
  }
  RestoreDC(dc, saved);
  EndPaint(hwnd, &ps);
}

// Swaps the shown image and returns the old handle to the caller; the static does not free it
// here. The type is stored as given, so STM_GETIMAGE must later ask for that same type to get the
// handle back.
HANDLE SetImage(HWND hwnd, StaticState& s, UINT type, HANDLE image) {
  HANDLE previous = s.image;
  s.image = image;
  s.imageType = type;
  InvalidateRect(hwnd, nullptr, TRUE);
  return previous;
}

}  // namespace

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto state = StateOrMake<StaticState>(hwnd);
  if (!state) return DefWindowProcW(hwnd, message, wParam, lParam);
  StaticState& s = *state;
  switch (message) {
    case WM_CREATE:
      // WM_CREATE comes before the first paint, so a template's image is in place when the static
      // first appears.
      LoadTemplateImage(hwnd, s, *reinterpret_cast<CREATESTRUCTW*>(lParam));
      return 0;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_SETFONT:
      s.font = reinterpret_cast<HFONT>(wParam);
      // A non-zero low word of lParam asks for an immediate repaint with the new font.
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s.font);
    case STM_SETIMAGE:
      return reinterpret_cast<LRESULT>(SetImage(hwnd, s, static_cast<UINT>(wParam), reinterpret_cast<HANDLE>(lParam)));
    case STM_GETIMAGE:
      return static_cast<UINT>(wParam) == s.imageType ? reinterpret_cast<LRESULT>(s.image) : 0;
    case STM_SETICON:
      return reinterpret_cast<LRESULT>(SetImage(hwnd, s, IMAGE_ICON, reinterpret_cast<HANDLE>(wParam)));
    case STM_GETICON:
      return s.imageType == IMAGE_ICON ? reinterpret_cast<LRESULT>(s.image) : 0;
    case WM_LBUTTONDOWN:
      if (GetWindowLongW(hwnd, GWL_STYLE) & SS_NOTIFY) NotifyCommand(hwnd, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (GetWindowLongW(hwnd, GWL_STYLE) & SS_NOTIFY) NotifyCommand(hwnd, STN_DBLCLK);
      return 0;
    case WM_ENABLE:
      // The repaint happens whether or not the parent is told, because disabled text is painted
      // grey.
      if (GetWindowLongW(hwnd, GWL_STYLE) & SS_NOTIFY) NotifyCommand(hwnd, wParam ? STN_ENABLE : STN_DISABLE);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETTEXT: {
      // The default procedure stores the text first, so the repaint draws the new text.
      LRESULT r = DefWindowProcW(hwnd, message, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return r;
    }
    case WM_SIZE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint(hwnd, s);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace zb::wm
