// The "BUTTON" class: push and default push buttons, check boxes (two- and three-state), radio
// buttons, group boxes and owner-drawn buttons. A tap (press and release inside) or the space
// key clicks; a click of an automatic kind changes its check first, then BN_CLICKED goes to the
// parent. Drawn flat: a black frame on white, inverted while pushed.
#include <algorithm>

#include "gwes/windows/control_state.h"
#include "gwes/controls/ctl_common.h"
#include "gwes/controls/ctl_procs.h"

namespace zb::wm {
namespace {

// Per-button state, one per window. The font and image handles are only stored, returned and drawn
// here; nothing in this code deletes them.
struct ButtonState {
  HFONT font = nullptr;
  UINT check = BST_UNCHECKED;
  bool pushed = false;   // drawn pushed in (BST_PUSHED)
  bool focused = false;  // BST_FOCUS
  // Set by a stylus press and cleared by the release or by losing capture. While it is set,
  // `pushed` follows whether the stylus is over the client area.
  bool tracking = false; // the stylus went down on it and has not come up
  bool spaceDown = false;
  HANDLE image = nullptr;
};

// The kind is read from the style on every call, so a BM_SETSTYLE takes effect at the next
// message.
UINT TypeOf(HWND hwnd) { return static_cast<UINT>(GetWindowLongW(hwnd, GWL_STYLE) & BS_TYPEMASK); }

bool IsCheckKind(UINT type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE ||
         type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}
bool IsRadio(UINT type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

void Redraw(HWND hwnd) { InvalidateRect(hwnd, nullptr, TRUE); }

void SetCheck(HWND hwnd, ButtonState& b, UINT check) {
  const UINT type = TypeOf(hwnd);
  if (!IsCheckKind(type)) return;
  // Only three-state kinds keep BST_INDETERMINATE, and any value above it also becomes checked.
  // For example, BM_SETCHECK with 7 on a check box stores BST_CHECKED.
  if (type != BS_3STATE && type != BS_AUTO3STATE && check == BST_INDETERMINATE) check = BST_CHECKED;
  if (check > BST_INDETERMINATE) check = BST_CHECKED;
  // When the check does not change, there is no redraw and no style change.
  if (b.check == check) return;
  b.check = check;
  // A checked radio button is where the tab key enters its group.
  if (type == BS_AUTORADIOBUTTON) {
    // For radio kinds the check is already 0 or 1 here, so a nonzero check means checked.
    LONG_PTR style = GetWindowLongW(hwnd, GWL_STYLE);
    SetWindowLongW(hwnd, GWL_STYLE, check ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP));
  }
  Redraw(hwnd);
}

// Unchecks the other automatic radio buttons of the group `hwnd` belongs to.
void UncheckGroupMates(HWND hwnd) {
  // A button without a parent has no group to clear.
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  // The walk goes forward through the group and stops on a null handle or on returning to `hwnd`.
  // So each mate is reached once, and this button is never unchecked.
  for (HWND other = GetNextDlgGroupItem(parent, hwnd, FALSE); other && other != hwnd;
       other = GetNextDlgGroupItem(parent, other, FALSE)) {
    // Only mates that answer DLGC_RADIOBUTTON are cleared, so push buttons and check boxes sharing
    // the group keep their state.
    if (SendMessageW(other, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) SendMessageW(other, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

// An automatic kind changes its check before BN_CLICKED, so a parent that reads BM_GETCHECK on the
// notification sees the new state. Manual kinds only notify.
void Click(HWND hwnd, ButtonState& b) {
  switch (TypeOf(hwnd)) {
    case BS_AUTOCHECKBOX:
      SetCheck(hwnd, b, b.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
      break;
    case BS_AUTO3STATE:
      // Cycles unchecked (0), checked (1), indeterminate (2), then back to unchecked.
      SetCheck(hwnd, b, (b.check + 1) % 3);
      break;
    case BS_AUTORADIOBUTTON:
      // This button is checked first. The group walk skips it, so clearing the mates afterwards
      // cannot undo its own check.
      SetCheck(hwnd, b, BST_CHECKED);
      UncheckGroupMates(hwnd);
      break;
    default:
      break;
  }
  NotifyCommand(hwnd, BN_CLICKED);
}

// The dialog manager reads this to tell default push buttons, ordinary push buttons and radio
// buttons apart, and it treats group boxes as static text.
UINT DialogCode(UINT type) {
  switch (type) {
    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_PUSHBUTTON:
    case BS_PUSHBOX: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX: return DLGC_STATIC;
    default: return DLGC_BUTTON;
  }
}

// The text's place in `area`, from the alignment bits (push buttons centre by default).
UINT TextFormat(LONG_PTR style, bool push) {
  // With DT_NOPREFIX an ampersand is drawn as itself. Multiline styles wrap; all others stay on
  // one line, centred vertically.
  UINT format = DT_NOPREFIX;
  format |= (style & BS_MULTILINE) ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER);
  // BS_CENTER is both alignment bits. Masking with it gives left, right, centre, or neither; with
  // neither bit, push buttons centre their text and the others align left.
  switch (style & BS_CENTER) {
    case BS_LEFT: format |= DT_LEFT; break;
    case BS_RIGHT: format |= DT_RIGHT; break;
    case BS_CENTER: format |= DT_CENTER; break;
    default: format |= push ? DT_CENTER : DT_LEFT; break;
  }
  return format;
}

void DrawImage(HDC dc, const RECT& area, LONG_PTR style, HANDLE image) {
  if (style & BS_ICON) {
    // The icon is square: no larger than the system icon size or the shorter side of `area`, and
    // centred. For example, a 20×40 area with 32-pixel icons gives a size of 20.
    const int size = std::min<int>(GetSystemMetrics(SM_CXICON), std::min(area.right - area.left, area.bottom - area.top));
    DrawIconEx(dc, (area.left + area.right - size) / 2, (area.top + area.bottom - size) / 2,
               static_cast<HICON>(image), size, size, 0, nullptr, DI_NORMAL);
    return;
  }
  BITMAP bm{};
  // A handle that GetObjectW cannot read as a bitmap draws nothing.
  if (!GetObjectW(image, sizeof bm, &bm)) return;
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, image);
  BitBlt(dc, (area.left + area.right - bm.bmWidth) / 2, (area.top + area.bottom - bm.bmHeight) / 2, bm.bmWidth,
         bm.bmHeight, source, 0, 0, SRCCOPY);
  // The previous object is selected back before DeleteDC, so the button's bitmap is not left
  // selected in a deleted DC.
  SelectObject(source, old);
  DeleteDC(source);
}

void PaintOwnerDrawn(HWND hwnd, HDC dc, const RECT& client, const ButtonState& b) {
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_BUTTON;
  item.CtlID = static_cast<UINT>(GetWindowLongW(hwnd, GWL_ID));
  item.itemAction = ODA_DRAWENTIRE;
  // The parent draws the whole button from these flags: pushed, focused and disabled.
  item.itemState = (b.pushed ? ODS_SELECTED : 0) | (b.focused ? ODS_FOCUS : 0) | (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
  item.hwndItem = hwnd;
  item.hDC = dc;
  item.rcItem = client;
  // Without a parent nothing is painted at all, because WM_ERASEBKGND skips erasing as well.
  if (HWND parent = GetParent(hwnd)) SendMessageW(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
}

void PaintPush(HWND hwnd, HDC dc, const RECT& client, const ButtonState& b, LONG_PTR style) {
  HBRUSH background = ParentColours(hwnd, dc, b.font, WM_CTLCOLORBTN);
  FillRect(dc, &client, background);
  const bool enabled = IsWindowEnabled(hwnd);
  const COLORREF ink = enabled ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT);
  RECT face = client;
  // The face is the window colour, or the highlight colour while pushed. The frame uses the text
  // colour, or grey when disabled.
  Fill(dc, face, b.pushed ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_WINDOW));
  Frame(dc, face, ink);
  // A default push button gets a second frame one pixel inside the first.
  if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
    InflateRect(&face, -1, -1);
    Frame(dc, face, ink);
  }
  // Content sits 2 pixels inside the innermost frame, which is 3 pixels from the edge for a
  // default button.
  InflateRect(&face, -2, -2);
  // An image is drawn only when the style asks for one and a handle has been set; otherwise the
  // window text is drawn.
  if ((style & (BS_ICON | BS_BITMAP)) && b.image) {
    DrawImage(dc, face, style, b.image);
  } else {
    std::u16string text = WindowText(hwnd);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, b.pushed ? GetSysColor(COLOR_HIGHLIGHTTEXT) : ink);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &face, TextFormat(style, true));
  }
  // The focus rectangle goes one pixel inside the content area.
  if (b.focused) {
    InflateRect(&face, -1, -1);
    DrawFocusRect(dc, &face);
  }
}

void PaintCheck(HWND hwnd, HDC dc, const RECT& client, const ButtonState& b, LONG_PTR style, UINT type) {
  HBRUSH background = ParentColours(hwnd, dc, b.font, WM_CTLCOLORSTATIC);
  FillRect(dc, &client, background);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  // The box side is the larger of Scaled(12) and the font height less 2, but never taller than the
  // client area. For example, a tmHeight of 16 gives 14, and a 10-pixel-high client cuts it to 10.
  const int box = std::min<int>(std::max<int>(Scaled(12), tm.tmHeight - 2), client.bottom - client.top);
  const bool leftText = (style & BS_LEFTTEXT) != 0;
  const int boxLeft = leftText ? client.right - box : client.left;
  RECT boxRect{boxLeft, (client.top + client.bottom - box) / 2, boxLeft + box, (client.top + client.bottom - box) / 2 + box};
  UINT state = IsRadio(type) ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
  // Indeterminate is nonzero, so it draws the checked mark first; the grey fill below then covers
  // the inside of the box.
  if (b.check) state |= DFCS_CHECKED;
  if (b.pushed) state |= DFCS_PUSHED;
  if (!IsWindowEnabled(hwnd)) state |= DFCS_INACTIVE;
  DrawFrameControl(dc, &boxRect, DFC_BUTTON, state | DFCS_FLAT);
  if (b.check == BST_INDETERMINATE) {
    RECT inner = boxRect;
    InflateRect(&inner, -3, -3);
    Fill(dc, inner, GetSysColor(COLOR_GRAYTEXT));
  }
  const int gap = Scaled(4);
  RECT text = client;
  if (leftText) {
    text.right = boxRect.left - gap;
  } else {
    text.left = boxRect.right + gap;
  }
  std::u16string label = WindowText(hwnd);
  SetBkMode(dc, TRANSPARENT);
  // Enabled text keeps whatever text colour the DC already holds.
  if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &text, TextFormat(style, false));
  if (b.focused && !label.empty()) {
    RECT measure = text;
    // The label is measured so the focus rectangle wraps the text itself rather than the whole
    // text area. It is centred vertically like single-line text and clipped at `text.right`.
    DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &measure, TextFormat(style, false) | DT_CALCRECT);
    const int height = measure.bottom - measure.top;
    RECT focus{text.left - 1, (text.top + text.bottom - height) / 2 - 1,
               std::min<LONG>(text.left + (measure.right - measure.left) + 1, text.right),
               (text.top + text.bottom - height) / 2 + height + 1};
    DrawFocusRect(dc, &focus);
  }
}

