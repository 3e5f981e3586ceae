// Notification bubbles: SHNotificationAdd keeps a notification (by its class id and number) and,
// unless it goes straight to the tray, shows it as a bubble under the navigation bar: its title,
// its HTML body with links and buttons, and up to two soft keys. A tapped link or button tells
// the sink SHNN_LINKSEL with its target and the bubble goes away (the notification stays, as an
// icon in the tray that shows the bubble again); a soft key sends the sink its command and then
// dismisses, hides or keeps the bubble as its flags say. A bubble with a duration hides by itself
// when the duration is over (SHNN_DISMISS with the timeout flag). While it is shown the bubble
// holds the stylus: a tap anywhere outside it (its own icon on the bar too) only hides it.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "aygshell/bubble_html.h"
#include "aygshell/shell_state.h"
#include "gwes/controls/ctl_common.h"

namespace zb::shell {
namespace {

// kClass is the window class name, registered the first time Show needs it.
constexpr const char16_t* kClass = u"SHNotificationBubble";
// kDurationTimer is the only timer the bubble sets; WM_TIMER ignores any other id.
constexpr UINT_PTR kDurationTimer = 1;
constexpr DWORD kNewFormSize = sizeof(SHNOTIFICATIONDATA);
// A record must reach at least to the end of lParam to be accepted; soft keys are read only from a
// record of the full size.
constexpr DWORD kOldFormSize = offsetof(SHNOTIFICATIONDATA, lParam) + sizeof(LPARAM);

struct SoftKey {
  std::u16string title;
  SOFTKEYCMD command{};
};

// There is one Notification per clsid and id pair. bubble is null while no bubble is shown, and
// pieces are re-parsed from html whenever the html is set.
struct Notification {
  CLSID clsid{};
  DWORD id = 0;
  SHNP priority = SHNP_INFORM;
  DWORD duration = 0;
  HICON icon = nullptr;
  DWORD flags = 0;
  HWND sink = nullptr;
  std::u16string html, title;
  LPARAM lParam = 0;
  SoftKey keys[NOTIF_NUM_SOFTKEYS];
  HWND bubble = nullptr;
  bool dismissing = false;  // a tap began outside the bubble: its end hides it
  std::vector<HtmlPiece> pieces;
};

// Store's lock guards only the list; the fields of a Notification are read and changed outside it.
struct Store {
  std::recursive_mutex lock;
  std::vector<std::shared_ptr<Notification>> all;
};

Store& Notifications() {
  // The store is allocated once and never deleted, so it stays usable during static destruction.
  static Store* store = new Store;
  return *store;
}

// Find compares clsids byte by byte. The shared_ptr it returns keeps the record alive even if it
// is removed from the list meanwhile.
std::shared_ptr<Notification> Find(const CLSID& clsid, DWORD id) {
  Store& s = Notifications();
  std::lock_guard lock(s.lock);
  for (auto& n : s.all)
    if (n->id == id && std::memcmp(&n->clsid, &clsid, sizeof clsid) == 0) return n;
  return nullptr;
}

// OfBubble finds no record for a window once Hide has cleared that record's bubble field.
std::shared_ptr<Notification> OfBubble(HWND bubble) {
  Store& s = Notifications();
  std::lock_guard lock(s.lock);
  for (auto& n : s.all)
    if (n->bubble == bubble) return n;
  return nullptr;
}

// Copy turns a null pointer or a resource-id value (IS_INTRESOURCE) into the empty text instead of
// reading it as a string.
std::u16string Copy(LPCWSTR text) { return text && !IS_INTRESOURCE(text) ? std::u16string(text) : std::u16string(); }

// The bubble's parts, in its client coordinates.
struct Parts {
  RECT title, body, keys;
  std::vector<HtmlBox> boxes;  // offset into `body`
};

// Fonts makes both fonts from the system font, the bold one differing only in weight. They are
// deleted when the object goes out of scope, so each LayOut and Paint makes its own pair.
struct Fonts {
  HFONT plain, bold;
  Fonts() {
    LOGFONTW f{};
    GetObjectW(GetStockObject(SYSTEM_FONT), sizeof f, &f);
    plain = CreateFontIndirectW(&f);
    f.lfWeight = FW_BOLD;
    bold = CreateFontIndirectW(&f);
  }
  ~Fonts() {
    DeleteObject(plain);
    DeleteObject(bold);
  }
};

bool HasKeys(const Notification& n) { return !n.keys[0].title.empty() || !n.keys[1].title.empty(); }

// LayOut stacks the title strip, the body inset by margin on each side and below the strip, then
// the soft-key strip margin below the body, which is 0 high without keys. With strip 20, margin 6,
// a body 40 high and no keys, the body spans 26..66, the keys 72..72, and the height is 73.
Parts LayOut(HWND bubble, const Notification& n, int width, int* height) {
  Parts p;
  const int margin = zb::wm::Scaled(6);
  const int strip = zb::wm::TitleStripHeight();
  p.title = RECT{0, 0, width, strip};
  HDC dc = GetDC(bubble);
  Fonts fonts;
  int bodyHeight = 0;
  // The HTML is measured with the bubble's own DC at the body's width, which is width less a
  // margin on each side.
  p.boxes = LayOutBubbleHtml(dc, fonts.plain, fonts.bold, n.pieces, width - 2 * margin, &bodyHeight);
  ReleaseDC(bubble, dc);
  p.body = RECT{margin, strip + margin, width - margin, strip + margin + bodyHeight};
  const int keys = HasKeys(n) ? MenuBarHeight() : 0;
  p.keys = RECT{0, p.body.bottom + margin, width, p.body.bottom + margin + keys};
  *height = p.keys.bottom + 1;
  return p;
}

RECT KeyRect(const Parts& p, int index) {
  const int mid = (p.keys.left + p.keys.right) / 2;
  // KeyRect gives soft key 0 the left half of the key strip and soft key 1 the right half.
  return index == 0 ? RECT{p.keys.left, p.keys.top, mid, p.keys.bottom} : RECT{mid, p.keys.top, p.keys.right, p.keys.bottom};
}

void Paint(HWND bubble, const Notification& n) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(bubble, &ps);
  if (!dc) return;
  RECT client;
  GetClientRect(bubble, &client);
  int height = 0;
  // The layout is recomputed on every paint from the current client width, so it always matches
  // what Tap hit-tests.
  const Parts p = LayOut(bubble, n, client.right, &height);
  // The whole client area is filled here because WM_ERASEBKGND erases nothing.
  zb::wm::Fill(dc, client, GetSysColor(COLOR_INFOBK));
  zb::wm::PaintTitleStrip(dc, p.title, n.title, false);
  Fonts fonts;
  SetBkMode(dc, TRANSPARENT);
  for (const HtmlBox& box : p.boxes) {
    const HtmlPiece& piece = n.pieces[box.piece];
    RECT r = box.rect;
    OffsetRect(&r, p.body.left, p.body.top);
    SelectObject(dc, piece.bold ? fonts.bold : fonts.plain);
    switch (piece.kind) {
      case HtmlPiece::Rule:
        zb::wm::Fill(dc, r, GetSysColor(COLOR_GRAYTEXT));
        break;
      case HtmlPiece::Button:
        zb::wm::Frame(dc, r, GetSysColor(COLOR_WINDOWFRAME));
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        DrawTextW(dc, piece.text.c_str(), static_cast<int>(piece.text.size()), &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
        break;
      case HtmlPiece::Link:
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHT));
        DrawTextW(dc, piece.text.c_str(), static_cast<int>(piece.text.size()), &r, DT_SINGLELINE | DT_NOPREFIX);
        zb::wm::Fill(dc, RECT{r.left, r.bottom - 2, r.right, r.bottom - 1}, GetSysColor(COLOR_HIGHLIGHT));
        break;
      default:
        SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
        // Plain text boxes hold word slices of their piece (start and length from LayFlow), so
        // only that slice is drawn.
        DrawTextW(dc, piece.text.c_str() + box.start, static_cast<int>(box.length), &r, DT_SINGLELINE | DT_NOPREFIX);
        break;
    }
  }
  if (HasKeys(n)) {
    SelectObject(dc, fonts.plain);
    zb::wm::Fill(dc, p.keys, GetSysColor(COLOR_BTNFACE));
    for (int k = 0; k < NOTIF_NUM_SOFTKEYS; ++k) {
      RECT r = KeyRect(p, k);
      // A disabled key is drawn gray, and Tap ignores it.
      const bool disabled = n.keys[k].command.grfFlags & NOTIF_SOFTKEY_FLAGS_DISABLED;
      SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
      DrawTextW(dc, n.keys[k].title.c_str(), static_cast<int>(n.keys[k].title.size()), &r,
                DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    }
  }
  zb::wm::Frame(dc, client, GetSysColor(COLOR_WINDOWFRAME));
  EndPaint(bubble, &ps);
}

// Tell sends synchronously, so answer holds the sink's dwReturn once it returns. The link is set
// only for SHNN_LINKSEL, and fTimeout only when there is no link.
void Tell(const Notification& n, HWND bubble, UINT code, const std::u16string* link, BOOL timeout, DWORD* answer) {
  if (!n.sink) return;
  NMSHN m{};
  m.hdr.hwndFrom = bubble;
  m.hdr.idFrom = n.id;
  m.hdr.code = code;
  m.lParam = n.lParam;
  if (link) {
    m.pszLink = link->c_str();
  } else {
    m.fTimeout = timeout;
  }
  SendMessageW(n.sink, WM_NOTIFY, n.id, reinterpret_cast<LPARAM>(&m));
  if (answer) *answer = m.dwReturn;
}

void Hide(const std::shared_ptr<Notification>& n, bool timeout) {
  // The field is cleared first, so a second Hide for the same record, even one made while the sink
  // handles SHNN_DISMISS, finds no bubble and does nothing.
  HWND bubble = std::exchange(n->bubble, nullptr);
  if (!bubble) return;
  if (GetCapture() == bubble) ReleaseCapture();
  DestroyWindow(bubble);
  // SHNN_DISMISS is sent after the window is destroyed, so hwndFrom carries the old handle.
  Tell(*n, bubble, SHNN_DISMISS, nullptr, timeout ? TRUE : FALSE, nullptr);
  RefreshNavigationBar();
}

// Remove hides the bubble (the sink hears SHNN_DISMISS) and then drops the record from the list;
// shared_ptrs held elsewhere keep it alive until they go.
void Remove(const std::shared_ptr<Notification>& n) {
  Hide(n, false);
  Store& s = Notifications();
  std::lock_guard lock(s.lock);
  s.all.erase(std::remove(s.all.begin(), s.all.end(), n), s.all.end());
}

// Tap checks links and buttons first, then the soft keys, against the same layout Paint draws.
void Tap(HWND bubble, POINT at) {
  auto n = OfBubble(bubble);
  if (!n) return;
  RECT client;
  GetClientRect(bubble, &client);
  int height = 0;
  const Parts p = LayOut(bubble, *n, client.right, &height);
  for (const HtmlBox& box : p.boxes) {
    RECT r = box.rect;
    OffsetRect(&r, p.body.left, p.body.top);
    const HtmlPiece& piece = n->pieces[box.piece];
    if ((piece.kind == HtmlPiece::Link || piece.kind == HtmlPiece::Button) && PtInRect(&r, at)) {
      // The target is copied so it stays valid if the record's pieces are replaced while the sink
      // handles the message.
      const std::u16string target = piece.target;
      DWORD answer = 0;
      Tell(*n, bubble, SHNN_LINKSEL, &target, FALSE, &answer);
      Hide(n, false);
      return;
    }
  }
  if (!HasKeys(*n)) return;
  for (int k = 0; k < NOTIF_NUM_SOFTKEYS; ++k) {
    const RECT r = KeyRect(p, k);
    // The key is copied for the same reason: its flags are still read after the command is posted.
    const SoftKey key = n->keys[k];
    if (!PtInRect(&r, at) || key.title.empty() || (key.command.grfFlags & NOTIF_SOFTKEY_FLAGS_DISABLED)) continue;
    // The command is posted rather than sent, so the sink receives it after the bubble has been
    // hidden or removed below.
    if (n->sink) PostMessageW(n->sink, WM_COMMAND, key.command.wpCmd, 0);
    // STAYOPEN wins over HIDE. A key with neither flag removes the notification entirely, tray
    // icon included.
    if (key.command.grfFlags & NOTIF_SOFTKEY_FLAGS_STAYOPEN) return;
    if (key.command.grfFlags & NOTIF_SOFTKEY_FLAGS_HIDE) {
      Hide(n, false);
    } else {
      Remove(n);
    }
    return;
  }
}

LRESULT CALLBACK BubbleProc(HWND bubble, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Returning nonzero leaves the background to Paint, which fills the whole client area.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
      if (auto n = OfBubble(bubble)) {
        Paint(bubble, *n);
      } else {
        // With no record, the window is validated so WM_PAINT does not keep arriving.
        ValidateRect(bubble, nullptr);
      }
      return 0;
    case WM_LBUTTONDOWN:
      if (auto n = OfBubble(bubble)) {
        RECT client;
        GetClientRect(bubble, &client);
        const POINT at = zb::wm::PointOf(lParam);
        // With the capture set, presses outside the bubble arrive here too, in client coordinates;
        // such a press marks the tap as a dismissal.
        n->dismissing = !PtInRect(&client, at);
      }
      return 0;
    case WM_LBUTTONUP:
      // Whether a tap dismisses is decided at press time: a press inside that is released outside
      // goes to Tap, which hits nothing there.
      if (auto n = OfBubble(bubble); n && n->dismissing) {
        Hide(n, false);  // the whole tap was the bubble's, so nothing beneath it sees half of one
      } else {
        Tap(bubble, zb::wm::PointOf(lParam));
      }
      return 0;
    case WM_TIMER:
      if (wParam == kDurationTimer) {
        // The timer is killed first, so the duration acts once.
        KillTimer(bubble, kDurationTimer);
        if (auto n = OfBubble(bubble)) Hide(n, true);
      }
      return 0;
    default: return DefWindowProcW(bubble, message, wParam, lParam);
  }
}

