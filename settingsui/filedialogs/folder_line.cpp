// Fitting the folder line (see folder_line.h).
#include "settingsui/filedialogs/folder_line.h"

#include "core/common/name_as_title.h"

namespace {

constexpr char16_t kEllipsis[] = u"...";

bool IsTrailSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::u16string FolderLineText(const std::u16string& path, UINT width, const TextWidthMeasure& measure) {
  const auto fits = [&](const std::u16string& text) {
    return static_cast<LONGLONG>(measure(text.c_str(), static_cast<int>(text.size()))) <= static_cast<LONGLONG>(width);
  };
  if (fits(path)) return path;
  const size_t nameStart = LastNameStart(path);
  // A folder below another: the folders above give way first. (A folder at the root is its name.)
  if (nameStart > 1) {
    WCHAR shown[MAX_PATH];
    lstrcpynW(shown, path.c_str(), MAX_PATH);
    if (CompactPathToMeasure(shown, width, measure)) return shown;
  }
  // Not even "...\name" fits: the name's end stays, the part that differs in a series of long
  // names ("... Volume 1", "... Volume 2").
  const std::u16string name = path.substr(nameStart);
  for (size_t start = 0; start < name.size(); ++start) {
    if (IsTrailSurrogate(name[start])) continue;
    const std::u16string candidate = kEllipsis + name.substr(start);
    if (fits(candidate)) return candidate;
  }
  return kEllipsis;
}

void ShowFolderLine(HWND line, LPCWSTR path) {
  RECT client{};
  GetClientRect(line, &client);
  const DWORD margins = static_cast<DWORD>(SendMessageW(line, EM_GETMARGINS, 0, 0));
  const int width = client.right - LOWORD(margins) - HIWORD(margins) - 2 * GetSystemMetrics(SM_CXBORDER);
  HDC dc = GetDC(line);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(line, WM_GETFONT, 0, 0)));
  const std::u16string text = FolderLineText(PathAsTitle(path ? path : u""), static_cast<UINT>(width > 0 ? width : 0),
                                             [dc](LPCWSTR part, int length) {
                                               SIZE size = {0, 0};
                                               GetTextExtentExPointW(dc, part, length, 0, nullptr, nullptr, &size);
                                               return static_cast<int>(size.cx);
                                             });
  SelectObject(dc, old);
  ReleaseDC(line, dc);
  SetWindowTextW(line, text.c_str());
}
