// The album-art tests' player, artwork service and imaging tools (see album_art_fixture.h).
#include "album_art_fixture.h"

#include <cstring>

#include "core/modules/module_lists.h"

namespace zb::testing {

// Creates a width x height bitmap compatible with the screen and fills it with `colour` through a
// temporary memory DC; the caller owns the returned bitmap and must delete it.
HBITMAP SolidBitmap(int width, int height, COLORREF colour) {
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HDC memory = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(memory, bitmap);
  RECT all{0, 0, width, height};
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(memory, &all, brush);
  DeleteObject(brush);
  // Selecting the old object back frees the bitmap from the memory DC before that DC is deleted,
  // so the bitmap can be selected into other DCs afterwards.
  SelectObject(memory, old);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

namespace {

// A 24-bit top-down DIB section holding `source`'s part `r`.
HBITMAP CopyPart(HBITMAP source, const RECT& r) {
  // An empty or inverted `r` gives nullptr, which ToDib and Crop turn into E_FAIL.
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w < 1 || h < 1) return nullptr;
  BITMAPINFO info = Dib24(w, h);
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
  HGDIOBJ oldFrom = SelectObject(from, source), oldTo = SelectObject(to, dib);
  // Copies the w x h block starting at (r.left, r.top) of `source` to the DIB's origin, so the
  // result holds only that part.
  BitBlt(to, 0, 0, w, h, from, r.left, r.top, SRCCOPY);
  SelectObject(from, oldFrom);
  SelectObject(to, oldTo);
  DeleteDC(from);
  DeleteDC(to);
  ReleaseDC(nullptr, screen);
  return dib;
}

}  // namespace

STDMETHODIMP FixtureImaging::ToDib(HBITMAP source, HBITMAP* result) {
  BITMAP bm = {};
  // GetObjectW fills the BITMAP header; bmHeight is negative for a top-down DIB, so the height is
  // taken with std::abs.
  if (!source || !result || !GetObjectW(source, sizeof bm, &bm)) return E_FAIL;
  *result = CopyPart(source, RECT{0, 0, bm.bmWidth, std::abs(bm.bmHeight)});
  // A null result from CopyPart (an empty bitmap) reports E_FAIL.
  return *result ? S_OK : E_FAIL;
}

// Reads only the first two vertices; the mesh and both counts are ignored. Fails unless `dib` is a
// DIB section with bits at 24 bits per pixel, since only then does GetObjectW fill a whole
// DIBSECTION.
STDMETHODIMP FixtureImaging::FillGradient(HBITMAP dib, const TRIVERTEX* v, ULONG, const GRADIENT_RECT*, ULONG, ULONG mode) {
  DIBSECTION s = {};
  if (!dib || GetObjectW(dib, sizeof s, &s) != sizeof s || !s.dsBm.bmBits || s.dsBm.bmBitsPixel != 24) return E_FAIL;
  // Counted only once the bitmap is accepted; the large-view test checks this counter.
  ++gradients;
  // Bit 1 set is GRADIENT_FILL_RECT_V, so the blend runs down the rows; otherwise it runs across
  // the columns.
  const bool vertical = (mode & 1) != 0;
  const int w = s.dsBm.bmWidth, h = std::abs(s.dsBm.bmHeight);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // i is the position along the gradient's axis; weights (span - i) and i give v[0] exactly at
      // i = 0 and approach v[1] towards the far edge without reaching it.
      const int i = vertical ? y : x, span = vertical ? h : w;
      // Example: span 100, i 25, v[0].Alpha 65535 and v[1].Alpha 0 give a = 65535 * 75 / 100 =
      // 49151, so about three quarters of the old pixel stays.
      const int a = (v[0].Alpha * (span - i) + v[1].Alpha * i) / span;  // 0..65535: how much of the old stays
      // TRIVERTEX channels are 16-bit; the order blue, green, red matches a 24-bit DIB's bytes in
      // memory.
      const int c[3] = {(v[0].Blue * (span - i) + v[1].Blue * i) / span, (v[0].Green * (span - i) + v[1].Green * i) / span,
                        (v[0].Red * (span - i) + v[1].Red * i) / span};
      // Rows are bmWidthBytes apart because DIB rows are padded to four bytes, not 3 * w.
      BYTE* p = static_cast<BYTE*>(s.dsBm.bmBits) + static_cast<ptrdiff_t>(y) * s.dsBm.bmWidthBytes + 3 * x;
      // a = 65535 keeps the old byte and a = 0 gives the vertex colour; with p = 200, colour 0 and
      // a = 49151 the byte becomes 149. The largest sum, about 2 x 255 x 65535, fits in an int.
      for (int k = 0; k < 3; ++k) p[k] = static_cast<BYTE>((p[k] * a + (c[k] >> 8) * (65535 - a)) / 65535);
    }
  return S_OK;
}

