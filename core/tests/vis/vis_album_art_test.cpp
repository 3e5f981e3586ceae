// The album-art view: a picture made once per artwork instance by the artwork service (found
// through the event hooks at the player's start-up) or else the default picture of the item's
// kind, drawn centred into the small area and never outside it; an icon at the area's corner.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/interface/artwork_service.h"
#include "core/interface/player_events.h"
#include "media_item.h"
#include "tagids.h"
#include "vis_host_fixture.h"
#include "vis_view_surface.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

constexpr COLORREF kMarker = RGB(1, 2, 3);       // what the window held before
constexpr COLORREF kBackground = RGB(0, 0, 200);  // the area's background
constexpr COLORREF kArt = RGB(220, 20, 20);
constexpr COLORREF kOtherArt = RGB(20, 220, 20);

// A 24-bit top-down DIB selected into a memory DC, read back pixel by pixel.
class Canvas {
 public:
  Canvas(int width, int height, COLORREF fill) : width_(width), height_(height) {
    bitmap_ = zb::testing::MakeTopDownDib(width, height, &bits_, &stride_);
    dc_ = CreateCompatibleDC(nullptr);
    old_ = SelectObject(dc_, bitmap_);
    Fill(fill);
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  void Fill(COLORREF colour) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        BYTE* p = bits_ + y * stride_ + 3 * x;
        p[0] = GetBValue(colour), p[1] = GetGValue(colour), p[2] = GetRValue(colour);
      }
  }
  COLORREF At(int x, int y) const {
    const BYTE* p = bits_ + y * stride_ + 3 * x;
    return RGB(p[2], p[1], p[0]);
  }
  // Every pixel outside `area` still holds `colour`.
  bool OutsideIs(const RECT& area, COLORREF colour) const {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        const bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
        if (!inside && At(x, y) != colour) return false;
      }
    return true;
  }
  HDC dc() const { return dc_; }
  // Hands the bitmap over (for a picture the view takes and frees).
  HBITMAP Take() {
    SelectObject(dc_, old_);
    return std::exchange(bitmap_, CreateBitmap(1, 1, 1, 1, nullptr));
  }

 private:
  int width_, height_;
  HBITMAP bitmap_ = nullptr;
  BYTE* bits_ = nullptr;
  int stride_ = 0;
  HDC dc_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

HBITMAP SolidBitmap(int width, int height, COLORREF colour) { return Canvas(width, height, colour).Take(); }

HICON SolidIcon(int side, COLORREF colour) {
  std::vector<BYTE> opaque(static_cast<size_t>(side) * side / 8 * 2, 0);
  HBITMAP mask = CreateBitmap(side, side, 1, 1, opaque.data());
  HBITMAP colourBitmap = SolidBitmap(side, side, colour);
  ICONINFO info = {TRUE, 0, 0, mask, colourBitmap};
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(mask);
  DeleteObject(colourBitmap);
  return icon;
}

// The artwork service as a plug-in would publish it: a bitmap of one colour (of its own size, or
// the size asked for), an icon, or nothing. It counts its references and what it was asked.
class TestArtworkService : public IArtworkService {
 public:
  STDMETHODIMP QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++references; }
  STDMETHODIMP_(ULONG) Release() override { return --references; }
  STDMETHODIMP GetDefaultArtwork(int, int, HBITMAP* bitmap) override {
    *bitmap = nullptr;
    return S_OK;
  }
  STDMETHODIMP Reserved() override { return S_OK; }
  STDMETHODIMP GetThumbnailIcon(GUID, int, const DWORD*, const WCHAR* const*, SIZE*, HICON*) override { return E_FAIL; }
  STDMETHODIMP GetArtworkBitmap(IMediaItem* item, BOOL isQuery, int width, int height, HBITMAP* bitmap) override {
    asked.push_back(std::to_string(width) + "x" + std::to_string(height) + (isQuery ? " query" : ""));
    *bitmap = nullptr;
    if (kind == Kind::kNone || !item) return E_FAIL;
    if (kind == Kind::kIcon) {
      *bitmap = reinterpret_cast<HBITMAP>(SolidIcon(16, colour));
    } else {
      *bitmap = SolidBitmap(size.cx ? size.cx : width, size.cy ? size.cy : height, colour);
    }
    return S_OK;
  }
  STDMETHODIMP LoadImageFile(const WCHAR*, int, int, HBITMAP*) override { return E_FAIL; }

  enum class Kind { kBitmap, kIcon, kNone } kind = Kind::kBitmap;
  SIZE size = {0, 0};  // 0: the size asked for
  COLORREF colour = kArt;
  ULONG references = 1;  // the test's own
  std::vector<std::string> asked;
};

