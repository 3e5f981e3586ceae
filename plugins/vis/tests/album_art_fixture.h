// The album-art view's surroundings in the tests: a player core for what the player really does
// (decoding, the settings key, the network stream), and in front of it a callback that answers
// the services, the next entry and its item as the test sets them, and counts what was asked.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/interface/artwork_imaging.h"
#include "core/interface/artwork_service.h"
#include "core/interface/player_messages.h"
#include "core/player/player_core.h"
#include "media_item.h"
#include "plugins/vis/albumart/album_art_view.h"
#include "plugins/vis/albumart/art_lookup.h"
#include "plugins/vis/vis_records.h"
#include "vis_test_support.h"

namespace zb::testing {

HBITMAP SolidBitmap(int width, int height, COLORREF colour);

// An artwork service whose item art is a solid square of `colour`, or none.
class FixtureArtwork : public IArtworkService {
 public:
  STDMETHODIMP QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
  STDMETHODIMP GetDefaultArtwork(int, int, HBITMAP* bitmap) override {
    *bitmap = nullptr;
    return S_OK;
  }
  STDMETHODIMP Reserved() override { return S_OK; }
  STDMETHODIMP GetThumbnailIcon(GUID, int, const DWORD*, const WCHAR* const*, SIZE*, HICON*) override { return E_FAIL; }
  STDMETHODIMP GetArtworkBitmap(IMediaItem* item, BOOL, int width, int height, HBITMAP* bitmap) override {
    ++asked;
    *bitmap = nullptr;
    if (!has || !item) return E_FAIL;
    *bitmap = SolidBitmap(width > 0 ? width : 50, height > 0 ? height : 50, colour);
    return S_OK;
  }
  STDMETHODIMP LoadImageFile(const WCHAR*, int, int, HBITMAP*) override { return E_FAIL; }

  std::atomic<int> refs{0};
  std::atomic<int> asked{0};
  bool has = true;
  COLORREF colour = RGB(200, 40, 40);
};

// The imaging tools, done plainly with GDI: crop, mirror, and a gradient that blends toward the
// vertices' colours by their alpha.
class FixtureImaging : public IArtworkImaging {
 public:
  STDMETHODIMP QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
  STDMETHODIMP ToDib(HBITMAP source, HBITMAP* result) override;
  STDMETHODIMP FillGradient(HBITMAP dib, const TRIVERTEX* v, ULONG, const GRADIENT_RECT*, ULONG, ULONG mode) override;
  STDMETHODIMP Mirror(HBITMAP bitmap, BOOL horizontal, BOOL vertical) override;
  STDMETHODIMP Crop(HBITMAP source, const RECT* rect, HBITMAP* result) override;
  STDMETHODIMP ToIcon(HBITMAP, COLORREF, HICON*) override { return E_NOTIMPL; }
  STDMETHODIMP IconToBitmap(HICON, int, int, COLORREF, HBITMAP*) override { return E_NOTIMPL; }
  STDMETHODIMP SaveThumbnail(const WCHAR*, HBITMAP) override { return E_NOTIMPL; }
  STDMETHODIMP LoadThumbnail(const WCHAR*, HBITMAP*) override { return E_NOTIMPL; }

  std::atomic<int> refs{0};
  std::atomic<int> gradients{0};
};

// What the test player answers and what it was asked.
struct FixturePlayer {
  FixtureArtwork* artwork = nullptr;
  FixtureImaging* imaging = nullptr;
  std::u16string next;  // the next entry's path
  std::map<std::u16string, IMediaItem*> items;
  std::atomic<int> peeks{0}, opens{0}, backgrounds{0};
  std::vector<UINT> asked;
};

FixturePlayer& ThePlayer();
int FixtureCallback(UINT id, void* in, UINT inSize, void* out, UINT outSize);

// An item with the given tags (empty ones left out), its source `path`.
IMediaItem* MakeItem(const std::u16string& path, const std::u16string& artist, const std::u16string& album,
                     const std::u16string& title);

// The album-art record on a surface with a player core behind it.
class AlbumArtTest : public ::testing::Test {
 protected:
  AlbumArtTest();
  ~AlbumArtTest() override;
  // The record as the host fills it for an item at `path`, drawing into `area`.
  VisModule* Record(const RECT& area, IMediaItem* item, const WCHAR* path, DWORD state = VIS_STATE_OPEN);
  void SetOption(const WCHAR* name, DWORD value);
  void SetHost(const std::string& host);
  // Init and renders until the first fetch is done.
  int Start();
  void Finish();
  COLORREF At(int x, int y) const { return surface_.At(x, y); }

  ProductDevice device_;
  KeptRecords kept_;
  Surface surface_{240, 320};
  HWND window_ = nullptr;
  std::unique_ptr<CPlayerCore> core_;
  HMODULE library_ = nullptr;
  FixtureArtwork artwork_;
  FixtureImaging imaging_;
  VisModule* module_ = nullptr;
  std::u16string path_;
  bool started_ = false;
};

}  // namespace zb::testing