// Place spans the work area's width less a margin on each side, at its top-left corner. The height
// is capped at two thirds of the work area, and content below the cap is cut off: a 240×268 work
// area with margin 4 gives width 232 and at most 178 high.
void Place(HWND bubble, const Notification& n) {
  const RECT work = WorkArea();
  const int margin = zb::wm::Scaled(4);
  const int width = work.right - work.left - 2 * margin;
  int height = 0;
  LayOut(bubble, n, width, &height);
  height = std::min<int>(height, (work.bottom - work.top) * 2 / 3);
  SetWindowPos(bubble, HWND_TOPMOST, work.left + margin, work.top + margin, width, height, SWP_NOACTIVATE);
}

void Show(const std::shared_ptr<Notification>& n) {
  // The window is created once; showing a bubble that is already there only re-places it, repaints
  // it, retakes the capture and restarts its timer.
  if (!n->bubble) {
    WNDCLASSW klass{};
    if (!GetClassInfoW(nullptr, kClass, &klass)) {
      klass.lpfnWndProc = BubbleProc;
      klass.lpszClassName = kClass;
      RegisterClassW(&klass);
    }
    // WS_EX_NOACTIVATE and SW_SHOWNA keep the focus in the foreground application.
    n->bubble = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kClass, n->title.c_str(), WS_POPUP, 0, 0, 1, 1, nullptr,
                                nullptr, nullptr, nullptr);
    if (!n->bubble) return;
  }
  Place(n->bubble, *n);
  ShowWindow(n->bubble, SW_SHOWNA);
  InvalidateRect(n->bubble, nullptr, TRUE);
  // dismissing is reset so a press from before this showing cannot hide the new bubble.
  n->dismissing = false;
  SetCapture(n->bubble);
  // A duration in seconds that a timer can hold hides the bubble when it is over.
  if (n->duration > 0 && n->duration < 0x7FFFFFFF / 1000) {
    // A duration of 5 sets a 5000 ms timer. A duration of 0, or one of 2147483 or more, kills any
    // running timer, and the bubble then stays until tapped.
    SetTimer(n->bubble, kDurationTimer, n->duration * 1000, nullptr);
  } else {
    KillTimer(n->bubble, kDurationTimer);
  }
  // SHNN_SHOW is sent on every Show, including the re-shows that SHNotificationUpdate causes.
  Tell(*n, n->bubble, SHNN_SHOW, nullptr, FALSE, nullptr);
  RefreshNavigationBar();
}

