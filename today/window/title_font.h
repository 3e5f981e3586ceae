// The fonts the Today item draws its lines in: "Tahoma" at the line height, bold for the time,
// made for one drawing and deleted after it (the stock system font when none can be made).
#pragma once
#include <windows.h>

class CItemFont {
 public:
  CItemFont(HDC dc, int lineHeight, int weight);
  ~CItemFont();
  CItemFont(const CItemFont&) = delete;
  CItemFont& operator=(const CItemFont&) = delete;

 private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ old_;
};

// The width of `text` in the title's font.
int TitleTextWidth(HWND window, LPCWSTR text, int lineHeight);
