// The artwork tests' device: a fresh device with a real player core and its library, the
// artwork module's record answered by the core through a callback that counts the decodes it
// asks for, the fixture files copied in where a test wants them, and small readers of bitmaps.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "core/interface/player_messages.h"
#include "core/player/open_library.h"
#include "core/player/player_core.h"
#include "core/settings/settings.h"
#include "device/text.h"
#include "main_window_stand_in.h"
#include "plugins/gen/gen_plugin.h"
#include "product_device.h"
#include "testing/env_scope.h"

extern "C" int PlayerCallback(UINT id, void* in, UINT inSize, void* out, UINT outSize);

namespace zb::testing {

inline int& DecodeCount() {
  static int count = 0;
  return count;
}

// The core's callback, with PLAYER_MSG_GET_ALBUM_ART counted.
inline int CountingCallback(UINT id, void* in, UINT inSize, void* out, UINT outSize) {
  if (id == PLAYER_MSG_GET_ALBUM_ART) ++DecodeCount();
  return PlayerCallback(id, in, inSize, out, outSize);
}

template <class T>
struct Ref {
  T* p = nullptr;
  Ref() = default;
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  ~Ref() { reset(); }
  void reset() {
    if (p) p->Release();
    p = nullptr;
  }
  T** out() {
    reset();
    return &p;
  }
  void** vout() { return reinterpret_cast<void**>(out()); }
  T* operator->() const { return p; }
  T* get() const { return p; }
};

struct Bstr {
  BSTR text = nullptr;
  ~Bstr() { SysFreeString(text); }
  BSTR* out() {
    SysFreeString(text);
    text = nullptr;
    return &text;
  }
  std::u16string str() const { return text ? std::u16string(text) : std::u16string(u"(null)"); }
};

struct Bitmap {
  HBITMAP h = nullptr;
  Bitmap() = default;
  explicit Bitmap(HBITMAP b) : h(b) {}
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;
  ~Bitmap() {
    if (h) DeleteObject(h);
  }
  HBITMAP* out() {
    if (h) DeleteObject(h);
    h = nullptr;
    return &h;
  }
};

inline SIZE SizeOf(HBITMAP bitmap) {
  BITMAP bm{};
  if (!bitmap || !GetObjectW(bitmap, sizeof bm, &bm)) return SIZE{0, 0};
  return SIZE{bm.bmWidth, std::abs(bm.bmHeight)};
}

inline COLORREF PixelOf(HBITMAP bitmap, int x, int y) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const COLORREF c = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteDC(dc);
  return c;
}

// A DIB section of that depth and layout; `bits` gets its memory.
inline HBITMAP MakeSection(int bitCount, int width, int height, bool topDown, DWORD compression, const DWORD* masks,
                           void** bits) {
  struct {
    BITMAPINFOHEADER h;
    DWORD masks[3];
  } info{};
  info.h.biSize = sizeof info.h;
  info.h.biWidth = width;
  info.h.biHeight = topDown ? -height : height;
  info.h.biPlanes = 1;
  info.h.biBitCount = static_cast<WORD>(bitCount);
  info.h.biCompression = compression;
  if (masks) std::memcpy(info.masks, masks, sizeof info.masks);
  HDC screen = GetDC(nullptr);
  HBITMAP made = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  return made;
}
constexpr DWORD k565Masks[3] = {0xF800, 0x07E0, 0x001F};

// Within a JPEG's and a 565 screen's rounding of the colour.
inline bool Near(COLORREF c, int r, int g, int b, int tolerance = 40) {
  return std::abs(GetRValue(c) - r) <= tolerance && std::abs(GetGValue(c) - g) <= tolerance &&
         std::abs(GetBValue(c) - b) <= tolerance;
}

// The fixture pictures' colours (each has a white square in its top-left quarter).
struct Colour {
  int r, g, b;
};
constexpr Colour kMp3Cover{200, 30, 30}, kOggCover{30, 170, 40}, kWmaCover{30, 40, 200}, kLargeArt{230, 210, 30},
    kFolderArt{30, 200, 200}, kAlbumArt{200, 40, 200}, kAcdcArt{240, 130, 20}, kGuidArt{120, 120, 120};

// Whether the bitmap is the picture of that colour the right way up: white at the top left,
// the colour at the bottom right.
inline bool Shows(HBITMAP bitmap, Colour c) {
  const SIZE s = SizeOf(bitmap);
  if (s.cx < 4 || s.cy < 4) return false;
  return Near(PixelOf(bitmap, 0, 0), 255, 255, 255) && Near(PixelOf(bitmap, s.cx - 1, s.cy - 1), c.r, c.g, c.b);
}

// Copies a fixture to a device path given with "/" separators.
inline void PutFixture(const std::string& fixture, TestDevice& device, const std::string& to) {
  std::filesystem::create_directories(device.Host(to).parent_path());
  std::filesystem::copy_file(std::filesystem::path(ARTWORK_FIXTURES) / fixture, device.Host(to),
                             std::filesystem::copy_options::overwrite_existing);
}

class ArtworkDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    core_ = std::make_unique<CPlayerCore>(GetModuleHandleW(nullptr), window_.Handle(), nullptr);
    CreateDirectoryW(u"\\Library", nullptr);
    wcscpy(GetSettings()->metadataLocation, u"\\Library");
    // The start-up the main window runs: decoders ready, the library open.
    OpenLibrary(core_.get());
    GenRecordAt(kArtworkPlugin).hostCallback = CountingCallback;
    DecodeCount() = 0;
    CreateDirectoryW(u"\\Music", nullptr);
  }
  void TearDown() override {
    GenRecordAt(kArtworkPlugin).hostCallback = nullptr;
    core_.reset();
  }

  void Put(const std::string& fixture, const std::string& to) { PutFixture(fixture, device_, to); }

  // The library's item for a device path, read from the file when the library has none.
  static IMediaItem* LibraryItem(const char16_t* path) {
    IMediaItem* item = nullptr;
    const UINT bytes = static_cast<UINT>((std::char_traits<char16_t>::length(path) + 1) * 2);
    PlayerCallback(PLAYER_MSG_GET_ITEM_BY_PATH, const_cast<char16_t*>(path), bytes, &item, sizeof item);
    return item;
  }
  // A detached item of the source, for tags set by hand.
  static IMediaItem* DetachedItem(const char16_t* path) {
    IMediaItem* item = nullptr;
    const UINT bytes = static_cast<UINT>((std::char_traits<char16_t>::length(path) + 1) * 2);
    PlayerCallback(PLAYER_MSG_CREATE_ITEM, const_cast<char16_t*>(path), bytes, &item, sizeof item);
    return item;
  }

  EnvScope audio_{"ZONBREL_AUDIO", "null"};
  ProductDevice device_;
  StandInWindow window_;
  std::unique_ptr<CPlayerCore> core_;
};

}  // namespace zb::testing