TestArtworkService* g_service = nullptr;

// Answers the service request for the artwork service with the test's object.
int ArtworkHook(UINT event, void* data, UINT size, void* out, UINT* outSize) {
  if (event & PLAYER_EVENT_QUERY) return 0;
  if (event != PLAYER_EVENT_QUERY_SERVICE || size != sizeof(GUID) || !out || !outSize || *outSize != sizeof(void*) ||
      !g_service || !IsEqualGUID(*static_cast<const GUID*>(data), SERVICE_ARTWORK))
    return E_FAIL;
  g_service->AddRef();
  *static_cast<IArtworkService**>(out) = g_service;
  return 0;
}

struct Item {
  Item() : item(CreateMediaItem()) {}
  ~Item() { item->Release(); }
  Item(const Item&) = delete;
  Item& operator=(const Item&) = delete;
  CMediaItem* item;
};

bool Near(COLORREF a, COLORREF b, int tolerance) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

std::string Hex(COLORREF c) {
  char text[16];
  snprintf(text, sizeof text, "%06X", static_cast<unsigned>(c));
  return text;
}

// An 80x30 area inside a 100x40 window, with a blue background to fill around the picture.
class AlbumArtView : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(device.Host("pictures"));
    for (const char* name : {"small_album.jpg", "small_video.jpg", "small_image.jpg", "small_unknown.jpg"})
      fs::copy_file(fs::path(DEFAULT_PICTURE_FOLDER) / name, device.Host("pictures") / name);
  }
  TestDevice device;
  const RECT area{10, 5, 90, 35};
  Canvas window{100, 40, kMarker};
  Canvas background{80, 30, kBackground};
  TestArtworkService service;
  Item item;
  CVisAlbumArt view;
  int instance = -1;

  VisAlbumArtSource Source(IArtworkService* with, const WCHAR* folder = nullptr) {
    return VisAlbumArtSource{item.item, with, folder, background.dc()};
  }
};

TEST_F(AlbumArtView, TheServicesPictureIsCentredWithTheBackgroundAroundIt) {
  service.size = SIZE{20, 10};
  view.Draw(window.dc(), area, Source(&service), instance, FALSE);
  EXPECT_EQ(service.asked, std::vector<std::string>{"80x30"}) << "made at the area's size";
  // Centred: columns 10 + 30 .. 10 + 49, rows 5 + 10 .. 5 + 19.
  for (const POINT p : {POINT{40, 15}, POINT{59, 15}, POINT{40, 24}, POINT{59, 24}})
    EXPECT_EQ(window.At(p.x, p.y), kArt) << p.x << "," << p.y;
  for (const POINT p : {POINT{39, 15}, POINT{60, 15}, POINT{40, 14}, POINT{40, 25}, POINT{10, 5}, POINT{89, 34}})
    EXPECT_EQ(window.At(p.x, p.y), kBackground) << p.x << "," << p.y;
  EXPECT_TRUE(window.OutsideIs(area, kMarker));
}

