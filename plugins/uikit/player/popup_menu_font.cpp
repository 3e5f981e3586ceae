// The popup-menu font and the menu-row measure of the player's build (see popup_menu_font.h).
// The height may be stored in points ("HtInPts"), in 1/72-inch units of a 96-dpi screen.
#include "plugins/uikit/player/popup_menu_font.h"

#include <algorithm>
#include <cstring>

namespace {

// Popup fonts are read from this key under HKEY_LOCAL_MACHINE; without the key GetPopupMenuFont
// returns null and MeasureTextFit fails.
constexpr WCHAR kPopupFontKey[] = u"System\\GWE\\Menu\\PopFnt";
constexpr DWORD kFaceBytes = 64;

// True only when the query succeeds and exactly four bytes come back; a missing value leaves the
// caller's zero untouched, so an absent "Wt" or "It" yields 0.
bool ReadNumber(HKEY key, LPCWSTR name, DWORD* value) {
  DWORD type = 0, size = sizeof *value;
  return RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS &&
         size == sizeof *value;
}

}  // namespace

HFONT GetPopupMenuFont() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPopupFontKey, 0, 0, &key) != ERROR_SUCCESS) return nullptr;
  LOGFONTW font{};
  // One WCHAR past the 64 bytes read stays zero, so the name is terminated even when the registry
  // string fills the buffer; a longer name makes the query fail, and the face stays empty.
  WCHAR face[kFaceBytes / sizeof(WCHAR) + 1] = {};
  DWORD type = 0, size = kFaceBytes;
  if (RegQueryValueExW(key, u"Nm", nullptr, &type, reinterpret_cast<BYTE*>(face), &size) == ERROR_SUCCESS) {
    static_assert(sizeof font.lfFaceName >= kFaceBytes);
    // At most one WCHAR less than lfFaceName holds is copied, so its last character keeps the zero
    // from the LOGFONTW's initialisation.
    std::memcpy(font.lfFaceName, face, std::min<size_t>(size, sizeof font.lfFaceName - sizeof(WCHAR)));
  }
  DWORD height = 0, inPoints = 0, italic = 0, weight = 0, charset = 0;
  ReadNumber(key, u"Ht", &height);
  ReadNumber(key, u"HtInPts", &inPoints);
  ReadNumber(key, u"It", &italic);
  ReadNumber(key, u"Wt", &weight);
  ReadNumber(key, u"CS", &charset);
  RegCloseKey(key);
  font.lfHeight = static_cast<LONG>(height);
  if (inPoints) {
    HDC screen = GetDC(nullptr);
    // The height in points is scaled to the screen: Ht 864 at 96 dpi gives -(864 * 96) / 6912 =
    // -12. The negative value asks for a character height rather than a cell height.
    font.lfHeight = -(static_cast<LONG>(height) * GetDeviceCaps(screen, LOGPIXELSY)) / 6912;
    ReleaseDC(nullptr, screen);
  }
  // Only the low byte survives the cast: It 0x101 becomes 1, and CS 0x200 becomes 0.
  font.lfItalic = static_cast<BYTE>(italic);
  font.lfWeight = static_cast<LONG>(weight);
  font.lfCharSet = static_cast<BYTE>(charset);
  return CreateFontIndirectW(&font);
}

BOOL MeasureTextFit(SIZE* size, BOOL withPopupArrow, LPCWSTR text) {
  if (!size) return FALSE;
  HFONT font = GetPopupMenuFont();
  if (!font) return FALSE;
  HDC screen = GetDC(nullptr);
  const int d = GetDeviceCaps(screen, LOGPIXELSY);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  // The row height is scaled with the screen's dpi; at 96 dpi, d * 2 / 96 is 2, so the row is the
  // ascent plus twice the descent.
  size->cy = d * 2 / 96 + 2 * metrics.tmDescent + metrics.tmAscent - 2;
  if (text) {
    SIZE extent{};
    GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &extent);
    // Text gets 4 pixels of padding at 96 dpi, scaled with the dpi; with no text the row is 10
    // pixels wide at 96 dpi.
    size->cx = extent.cx + d * 4 / 96;
  } else {
    size->cx = d * 10 / 96;
  }
  if (withPopupArrow) {
    // The popup arrow adds 20 pixels of width at 96 dpi, and the same value is also the least row
    // height.
    const int e = d * 20 / 96;
    if (e > size->cy) size->cy = e;
    size->cx += e;
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(font);
  return TRUE;
}
