// The UBERLIST window class: registration, replacing a dialog's placeholder, and the window
// procedure that hands messages to the data model, painting and input. The library keeps one
// current control; the state record is found through a key in the window's first extra word
// (the word is 32 bits, too small for a pointer on this host).
#include <imm.h>

#include <memory>
#include <unordered_map>

#include "uberlist_state.h"

namespace uberlist {
namespace {

// The class name is registered once per module.
constexpr WCHAR kClassName[] = u"UBERLIST";
HWND g_current = nullptr;
// Owns every state record, keyed by the number kept in its window's extra word, from
// RegisterUberList until WM_DESTROY.
std::unordered_map<LONG, std::unique_ptr<State>> g_states;
// Keys start at 1 and are never reused, so 0 in the extra word means no record.
LONG g_nextKey = 1;
int g_dpiX = 0;
int g_dpiY = 0;

// Read once; a missing screen DC or a non-positive answer gives 96.
void ReadScreenResolution() {
  if (g_dpiX > 0) return;
  HDC screen = GetDC(nullptr);
  g_dpiX = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
  g_dpiY = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  if (g_dpiX <= 0) g_dpiX = 96;
  if (g_dpiY <= 0) g_dpiY = 96;
}

// A class already registered under this module counts as success. CS_DBLCLKS lets WM_LBUTTONDBLCLK
// arrive, handled as a press, and the extra four bytes hold the key.
bool RegisterClassOnce() {
  WNDCLASSW existing{};
  if (GetClassInfoW(GetModuleHandleW(nullptr), kClassName, &existing)) return true;
  WNDCLASSW cls{};
  cls.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  cls.lpfnWndProc = UberListWndProc;
  cls.cbWndExtra = 4;
  cls.hInstance = GetModuleHandleW(nullptr);
  cls.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  cls.lpszClassName = kClassName;
  return RegisterClassW(&cls) != 0;
}

// The bar spans the whole client until ComputeLayout narrows the client.
void ReadClient(State& s) {
  GetClientRect(s.hwnd, &s.client);
  s.bar = s.client;
}

// The state must already be in g_states, or creation fails with -1. The handle and key are stored
// first, because SetLetters, CreateBackBuffer and the later calls read them; the newest control
// becomes current.
bool OnCreate(HWND hwnd, const CREATESTRUCTW* create) {
  auto* s = static_cast<State*>(create->lpCreateParams);
  LONG key = 0;
  for (auto& [k, owned] : g_states)
    if (owned.get() == s) key = k;
  if (!s || !key) return false;
  SetWindowLongW(hwnd, 0, key);
  g_current = hwnd;
  s->hwnd = hwnd;
  s->target = GetParent(hwnd);
  s->draw.nmcd.hdr.hwndFrom = hwnd;
  s->draw.nmcd.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
  s->draw.nmcd.hdr.code = static_cast<UINT>(NM_CUSTOMDRAW);
  s->draw.clrText = GetSysColor(COLOR_STATICTEXT);
  s->draw.clrTextBk = GetSysColor(COLOR_WINDOW);
  s->background = GetSysColor(COLOR_WINDOW);
  s->barColour = GetSysColor(COLOR_HIGHLIGHT);
  s->selectionText = GetSysColor(COLOR_HIGHLIGHTTEXT);
  s->selectionBrush = CreateSolidBrush(s->barColour);
  s->selected = -1;
  s->pressed = -1;
  s->offset = 0;
  ReadClient(*s);
  if (s->style & UBERLIST_JUMPBAR) SetLetters(*s, u"#ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  CreateBackBuffer(*s);
  UberListSetMargins(hwnd, nullptr);
  return true;
}

// The key is cleared first, so later messages find no state and go to DefWindowProcW; the record
// is erased last because s refers into it.
void OnDestroy(HWND hwnd) {
  const LONG key = static_cast<LONG>(GetWindowLongW(hwnd, 0));
  auto found = g_states.find(key);
  if (found == g_states.end()) return;
  State& s = *found->second;
  SetWindowLongW(hwnd, 0, 0);
  for (UINT_PTR id = kTimerHold; id <= kTimerTypeAhead; ++id) KillTimer(hwnd, id);
  DeleteBackBuffer(s);
  if (s.selectionBrush) DeleteObject(s.selectionBrush);
  if (s.selectionBitmap) DeleteObject(s.selectionBitmap);
  if (s.letterFont) DeleteObject(s.letterFont);
  DeleteSolids(s);
  if (GetCapture() == hwnd) ReleaseCapture();
  if (g_current == hwnd) g_current = nullptr;
  g_states.erase(found);
}

// The letter font comes last because it uses the client height ReadClient just read.
void OnSize(State& s) {
  ReadClient(s);
  CreateBackBuffer(s);
  ComputeScrollRange(s);
  if (s.style & UBERLIST_JUMPBAR) ComputeLetterFont(s);
}

// An escape goes to the context only when the next window answers WM_IME_REQUEST with bit 0 set,
// as this control does for the same request.
void OnKillFocus(State& s, HWND next) {
  HIMC context = ImmGetContext(s.hwnd);
  if (next && (SendMessageW(next, WM_IME_REQUEST, 0x1000, 0) & 1)) {
    DWORD on = 1;
    ImmEscapeW(nullptr, context, 0x804, &on);
  }
  ImmSetOpenStatus(context, FALSE);
  ImmReleaseContext(s.hwnd, context);
}

void OnSetFocus(State& s) {
  HIMC context = ImmGetContext(s.hwnd);
  ImmSetOpenStatus(context, TRUE);
  ImmEscapeW(nullptr, context, 0x800, nullptr);
  ImmReleaseContext(s.hwnd, context);
}

// Coordinates are signed 16-bit, so points left of or above the client while captured come out
// negative.
POINT PointOf(LPARAM lParam) {
  return POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
}

}  // namespace

State* StateOf(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd)) return nullptr;
  auto found = g_states.find(static_cast<LONG>(GetWindowLongW(hwnd, 0)));
  return found == g_states.end() ? nullptr : found->second.get();
}

