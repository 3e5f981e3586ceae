// The skin state turns user-interface commands into element values: the time in its long, short
// and split forms, the title with the playlist number, stream figures, volume, battery and clock,
// the tag labels and rating of the playing item, the status line, and nothing without a skin.
#include "library/items/media_item.h"
#include "skin_state_support.h"

namespace zb::testing {
namespace {

TEST_F(SkinStateTest, WithoutASkinEveryCommandAnswersZeroAndShowsNothing) {
  state->SetSkin(nullptr);
  for (int id = 0; id <= 30; ++id) EXPECT_EQ(Command(id), 0) << id;
  EXPECT_TRUE(host.titles.empty());
}

struct TimeCase {
  int width, length, h, m, s, elapsed;
  const char16_t* view;
  const char16_t* trackLength;
};

TEST_F(SkinStateTest, TimeLabelsShowTheLongFormTheShortFormHundredsAndRemainingTime) {
  const TimeCase cases[] = {
      {60, 245, 0, 1, 5, 1, u" 00:01:05", u" 00:01:05"},
      {60, 540000, 150, 2, 3, 1, u"150:02:03", u"150:02:03"},      // hundreds digit in the lead
      {60, 3700000, 1000, 0, 0, 1, u" 1000:00:00", u" 1000:00:00"},  // 1000 hours: full number
      {30, 4000, 1, 2, 3, 1, u" 62:03", u" 62:03"},                // too narrow: minutes hold the hours
      {30, 40000, 2, 0, 5, 1, u"120:05", u"120:05"},               // 120 minutes: hundreds digit
      {60, 245, 0, 1, 5, 0, u"-00:03:00", u"-00:03:00"},           // remaining time
      {60, 540000, 0, 0, 0, 0, u"-150:00:00", u"-150:00:00"},      // a minus lead keeps the hours
      {60, 0, 0, 1, 5, 0, u" 00:01:05", u""},                      // unknown length: elapsed, never remaining
      {60, -245, 0, 1, 5, 0, u"-00:03:00", u"-00:03:00"},          // not seekable, length known
  };
  for (const TimeCase& c : cases) {
    state->SetSkin(new CSkin(window_));
    skin = state->GetSkin();
    CSkinLabel* view = AddLabel(u"TRACKVIEW", RECT{0, 0, c.width, 10});
    CSkinLabel* length = AddLabel(u"TRACKLENGTH", RECT{0, 20, c.width, 30});
    CSkinSlider* track = AddSlider(u"TRACK", 40);
    host.settings[SKIN_SETTING_SHOWING_ELAPSED] = c.elapsed;
    state->UpdateTrackTimeElements(c.length, c.h, c.m, c.s);
    EXPECT_EQ(Text(view), c.view) << c.length << " " << c.h;
    EXPECT_EQ(Text(length), c.trackLength) << c.length << " " << c.h;
    if (c.length <= 0)
      EXPECT_EQ(track->Value(), kSkinNoValue) << "not seekable: the slider shows nothing";
    else
      EXPECT_NE(track->Value(), kSkinNoValue);
  }
}

TEST_F(SkinStateTest, SplitTimeLabelsFoldAMissingPartIntoTheNext) {
  CSkinLabel* m = AddLabel(u"TRACKVIEWM", RECT{0, 0, 40, 10});
  CSkinLabel* s = AddLabel(u"TRACKVIEWS", RECT{0, 10, 40, 20});
  CSkinLabel* sign = AddLabel(u"TRACKVIEWSIGN", RECT{0, 20, 40, 30});
  host.settings[SKIN_SETTING_SHOWING_ELAPSED] = 1;
  state->UpdateTrackTimeElements(7200, 1, 5, 9);
  EXPECT_EQ(Text(m), u"65");
  EXPECT_EQ(Text(s), u"09");
  EXPECT_EQ(Text(sign), u" ");

  CSkinLabel* h = AddLabel(u"TRACKVIEWH", RECT{0, 30, 40, 40});
  CSkinLabel* hundreds = AddLabel(u"TRACKVIEW100H", RECT{0, 40, 40, 50});
  state->UpdateTrackTimeElements(-1, 150, 5, 9);
  EXPECT_EQ(Text(hundreds), u"1");
  EXPECT_EQ(Text(h), u"50");
  EXPECT_EQ(Text(m), u"05");

  // A TRACKVIEW label takes the whole time and leaves the parts alone.
  CSkinLabel* view = AddLabel(u"TRACKVIEW", RECT{0, 50, 60, 60});
  state->UpdateTrackTimeElements(-1, 2, 0, 1);
  EXPECT_EQ(Text(view), u" 02:00:01");
  EXPECT_EQ(Text(h), u"50");
}

TEST_F(SkinStateTest, TheSeekPreviewShowsTheDraggedPositionAndIgnoresARangeOfZero) {
  CSkinLabel* view = AddLabel(u"TRACKVIEW", RECT{0, 0, 60, 10});
  host.settings[SKIN_SETTING_SHOWING_ELAPSED] = 1;
  state->UpdateTrackTimeElements(3600, 0, 0, 10);
  Command(24, static_cast<INT_PTR>(MAKELONG(50, 100)));
  EXPECT_EQ(Text(view), u" 00:30:00");
  Command(24, static_cast<INT_PTR>(MAKELONG(50, 0)));  // a slider of no range previews nothing
  EXPECT_EQ(Text(view), u" 00:00:10");
  Command(24, static_cast<INT_PTR>(static_cast<DWORD>(-1)));
  EXPECT_EQ(Text(view), u" 00:00:10");
}

TEST_F(SkinStateTest, TheTitleShowsWithThePlaylistNumberAndReachesTheWindowOnce) {
  CSkinLabel* title = AddLabel(u"SONGTITLE", RECT{0, 0, 200, 10});
  CSkinLabel* both = AddLabel(u"PLAYLISTINDEXCOUNT", RECT{0, 10, 200, 20});
  CSkinLabel* index = AddLabel(u"PLAYLISTINDEX", RECT{0, 20, 200, 30});
  CSkinLabel* count = AddLabel(u"PLAYLISTCOUNT", RECT{0, 30, 200, 40});
  host.index = 2, host.count = 5;
  WCHAR text[] = u"3. A - B <04:05>";
  Command(6, text);
  EXPECT_EQ(Text(title), text);
  EXPECT_EQ(Text(both), u"3 of 5");
  EXPECT_EQ(Text(index), u"3");
  EXPECT_EQ(Text(count), u"5");
  Command(6, text);
  EXPECT_EQ(host.titles, std::vector<std::u16string>{text}) << "the same title again is not announced";

  std::u16string longTitle(300, u'x');
  Command(6, longTitle.data());
  EXPECT_EQ(std::u16string(state->GetTitle()), longTitle.substr(0, 259)) << "the title keeps its terminator";

  Command(0);  // a full refresh empties the numbers until the next title
  EXPECT_EQ(Text(both), u"");
  EXPECT_EQ(Text(index), u"");
  EXPECT_EQ(Text(title), longTitle.substr(0, 259));
}

TEST_F(SkinStateTest, StreamFiguresVolumeAndPlayOrderShowInTheirElements) {
  CSkinLabel* bitrate = AddLabel(u"BITRATE", RECT{0, 0, 40, 10});
  CSkinLabel* khz = AddLabel(u"KHZ", RECT{0, 10, 40, 20});
  CSkinOnOffButton* mono = AddOnOff(u"MONO", 0);
  CSkinOnOffButton* stereo = AddOnOff(u"STEREO", 20);
  CSkinOnOffButton* shuffle = AddOnOff(u"SHUFFLE", 40);
  CSkinLabel* percent = AddLabel(u"VOLUMEPERCENT", RECT{0, 20, 40, 30});
  CSkinSlider* volume = AddSlider(u"VOLUME", 100, 2);
  Command(4, static_cast<INT_PTR>(-96));
  Command(3, static_cast<INT_PTR>(48));
  Command(2, static_cast<INT_PTR>(1));
  EXPECT_EQ(Text(bitrate), u" 96");
  EXPECT_EQ(Text(khz), u"48");
  EXPECT_TRUE(mono->IsOn());
  EXPECT_FALSE(stereo->IsOn());
  Command(2, static_cast<INT_PTR>(kSkinKeepValue));
  EXPECT_EQ(state->GetChannelMode(), 1);
  Command(2, static_cast<INT_PTR>(2));
  EXPECT_TRUE(stereo->IsOn());
  EXPECT_FALSE(mono->IsOn());

  host.shuffle = TRUE;
  state->UpdateRepeatShuffleElements();
  EXPECT_TRUE(shuffle->IsOn());
  for (auto [v, text, position] : {std::tuple{255, u"100%", 0}, std::tuple{128, u"50%", 49}, std::tuple{0, u"0%", 100}}) {
    host.volume = v;
    state->UpdateVolumeElements();
    EXPECT_EQ(Text(percent), std::u16string(text));
    EXPECT_EQ(volume->Value(), position) << "a vertical slider counts from the other end";
  }
}

TEST_F(SkinStateTest, BatteryFramesFollowThePowerStatusOncePerMinuteAndTheClockTheHostsMinute) {
  CSkinCountButton* battery = AddCounter(u"BATTERY", CSkinCountButton::kMaxStates, 0);
  CSkinLabel* clock = AddLabel(u"CURRENTTIME", RECT{0, 0, 100, 10});
  const struct {
    BOOL ok;
    BYTE line, flag, percent;
    int frame;
  } cases[] = {
      {FALSE, 0, 1, 50, 0}, {TRUE, 0, 255, 50, 0}, {TRUE, 1, 8, 50, 1}, {TRUE, 1, 1, 50, 0}, {TRUE, 0, 4, 5, 2},
      {TRUE, 0, 1, 255, 3}, {TRUE, 0, 1, 0, 4},    {TRUE, 0, 2, 37, 7},   {TRUE, 0, 1, 69, 10},
      {TRUE, 0, 1, 75, 11}, {TRUE, 0, 1, 100, 14},
  };
  DWORD tick = 1000000;
  for (const auto& c : cases) {
    host.powerOk = c.ok, host.acLine = c.line, host.batteryFlag = c.flag, host.batteryPercent = c.percent;
    battery->SetIndex(9);
    tick += 60001;
    Command(27, static_cast<INT_PTR>(tick));
    EXPECT_EQ(battery->GetIndex(), c.frame) << int(c.line) << " " << int(c.flag) << " " << int(c.percent);
  }
  EXPECT_EQ(Text(clock), u"9:41 AM");
  // The clock follows the host's minute at the next tick, however soon after the last drawing;
  // the battery waits for its minute.
  host.clock = u"9:42 AM";
  host.batteryPercent = 0;
  Command(27, static_cast<INT_PTR>(tick + 1000));
  EXPECT_EQ(Text(clock), u"9:42 AM") << "the minute turned a second after the last drawing";
  EXPECT_EQ(battery->GetIndex(), 14) << "within the minute the battery is not asked";
  Command(27, static_cast<INT_PTR>(tick + 60001));
  EXPECT_EQ(battery->GetIndex(), 4);
}

TEST_F(SkinStateTest, TagLabelsAndTheRatingFollowThePlayingItem) {
  CSkinLabel* artist = AddLabel(u"TAG_5", RECT{0, 0, 200, 10});
  CSkinLabel* either = AddLabel(u"TAG_26_6", RECT{0, 10, 200, 20});
  CSkinLabel* formatted = AddLabel(u"TAG__%5 - %7", RECT{0, 20, 200, 30});
  CSkinLabel* missing = AddLabel(u"TAG_11", RECT{0, 30, 200, 40});
  CSkinLabel* other = AddLabel(u"TAG_ARTIST", RECT{0, 40, 200, 50});
  CSkinLabel* file = AddLabel(u"TAG_1", RECT{0, 50, 200, 60});
  CSkinCountButton* rating = AddCounter(u"RATING", 6, 0);
  CMediaItem* item = CreateMediaItem();
  ASSERT_NE(item, nullptr);
  item->SetString(TAG_FILE, u"\\Storage Card\\\u02BAHi\u02BA \uFE64Now\uFE65.mp3");  // as the device names it
  item->SetString(TAG_ARTIST, u"Ann");
  item->SetString(TAG_ALBUM, u"Blue");
  item->SetString(TAG_SONG_TITLE, u"Sea");
  missing->SetText(u"old", FALSE);
  other->SetText(u"kept", FALSE);
  const struct {
    LONG rating;
    int frame;
  } ratings[] = {{0, 0}, {1, 1}, {24, 1}, {25, 2}, {75, 4}, {98, 4}, {99, 5}};
  for (const auto& r : ratings) {
    item->SetInt(TAG_RATING, r.rating);
    Command(21, static_cast<IMediaItem*>(item));
    EXPECT_EQ(rating->GetIndex(), r.frame) << r.rating;
  }
  EXPECT_EQ(Text(artist), u"Ann");
  EXPECT_EQ(Text(either), u"Blue") << "the first tag the item has";
  EXPECT_EQ(Text(formatted), u"Ann - Sea");
  EXPECT_EQ(Text(missing), u"");
  EXPECT_EQ(Text(other), u"kept") << "not a tag label";
  EXPECT_EQ(Text(file), u"\\Storage Card\\\"Hi\" <Now>.mp3") << "the file as the user named it";
  item->Release();

  // Hiding the text elements hides the tag labels too.
  state->ShowTextElements(FALSE);
  EXPECT_FALSE(artist->IsVisible());
  EXPECT_TRUE(other->IsVisible());
  state->ShowTextElements(TRUE);
  EXPECT_TRUE(artist->IsVisible());
}

// The texts a full view hides are the worn skin's: a skin handed over while it is up (a turned
// screen) shows all of them until the view hides them there, the refresh after the skin is worn
// keeps them hidden, and the view's end shows them on that skin.
TEST_F(SkinStateTest, TextsHiddenAcrossASkinChangeShowAgainOnTheNewSkin) {
  AddLabel(u"SONGTITLE", RECT{0, 0, 100, 10});
  state->ShowTextElements(FALSE);
  state->SetSkin(new CSkin(window_));
  skin = state->GetSkin();
  CSkinLabel* title = AddLabel(u"SONGTITLE", RECT{0, 0, 100, 10});
  state->ShowTextElements(FALSE);
  EXPECT_FALSE(title->IsVisible());
  Command(0);
  EXPECT_FALSE(title->IsVisible()) << "the refresh keeps them hidden";
  state->ShowTextElements(TRUE);
  EXPECT_TRUE(title->IsVisible()) << "the view's end shows the new skin's texts";
}

TEST_F(SkinStateTest, TheStatusLineTakesTheGroupsPlaceAndGivesItBack) {
  auto* group = new CSkinGroup(skin);
  group->SetGroupId(7);
  skin->AddElement(group, -1);
  CSkinLabel* first = AddLabel(u"SONGTITLE", RECT{0, 0, 100, 10});
  CSkinLabel* status = AddLabel(u"STATUS", RECT{0, 0, 100, 10});
  CSkinLabel* second = AddLabel(u"KHZ", RECT{0, 0, 100, 10});
  ASSERT_EQ(status->GetGroup(), 7);
  WCHAR text[] = u"Buffering 40%";
  Command(29, text);
  EXPECT_TRUE(status->IsVisible());
  EXPECT_FALSE(first->IsVisible());
  EXPECT_FALSE(second->IsVisible());
  EXPECT_EQ(Text(status), text);
  Command(29);
  EXPECT_FALSE(status->IsVisible());
  EXPECT_TRUE(first->IsVisible());
  EXPECT_FALSE(second->IsVisible());
}

TEST_F(SkinStateTest, ANewSkinKeepsTheImagesItWasLoadedInto) {
  UICache::Get()->AddBitmap(CreateBitmap(4, 4, 1, 16, nullptr), 300, nullptr);
  state->SetSkin(new CSkin(window_));
  EXPECT_NE(UICache::Get()->GetBitmap(300), nullptr) << "the new skin's images stay";
  state->SetSkin(nullptr);
  EXPECT_EQ(UICache::Get()->GetBitmap(300), nullptr) << "a detach lets them go";
}

}  // namespace
}  // namespace zb::testing

