// zbartwork: the album-art thumbnail of a media file as the browser would show it, written as a
// PNG for a person to look at. The player's core reads the file's tags into its library and
// decodes the picture; the thumbnail goes through the artwork plug-in's cache like the browser's.
//
//   zbartwork thumb MEDIA SIZE OUT.png
// MEDIA is a device path or a host path on the device; SIZE is N (N x N), WxH, or 0 for the
// picture's own size. A file without art gets the player's default album picture.
#include <windows.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "core/interface/player_messages.h"
#include "core/player/open_library.h"
#include "core/player/player_core.h"
#include "core/settings/settings.h"
#include "device/paths.h"
#include "device/text.h"
#include "gwes/screen/screen_picture.h"
#include "library_in_use.h"
#include "library_location.h"
#include "plugins/gen/artwork/artwork_imaging.h"
#include "plugins/gen/artwork/artwork_service.h"
#include "plugins/gen/artwork/artwork_source.h"
#include "plugins/gen/gen_plugin.h"

extern "C" int PlayerCallback(UINT id, void* in, UINT inSize, void* out, UINT outSize);

namespace {

const char kUsage[] =
    "usage: zbartwork thumb MEDIA SIZE OUT.png\n"
    "  writes the album-art thumbnail of MEDIA at SIZE (N, WxH, or 0 for the picture's own size)\n"
    "  as the browser shows it, or the default album picture when MEDIA has no art\n";

constexpr DWORD kInUseWaitMs = 2000;

int Fail(const std::string& message) {
  std::fprintf(stderr, "zbartwork: %s\n", message.c_str());
  return 1;
}

bool ParseSize(const char* text, long* width, long* height) {
  char tail = 0;
  if (std::sscanf(text, "%ldx%ld%c", width, height, &tail) == 2) return *width >= 0 && *height >= 0 && *width <= 4096 && *height <= 4096;
  if (std::sscanf(text, "%ld%c", width, &tail) != 1) return false;
  *height = *width;
  return *width >= 0 && *width <= 4096;
}

std::u16string DevicePath(const std::string& argument) {
  if (argument.starts_with("\\") || argument.find('/') == std::string::npos) return zb::FromUtf8(argument);
  std::error_code error;
  const auto host = std::filesystem::canonical(argument, error);
  if (error) return zb::FromUtf8(argument);
  return zb::device::ToDevice(host).value_or(zb::FromUtf8(argument));
}

bool WriteBitmap(HBITMAP bitmap, const std::string& out) {
  BITMAP bm{};
  if (!GetObjectW(bitmap, sizeof bm, &bm)) return false;
  zb::screen::Picture picture;
  picture.width = bm.bmWidth;
  picture.height = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
  picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const COLORREF c = GetPixel(dc, x, y);
      picture.pixels[static_cast<size_t>(y) * picture.width + x] = GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c);
    }
  SelectObject(dc, old);
  DeleteDC(dc);
  return zb::screen::WritePng(picture, out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  long width = 0, height = 0;
  if (argc != 5 || std::strcmp(argv[1], "thumb") != 0 || !ParseSize(argv[3], &width, &height))
    return std::fputs(kUsage, stderr), 2;
  const std::u16string media = DevicePath(argv[2]);
  if (GetFileAttributesW(media.c_str()) == INVALID_FILE_ATTRIBUTES) return Fail(std::string(argv[2]) + ": no such file");
  // The player keeps the library locked while it runs: say so within seconds instead of waiting.
  if (CSettings* settings = GetSettings()) {
    const std::u16string library = GetLibraryDatabasePath(*settings);
    if (LibraryHeldByAnotherProgram(library, kInUseWaitMs)) {
      SayLibraryInUse("zbartwork", library);
      return 3;
    }
  }

  HWND window = CreateWindowExW(0, u"STATIC", u"zbartwork", WS_POPUP, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
  // Its window takes no messages while it works: a signal ends it at once, as any command's.
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  auto core = std::make_unique<CPlayerCore>(GetModuleHandleW(nullptr), window, nullptr);
  OpenLibrary(core.get());
  GenRecordAt(kArtworkPlugin).hostCallback = PlayerCallback;
  int status = 0;
  {
    // The library's entry for the file, read now when it has none.
    CHeld<IMediaItem> item;
    const UINT bytes = static_cast<UINT>((media.size() + 1) * sizeof(WCHAR));
    PlayerCallback(PLAYER_MSG_GET_ITEM_BY_PATH, const_cast<char16_t*>(media.c_str()), bytes, &item.object, sizeof item.object);
    CHeld<IArtworkSource> source;
    CHeld<IArtworkImaging> imaging;
    CHeld<IArtworkService> service;
    CreateArtworkSource(SERVICE_ARTWORK_CACHE, reinterpret_cast<void**>(&source.object));
    CreateArtworkImaging(SERVICE_ARTWORK_IMAGE, reinterpret_cast<void**>(&imaging.object));
    CreateArtworkService(SERVICE_ARTWORK, reinterpret_cast<void**>(&service.object));
    BSTR key = nullptr;
    HBITMAP bitmap = nullptr;
    bool decoded = false;
    if (item.object && source.object && SUCCEEDED(source.object->GetArtworkKey(item.object, &key))) {
      bitmap = CachedThumbnail(source.object, imaging.object, key, static_cast<int>(width), static_cast<int>(height), &decoded);
      std::printf("%s: %s\n", zb::ToUtf8(key).c_str(), !bitmap ? "does not decode" : decoded ? "decoded and cached" : "from the cache");
    }
    SysFreeString(key);
    if (!bitmap && service.object) {
      WCHAR folder[MAX_PATH] = {};
      GetModuleFileNameW(nullptr, folder, MAX_PATH);
      std::u16string path(folder);
      path = path.substr(0, path.rfind(u'\\') + 1) + u"small_album.jpg";
      if (SUCCEEDED(service.object->LoadImageFile(path.c_str(), static_cast<int>(width), static_cast<int>(height), &bitmap)))
        std::printf("no album art: the default picture %s\n", zb::ToUtf8(path).c_str());
    }
    if (!bitmap) {
      status = Fail("no album art and no default picture");
    } else {
      BITMAP bm{};
      GetObjectW(bitmap, sizeof bm, &bm);
      if (!WriteBitmap(bitmap, argv[4])) status = Fail(std::string("cannot write ") + argv[4]);
      else std::printf("%ldx%ld thumbnail in %s\n", static_cast<long>(bm.bmWidth), static_cast<long>(std::abs(bm.bmHeight)), argv[4]);
      DeleteObject(bitmap);
    }
  }
  GenRecordAt(kArtworkPlugin).hostCallback = nullptr;
  core.reset();
  DestroyWindow(window);
  return status;
}