// Fill changes only the fields that mask names, and it re-parses the HTML into pieces whenever the
// HTML is set.
void Fill(Notification& n, const SHNOTIFICATIONDATA& data, DWORD mask) {
  if (mask & SHNUM_PRIORITY) n.priority = data.npPriority;
  if (mask & SHNUM_DURATION) n.duration = data.csDuration;
  if (mask & SHNUM_ICON) n.icon = data.hicon;
  if (mask & SHNUM_HTML) {
    n.html = Copy(data.pszHTML);
    n.pieces = ParseBubbleHtml(n.html);
  }
  if (mask & SHNUM_TITLE) n.title = Copy(data.pszTitle);
}

// Valid rejects a null record or one shorter than the old form.
bool Valid(const SHNOTIFICATIONDATA* data) { return data && data->cbStruct >= kOldFormSize; }

}  // namespace

// For the navigation bar and the tests: the notifications' icons, a bubble's window, and where a
// link or soft key of a bubble is on the screen.
std::vector<std::pair<CLSID, DWORD>> NotificationsInTray() {
  Store& s = Notifications();
  std::lock_guard lock(s.lock);
  std::vector<std::pair<CLSID, DWORD>> out;
  // The pairs come out in the order the notifications were added.
  for (auto& n : s.all) out.emplace_back(n->clsid, n->id);
  return out;
}

