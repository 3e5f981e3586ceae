// MessageBoxW: a scripted answer that is one of the box's buttons returns at once; otherwise a
// real window of our own drawing (caption bar, icon mark, word-wrapped text, a row of buttons)
// runs its own modal loop with the owner disabled, until a button is tapped or Enter (the default
// button) or Escape (Cancel, where there is one) is pressed; a turn of the screen lays the box out
// again in the middle of the new one. Either way a test's program records it.
#include <winuser_display.h>

#include <algorithm>
#include <memory>

#include "gwes/drawing/gdi_host.h"
#include "gwes/screen/gdi_screen.h"
#include "gwes/dialogs/message_box.h"
#include "gwes/dialogs/message_box_record.h"
#include "coredll/sync/held_sections.h"
#include "gwes/messages/modal_end.h"
#include "gwes/windows/wm_session.h"

namespace {

struct Button {
  int answer;
  const char16_t* label;
};

struct Kind {
  UINT type;
  Button buttons[3];
  int cancel;  // what Escape and closing answer, 0 when the box has no way out but a button
};

constexpr Kind kKinds[] = {
    {MB_OK, {{IDOK, u"OK"}}, IDOK},
    {MB_OKCANCEL, {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}}, IDCANCEL},
    {MB_ABORTRETRYIGNORE, {{IDABORT, u"Abort"}, {IDRETRY, u"Retry"}, {IDIGNORE, u"Ignore"}}, 0},
    {MB_YESNOCANCEL, {{IDYES, u"Yes"}, {IDNO, u"No"}, {IDCANCEL, u"Cancel"}}, IDCANCEL},
    {MB_YESNO, {{IDYES, u"Yes"}, {IDNO, u"No"}}, 0},
    {MB_RETRYCANCEL, {{IDRETRY, u"Retry"}, {IDCANCEL, u"Cancel"}}, IDCANCEL},
};

struct IconMark {
  UINT icon;
  const char16_t* mark;
  COLORREF colour;
};
constexpr IconMark kIcons[] = {
    {MB_ICONHAND, u"X", RGB(192, 0, 0)},
    {MB_ICONQUESTION, u"?", RGB(0, 0, 160)},
    {MB_ICONEXCLAMATION, u"!", RGB(192, 128, 0)},
    {MB_ICONASTERISK, u"i", RGB(0, 0, 160)},
};

// The box's measures in pixels at 96 dpi; a screen of more pixels per inch gets them in
// proportion, as it gets its fonts.
struct Sizes {
  int caption = 20, margin = 8, buttonW = 60, buttonH = 22, gap = 6, iconW = 24, widest = 224;
};
const char16_t kClass[] = u"ZbMessageBox";
// The text wraps at spaces, and a word longer than a line (an address, a path) wraps where the
// line is full rather than running out of the box.
constexpr UINT kTextFormat = DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX;

struct Box {
  const Kind* kind;
  const IconMark* icon = nullptr;
  std::u16string text, caption;
  UINT type = 0;
  int defaultButton = 0;
  int answer = 0;
  Sizes s;
  int width = 0, height = 0, textHeight = 0;
  RECT buttons[3]{};
  int count = 0;
};

const Kind& KindOf(UINT type) {
  for (const Kind& k : kKinds) {
    if (k.type == (type & MB_TYPEMASK)) return k;
  }
  return kKinds[0];
}

int ButtonCount(const Kind& kind) {
  int count = 0;
  while (count < 3 && kind.buttons[count].label) ++count;
  return count;
}

void Shrink(RECT& r) {
  r.left += 1;
  r.top += 1;
  r.right -= 1;
  r.bottom -= 1;
}

void Fill(HDC hdc, RECT r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(hdc, &r, brush);
  DeleteObject(brush);
}

