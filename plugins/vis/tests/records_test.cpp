// The library's records: the header, the eleven modules in global order with their flags and
// template fields, null past the end, the same record for the same index, and the default image
// that a large screen takes in place of the small one.
#include <gtest/gtest.h>
#include <zbproc.h>

#include <filesystem>
#include <string>

#include "plugins/vis/vis_records.h"
#include "vis_test_support.h"

namespace zb::testing {
namespace {

// One row of the module table: the global index passed to GetVisModule, the description its record
// must carry, and the exact flags value it is compared against.
struct Expected {
  int index;
  const char16_t* description;
  WORD flags;
};

// Indices 0 to 10 in the order GetVisModule numbers them; Album Art alone has 0x0EFF, indices 1 to
// 5 have 0x0006, and 6 to 10 have 0x0004.
constexpr Expected kModules[] = {
    {0, u"Album Art (v3.5)", 0x0EFF}, {1, u"Warp", 0x0006},         {2, u"X Twirl", 0x0006},
    {3, u"Waterfall", 0x0006},        {4, u"Spiral", 0x0006},       {5, u"Randomization", 0x0006},
    {6, u"Oscilloscope", 0x0004},     {7, u"Spectrum", 0x0004},     {8, u"VU + Spectral Print", 0x0004},
    {9, u"Oscillozoom", 0x0004},      {10, u"Oscillo + Spectral Print", 0x0004},
};

TEST(VisRecords, TheHeaderIsVersionThreeWithItsGetter) {
  ProductDevice device;
  VisLibrary* header = VisOmniaLibrary();
  EXPECT_EQ(header->version, 3);
  EXPECT_EQ(std::u16string(header->description), u"Kestrane V3");
  EXPECT_EQ(header->getModule, &GetVisModule);
}

TEST(VisRecords, ModulesComeInGlobalOrderWithTheirFlagsAndTemplates) {
  ProductDevice device;
  for (const Expected& e : kModules) {
    VisModule* m = GetVisModule(e.index);
    ASSERT_NE(m, nullptr) << e.index;
    EXPECT_EQ(std::u16string(m->description), e.description) << e.index;
    EXPECT_EQ(m->flags, e.flags) << e.index;
    EXPECT_EQ(m->latencyMs, 25);
    EXPECT_EQ(m->delayMs, 25);
    EXPECT_EQ(m->spectrumChannels, 0);
    EXPECT_EQ(m->waveformChannels, 2);
    EXPECT_NE(m->Init, nullptr);
    EXPECT_NE(m->Render, nullptr);
    EXPECT_NE(m->Quit, nullptr);
    EXPECT_NE(m->Config, nullptr);
  }
  // Index 11 is one past the last record, so it, a far larger index, and a negative one must all
  // give null.
  EXPECT_EQ(GetVisModule(11), nullptr);
  EXPECT_EQ(GetVisModule(100), nullptr);
  EXPECT_EQ(GetVisModule(-1), nullptr);
}

TEST(VisRecords, TheSameIndexGivesTheSameRecord) {
  ProductDevice device;
  // Pointer equality: a second call hands back the very same record, not a new one.
  for (int i = 0; i <= 10; ++i) EXPECT_EQ(GetVisModule(i), GetVisModule(i)) << i;
  // Effect index 2 maps to global 3 (Waterfall); with effect 5 null, the effect list covers global
  // indices 1 to 5.
  EXPECT_EQ(GetEffectModule(2), GetVisModule(3)) << "the effect list starts at global index 1";
  EXPECT_EQ(GetEffectModule(2)->userData, GetEffectModule(2)->userData);
  EXPECT_NE(GetEffectModule(1), GetEffectModule(2));
  EXPECT_EQ(GetEffectModule(5), nullptr);
  EXPECT_EQ(GetExampleModule(5), nullptr);
  EXPECT_EQ(GetAlbumArtModule(1), nullptr);
}

// `replaces` is true when the high-resolution bytes should end up in default_album.jpg.
struct ScreenCase {
  int width, height;
  bool replaces;
};

TEST(VisRecords, TheHighResolutionDefaultImageReplacesTheSmallOneOnlyOnLargeScreens) {
  // Only 480x640 and 640x480 replace the image; 240x400, though taller than 240x320, keeps the
  // small one.
  const ScreenCase cases[] = {{240, 320, false}, {320, 240, false}, {480, 640, true}, {640, 480, true}, {240, 400, false}};
  for (const ScreenCase& c : cases) {
    ProductDevice device(ScreenProfile(c.width, c.height));
    // The two images are told apart by length: three bytes for the small one, four for the
    // high-resolution one.
    WriteBytes(device.ProgramFile("default_album.jpg"), {1, 1, 1});
    WriteBytes(device.ProgramFile("default_album_hidpi.jpg"), {2, 2, 2, 2});
    EXPECT_NE(GetVisModule(0), nullptr);
    // In every case, with or without replacing, the high-resolution file is gone after the first
    // fetch.
    EXPECT_FALSE(std::filesystem::exists(device.ProgramFile("default_album_hidpi.jpg"))) << c.width << "x" << c.height;
    const std::vector<BYTE> kept = ReadBytes(device.ProgramFile("default_album.jpg"));
    EXPECT_EQ(kept.size(), c.replaces ? 4u : 3u) << c.width << "x" << c.height;
  }
}

TEST(VisRecords, WithoutAHighResolutionImageTheDefaultStaysAsItIs) {
  ProductDevice device(ScreenProfile(480, 640));
  WriteBytes(device.ProgramFile("default_album.jpg"), {1, 1, 1});
  // A fetch of an effect module (index 4) on a large screen still leaves the three-byte image as
  // it was when no high-resolution file exists.
  EXPECT_NE(GetVisModule(4), nullptr);
  EXPECT_EQ(ReadBytes(device.ProgramFile("default_album.jpg")).size(), 3u);
}

TEST(VisRecords, TheLibraryExportsItsHeaderByNameAndByOrdinal) {
  ProductDevice device;
  std::filesystem::copy_file(VIS_OMNIA_PATH, device.ProgramFile("vis_omnia.dll"));
  HMODULE library = LoadLibraryW(u"\\Program Files\\Zonbrel\\vis_omnia.dll");
  ASSERT_NE(library, nullptr);
  auto byName = ProcAs<ZonbrelGetLibraryFn>(GetProcAddressW(library, u"ZonbrelGetLibrary"));
  auto byOrdinal = ProcAs<ZonbrelGetLibraryFn>(GetProcAddressW(library, MAKEINTRESOURCEW(1)));
  ASSERT_NE(byName, nullptr);
  // The name and ordinal 1 must resolve to the same function address.
  EXPECT_EQ(byName, byOrdinal);
  // Through the export, too, repeat calls give the same record pointer.
  EXPECT_EQ(byName()->getModule(6), byName()->getModule(6));
  EXPECT_EQ(std::u16string(byName()->getModule(10)->description), u"Oscillo + Spectral Print");
  FreeLibrary(library);
}

}  // namespace
}  // namespace zb::testing