TEST_F(AlbumArtView, APictureIsMadeAgainOnlyWhenTheCurrentInstanceChanges) {
  item.item->SetInt(kTagArtworkCurrentInstance, 2);
  view.Draw(window.dc(), area, Source(&service), instance, FALSE);
  EXPECT_EQ(instance, 2);
  const HGDIOBJ first = view.Picture();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(window.At(50, 20), kArt);

  // The same instance: the picture is kept and, without the painted flag, not drawn again.
  window.Fill(kMarker);
  view.Draw(window.dc(), area, Source(&service), instance, FALSE);
  EXPECT_EQ(view.Picture(), first);
  EXPECT_EQ(window.At(50, 20), kMarker);
  // With the painted flag the kept picture is drawn again, still without asking the service.
  view.Draw(window.dc(), area, Source(&service), instance, TRUE);
  EXPECT_EQ(window.At(50, 20), kArt);
  EXPECT_EQ(service.asked.size(), 1u);

  // Another instance becomes current: a new picture.
  service.colour = kOtherArt;
  item.item->SetInt(kTagArtworkCurrentInstance, 3);
  view.Draw(window.dc(), area, Source(&service), instance, FALSE);
  EXPECT_EQ(service.asked.size(), 2u);
  EXPECT_EQ(instance, 3);
  EXPECT_EQ(window.At(50, 20), kOtherArt);

  // A stored instance of -1 drops the kept picture though the item's is unchanged.
  service.colour = kArt;
  instance = -1;
  view.Draw(window.dc(), area, Source(&service), instance, FALSE);
  EXPECT_EQ(service.asked.size(), 3u);
  EXPECT_EQ(instance, 3);
  EXPECT_EQ(window.At(50, 20), kArt);
}

TEST_F(AlbumArtView, AnItemWithoutTheTagKeepsItsPictureAsInstanceZero) {
  view.Draw(window.dc(), area, Source(&service), instance, FALSE);
  view.Draw(window.dc(), area, Source(&service), instance, FALSE);
  EXPECT_EQ(instance, 0);
  EXPECT_EQ(service.asked.size(), 1u);
}

TEST_F(AlbumArtView, NothingLandsOutsideTheAreaNorStaysOfAnEarlierPicture) {
  service.size = SIZE{200, 100};  // larger than asked
  view.Draw(window.dc(), area, Source(&service), instance, FALSE);
  EXPECT_TRUE(window.OutsideIs(area, kMarker));
  EXPECT_EQ(window.At(10, 5), kArt);
  EXPECT_EQ(window.At(89, 34), kArt);

  service.size = SIZE{20, 10};
  service.colour = kOtherArt;
  instance = -1;
  view.Draw(window.dc(), area, Source(&service), instance, FALSE);
  EXPECT_EQ(window.At(10, 5), kBackground) << "the larger picture's edge is gone";
  EXPECT_EQ(window.At(50, 20), kOtherArt);
}

TEST_F(AlbumArtView, AnIconIsDrawnAtTheAreasTopLeftCorner) {
  service.kind = TestArtworkService::Kind::kIcon;
  view.Draw(window.dc(), area, Source(&service), instance, FALSE);
  ASSERT_NE(view.Picture(), nullptr);
  EXPECT_NE(GetObjectType(view.Picture()), static_cast<DWORD>(OBJ_BITMAP));
  EXPECT_EQ(window.At(10, 5), kArt);
  EXPECT_EQ(window.At(25, 20), kArt);
  EXPECT_EQ(window.At(26, 5), kBackground);
  EXPECT_EQ(window.At(10, 21), kBackground);
  EXPECT_TRUE(window.OutsideIs(area, kMarker));
  view.Drop();  // an icon is destroyed as an icon
  EXPECT_EQ(view.Picture(), nullptr);
}