namespace zb::testing {
namespace {

TEST_F(SkinStateTest, TheSmallVisualisationElementIsDrawnIntoTheCallersDc) {
  HDC screen = GetDC(nullptr);
  HBITMAP target = CreateCompatibleBitmap(screen, 240, 320);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, target);
  RECT all{0, 0, 240, 320};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(Command(18, dc), 0) << "no VISSMALL element";
  EXPECT_EQ(GetPixel(dc, 2, 2), RGB(255, 255, 255));

  // Away from the window's corner: the caller's bitmap is the small area alone, so the element
  // lands at the caller's origin and nowhere else.
  CSkinLabel* vis = AddLabel(u"VISSMALL", RECT{100, 200, 140, 206});
  vis->SendMessage(window_, SKM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"88"));
  EXPECT_EQ(Command(18, nullptr), 0) << "no device context";
  EXPECT_EQ(Command(18, dc), 1);
  POINT origin{-1, -1};
  GetViewportOrgEx(dc, &origin);
  EXPECT_EQ(origin.x, 0);
  EXPECT_EQ(origin.y, 0) << "the caller's origin is given back";
  SelectObject(dc, old);
  int drawn = 0, atItsWindowPlace = 0;
  for (int x = 0; x < 40; ++x) {
    drawn += PixelOf(target, x, 3) != RGB(255, 255, 255);
    atItsWindowPlace += PixelOf(target, 100 + x, 203) != RGB(255, 255, 255);
  }
  EXPECT_GT(drawn, 0);
  EXPECT_EQ(atItsWindowPlace, 0) << "nothing where the element sits in the window";
  EXPECT_EQ(PixelOf(target, 100, 100), RGB(255, 255, 255)) << "nothing outside the element";
  DeleteDC(dc);
  DeleteObject(target);
  ReleaseDC(nullptr, screen);
}

