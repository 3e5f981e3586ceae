// Finding the Today item's image files and decoding them: the install folder from the registry,
// then the program's own folder; the display's dpi, "96" and no number; .gif, .jpg, .bmp. The
// platform's decompressor is bound once, by name, and reads the file through a callback.
#include <imgdecmp.h>
#include <zbproc.h>

#include <initializer_list>
#include <string>

#include "today_images.h"

namespace {

constexpr WCHAR kInstallKey[] = u"SOFTWARE\\Apps\\Kestrane Zonbrel";
constexpr WCHAR kInstallValue[] = u"InstlDir";
constexpr const WCHAR* kExtensions[] = {u".gif", u".jpg", u".bmp"};
// ReadFromFile refills this stack buffer each time the decompressor asks for data.
constexpr DWORD kWorkBytes = 1024;
// Larger images are limited to this many pixels in each direction through iMaxWidth and
// iMaxHeight.
constexpr int kMaxSide = 640;

// The value is limited to MAX_PATH characters, and the last slot is forced to 0 so it always ends.
// A trailing backslash is dropped so that joining with "\\" does not double it. Any failure
// returns empty, and ImageCandidates skips empty folders.
std::u16string InstallFolder() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kInstallKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  WCHAR folder[MAX_PATH + 1] = {};
  DWORD size = MAX_PATH * sizeof(WCHAR), type = 0;
  const LONG read = RegQueryValueExW(key, kInstallValue, nullptr, &type, reinterpret_cast<BYTE*>(folder), &size);
  RegCloseKey(key);
  if (read != ERROR_SUCCESS || type != REG_SZ) return {};
  folder[MAX_PATH] = 0;
  std::u16string out(folder);
  if (!out.empty() && out.back() == u'\\') out.pop_back();
  return out;
}

// The module path is cut at its last backslash. A path without one gives empty, which is skipped.
std::u16string ProgramFolder() {
  WCHAR path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::u16string out(path);
  const size_t slash = out.find_last_of(u'\\');
  return slash == std::u16string::npos ? std::u16string() : out.substr(0, slash);
}

using DecompressFn = HRESULT (*)(DecompressImageInfo*);

// The binding is made once; a missing library or export is cached as null, and every decode then
// returns nullptr.
DecompressFn Decompressor() {
  static const DecompressFn decompress = [] {
    HMODULE library = LoadLibraryW(u"imgdecmp.dll");
    return library ? ProcAs<DecompressFn>(GetProcAddressW(library, u"DecompressImageIndirect"))
                   : nullptr;
  }();
  return decompress;
}

// Returns the number of bytes read. A bad handle or a failed read returns 0, which gives the
// decompressor no more data.
DWORD CALLBACK ReadFromFile(LPSTR buffer, DWORD bufferMax, LPARAM lParam) {
  HANDLE file = reinterpret_cast<HANDLE>(lParam);
  DWORD got = 0;
  if (!file || file == INVALID_HANDLE_VALUE || !ReadFile(file, buffer, bufferMax, &got, nullptr)) return 0;
  return got;
}

void CALLBACK NoProgress(IImageRender*, BOOL, LPARAM) {}

}  // namespace

// For example, with base "x", 192 dpi and both folders found, the list is x192, x96 and x, each as
// .gif, .jpg and .bmp, first in the install folder and then in the program folder: 18 paths. At 96
// dpi the first two forms are the same, and those paths simply appear twice.
std::vector<std::u16string> ImageCandidates(LPCWSTR baseName, HWND window) {
  HDC dc = GetDC(window);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  ReleaseDC(window, dc);
  WCHAR number[16];
  wsprintfW(number, u"%d", dpi);
  std::vector<std::u16string> files;
  for (const std::u16string& folder : {InstallFolder(), ProgramFolder()}) {
    if (folder.empty()) continue;
    for (const std::u16string& form : {std::u16string(baseName) + number, std::u16string(baseName) + u"96",
                                       std::u16string(baseName)}) {
      for (const WCHAR* extension : kExtensions) files.push_back(folder + u"\\" + form + extension);
    }
  }
  return files;
}

// The open file handle is passed as the decompressor's lParam, and ReadFromFile reads from it. The
// output is asked for at 24 bits and 100 percent scale.
HBITMAP DecodeImageFile(LPCWSTR path, HWND window) {
  DecompressFn decompress = Decompressor();
  if (!decompress) return nullptr;
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  BYTE work[kWorkBytes];
  HBITMAP bitmap = nullptr;
  HDC dc = GetDC(window);
  DecompressImageInfo info{};
  info.dwSize = sizeof info;
  info.pbBuffer = work;
  info.dwBufferMax = kWorkBytes;
  info.phBM = &bitmap;
  info.iBitDepth = 24;
  info.lParam = reinterpret_cast<LPARAM>(file);
  info.hdc = dc;
  info.iScale = 100;
  info.iMaxWidth = kMaxSide;
  info.iMaxHeight = kMaxSide;
  info.pfnGetData = ReadFromFile;
  info.pfnImageProgress = NoProgress;
  info.crTransparentOverride = static_cast<COLORREF>(-1);
  OutputDebugStringW(u"### About to DecompressImageIndirect\r\n");
  const HRESULT hr = decompress(&info);
  OutputDebugStringW(u"### Done with DecompressImageIndirect\r\n");
  CloseHandle(file);
  ReleaseDC(window, dc);
  // If the decode failed but a bitmap was still created, it is deleted, so a bitmap is returned
  // only on success.
  if (FAILED(hr) && bitmap) {
    DeleteObject(bitmap);
    bitmap = nullptr;
  }
  return bitmap;
}

// Missing files are skipped without opening them. A file that exists but does not decode moves on
// to the next candidate.
HBITMAP LoadTodayImage(LPCWSTR baseName, HWND window) {
  for (const std::u16string& file : ImageCandidates(baseName, window)) {
    if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
    if (HBITMAP bitmap = DecodeImageFile(file.c_str(), window)) return bitmap;
  }
  return nullptr;
}