HICON NotificationIcon(const CLSID& clsid, DWORD id) {
  auto n = Find(clsid, id);
  return n ? n->icon : nullptr;
}

void ShowNotification(const CLSID& clsid, DWORD id) {
  if (auto n = Find(clsid, id)) Show(n);
}

HWND BubbleWindow(const CLSID& clsid, DWORD id) {
  auto n = Find(clsid, id);
  return n ? n->bubble : nullptr;
}

// BubbleTargetRect gives the screen rectangle of the first link or button whose target matches,
// otherwise of a soft key whose title matches, and an empty RECT when nothing matches.
RECT BubbleTargetRect(HWND bubble, std::u16string_view target) {
  auto n = OfBubble(bubble);
  if (!n) return RECT{};
  RECT client;
  GetClientRect(bubble, &client);
  int height = 0;
  const Parts p = LayOut(bubble, *n, client.right, &height);
  for (const HtmlBox& box : p.boxes) {
    const HtmlPiece& piece = n->pieces[box.piece];
    if ((piece.kind == HtmlPiece::Link || piece.kind == HtmlPiece::Button) && piece.target == target) {
      RECT r = box.rect;
      OffsetRect(&r, p.body.left, p.body.top);
      // The RECT's two corners are mapped from client to screen coordinates as two POINTs.
      MapWindowPoints(bubble, nullptr, reinterpret_cast<POINT*>(&r), 2);
      return r;
    }
  }
  // Without keys the key strip has no height, so no soft key is matched.
  for (int k = 0; k < NOTIF_NUM_SOFTKEYS && HasKeys(*n); ++k) {
    if (n->keys[k].title == target) {
      RECT r = KeyRect(p, k);
      MapWindowPoints(bubble, nullptr, reinterpret_cast<POINT*>(&r), 2);
      return r;
    }
  }
  return RECT{};
}

}  // namespace zb::shell

