// The artwork page's pictures over real files: a cover the library keeps only as a place in the
// file is read through the artwork plug-in's source and decoded at four icons' size, captioned
// by its description; a missing instance or a player without the artwork plug-in gives none.
#include <gtest/gtest.h>

#include "plugins/gen/artwork/tests/artwork_fixture.h"
#include "plugins/gen/properties/media_properties.h"

namespace zb::testing {
namespace {

constexpr DWORD kArtworkDataTag = 0x80051B59, kArtworkOffsetTag = 0x80021B5E;

class PropertiesArtwork : public ArtworkDevice {
 protected:
  void SetUp() override {
    ArtworkDevice::SetUp();
    for (GenModule* record : {&artwork(), &properties()}) {
      record->hwndParent = window_.Handle();
      record->hDllInstance = GetModuleHandleW(nullptr);
    }
    properties().hostCallback = PlayerCallback;
  }
  void TearDown() override {
    if (artworkRunning_) artwork().Quit();
    properties().hostCallback = nullptr;
    ArtworkDevice::TearDown();
  }
  static GenModule& artwork() { return GenRecordAt(kArtworkPlugin); }
  static GenModule& properties() { return GenRecordAt(kMediaPropertiesPlugin); }
  bool artworkRunning_ = true;
};

TEST_F(PropertiesArtwork, AnEmbeddedCoverIsReadThroughTheArtworkSourceAtFourIconsSize) {
  Put("tagged.mp3", "Music/a/tagged.mp3");
  Ref<IMediaItem> item;
  item.p = LibraryItem(u"\\Music\\a\\tagged.mp3");
  ASSERT_NE(item.get(), nullptr);
  DWORD bytes = 0;
  ASSERT_TRUE(FAILED(item->GetInstance(kArtworkDataTag, 0, nullptr, &bytes)) || bytes == 0)
      << "the library keeps the cover's place in the file, not its bytes";
  LONG offset = 0;
  DWORD size = sizeof offset;
  ASSERT_TRUE(SUCCEEDED(item->GetInstance(kArtworkOffsetTag, 0, &offset, &size)) && offset > 0);
  artwork().Init();  // its hook answers the player's service requests

  WCHAR caption[64] = {u'x'};
  Bitmap picture(GetArtworkBitmapForInstance(properties(), item.get(), 0, caption, 64));
  ASSERT_NE(picture.h, nullptr);
  EXPECT_TRUE(Shows(picture.h, kMp3Cover)) << "the file's own cover, the right way up";
  const SIZE s = SizeOf(picture.h);
  EXPECT_LE(s.cx, 4 * GetSystemMetrics(SM_CXICON));
  EXPECT_LE(s.cy, 4 * GetSystemMetrics(SM_CYICON));
  EXPECT_EQ(std::u16string(caption), u"Cover") << "the picture's own description";

  WCHAR cut[4] = {};
  Bitmap again(GetArtworkBitmapForInstance(properties(), item.get(), 0, cut, 4));
  EXPECT_NE(again.h, nullptr);
  EXPECT_EQ(std::u16string(cut), u"Cov") << "a caption is cut to its buffer";

  caption[0] = u'x';
  EXPECT_EQ(GetArtworkBitmapForInstance(properties(), item.get(), 1, caption, 64), nullptr) << "one picture only";
  EXPECT_EQ(caption[0], 0) << "and no caption for the missing one";

  artwork().Quit();
  artworkRunning_ = false;
  EXPECT_EQ(GetArtworkBitmapForInstance(properties(), item.get(), 0, caption, 64), nullptr)
      << "without the artwork plug-in the page shows no picture";
}

}  // namespace
}  // namespace zb::testing