STDMETHODIMP FixtureImaging::Mirror(HBITMAP bitmap, BOOL horizontal, BOOL vertical) {
  BITMAP bm = {};
  if (!bitmap || !GetObjectW(bitmap, sizeof bm, &bm)) return E_FAIL;
  // The flip reads from this copy, so it never reads pixels it has already overwritten in
  // `bitmap`.
  HBITMAP copy = CopyPart(bitmap, RECT{0, 0, bm.bmWidth, std::abs(bm.bmHeight)});
  const int w = bm.bmWidth, h = std::abs(bm.bmHeight);
  HDC screen = GetDC(nullptr);
  HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
  HGDIOBJ oldFrom = SelectObject(from, copy), oldTo = SelectObject(to, bitmap);
  // A negative width or height with its origin at the last column or row mirrors the copy, e.g.
  // with w = 50 the source's column 0 lands at column 49.
  StretchBlt(to, horizontal ? w - 1 : 0, vertical ? h - 1 : 0, horizontal ? -w : w, vertical ? -h : h, from, 0, 0, w, h,
             SRCCOPY);
  SelectObject(from, oldFrom);
  SelectObject(to, oldTo);
  DeleteDC(from);
  DeleteDC(to);
  ReleaseDC(nullptr, screen);
  DeleteObject(copy);
  return S_OK;
}

// `rect` is in the source's coordinates; an empty rect yields E_FAIL through CopyPart.
STDMETHODIMP FixtureImaging::Crop(HBITMAP source, const RECT* rect, HBITMAP* result) {
  if (!source || !rect || !result) return E_FAIL;
  *result = CopyPart(source, *rect);
  return *result ? S_OK : E_FAIL;
}

// A function-local static, so every test in the process shares one player; the fixture's
// constructor and destructor reset its fields.
FixturePlayer& ThePlayer() {
  static FixturePlayer player;
  return player;
}

// Answers the service query, the playlist peek, the item lookup and the background request itself;
// every other message goes on to the core's PlayerCallback.
int FixtureCallback(UINT id, void* in, UINT inSize, void* out, UINT outSize) {
  FixturePlayer& p = ThePlayer();
  // `in` must hold a whole GUID; the answer is AddRef'd because the asker takes a reference, and
  // an unset or unknown service answers -1 with *answer null.
  if (id == PLAYER_MSG_QUERY_SERVICE && in && inSize == sizeof(GUID) && out) {
    auto** answer = static_cast<IUnknown**>(out);
    *answer = nullptr;
    if (std::memcmp(in, &SERVICE_ARTWORK, sizeof(GUID)) == 0 && p.artwork) *answer = p.artwork;
    if (std::memcmp(in, &SERVICE_ARTWORK_IMAGE, sizeof(GUID)) == 0 && p.imaging) *answer = p.imaging;
    if (!*answer) return -1;
    (*answer)->AddRef();
    return 0;
  }
  // Copies the test's next path, truncated to the buffer, and terminates it; outSize 10 bytes
  // gives room 5, so at most 4 characters and the terminator.
  if (id == PLAYER_MSG_PEEK_PLAYLIST_PATH && out) {
    ++p.peeks;
    const size_t room = outSize / sizeof(WCHAR);
    const size_t n = std::min(p.next.size(), room - 1);
    std::memcpy(out, p.next.data(), n * sizeof(WCHAR));
    static_cast<WCHAR*>(out)[n] = 0;
    return 0;
  }
  // The path comparison ignores case, so "\MUSIC\b.MP3" finds the item stored under
  // "\Music\B.mp3"; a miss still returns 0 with a null answer.
  if (id == PLAYER_MSG_GET_ITEM_BY_PATH && in && out) {
    IMediaItem*& answer = *static_cast<IMediaItem**>(out);
    answer = nullptr;
    for (auto& [path, item] : p.items)
      if (_wcsicmp(path.c_str(), static_cast<const WCHAR*>(in)) == 0) (answer = item)->AddRef();
    return 0;
  }
  // Counted and refused with -1 without reaching the core.
  if (id == PLAYER_MSG_PAINT_VIS_BACKGROUND) {
    ++p.backgrounds;
    return -1;
  }
  // Counted but still passed on to the core.
  if (id == PLAYER_MSG_OPEN_URL) ++p.opens;
  return PlayerCallback(id, in, inSize, out, outSize);
}

// Tags given as empty strings are left unset; the tests release the returned item once Record or
// the player's map holds it.
IMediaItem* MakeItem(const std::u16string& path, const std::u16string& artist, const std::u16string& album,
                     const std::u16string& title) {
  CMediaItem* item = CreateMediaItem();
  item->SetSource(path.c_str());
  if (!artist.empty()) item->SetString(TAG_ARTIST, artist.c_str());
  if (!album.empty()) item->SetString(TAG_ALBUM, album.c_str());
  if (!title.empty()) item->SetString(TAG_SONG_TITLE, title.c_str());
  return item;
}