void Paint(HWND hwnd, const Box& box) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  if (!hdc) return;
  Fill(hdc, RECT{0, 0, box.width, box.height}, RGB(0, 0, 0));
  Fill(hdc, RECT{1, 1, box.width - 1, box.height - 1}, RGB(255, 255, 255));
  Fill(hdc, RECT{1, 1, box.width - 1, box.s.caption}, GetSysColor(COLOR_ACTIVECAPTION));
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(COLOR_CAPTIONTEXT));
  RECT caption{box.s.margin, 1, box.width - box.s.margin, box.s.caption};
  DrawTextW(hdc, box.caption.c_str(), -1, &caption, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  int textLeft = box.s.margin;
  if (box.icon) {
    SetTextColor(hdc, box.icon->colour);
    RECT mark{box.s.margin, box.s.caption + box.s.margin, box.s.margin + box.s.iconW, box.s.caption + box.s.margin + box.s.iconW};
    DrawTextW(hdc, box.icon->mark, -1, &mark, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    textLeft += box.s.iconW + box.s.gap;
  }
  SetTextColor(hdc, RGB(0, 0, 0));
  RECT text{textLeft, box.s.caption + box.s.margin, box.width - box.s.margin, box.s.caption + box.s.margin + box.textHeight};
  DrawTextW(hdc, box.text.c_str(), -1, &text, kTextFormat);
  for (int i = 0; i < box.count; ++i) {
    RECT b = box.buttons[i];
    Fill(hdc, b, RGB(0, 0, 0));
    Shrink(b);
    Fill(hdc, b, i == box.defaultButton ? RGB(224, 224, 224) : GetSysColor(COLOR_BTNFACE));
    DrawTextW(hdc, box.kind->buttons[i].label, -1, &b, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  }
  EndPaint(hwnd, &ps);
}

// Measures the box for the screen as it is now: as wide as it may be, and wider, up to the
// screen's width, when a long text would make it taller than the screen; never taller than it.
void Lay(Box& box) {
  zb::gdi::ScreenMode mode = zb::gdi::CurrentScreenMode();
  const int dpi = std::max(96, zb::gdi::ScreenDpi());
  box.s = Sizes{};
  for (int* size : {&box.s.caption, &box.s.margin, &box.s.buttonW, &box.s.buttonH, &box.s.gap, &box.s.iconW, &box.s.widest})
    *size = *size * dpi / 96;
  int lineHeight = 1;
  for (const int width : {std::min(mode.width - 2 * box.s.margin, box.s.widest), mode.width - 2 * box.s.margin}) {
    box.width = width;
    const int textWidth = box.width - 2 * box.s.margin - (box.icon ? box.s.iconW + box.s.gap : 0);
    RECT measure{0, 0, textWidth, 0};
    HDC hdc = GetDC(nullptr);
    DrawTextW(hdc, box.text.c_str(), -1, &measure, DT_CALCRECT | kTextFormat);
    TEXTMETRICW metrics{};
    if (GetTextMetricsW(hdc, &metrics) && metrics.tmHeight > 0) lineHeight = metrics.tmHeight;
    ReleaseDC(nullptr, hdc);
    box.textHeight = std::max<int>(measure.bottom - measure.top, box.icon ? box.s.iconW : 0);
    box.height = box.s.caption + box.s.margin + box.textHeight + box.s.margin + box.s.buttonH + box.s.margin;
    if (box.height <= mode.height) break;
  }
  // Even the screen's width leaves it too tall: the text is cut at the box's foot, so the buttons
  // stay on the screen to be tapped. It is cut between two lines: a line's top half would be
  // unreadable, and looks like part of the box gone.
  if (box.height > mode.height) {
    const int room = std::max(0, box.textHeight - (box.height - mode.height));
    box.textHeight = room / lineHeight * lineHeight;
    box.height = box.s.caption + box.s.margin + box.textHeight + box.s.margin + box.s.buttonH + box.s.margin;
  }
  box.count = ButtonCount(*box.kind);
  const int row = box.count * box.s.buttonW + (box.count - 1) * box.s.gap;
  int x = (box.width - row) / 2;
  const int y = box.height - box.s.margin - box.s.buttonH;
  for (int i = 0; i < box.count; ++i, x += box.s.buttonW + box.s.gap) box.buttons[i] = RECT{x, y, x + box.s.buttonW, y + box.s.buttonH};
}

// Where the laid box stands: in the middle of the screen as it is now, its top on the screen.
POINT Middle(const Box& box) {
  const zb::gdi::ScreenMode mode = zb::gdi::CurrentScreenMode();
  return POINT{std::max((mode.width - box.width) / 2, 0), std::max((mode.height - box.height) / 2, 0)};
}

// The answer of a box the program's Exit closes: its way out, else No, else its only button.
int Refusal(const Box& box) {
  if (box.kind->cancel) return box.kind->cancel;
  for (int i = 0; i < box.count; ++i)
    if (box.kind->buttons[i].answer == IDNO) return IDNO;
  return box.kind->buttons[box.defaultButton].answer;
}

LRESULT CALLBACK BoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* box = reinterpret_cast<Box*>(GetWindowLongW(hwnd, GWL_USERDATA));
  if (message == WM_CREATE) {
    box = static_cast<Box*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongW(hwnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(box));
    return 0;
  }
  if (!box) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_PAINT:
      Paint(hwnd, *box);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_LBUTTONUP: {
      POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
      for (int i = 0; i < box->count; ++i) {
        if (PtInRect(&box->buttons[i], p)) box->answer = box->kind->buttons[i].answer;
      }
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_RETURN) box->answer = box->kind->buttons[box->defaultButton].answer;
      if (wParam == VK_ESCAPE && box->kind->cancel) box->answer = box->kind->cancel;
      return 0;
    case WM_CLOSE:
      // A box with no way out is closed by none but its own thread, as its owner's program ends
      // a dialog of its own: with the answer it gives at the program's Exit.
      if (box->kind->cancel) {
        box->answer = box->kind->cancel;
      } else if (InSendMessageEx(nullptr) == ISMEX_NOSEND && GetMessageSource() != MSGSRC_SOFTWARE_POST) {
        box->answer = Refusal(*box);
      }
      return 0;
    case WM_SETTINGCHANGE:
      // The screen turned: the box is laid out for the new one and stands in its middle again.
      if (wParam == SETTINGCHANGE_RESET) {
        Lay(*box);
        const POINT at = Middle(*box);
        SetWindowPos(hwnd, nullptr, at.x, at.y, box->width, box->height, SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

void RegisterBoxClass() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = BoxProc;
  wc.lpszClassName = kClass;
  WNDCLASSW existing;
  if (!GetClassInfoW(nullptr, kClass, &existing)) RegisterClassW(&wc);
}

int RunBox(HWND owner, Box& box) {
  RegisterBoxClass();
  Lay(box);
  const POINT at = Middle(box);
  // The owner is out of reach before the box exists, so whoever finds the box finds it modal.
  const bool disabled = owner && EnableWindow(owner, FALSE) == FALSE;
  HWND hwnd = CreateWindowExW(WS_EX_TOPMOST, kClass, box.caption.c_str(), WS_POPUP, at.x, at.y, box.width, box.height, owner, nullptr, nullptr, &box);
  if (!hwnd) {
    if (disabled) EnableWindow(owner, TRUE);
    zb::wm::RecordShown(box.caption, box.text, box.type, 0);
    return 0;
  }
  ShowWindow(hwnd, SW_SHOW);
  MSG msg;
  bool quit = false;
  int quitCode = 0;
  const zb::wm::ModalLoop modal(hwnd, "message box");
  while (!box.answer && IsWindow(hwnd) && !zb::wm::ModalLoopsEnding()) {
    BOOL r = GetMessageW(&msg, nullptr, 0, 0);
    if (r <= 0) {
      quit = r == 0;
      quitCode = static_cast<int>(msg.wParam);
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (!box.answer && zb::wm::ModalLoopsEnding()) box.answer = Refusal(box);
  if (!box.answer) box.answer = box.kind->cancel ? box.kind->cancel : box.kind->buttons[box.defaultButton].answer;
  // Recorded while the box still shows, so whoever sees it gone finds what it said.
  zb::wm::RecordShown(box.caption, box.text, box.type, box.answer);
  if (disabled) EnableWindow(owner, TRUE);
  if (IsWindow(hwnd)) DestroyWindow(hwnd);
  if (quit) PostQuitMessage(quitCode);  // the loop that called us still has to see it
  return box.answer;
}

}  // namespace

namespace zb::wm {

bool MessageBoxButton(HWND hwnd, int answer, POINT* screen) {
  auto* box = reinterpret_cast<Box*>(GetWindowLongW(hwnd, GWL_USERDATA));
  if (!box || !screen || !LocalWindow(hwnd)) return false;
  for (int i = 0; i < box->count; ++i) {
    if (box->kind->buttons[i].answer != answer) continue;
    RECT r;
    GetWindowRect(hwnd, &r);
    *screen = POINT{r.left + (box->buttons[i].left + box->buttons[i].right) / 2,
                    r.top + (box->buttons[i].top + box->buttons[i].bottom) / 2};
    return true;
  }
  return false;
}

}  // namespace zb::wm

extern "C" int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  std::u16string captionText = caption ? caption : u"Error";
  std::u16string body = text ? text : u"";
  const Kind& kind = KindOf(type);
  const int count = ButtonCount(kind);
  int buttons[3] = {};
  for (int i = 0; i < count; ++i) buttons[i] = kind.buttons[i].answer;
  int answer = 0;
  // A box answered in advance is still a box the user would look at; an answer it has no button
  // for is none of its answers, and the box shows.
  if (zb::wm::TakeScriptedAnswer(captionText, std::span<const int>(buttons, static_cast<size_t>(count)), &answer)) {
    zb::sync::CheckModalEntry("message box");
    zb::wm::RecordShown(captionText, body, type, answer);
    return answer;
  }
  Box box;
  box.type = type;
  box.kind = &kind;
  for (const IconMark& icon : kIcons) {
    if (icon.icon == (type & MB_ICONMASK)) box.icon = &icon;
  }
  box.text = body;
  box.caption = captionText;
  box.defaultButton = std::min<int>(static_cast<int>((type & MB_DEFMASK) >> 8), count - 1);
  return RunBox(IsWindow(owner) ? owner : nullptr, box);
}