void PaintGroup(HWND hwnd, HDC dc, const RECT& client, const ButtonState& b) {
  HBRUSH background = ParentColours(hwnd, dc, b.font, WM_CTLCOLORSTATIC);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  // The frame starts half a text line down, so the label sits across its top edge.
  const int mid = tm.tmHeight / 2;
  Frame(dc, RECT{client.left, client.top + mid, client.right, client.bottom}, GetSysColor(COLOR_WINDOWFRAME));
  std::u16string label = WindowText(hwnd);
  if (label.empty()) return;
  RECT text{client.left + Scaled(6), client.top, client.right - Scaled(6), client.top + tm.tmHeight};
  RECT measure = text;
  DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &measure, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
  // The area behind the label, plus 2 pixels on each side, is filled with the parent's background
  // so the frame line does not run through the text. The fill stops at `text.right`.
  RECT behind{text.left - 2, text.top, std::min<LONG>(measure.right + 2, text.right), text.bottom};
  FillRect(dc, &behind, background);
  SetBkMode(dc, TRANSPARENT);
  DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &text, DT_SINGLELINE | DT_NOPREFIX);
}

void Paint(HWND hwnd, ButtonState& b) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  RECT client;
  GetClientRect(hwnd, &client);
  const LONG_PTR style = GetWindowLongW(hwnd, GWL_STYLE);
  const UINT type = static_cast<UINT>(style & BS_TYPEMASK);
  // SaveDC and RestoreDC undo the colours, background modes and selections the painters leave in
  // the DC.
  const int saved = SaveDC(dc);
  if (type == BS_OWNERDRAW) {
    PaintOwnerDrawn(hwnd, dc, client, b);
  } else if (type == BS_GROUPBOX) {
    PaintGroup(hwnd, dc, client, b);
  } else if (IsCheckKind(type) && !(style & BS_PUSHLIKE)) {
    PaintCheck(hwnd, dc, client, b, style, type);
  } else {
    // A copy is used so the checked look changes only what is drawn, never the stored `pushed`
    // flag.
    ButtonState shown = b;
    if (IsCheckKind(type) && b.check) shown.pushed = true;  // a push-like check stays in while checked
    PaintPush(hwnd, dc, client, shown, style);
  }
  RestoreDC(dc, saved);
  EndPaint(hwnd, &ps);
}