// Only the most recently created control that still has its record.
State* Current(HWND list) {
  if (!list || list != g_current) return nullptr;
  State* s = StateOf(list);
  return s && s->hwnd == list ? s : nullptr;
}

int DpiX() {
  ReadScreenResolution();
  return g_dpiX;
}

int DpiY() {
  ReadScreenResolution();
  return g_dpiY;
}

}  // namespace uberlist

using namespace uberlist;

// The placeholder's rectangle in parent coordinates, ID and style without WS_VSCROLL carry over.
// The record enters g_states before CreateWindowExW because WM_CREATE looks it up there; on
// failure it is erased and the placeholder stays.
HWND RegisterUberList(HWND placeholder, DWORD style) {
  if (!placeholder || !IsWindow(placeholder) || !RegisterClassOnce()) return nullptr;
  ReadScreenResolution();
  HWND parent = GetParent(placeholder);
  RECT place{};
  GetWindowRect(placeholder, &place);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
  const int id = GetDlgCtrlID(placeholder);
  const DWORD windowStyle = static_cast<DWORD>(GetWindowLongW(placeholder, GWL_STYLE)) & ~WS_VSCROLL;
  auto owned = std::make_unique<State>();
  State* s = owned.get();
  s->style = style;
  const LONG key = g_nextKey++;
  g_states.emplace(key, std::move(owned));
  HWND list = CreateWindowExW(0, kClassName, u"", windowStyle, place.left, place.top, place.right - place.left,
                              place.bottom - place.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                              GetModuleHandleW(nullptr), s);
  if (!list) {
    g_states.erase(key);
    return nullptr;
  }
  DestroyWindow(placeholder);
  return list;
}

LRESULT CALLBACK UberListWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // No key is stored yet at WM_CREATE, so it is handled before the lookup.
  if (message == WM_CREATE) return OnCreate(hwnd, reinterpret_cast<CREATESTRUCTW*>(lParam)) ? 0 : -1;
  State* s = StateOf(hwnd);
  if (!s) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_DESTROY:
      OnDestroy(hwnd);
      return 0;
    case WM_SIZE:
      OnSize(*s);
      return 0;
    case WM_SETFOCUS:
      OnSetFocus(*s);
      return 0;
    case WM_KILLFOCUS:
      OnKillFocus(*s, reinterpret_cast<HWND>(wParam));
      return 0;
    case WM_IME_REQUEST:
      if (wParam == 0x1000) return 1;
      break;
    case WM_GETDLGCODE:
      if (wParam == VK_LEFT || wParam == VK_UP || wParam == VK_RIGHT || wParam == VK_DOWN || wParam == VK_RETURN)
        return DLGC_WANTALLKEYS;
      break;
    case WM_ERASEBKGND:
      return OnEraseBackground(*s, reinterpret_cast<HDC>(wParam));
    case WM_PAINT:
      OnPaint(*s, reinterpret_cast<HDC>(wParam));
      return 1;
    case WM_KEYDOWN: {
      NMLVKEYDOWN key{};
      key.wVKey = static_cast<WORD>(wParam);
      key.flags = static_cast<UINT>(lParam);
      // A nonzero answer from the parent skips the control's own key handling.
      if (Notify(*s, &key.hdr, static_cast<UINT>(LVN_KEYDOWN)) == 0) OnKeyDown(*s, static_cast<UINT>(wParam), lParam);
      return 0;
    }
    case WM_KEYUP:
      OnKeyUp(*s, static_cast<UINT>(wParam));
      return 0;
    case WM_CHAR:
      // Characters failing the iswctype test are dropped.
      if (iswctype(static_cast<WCHAR>(wParam), 0x117)) OnChar(*s, static_cast<WCHAR>(wParam));
      return 0;
    case WM_TIMER:
      OnTimer(*s, wParam);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      OnPress(*s, PointOf(lParam));
      return 0;
    case WM_MOUSEMOVE:
      OnMove(*s, PointOf(lParam));
      return 0;
    case WM_LBUTTONUP:
      // The release position first goes through OnMove; the release runs only if the window still
      // maps to the same record afterwards.
      OnMove(*s, PointOf(lParam));
      if (StateOf(hwnd) == s) OnRelease(*s, PointOf(lParam));
      return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}