using namespace zb::shell;

extern "C" HRESULT SHNotificationAdd(SHNOTIFICATIONDATA* data) {
  if (!Valid(data)) return E_INVALIDARG;
  // A second add with the same pair fails instead of replacing the first.
  if (Find(data->clsid, data->dwID)) return E_INVALIDARG;  // the pair names one notification
  auto n = std::make_shared<Notification>();
  n->clsid = data->clsid;
  n->id = data->dwID;
  // The flags, sink and lParam are set only here; SHNotificationUpdate never changes them.
  n->flags = data->grfFlags;
  n->sink = data->hwndSink;
  n->lParam = data->lParam;
  Fill(*n, *data, SHNUM_PRIORITY | SHNUM_DURATION | SHNUM_ICON | SHNUM_HTML | SHNUM_TITLE);
  // Soft keys are read only from full-size records without SHNF_HASMENU; otherwise both titles
  // stay empty and the bubble has no key strip.
  if (data->cbStruct >= kNewFormSize && !(data->grfFlags & SHNF_HASMENU)) {
    for (int k = 0; k < NOTIF_NUM_SOFTKEYS; ++k) {
      n->keys[k].title = Copy(data->rgskn[k].pszTitle);
      n->keys[k].command = data->rgskn[k].skc;
    }
  }
  {
    Store& s = Notifications();
    std::lock_guard lock(s.lock);
    s.all.push_back(n);
  }
  // A straight-to-tray notification is kept without a bubble; refreshing the bar shows its icon.
  if (!(n->flags & SHNF_STRAIGHTTOTRAY)) {
    Show(n);
  } else {
    RefreshNavigationBar();
  }
  return S_OK;
}