// The media type decides the default picture; anything else, or none, is the unknown one.
struct DefaultCase {
  const char* kind;
  bool typed;
  GUID type;
  const WCHAR* name;
  COLORREF corner;  // the picture's own background
};
const DefaultCase kDefaults[] = {
    {"video", true, {0x35B405E5, 0x6DB6, 0x457E, {0xB7, 0x9F, 0xBB, 0x24, 0xEE, 0xC5, 0xC9, 0xF4}}, u"\\small_video.jpg", RGB(128, 32, 32)},
    {"image", true, {0x5BB20836, 0xDC29, 0x4391, {0xB0, 0x36, 0x41, 0x7F, 0x56, 0xD7, 0xF3, 0xC7}}, u"\\small_image.jpg", RGB(32, 112, 48)},
    {"audio", true, {0xD21EF878, 0x87BC, 0x4277, {0x92, 0xEA, 0x58, 0x5E, 0x16, 0xC7, 0xAF, 0xD9}}, u"\\small_album.jpg", RGB(32, 48, 128)},
    {"playlist", true, {0xF1BCF888, 0x07D3, 0x404D, {0xBC, 0xDE, 0x4F, 0x9F, 0xAD, 0x68, 0x42, 0x4C}}, u"\\small_unknown.jpg", RGB(96, 96, 96)},
    {"no type", false, {}, u"\\small_unknown.jpg", RGB(96, 96, 96)},
};

TEST_F(AlbumArtView, WithoutTheServicesArtTheDefaultPictureOfTheItemsKindIsDrawnCentred) {
  const WCHAR* folder = u"\\pictures";
  for (const DefaultCase& c : kDefaults) {
    Item typed;
    if (c.typed) typed.item->SetGuid(TAG_MEDIA_TYPE, c.type);
    EXPECT_EQ(std::u16string(DefaultAlbumArtName(typed.item)), std::u16string(c.name)) << c.kind;
    for (IArtworkService* with : {static_cast<IArtworkService*>(nullptr), static_cast<IArtworkService*>(&service)}) {
      service.kind = TestArtworkService::Kind::kNone;
      window.Fill(kMarker);
      CVisAlbumArt defaults;
      int shown = -1;
      // The pictures are square: 30x30 in the 80x30 area, columns 35..64.
      defaults.Draw(window.dc(), area, VisAlbumArtSource{typed.item, with, folder, background.dc()}, shown, FALSE);
      ASSERT_NE(defaults.Picture(), nullptr) << c.kind;
      BITMAP bm = {};
      GetObjectW(defaults.Picture(), sizeof bm, &bm);
      EXPECT_EQ(bm.bmWidth, 30) << c.kind;
      EXPECT_EQ(std::abs(bm.bmHeight), 30) << c.kind;
      EXPECT_TRUE(Near(window.At(36, 6), c.corner, 24)) << c.kind << " " << Hex(window.At(36, 6));
      EXPECT_EQ(window.At(34, 6), kBackground) << c.kind;
      EXPECT_EQ(window.At(65, 6), kBackground) << c.kind;
      EXPECT_TRUE(window.OutsideIs(area, kMarker)) << c.kind;
    }
  }
}

TEST_F(AlbumArtView, AMissingDefaultPictureDrawsNothing) {
  CreateDirectoryW(u"\\empty", nullptr);
  view.Draw(window.dc(), area, Source(nullptr, u"\\empty"), instance, TRUE);
  EXPECT_EQ(view.Picture(), nullptr);
  EXPECT_TRUE(window.OutsideIs(RECT{0, 0, 0, 0}, kMarker)) << "the window keeps what it had";
  view.Draw(window.dc(), area, Source(nullptr, u"\\empty"), instance, TRUE);
  EXPECT_EQ(view.Picture(), nullptr);
}