void SetPushed(HWND hwnd, ButtonState& b, bool pushed) {
  if (b.pushed == pushed) return;
  b.pushed = pushed;
  Redraw(hwnd);
  // UpdateWindow paints at once, so the pressed look shows while the stylus is still down.
  UpdateWindow(hwnd);
}

LRESULT Handle(HWND hwnd, ButtonState& b, UINT message, WPARAM wParam, LPARAM lParam) {
  const UINT type = TypeOf(hwnd);
  switch (message) {
    case WM_GETDLGCODE:
      return DialogCode(type);
    case WM_SETFONT:
      b.font = reinterpret_cast<HFONT>(wParam);
      // A nonzero LOWORD of lParam asks for a redraw.
      if (LOWORD(lParam)) Redraw(hwnd);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(b.font);
    case BM_GETCHECK:
      return IsCheckKind(type) ? b.check : 0;
    case BM_SETCHECK:
      SetCheck(hwnd, b, static_cast<UINT>(wParam));
      return 0;
    case BM_GETSTATE:
      // The check value occupies the low bits, with BST_PUSHED and BST_FOCUS ORed in. Non-check
      // kinds report no check.
      return (IsCheckKind(type) ? b.check : 0) | (b.pushed ? BST_PUSHED : 0) | (b.focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
      SetPushed(hwnd, b, wParam != 0);
      return 0;
    case BM_SETSTYLE: {
      LONG_PTR style = GetWindowLongW(hwnd, GWL_STYLE);
      // Only the low 16 bits, the button styles, are replaced; the window style bits above them
      // are kept. For example, 0x50010000 with wParam 1 becomes 0x50010001.
      SetWindowLongW(hwnd, GWL_STYLE, (style & ~0xFFFF) | (wParam & 0xFFFF));
      if (LOWORD(lParam)) Redraw(hwnd);
      return 0;
    }
    case BM_CLICK:
      if (IsWindowEnabled(hwnd)) Click(hwnd, b);
      return 0;
    case BM_SETIMAGE: {
      HANDLE previous = b.image;
      // The previous handle goes back to the caller, and nothing is freed here.
      b.image = reinterpret_cast<HANDLE>(lParam);
      Redraw(hwnd);
      return reinterpret_cast<LRESULT>(previous);
    }
    case BM_GETIMAGE:
      return reinterpret_cast<LRESULT>(b.image);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (type == BS_GROUPBOX) return 0;
      SetFocus(hwnd);
      // Capture makes the release arrive here even when it happens outside the button.
      SetCapture(hwnd);
      b.tracking = true;
      SetPushed(hwnd, b, true);
      return 0;
    case WM_MOUSEMOVE:
      if (b.tracking) {
        RECT client;
        GetClientRect(hwnd, &client);
        // Dragging out unpushes the button and dragging back in pushes it again, so a release
        // outside gives no click.
        SetPushed(hwnd, b, PtInRect(&client, PointOf(lParam)) != FALSE);
      }
      return 0;
    case WM_LBUTTONUP:
      if (b.tracking) {
        b.tracking = false;
        ReleaseCapture();
        // The release point is not tested. `pushed`, as last set by WM_MOUSEMOVE, decides whether
        // this counts as a click.
        const bool inside = b.pushed;
        SetPushed(hwnd, b, false);
        if (inside) Click(hwnd, b);
      }
      return 0;
    case WM_KEYDOWN:
      // Bit 30 is the key's previous state, so auto-repeats do not press again.
      if (wParam == VK_SPACE && !(lParam & (1 << 30)) && type != BS_GROUPBOX) {
        b.spaceDown = true;
        SetPushed(hwnd, b, true);
      }
      return 0;
    case WM_KEYUP:
      // A release counts only when the press was seen here, so a space pressed on another window
      // and released here does not click.
      if (wParam == VK_SPACE && b.spaceDown) {
        b.spaceDown = false;
        SetPushed(hwnd, b, false);
        Click(hwnd, b);
      }
      return 0;
    case WM_SETFOCUS:
      b.focused = true;
      Redraw(hwnd);
      if (GetWindowLongW(hwnd, GWL_STYLE) & BS_NOTIFY) NotifyCommand(hwnd, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      b.focused = false;
      // Losing focus cancels a space press without a click. A stylus press under way keeps its
      // pushed look until its own release.
      b.spaceDown = false;
      if (!b.tracking) b.pushed = false;
      Redraw(hwnd);
      if (GetWindowLongW(hwnd, GWL_STYLE) & BS_NOTIFY) NotifyCommand(hwnd, BN_KILLFOCUS);
      return 0;
    case WM_CAPTURECHANGED:
      // lParam is the new capture window. When another window takes the capture, tracking ends
      // with no click; this button's own release has already cleared `tracking` before
      // ReleaseCapture.
      if (b.tracking && reinterpret_cast<HWND>(lParam) != hwnd) {
        b.tracking = false;
        SetPushed(hwnd, b, false);
      }
      return 0;
    case WM_ENABLE:
      Redraw(hwnd);
      return 0;
    case WM_SETTEXT: {
      // The default procedure stores the text, and only then is the button redrawn with it.
      LRESULT r = DefWindowProcW(hwnd, message, wParam, lParam);
      Redraw(hwnd);
      return r;
    }
    case WM_ERASEBKGND:
      // Returning 1 skips erasing, because every painter covers the client area itself.
      return 1;
    case WM_PAINT:
      Paint(hwnd, b);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

// The class's window procedure. It hands each message to Handle together with the per-window
// ButtonState that WithState provides.
LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return WithState<ButtonState, Handle>(hwnd, message, wParam, lParam);
}

}  // namespace zb::wm
