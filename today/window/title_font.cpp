// The Today item's fonts (see title_font.h).
#include "title_font.h"

CItemFont::CItemFont(HDC dc, int lineHeight, int weight) : dc_(dc) {
  LOGFONTW font{};
  // A negative height asks for the character height, so lineHeight is the height of the glyphs,
  // not of the cell.
  font.lfHeight = -lineHeight;
  font.lfWeight = weight;
  TEXTMETRICW metrics{};
  // The character set follows the dc's current font. DEFAULT_CHARSET is used when the metrics
  // can't be read.
  font.lfCharSet = GetTextMetricsW(dc, &metrics) ? metrics.tmCharSet : DEFAULT_CHARSET;
  wcscpy(font.lfFaceName, u"Tahoma");
  font_ = CreateFontIndirectW(&font);
  // The previous object is kept, and the destructor selects it back.
  old_ = SelectObject(dc, font_ ? static_cast<HGDIOBJ>(font_) : GetStockObject(SYSTEM_FONT));
}

CItemFont::~CItemFont() {
  SelectObject(dc_, old_);
  if (font_) DeleteObject(font_);
}

int TitleTextWidth(HWND window, LPCWSTR text, int lineHeight) {
  HDC dc = GetDC(window);
  SIZE size{0, 0};
  {
    CItemFont font(dc, lineHeight, FW_NORMAL);
    // The font's scope ends before ReleaseDC, so the dc gets its old font back before it is
    // released.
    GetTextExtentExPointW(dc, text, static_cast<int>(wcslen(text)), 0, nullptr, nullptr, &size);
  }
  ReleaseDC(window, dc);
  return size.cx;
}