// UI command 9 paints the skin behind a visualisation module: where the skin sits in its window
// (its offset), from the DC's own origin, which it gets back afterwards.
TEST_F(SkinStateTest, PaintingBehindAModuleMovesByTheSkinsOffsetAndKeepsTheDcsOrigin) {
  AddLabel(u"A", RECT{0, 0, 10, 6})->SendMessage(window_, SKM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"88"));
  Command(13, reinterpret_cast<void*>(static_cast<UINT_PTR>(MAKELONG(20, 30))));
  HDC screen = GetDC(nullptr);
  struct Case {
    POINT origin;  // the DC's viewport origin before
    POINT label;   // where the label's top-left lands
  } const cases[] = {{{0, 0}, {20, 30}}, {{-10, -10}, {10, 20}}};
  for (const Case& c : cases) {
    HBITMAP target = CreateCompatibleBitmap(screen, 240, 320);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, target);
    RECT all{0, 0, 240, 320};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetViewportOrgEx(dc, c.origin.x, c.origin.y, nullptr);
    EXPECT_EQ(Command(9, dc), 1);
    POINT after{};
    GetViewportOrgEx(dc, &after);
    EXPECT_EQ(after.x, c.origin.x);
    EXPECT_EQ(after.y, c.origin.y);
    SelectObject(dc, old);
    int inside = 0, before = 0;
    for (int x = 0; x < 10; ++x) {
      inside += PixelOf(target, c.label.x + x, c.label.y + 3) != RGB(255, 255, 255);
      if (c.label.x > 10) before += PixelOf(target, x, c.label.y + 3) != RGB(255, 255, 255);
    }
    EXPECT_GT(inside, 0) << "the label at " << c.label.x << "," << c.label.y;
    EXPECT_EQ(before, 0) << "nothing where the label would be without the offset";
    DeleteDC(dc);
    DeleteObject(target);
  }
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(Command(9, nullptr), 1);
}

// UI command 25 is the main window's skin-changing word: the model draws no element while it is set.
TEST_F(SkinStateTest, TheSkinChangingWordIsStoredInTheModel) {
  EXPECT_EQ(Command(25, reinterpret_cast<void*>(1)), 0);
  EXPECT_TRUE(skin->IsDrawingSuspended());
  EXPECT_EQ(Command(25, nullptr), 0);
  EXPECT_FALSE(skin->IsDrawingSuspended());
}

}  // namespace
}  // namespace zb::testing