AlbumArtTest::AlbumArtTest() {
  // With default copy options copy_file fails if the file exists, so the device's program folder
  // must not hold the DLL yet.
  std::filesystem::copy_file(VIS_OMNIA_PATH, device_.ProgramFile("vis_omnia.dll"));
  library_ = LoadLibraryW(u"\\Program Files\\Zonbrel\\vis_omnia.dll");
  // This popup serves as the core's window and the record's parent window.
  window_ = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
  core_ = std::make_unique<CPlayerCore>(GetModuleHandleW(nullptr), window_, nullptr);
  // As the program does once its core stands: the stream sources start (the network's sockets).
  SourceListBroadcastInit();
  // The player is static, so whatever an earlier test left in it is cleared here.
  FixturePlayer& p = ThePlayer();
  p.artwork = &artwork_;
  p.imaging = &imaging_;
  p.next.clear();
  p.items.clear();
  p.peeks = p.opens = p.backgrounds = 0;
  DropCachedArt();
}

AlbumArtTest::~AlbumArtTest() {
  // Quit runs before the artwork reference is released and before the core and library go away.
  Finish();
  if (module_ && module_->artwork) module_->artwork->Release();
  if (module_) module_->artwork = nullptr;
  // A prefetched image waits for the next Init; the next test starts without it.
  AlbumArtView& view = TheAlbumArtView();
  DropBitmap(view.prefetched);
  DropBitmap(view.prefetchedReflection);
  view.prefetchedPath[0] = 0;
  // The map holds the reference each test gave it from MakeItem.
  for (auto& [path, item] : ThePlayer().items) item->Release();
  ThePlayer().items.clear();
  ThePlayer().artwork = nullptr;
  ThePlayer().imaging = nullptr;
  DropCachedArt();
  core_.reset();
  if (window_) DestroyWindow(window_);
  // Freed last, after the window and the core are gone.
  if (library_) FreeLibrary(library_);
}

// Fills the record as the host would; `path_` keeps its own copy of the path so currentPath
// outlives the caller's string, and a null path stays null.
VisModule* AlbumArtTest::Record(const RECT& area, IMediaItem* item, const WCHAR* path, DWORD state) {
  module_ = GetAlbumArtModule(0);
  path_ = path ? path : u"";
  HostFill(kept_, *module_, surface_.Dc(), area);
  module_->hwndParent = window_;
  module_->hDllInstance = library_;
  module_->playerCallback = FixtureCallback;
  module_->position = 0;
  // Lengths and positions are in milliseconds: 180000 is three minutes.
  module_->length = 180000;
  module_->sharedText = u"Artist - Title";
  module_->currentPath = path ? path_.c_str() : nullptr;
  module_->playlistIndex = 0;
  module_->playlistCount = 3;
  module_->playerState = state;
  module_->restartBits = 0;
  // The record holds its own reference to `item`, so a test may release its own reference right
  // after this call.
  if (module_->artwork) module_->artwork->Release();
  if (item) item->AddRef();
  module_->artwork = item;
  return module_;
}

// Creates the plugin's settings key under HKCU if needed and stores `value` as a DWORD; API errors
// are ignored.
void AlbumArtTest::SetOption(const WCHAR* name, DWORD value) {
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Kestrane\\Zonbrel\\Plugins\\vis_omnia", 0, nullptr, 0, KEY_ALL_ACCESS,
                  nullptr, &key, nullptr);
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

void AlbumArtTest::SetHost(const std::string& host) {
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Kestrane\\Zonbrel\\Plugins\\vis_omnia", 0, nullptr, 0, KEY_ALL_ACCESS,
                  nullptr, &key, nullptr);
  // Each char is widened by value, so only ASCII host names come through unchanged.
  const std::u16string text(host.begin(), host.end());
  // The byte count includes the terminator, e.g. "a.b" is stored as 8 bytes.
  RegSetValueExW(key, kArtServiceHostValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
  RegCloseKey(key);
}

// A negative Init result is returned without marking the module started, so Finish will not call
// Quit; otherwise the result of a single Render is returned.
int AlbumArtTest::Start() {
  const int init = module_->Init(module_);
  if (init < 0) return init;
  started_ = true;
  return module_->Render(module_);
}

void AlbumArtTest::Finish() {
  if (started_ && module_) module_->Quit(module_);
  // Cleared so that a second Finish, such as the one in the destructor, does not call Quit again.
  started_ = false;
}

}  // namespace zb::testing
