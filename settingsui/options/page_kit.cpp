// Helpers of the settings pages: placement, list entry texts and the modules' library names.
#include "settingsui/options/page_kit.h"

#include <algorithm>

// Halves the spare room on each axis. For example, a 240-pixel-wide client and a 200-pixel page
// give x = 20; a 260-pixel page gives -10, which is clamped to 0, so a page larger than its parent
// keeps its top-left corner visible.
void CenterPageInParent(HWND page) {
  HWND parent = GetParent(page);
  if (!parent) return;
  RECT client{}, frame{};
  GetClientRect(parent, &client);
  GetWindowRect(page, &frame);
  const int w = frame.right - frame.left, h = frame.bottom - frame.top;
  const int x = std::max(0, static_cast<int>((client.right - w) / 2));
  const int y = std::max(0, static_cast<int>((client.bottom - h) / 2));
  SetWindowPos(page, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The control's left offset is kept as the right margin too. On a 240-pixel page, a control at
// left 8 becomes 224 wide; its top and height do not change.
void StretchAcrossPage(HWND page, int id) {
  HWND control = GetDlgItem(page, id);
  if (!control) return;
  RECT client{}, r{};
  GetClientRect(page, &client);
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
  MoveWindow(control, r.left, r.top, std::max<int>(0, client.right - 2 * r.left), r.bottom - r.top, TRUE);
}

// Searching back for the last '[' means that brackets inside a description do not matter: "Echo
// [x] [fx.dll]" gives "fx.dll". Only a ']' after that '[' counts, so "a [b" gives empty.
std::u16string BracketedName(const std::u16string& text) {
  const size_t open = text.rfind(u'[');
  if (open == std::u16string::npos) return {};
  const size_t close = text.find(u']', open + 1);
  if (close == std::u16string::npos) return {};
  return text.substr(open + 1, close - open - 1);
}

// Either separator is accepted and the later one wins; a path with neither is returned whole. A
// failed lookup gives empty.
std::u16string ModuleFileName(HINSTANCE module) {
  WCHAR path[MAX_PATH] = {};
  if (!GetModuleFileNameW(module, path, MAX_PATH)) return {};
  const WCHAR* slash = wcsrchr(path, u'\\');
  const WCHAR* other = wcsrchr(path, u'/');
  if (other && (!slash || other > slash)) slash = other;
  return slash ? slash + 1 : path;
}

// The program's own handle counts too: on this host its file need not end in ".exe".
bool IsProgramModule(HINSTANCE module) {
  if (module == GetModuleHandleW(nullptr)) return true;
  const std::u16string name = ModuleFileName(module);
  // The size check also makes an empty name, one whose file could not be read, count as the
  // program. For example, "dec.dll" gives false and "host.exe" gives true.
  return name.size() <= 4 || _wcsicmp(name.c_str() + name.size() - 4, u".exe") == 0;
}

// The buffer has room for `limit` characters plus the terminator; the count returned trims it. A
// failed read returns 0, so the result is empty.
std::u16string ControlText(HWND page, int id, int limit) {
  std::u16string text(static_cast<size_t>(limit) + 1, u'\0');
  const int n = GetDlgItemTextW(page, id, text.data(), limit + 1);
  text.resize(static_cast<size_t>(std::max(0, n)));
  return text;
}

// CB_ERR (-1) comes back for an index that is out of range, which gives empty. Otherwise the extra
// slot holds the terminator and is trimmed off.
std::u16string ComboEntryText(HWND list, int at) {
  const LRESULT n = SendMessageW(list, CB_GETLBTEXTLEN, at, 0);
  if (n < 0) return {};
  std::u16string text(static_cast<size_t>(n) + 1, u'\0');
  SendMessageW(list, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(n));
  return text;
}
