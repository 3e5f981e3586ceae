// The album-art view: its layout at 240x320 and 480x640 and in a wide area, the prefetch schedule,
// the image sources in order, a stale prefetch dropped and a case-only difference kept, the web
// never asked with "downloadArt" off, the position line with no length, frames that draw nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "album_art_fixture.h"
#include "plugins/vis/albumart/album_art_layout.h"

namespace zb::testing {
namespace {

// One text line's height at scale 1; the tests multiply it by the scale for the 480x640 area.
constexpr int kLine = 14;

// Scale 2 gives e = 28, so the text runs from 480 + 28 + 14 = 522 to 640 - 14 = 626.
TEST(AlbumArtLayout, ATallAreaPutsASquareImageAtTheTopAndTheTextAndLineUnderIt) {
  for (const int scale : {1, 2}) {
    const RECT draw{0, 0, 240 * scale, 320 * scale};
    const int e = kLine * scale;
    const AlbumArtLayout l = LayOutAlbumArt(draw, 300, 300, true, e);
    EXPECT_EQ(l.imageArea.bottom, 240 * scale) << "a square of the full width";
    EXPECT_EQ(l.image.left, 0);
    EXPECT_EQ(l.image.right, 240 * scale);
    EXPECT_EQ(l.image.bottom, 240 * scale);
    EXPECT_EQ(l.line.top, 240 * scale) << "the line right under the image";
    EXPECT_EQ(l.line.bottom, 240 * scale + e);
    EXPECT_EQ(l.line.left, 0);
    EXPECT_EQ(l.line.right, 240 * scale);
    EXPECT_EQ(l.text.top, 240 * scale + e + e / 2) << "the text under the line, shrunk by half a line";
    EXPECT_EQ(l.text.bottom, 320 * scale - e / 2);
    EXPECT_EQ(l.strip.top, 240 * scale);
    EXPECT_EQ(l.strip.bottom, 320 * scale);
  }
}

TEST(AlbumArtLayout, TooLittleRoomUnderTheImagePutsTheTextOverItsBottom) {
  // Five lines take 70 rows, so the strip starts at 230, 10 rows over the image, and the line
  // fills rows 286 to 300.
  const RECT draw{0, 0, 240, 300};  // 60 rows under a square image: less than five lines of 14
  const AlbumArtLayout l = LayOutAlbumArt(draw, 100, 100, true, kLine);
  EXPECT_EQ(l.line.bottom, 300) << "the line is the strip's last rows";
  EXPECT_EQ(l.line.top, 300 - kLine);
  EXPECT_EQ(l.strip.top, 300 - 5 * kLine) << "over the image's bottom";
  EXPECT_EQ(l.strip.bottom, 240) << "cut to end at the image's bottom";
  EXPECT_EQ(l.text.top, 300 - 5 * kLine + kLine / 2);
}

// The 100x100 image grows to fill the 160-wide left half, so it is 160 tall and centred at (240 -
// 160) / 2 = 40.
TEST(AlbumArtLayout, AWideAreaPutsTheTextBesideTheImage) {
  const RECT draw{0, 0, 320, 240};
  const AlbumArtLayout l = LayOutAlbumArt(draw, 100, 100, true, kLine);
  EXPECT_EQ(l.imageArea.right, 160);
  EXPECT_EQ(l.image.right, 160);
  EXPECT_EQ(l.image.top, 40) << "centred in the left half";
  EXPECT_EQ(l.text.left, 160 + kLine / 2);
  EXPECT_EQ(l.text.right, 320 - kLine / 2);
  EXPECT_EQ(l.line.left, 0);
  EXPECT_EQ(l.line.right, 320);
  // The line is centred in the rows between the image's bottom at 200 and one line above the
  // bottom: 200 + 26 / 2 = 213.
  EXPECT_EQ(l.line.top, 200 + (240 - kLine - 200) / 2);
}

TEST(AlbumArtLayout, WithoutThePanelTheImageFillsTheAreaInItsAspect) {
  // A 2:1 image across a 240-wide area is 120 tall and is centred at 20 + 100 = 120.
  const AlbumArtLayout l = LayOutAlbumArt(RECT{10, 20, 250, 340}, 400, 200, false, kLine);
  EXPECT_EQ(l.image.left, 10);
  EXPECT_EQ(l.image.right, 250);
  EXPECT_EQ(l.image.bottom - l.image.top, 120);
  EXPECT_EQ(l.image.top, 20 + (320 - 120) / 2);
  EXPECT_TRUE(RectEmpty(l.text));
  EXPECT_TRUE(RectEmpty(l.line));
  // A 1x10000 image in 100 rows would scale to zero width; the layout keeps a pixel.
  const AlbumArtLayout thin = LayOutAlbumArt(RECT{0, 0, 100, 100}, 1, 10000, false, kLine);
  EXPECT_EQ(thin.image.right - thin.image.left, 1) << "at least a pixel";
}

// Every row fits one rule: under 10000 ms never due, otherwise due once past the smaller of 60000
// and half the length, e.g. 30001 of 60000 is due and 30000 is not.
TEST(AlbumArtPrefetch, TheNextImageIsFetchedWellIntoTheItemOnly) {
  const struct {
    DWORD position, length;
    bool due;
  } cases[] = {{5000, 9999, false},   {9000, 9999, false},  {60001, 180000, true}, {60000, 180000, false},
               {30001, 60000, true},  {30000, 60000, false}, {0, 180000, false},   {6000, 10000, true},
               {4000, 10000, false},  {500000, 600000, true}, {60001, 600000, true}};
  for (const auto& c : cases) EXPECT_EQ(AlbumArtPrefetchDue(c.position, c.length), c.due) << c.position << " of " << c.length;
}

TEST(AlbumArtTitle, TheHashFollowsTheTextAndAnAbsentTitleIsOne) {
  // An absent title hashes to 1.
  EXPECT_EQ(AlbumArtTitleHash(nullptr), 1u);
  EXPECT_NE(AlbumArtTitleHash(u"Song A"), AlbumArtTitleHash(u"Song B"));
  EXPECT_EQ(AlbumArtTitleHash(u"Song A"), AlbumArtTitleHash(u"Song A"));
}

TEST_F(AlbumArtTest, InitWithoutAPathRefusesTheModule) {
  // Init is called directly, so started_ stays false and Finish makes no Quit call; a null and an
  // empty path are both refused with -1.
  Record(RECT{0, 0, 240, 320}, nullptr, nullptr);
  EXPECT_EQ(module_->Init(module_), -1);
  Record(RECT{0, 0, 240, 320}, nullptr, u"");
  EXPECT_EQ(module_->Init(module_), -1);
}

TEST_F(AlbumArtTest, TheArtworkServicesImageFillsTheArea) {
  IMediaItem* item = MakeItem(u"\\Music\\a.mp3", u"Artist", u"Album", u"Title");
  Record(RECT{0, 0, 240, 320}, item, u"\\Music\\a.mp3");
  // Safe to release here because Record took its own reference.
  item->Release();
  EXPECT_EQ(Start(), 0);
  EXPECT_GE(artwork_.asked.load(), 1);
  EXPECT_PRED2(Near, At(120, 160), artwork_.colour) << "the square image, centred";
  // FixtureCallback counts this request and refuses it with -1.
  EXPECT_GE(ThePlayer().backgrounds.load(), 1) << "the small view asks the player for its background";
}

TEST_F(AlbumArtTest, WithoutServiceOrDefaultsTheViewSaysNoArtwork) {
  // With no service the query answers -1, and no default image file lies in the program folder.
  ThePlayer().artwork = nullptr;
  Record(RECT{0, 0, 240, 320}, nullptr, u"\\Music\\a.mp3");
  EXPECT_EQ(Start(), 0);
  // The colour-0 square is 240 rows tall, centred at (320 - 240) / 2 = 40, so (2, 42) lies just
  // inside it.
  EXPECT_PRED2(Near, At(2, 42), DistinctColours()[0]) << "a square of colour 0";
  // Colour 1 lies too close to colour 0's green to be read on it: the text takes black.
  EXPECT_EQ(surface_.CountNear(DistinctColours()[1], RECT{0, 40, 240, 280}), 0) << "no text in colour 1";
  EXPECT_GT(surface_.CountNear(RGB(0, 0, 0), RECT{0, 40, 240, 280}), 10) << "with text in black";
}

TEST_F(AlbumArtTest, TheDefaultImagesAreTriedJpegFirstThenGif) {
  // With the service gone, only the default image files can supply a picture.
  ThePlayer().artwork = nullptr;
  // Only the GIF lies there: a 16x16 green picture made by ffmpeg.
  const auto gif = device_.ProgramFile("default_album.gif");
  ASSERT_EQ(RunTool({"ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i", "color=c=0x00C000:s=16x16", "-frames:v", "1",
                     gif.string()}).status, 0);
  Record(RECT{0, 0, 240, 320}, nullptr, u"\\Music\\a.mp3");
  EXPECT_EQ(Start(), 0);
  const COLORREF c = At(120, 160);
  EXPECT_LT(GetRValue(c), 40);
  EXPECT_GT(GetGValue(c), 150) << "the GIF's green";
  // Quit ends the first run, so the next Start runs Init again and looks for the default images
  // once more.
  Finish();
  // Now the JPEG wins.
  std::filesystem::copy_file(std::filesystem::path(VIS_PICTURES) / "default_album.jpg", device_.ProgramFile("default_album.jpg"));
  Record(RECT{0, 0, 240, 320}, nullptr, u"\\Music\\a.mp3");
  EXPECT_EQ(Start(), 0);
  EXPECT_LT(GetGValue(At(120, 160)), 150) << "the default cover, not the GIF";
}

TEST_F(AlbumArtTest, WithDownloadOffTheWebIsNeverAsked) {
  // Every item art request now fails, so only a download could supply art.
  ThePlayer().artwork->has = false;
  // Stored in the plugin's settings key before Init reads its options.
  SetOption(u"downloadArt", 0);
  IMediaItem* item = MakeItem(u"\\Music\\a.mp3", u"Artist", u"Album", u"Title");
  Record(RECT{0, 0, 240, 320}, item, u"\\Music\\a.mp3");
  item->Release();
  EXPECT_EQ(Start(), 0);
  // Extra frames give any download a chance to be asked for; the count of open-URL messages stays
  // zero.
  for (int i = 0; i < 3; ++i) module_->Render(module_);
  EXPECT_EQ(ThePlayer().opens.load(), 0);
}

TEST_F(AlbumArtTest, TheOptionsAreStoredWithTheirDefaultsWhenMissing) {
  Record(RECT{0, 0, 240, 320}, nullptr, u"\\Music\\a.mp3");
  ASSERT_EQ(module_->Init(module_), 0);
  // Set by hand because Init is called directly, so that the destructor's Finish calls Quit.
  started_ = true;
  EXPECT_EQ(TheAlbumArtView().options.showMetadata, 1u);
  EXPECT_EQ(TheAlbumArtView().options.downloadArt, 0u);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Kestrane\\Zonbrel\\Plugins\\vis_omnia", 0, KEY_READ, &key), 0);
  // 7 is preset so that a read that did not fill the value fails the check against 1.
  DWORD value = 7, size = sizeof value;
  EXPECT_EQ(RegQueryValueExW(key, u"smoothImages", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size), 0);
  EXPECT_EQ(value, 1u);
  RegCloseKey(key);
}

// Runs frames until the prefetch has run (or a bound is reached).
void RenderUntilPrefetched(VisModule* m) {
  // The bound of 20 frames ends the loop if no prefetch ever happens; callers then check
  // prefetched themselves.
  for (int i = 0; i < 20 && !TheAlbumArtView().prefetched; ++i) m->Render(m);
}

TEST_F(AlbumArtTest, ThePrefetchRunsOnceThePositionPassesItsMarkAndIsAppliedToTheNextEntry) {
  IMediaItem* next = MakeItem(u"\\Music\\B.mp3", u"Other", u"Second", u"Next");
  // The map owns this reference; the destructor releases it.
  ThePlayer().items[u"\\Music\\B.mp3"] = next;
  ThePlayer().next = u"\\Music\\B.mp3";
  Record(RECT{0, 0, 240, 320}, nullptr, u"\\Music\\a.mp3");
  module_->length = 180000;
  // 59000 is under the 60000 mark for a three-minute item, so no peek yet.
  module_->position = 59000;
  EXPECT_EQ(Start(), 0);
  module_->Render(module_);
  EXPECT_EQ(ThePlayer().peeks.load(), 0) << "59 s into 3 minutes is too early";
  // Past the mark, the next frames peek at the playlist once and fetch B's art.
  module_->position = 61000;
  RenderUntilPrefetched(module_);
  EXPECT_EQ(ThePlayer().peeks.load(), 1);
  ASSERT_NE(TheAlbumArtView().prefetched, nullptr);
  module_->Render(module_);
  EXPECT_EQ(ThePlayer().peeks.load(), 1) << "once per entry";
  Finish();
  // The host opens the next entry, its path differing in case only: the image is applied at Init.
  artwork_.colour = RGB(10, 10, 200);
  Record(RECT{0, 0, 240, 320}, next, u"\\MUSIC\\b.MP3");
  ASSERT_EQ(module_->Init(module_), 0);
  started_ = true;
  EXPECT_EQ(TheAlbumArtView().prefetched, nullptr) << "applied";
  EXPECT_PRED2(Near, At(120, 160), RGB(200, 40, 40)) << "drawn at once with the prefetched colour";
}

TEST_F(AlbumArtTest, AStalePrefetchIsDroppedAndTheNormalFetchRuns) {
  // B is not in the player's items map, so its item lookup answers null.
  ThePlayer().next = u"\\Music\\B.mp3";
  Record(RECT{0, 0, 240, 320}, nullptr, u"\\Music\\a.mp3");
  module_->length = 60000;
  // 30500 is past half of 60000, so the prefetch is due.
  module_->position = 30500;
  EXPECT_EQ(Start(), 0);
  RenderUntilPrefetched(module_);
  ASSERT_NE(TheAlbumArtView().prefetched, nullptr) << "30 s into 60 s";
  Finish();
  IMediaItem* item = MakeItem(u"\\Music\\C.mp3", u"Artist", u"Album", u"Title");
  // The host opens C instead of B, so the prefetched image does not belong to it.
  Record(RECT{0, 0, 240, 320}, item, u"\\Music\\C.mp3");
  item->Release();
  ASSERT_EQ(module_->Init(module_), 0);
  started_ = true;
  EXPECT_EQ(TheAlbumArtView().prefetched, nullptr) << "dropped";
  EXPECT_EQ(TheAlbumArtView().current, nullptr) << "nothing applied";
  const int asked = artwork_.asked.load();
  module_->Render(module_);
  EXPECT_GT(artwork_.asked.load(), asked) << "the normal fetch";
  EXPECT_PRED2(Near, At(120, 160), artwork_.colour);
}

TEST_F(AlbumArtTest, AShortTrackIsNeverPrefetched) {
  ThePlayer().next = u"\\Music\\B.mp3";
  Record(RECT{0, 0, 240, 320}, nullptr, u"\\Music\\a.mp3");
  // Under 10000 ms, the length a prefetch needs in the schedule test's cases.
  module_->length = 9999;
  module_->position = 9000;
  EXPECT_EQ(Start(), 0);
  for (int i = 0; i < 5; ++i) module_->Render(module_);
  EXPECT_EQ(ThePlayer().peeks.load(), 0);
}

TEST_F(AlbumArtTest, WithThePanelOffAFrameWithoutNewsDrawsNothing) {
  IMediaItem* item = MakeItem(u"\\Music\\a.mp3", u"Artist", u"Album", u"Title");
  Record(RECT{0, 0, 240, 320}, item, u"\\Music\\a.mp3");
  item->Release();
  EXPECT_EQ(Start(), 0);
  // A marker colour that only a redraw would cover.
  surface_.Fill(RGB(1, 2, 3));
  module_->Render(module_);
  EXPECT_PRED2(Near, At(120, 160), RGB(1, 2, 3)) << "no new image, host bit 1 clear";
  // Bit value 2 asks for a full redraw.
  module_->restartBits = 2;
  module_->Render(module_);
  EXPECT_PRED2(Near, At(120, 160), artwork_.colour) << "the host asks for a full redraw";
}

TEST_F(AlbumArtTest, TheLargeViewDrawsTheTextAndThePositionLine) {
  IMediaItem* item = MakeItem(u"\\Music\\a.mp3", u"Artist", u"Album", u"Title");
  Record(RECT{0, 0, 240, 320}, item, u"\\Music\\a.mp3", VIS_STATE_OPEN | VIS_STATE_FULLSCREEN);
  item->Release();
  // Halfway through the 180000 ms item.
  module_->position = 90000;
  EXPECT_EQ(Start(), 0);
  EXPECT_PRED2(Near, At(120, 100), artwork_.colour) << "the image at the top";
  EXPECT_GT(surface_.CountNear(DistinctColours()[1], RECT{0, 250, 240, 320}), 20) << "text in colour 1 under it";
  EXPECT_GE(imaging_.gradients.load(), 1) << "the reflection and the line's tiles come from the imaging service";
}

TEST_F(AlbumArtTest, WithoutALengthTheRemainingTimeIsNotDrawnAndTheBarFillsAfterASecond) {
  // With no imaging service the line is drawn with plain brushes.
  ThePlayer().imaging = nullptr;  // plain brushes: colour 0 for the track, the text's colour played
  // Colour 1 lies too close to colour 0's green to be read on it: the text and the played part
  // take black.
  const COLORREF text = RGB(0, 0, 0);
  Surface line(200, 14);
  Record(RECT{0, 0, 240, 320}, nullptr, u"\\Music\\a.mp3");
  module_->length = 0;
  module_->position = 500;
  DrawAlbumArtLine(module_, line.Dc(), RECT{0, 0, 200, 14}, nullptr, POINT{0, 0});
  // The columns 150 to 200 are where the remaining time would stand.
  EXPECT_EQ(line.Count(text, RECT{150, 2, 200, 12}), 0) << "no remaining time on the right";
  const int playedEarly = line.Count(text, RECT{80, 3, 140, 11});
  module_->position = 1500;
  DrawAlbumArtLine(module_, line.Dc(), RECT{0, 0, 200, 14}, nullptr, POINT{0, 0});
  const int playedLate = line.Count(text, RECT{80, 3, 140, 11});
  EXPECT_EQ(playedEarly, 0) << "empty during the first second";
  // Every pixel of the 60 x 8 rectangle from column 80 to 140 and row 3 to 11.
  EXPECT_EQ(playedLate, 60 * 8) << "the whole bar after it";
}

TEST_F(AlbumArtTest, NotifyOfAChangedArtworkInstanceFetchesAgain) {
  CMediaItem* item = CreateMediaItem();
  item->SetSource(u"\\Music\\a.mp3");
  // The item's integer under tag 0x00021B5D starts at 1; changing it later is what the notify must
  // notice.
  item->SetInt(0x00021B5D, 1);
  Record(RECT{0, 0, 240, 320}, item, u"\\Music\\a.mp3");
  EXPECT_EQ(Start(), 0);
  // With the value unchanged, the frame after the notify redraws without asking the service.
  EXPECT_EQ(module_->notify(8202, nullptr, 0, nullptr, 0), -1);
  const int asked = artwork_.asked.load();
  module_->Render(module_);
  EXPECT_EQ(artwork_.asked.load(), asked) << "the same instance only redraws the text";
  // A new value and a new colour: the next notify and frame fetch once more and draw green.
  item->SetInt(0x00021B5D, 2);
  artwork_.colour = RGB(20, 180, 20);
  module_->notify(8202, nullptr, 0, nullptr, 0);
  module_->Render(module_);
  EXPECT_EQ(artwork_.asked.load(), asked + 1);
  EXPECT_PRED2(Near, At(120, 160), RGB(20, 180, 20));
  // Released only here, because the test keeps changing the item's tag; Record holds its own
  // reference.
  item->Release();
}

}  // namespace
}  // namespace zb::testing