extern "C" HRESULT SHNotificationUpdate(DWORD mask, SHNOTIFICATIONDATA* data) {
  if (!Valid(data)) return E_INVALIDARG;
  auto n = Find(data->clsid, data->dwID);
  if (!n) return E_INVALIDARG;
  Fill(*n, *data, mask);
  if (n->bubble) {
    // An update that sets the duration to 0 hides a visible bubble, and any other update re-shows
    // it with the new content; a hidden bubble stays hidden.
    if ((mask & SHNUM_DURATION) && n->duration == 0) {
      Hide(n, false);
    } else {
      Show(n);
    }
  }
  RefreshNavigationBar();
  return S_OK;
}

extern "C" HRESULT SHNotificationRemove(const CLSID* clsid, DWORD id) {
  if (!clsid) return E_INVALIDARG;
  auto n = Find(*clsid, id);
  if (!n) return E_INVALIDARG;
  Remove(n);
  RefreshNavigationBar();
  return S_OK;
}

// The strings stay the shell's: the record comes back without them.
extern "C" HRESULT SHNotificationGetData(const CLSID* clsid, DWORD id, SHNOTIFICATIONDATA* data) {
  if (!clsid || !Valid(data)) return E_INVALIDARG;
  auto n = Find(*clsid, id);
  if (!n) return E_INVALIDARG;
  const DWORD size = data->cbStruct;
  data->dwID = n->id;
  // Only the record's scalar fields are written back; the soft keys are not returned.
  data->npPriority = n->priority;
  data->csDuration = n->duration;
  data->hicon = n->icon;
  data->grfFlags = n->flags;
  data->clsid = n->clsid;
  data->hwndSink = n->sink;
  data->pszHTML = nullptr;
  data->pszTitle = nullptr;
  data->lParam = n->lParam;
  data->cbStruct = size;
  return S_OK;
}