// The host inside a player core: it finds the service through the event hooks when the player
// says its start-up is done, and its mode-3 frames draw what the service makes.
class AlbumArtHost : public VisHost {
 protected:
  void SetUp() override { g_service = &service; }
  void TearDown() override {
    VisHost::TearDown();
    g_service = nullptr;
  }
  CVisHost& ModeThreeHost() {
    CVisHost& host = MakeHost(u"vis_v3.dll", 0);
    CycleModeTo(host, 3);
    host.Init(2000, 44100);
    // Without samples the idle pattern feeds the view once visSpeed frames went by.
    for (int i = 0; i < 10; ++i) host.Render(0);
    return host;
  }
  // One frame that the built-in view draws.
  void Frame(CVisHost& host, int redraw = 0) { host.Render(redraw); }
  TestArtworkService service;
};

TEST_F(AlbumArtHost, TheStartUpNoticeTakesTheArtworkServiceFromTheHooksAndTheHostReleasesIt) {
  CVisHost& host = MakeHost(u"vis_v3.dll", 0);
  core_->AddEventHook(ArtworkHook);
  EXPECT_EQ(host.ArtworkService(), nullptr);
  host.Notify(0x2005, nullptr, 0, nullptr, 0);
  EXPECT_EQ(host.ArtworkService(), &service);
  EXPECT_EQ(service.references, 2u);
  host.Notify(0x2005, nullptr, 0, nullptr, 0);  // asked again, the old reference goes
  EXPECT_EQ(service.references, 2u);
  core_->RemoveEventHook(ArtworkHook);
  core_.reset();
  EXPECT_EQ(service.references, 1u);
}

TEST_F(AlbumArtHost, ModeThreeFramesMakeTheItemsPictureOnceUntilTheArtworkChanges) {
  CVisHost& host = ModeThreeHost();
  ASSERT_EQ(host.BuiltInMode(), 3);
  core_->AddEventHook(ArtworkHook);
  host.Notify(0x2005, nullptr, 0, nullptr, 0);
  Item item;
  host.SetArtwork(item.item);
  Frame(host);
  EXPECT_EQ(service.asked, std::vector<std::string>{"100x20"}) << "the small area's size";
  const HGDIOBJ first = host.AlbumArtPicture();
  ASSERT_NE(first, nullptr);
  Frame(host, 1);
  EXPECT_EQ(service.asked.size(), 1u) << "the picture is kept";

  host.Notify(0x200A, nullptr, 0, nullptr, 0);  // the item was read again
  Frame(host);
  EXPECT_EQ(service.asked.size(), 2u);

  Item next;
  host.SetArtwork(next.item);
  Frame(host);
  EXPECT_EQ(service.asked.size(), 3u);

  core_->RemoveEventHook(ArtworkHook);
}

TEST_F(AlbumArtHost, WithoutAServiceTheDefaultPictureComesFromTheProgramsFolder) {
  // Installed beside the program, in the device's own program folder.
  const fs::path program = device_.Host("Program Files/Zonbrel");
  fs::create_directories(program);
  fs::copy_file(fs::path(DEFAULT_PICTURE_FOLDER) / "small_unknown.jpg", program / "small_unknown.jpg");
  CVisHost& host = ModeThreeHost();
  host.Notify(0x2005, nullptr, 0, nullptr, 0);  // no hook answers
  EXPECT_EQ(host.ArtworkService(), nullptr);
  Item item;
  host.SetArtwork(item.item);
  Frame(host);
  ASSERT_NE(host.AlbumArtPicture(), nullptr);
  BITMAP bm = {};
  GetObjectW(host.AlbumArtPicture(), sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 20) << "the square picture shrunk into the 100x20 area";
}

TEST_F(AlbumArtHost, WithoutAnyPictureModeThreeDrawsNothingAndGoesOn) {
  CVisHost& host = ModeThreeHost();  // the fixtures' folder holds no default pictures
  for (int i = 0; i < 3; ++i) Frame(host, 1);
  EXPECT_EQ(host.AlbumArtPicture(), nullptr);
  EXPECT_EQ(host.BuiltInMode(), 3);
}

}  // namespace
}  // namespace zb::testing
