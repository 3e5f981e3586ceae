// The core's side of the media library, with an in-memory library standing in for the library
// object: the main-window timers that library events set, run on the test clock; the play
// statistics of a completed play by the local time of day; letting go of the library at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <thread>

#include "core/player/play_statistics.h"
#include "core/interface/player_events.h"
#include "media_item.h"
#include "plugin_device.h"
#include "skin/elements/skin_label.h"
#include "skin/state/skin_state.h"
#include "skin/elements/skin.h"
#include "tagids.h"
#include "testing/env_scope.h"
#include "testing/test_clock.h"

namespace zb::testing {
namespace {

// The two tags the play statistics write besides the play counts, read back below as an int and as
// a date.
constexpr DWORD kTagAutoRating = TAG_ID(1003, TAG_TYPE_INT);
constexpr DWORD kTagLastPlayed = TAG_ID(2009, TAG_TYPE_DATE);

// An in-memory library link that records what the core asks of it (reopens, flush requests,
// unadvised events, releases) so the tests can check those calls afterwards.
class TestLibrary : public IMediaLibraryLink {
 public:
  // Drops the reference each item got at creation; every reference FindItem hands out is the
  // caller's to release.
  ~TestLibrary() {
    for (auto& [path, item] : items) item->Release();
  }
  HRESULT GetStatus(MEDIA_LIBRARY_STATUS* out) override {
    // Refuses a null out or a struct whose size word does not match, then copies the current
    // status whole.
    if (!out || out->size != sizeof *out) return E_FAIL;
    *out = status;
    return S_OK;
  }
  HRESULT FindItem(LPCWSTR path, IMediaItem** item, DWORD) override {
    // The map lookup is exact, so a path that differs only in case is not found and the call fails
    // with E_FAIL.
    auto found = items.find(path ? path : u"");
    if (!item || found == items.end()) return E_FAIL;
    // The caller gets its own reference on top of the one the map keeps.
    found->second->AddRef();
    *item = found->second;
    return S_OK;
  }
  void Reopen() override {
    ++reopens;
    // The status a reopen leaves behind is whatever the test put in afterReopen, so a test decides
    // when the library comes back.
    status = afterReopen;
  }
  void RequestFlush(DWORD bits, DWORD mask) override { flushes.push_back({bits, mask}); }
  HRESULT Unadvise(int event, LibraryEventCallback callback, void*) override {
    // Only unadvise calls for the core's own static callback are recorded, by event, in call
    // order.
    if (callback == &CPlayerCore::OnLibraryEvent) unadvised.push_back(event);
    return S_OK;
  }
  // Release only counts: the library is a fixture member and outlives the core that lets go of it.
  void Release() override { ++releases; }

  IMediaItem* Add(const std::u16string& path) {
    // The item keeps its creation reference in the map; the pointer is returned without an extra
    // one.
    CMediaItem* item = CMediaItem::Create();
    items[path] = item;
    return item;
  }

  // The words after the size are the open flag and the write-suspended flag, as the retry test
  // sets them; the default is open and not suspended.
  MEDIA_LIBRARY_STATUS status = {sizeof(MEDIA_LIBRARY_STATUS), 1, 0, 0};
  MEDIA_LIBRARY_STATUS afterReopen = {sizeof(MEDIA_LIBRARY_STATUS), 1, 0, 0};
  int reopens = 0;
  int releases = 0;
  std::vector<int> unadvised;
  std::vector<std::pair<DWORD, DWORD>> flushes;
  std::map<std::u16string, IMediaItem*> items;
};

class CoreLibrary : public CoreTest {
 protected:
  // Each test gets a fresh library, handed to the core through MakeCore(&library).
  TestLibrary library;
};

// Instance 0 is the total play count and the PLAYS_* instances are the counts per time of day and
// kind of day; a failed read counts as 0, so an unplayed item reads 0.
LONG Plays(IMediaItem* item, DWORD instance) {
  LONG count = 0;
  DWORD size = sizeof count;
  return SUCCEEDED(item->GetInstance(TAG_PLAY_COUNT, instance, &count, &size)) ? count : 0;
}

TEST_F(CoreLibrary, TheItemRefreshTimerTellsThePlugInsAndSetsTheRefreshEvent) {
  MakeCore(&library);
  HANDLE refreshed = core_->GetRefreshEvent();
  ASSERT_NE(refreshed, nullptr);
  // The refresh event is not signalled before any refresh has run.
  EXPECT_EQ(WaitForSingleObject(refreshed, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  // The timer is run by hand here, with no clock involved.
  core_->OnTimer(CORE_TIMER_ITEM_REFRESH);
  // Only the version-2 general modules hear the refresh, in list order.
  EXPECT_EQ(TakeFixtureLog(), (std::vector<std::string>{"gen_plugin#0 hook 8202", "gen_plugin#1 hook 8202", "gen_repeat#0 hook 8202"}));
  EXPECT_EQ(WaitForSingleObject(refreshed, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForSingleObject(refreshed, 0), static_cast<DWORD>(WAIT_TIMEOUT));  // auto-reset
}

// A change of the current item's entry shows the item anew in the skin's tag labels; the
// player state item, empty unless a plug-in filled it, would blank them.
TEST_F(CoreLibrary, TheItemRefreshShowsTheCurrentItemsTagsInTheSkin) {
  // The entry is in the library before the core is made, so opening the path finds it.
  auto* entry = static_cast<CMediaItem*>(library.Add(u"\\Music\\a.mp3"));
  entry->SetString(TAG_ARTIST, u"Ann");
  MakeCore(&library);
  auto* skin = new CSkin(MainWindow());
  auto* artist = new CSkinLabel(skin);
  // The name TAG_5 binds the label to the tag this test fills as artist.
  artist->SetName(u"TAG_5");
  skin->AddElement(artist, -1);
  ASSERT_NE(core_->GetSkinState(), nullptr);
  core_->GetSkinState()->SetSkin(skin);
  core_->OpenItem(u"\\Music\\a.mp3", u"A");
  EXPECT_EQ(std::u16string(artist->Text()), u"Ann");

  entry->SetString(TAG_ARTIST, u"Bea");
  // The event alone leaves the label as it was; the label changes only when the refresh timer runs
  // on the next line.
  CPlayerCore::OnLibraryEvent(LIBRARY_EVENT_ITEM_CHANGED, u"\\Music\\a.mp3", core_.get());
  core_->OnTimer(CORE_TIMER_ITEM_REFRESH);
  EXPECT_EQ(std::u16string(artist->Text()), u"Bea");
}

TEST_F(CoreLibrary, TheRetryTimerReopensALibraryThatIsNotUsable) {
  MakeCore(&library);
  const struct {
    const char* name;
    DWORD open;
    DWORD suspended;
    int reopens;
  } cases[] = {{"open", 1, 0, 0}, {"closed", 0, 0, 1}, {"write-suspended", 1, 1, 1}};
  for (const auto& c : cases) {
    // The reopen count is reset for each case, so each expectation covers one timer run.
    library.status = {sizeof(MEDIA_LIBRARY_STATUS), c.open, c.suspended, 0};
    library.reopens = 0;
    core_->OnTimer(CORE_TIMER_LIBRARY_RETRY);
    EXPECT_EQ(library.reopens, c.reopens) << c.name;
  }
}

TEST_F(CoreLibrary, ACompletedPlayCountsInTheItemOfTheCurrentPath) {
  MakeCore(&library);
  IMediaItem* item = library.Add(u"\\Music\\a.mp3");
  library.Add(u"\\Music\\b.mp3");
  core_->SetCurrentPath(u"\\Music\\a.mp3");
  SYSTEMTIME before;
  GetSystemTime(&before);
  // Two completions: the total becomes 2, and the rating is 75 because it stays there until the
  // fourth play.
  core_->RecordPlayCompleted();
  core_->RecordPlayCompleted();
  EXPECT_EQ(Plays(item, 0), 2);
  LONG rating = 0;
  EXPECT_EQ(item->GetInt(kTagAutoRating, &rating), S_OK);
  EXPECT_EQ(rating, 75);
  SYSTEMTIME played{};
  EXPECT_EQ(item->GetSystemTime(kTagLastPlayed, &played), S_OK);
  // Only the year is compared; the exact last-played time is checked in the time-of-day test.
  EXPECT_EQ(played.wYear, before.wYear);
  LONG slots = 0, days = 0;
  for (DWORD slot : {PLAYS_MORNING, PLAYS_AFTERNOON, PLAYS_EVENING, PLAYS_NIGHT}) slots += Plays(item, slot);
  for (DWORD day : {PLAYS_WEEKDAY, PLAYS_WEEKEND}) days += Plays(item, day);
  // Each play lands in exactly one time-of-day slot and one kind of day, so both sums equal the
  // plays whatever the local time is.
  EXPECT_EQ(slots, 2);
  EXPECT_EQ(days, 2);
  // The other library item is untouched.
  EXPECT_EQ(Plays(library.items[u"\\Music\\b.mp3"], 0), 0);

  core_->SetCurrentPath(u"\\Music\\not in the library.mp3");
  core_->RecordPlayCompleted();  // nothing to count
  EXPECT_EQ(Plays(item, 0), 2);
}

class CoreLibraryTimers : public CoreLibrary {
 protected:
  void SetUp() override {
    // The clock is taken over before the core is made, so the core's timers run on the test clock.
    TakeOverClock(3000000);
    MakeCore(&library);
    core_->SetCurrentPath(u"\\Music\\a.mp3");
  }
  void TearDown() override {
    // The clock is given back only after the base teardown.
    CoreLibrary::TearDown();
    ReleaseClock();
  }
  // Moves the clock on and lets the main window take its due timers; the refreshes they made,
  // counted by what one version-2 plug-in heard.
  int AdvanceAndPump(uint64_t ms) {
    AdvanceClock(ms);
    PumpStandIns();
    const auto log = TakeFixtureLog();
    // Three modules hear each refresh, so counting the lines of one module counts each refresh
    // once.
    return static_cast<int>(std::count(log.begin(), log.end(), "gen_plugin#0 hook 8202"));
  }
};

TEST_F(CoreLibraryTimers, ChangesOfThePlayingItemWithin200msRefreshItOnce) {
  HANDLE refreshed = core_->GetRefreshEvent();
  const struct {
    uint64_t advance;
    const char16_t* changed;  // the item the library reports changed after the clock moved
    int refreshes;
  } steps[] = {
      {0, nullptr, 0},
      {0, u"\\MUSIC\\A.MP3", 0},  // the playing file, in any case
      {150, u"\\Music\\a.mp3", 0},  // again within 200 ms: the wait starts over
      {199, nullptr, 0},
      {1, nullptr, 1},
      {1000, nullptr, 0},  // the refresh killed its timer
      {0, u"\\Music\\b.mp3", 0},  // another file changes nothing
      {1000, nullptr, 0},
  };
  for (const auto& s : steps) {
    const int refreshes = AdvanceAndPump(s.advance);
    // The event is reported after the pump, so its 200 ms wait starts at the clock time just
    // reached.
    if (s.changed) CPlayerCore::OnLibraryEvent(LIBRARY_EVENT_ITEM_CHANGED, s.changed, core_.get());
    EXPECT_EQ(refreshes, s.refreshes) << "after " << s.advance << " ms";
    // The refresh event is auto-reset, so this zero wait also clears it and each step sees only
    // its own refresh; a refresh in step five shows up there only.
    EXPECT_EQ(WaitForSingleObject(refreshed, 0), static_cast<DWORD>(s.refreshes ? WAIT_OBJECT_0 : WAIT_TIMEOUT))
        << "after " << s.advance << " ms";
  }
}

TEST_F(CoreLibraryTimers, AnEventOnALibraryThreadRefreshesOnTheMainWindowsThread) {
  // Each join ensures the event from the other thread was handed over before the clock moves.
  std::thread([this] { CPlayerCore::OnLibraryEvent(LIBRARY_EVENT_ITEM_CHANGED, u"\\Music\\a.mp3", core_.get()); }).join();
  std::thread([this] { CPlayerCore::OnLibraryEvent(LIBRARY_EVENT_OTHER, u"\\Music\\a.mp3", core_.get()); }).join();
  // The refresh comes only when the main window is pumped 200 ms later, not on the thread that
  // reported the change.
  EXPECT_EQ(AdvanceAndPump(199), 0);
  EXPECT_EQ(AdvanceAndPump(1), 1);
  EXPECT_EQ(AdvanceAndPump(5000), 0);  // event 9 set nothing
}

TEST_F(CoreLibraryTimers, AnUnavailableLibraryIsReopenedAfterASecondThenEveryFiveUntilItIsBack) {
  const MEDIA_LIBRARY_STATUS closed = {sizeof(MEDIA_LIBRARY_STATUS), 0, 0, 0};
  library.status = closed;
  library.afterReopen = closed;
  // The path may be null for this event.
  CPlayerCore::OnLibraryEvent(LIBRARY_EVENT_UNAVAILABLE, nullptr, core_.get());
  const struct {
    uint64_t advance;
    bool comesBack;  // the next reopen succeeds
    int reopens;
  } steps[] = {{999, false, 0}, {1, false, 1}, {4999, false, 1}, {1, true, 2}, {5000, false, 3}, {20000, false, 3}};
  for (const auto& s : steps) {
    AdvanceAndPump(s.advance);
    EXPECT_EQ(library.reopens, s.reopens) << "after " << s.advance << " ms";
    if (s.comesBack) library.afterReopen = {sizeof(MEDIA_LIBRARY_STATUS), 1, 0, 0};
  }
}

// Puts the device's local clock at a time of day, through the zone the host's calendar reads,
// and gives the host its zone back at the end. The tick clock has no calendar time to set.
class LocalTimeOfDay {
 public:
  explicit LocalTimeOfDay(long secondsOfDay) {
    // Example: for 6:00:15 (21615 s) at 10:00:00 UTC (36000 s), offset is -14385 s, which gives
    // the zone "ZBT+3:59:45".
    long offset = secondsOfDay - static_cast<long>(std::time(nullptr) % 86400);  // local = UTC + offset
    // Folding into (-43200, 43200] keeps the zone within twelve hours of UTC either way.
    if (offset > 43200) offset -= 86400;
    if (offset <= -43200) offset += 86400;
    // A POSIX zone names what to add to local time to reach UTC.
    const long west = -offset, size = std::labs(west);
    char zone[32];
    std::snprintf(zone, sizeof zone, "ZBT%c%ld:%02ld:%02ld", west < 0 ? '-' : '+', size / 3600, size / 60 % 60, size % 60);
    // The scope sets TZ and puts the old value back when reset.
    zone_.emplace("TZ", zone);
    // tzset makes the C runtime read the new TZ.
    tzset();
  }
  ~LocalTimeOfDay() {
    // The old TZ is restored before tzset, so the runtime reads the restored value.
    zone_.reset();
    tzset();
  }

 private:
  // The scope is optional because it can only be built once the zone string exists.
  std::optional<EnvScope> zone_;
};

ULONGLONG FileTimeOf(const SYSTEMTIME& t) {
  FILETIME f{};
  SystemTimeToFileTime(&t, &f);
  // The two 32-bit halves are joined into one tick count, so times compare as numbers; a failed
  // conversion leaves the value at zero.
  return (static_cast<ULONGLONG>(f.dwHighDateTime) << 32) | f.dwLowDateTime;
}

TEST_F(CoreLibrary, APlayCompletedAt0559CountsInTheNightOneAt0600InTheMorning) {
  MakeCore(&library);
  const struct {
    const char16_t* path;
    long secondsOfDay;
    WORD hour;
    DWORD slot;
  } cases[] = {
      {u"\\Music\\night.mp3", 5 * 3600 + 59 * 60 + 15, 5, PLAYS_NIGHT},
      {u"\\Music\\morning.mp3", 6 * 3600 + 15, 6, PLAYS_MORNING},
  };
  for (const auto& c : cases) {
    IMediaItem* item = library.Add(c.path);
    core_->SetCurrentPath(c.path);
    SYSTEMTIME before, after, local;
    {
      // The shifted zone holds only for the play and the clock reads inside this block.
      LocalTimeOfDay at(c.secondsOfDay);
      GetSystemTime(&before);
      core_->RecordPlayCompleted();
      GetSystemTime(&after);
      GetLocalTime(&local);
    }
    // This guards against a zone that did not take effect.
    ASSERT_EQ(local.wHour, c.hour) << "the local clock was not set";
    // Sunday (0) and Saturday (6) count as weekend.
    const DWORD day = local.wDayOfWeek == 0 || local.wDayOfWeek == 6 ? PLAYS_WEEKEND : PLAYS_WEEKDAY;
    // Every instance from the total up to PLAYS_WEEKEND is checked, so a count in a wrong slot
    // also fails.
    for (DWORD instance = 0; instance <= PLAYS_WEEKEND; ++instance)
      EXPECT_EQ(Plays(item, instance), instance == 0 || instance == c.slot || instance == day ? 1 : 0)
          << "instance " << instance << " at " << c.hour << ":xx";
    // The last-played date is the UTC time of the play, not the local one.
    SYSTEMTIME played{};
    ASSERT_EQ(item->GetSystemTime(kTagLastPlayed, &played), S_OK);
    // The lower bound has its milliseconds zeroed, so a last-played time kept only to the second
    // does not fall before it.
    before.wMilliseconds = 0;
    EXPECT_LE(FileTimeOf(before), FileTimeOf(played));
    EXPECT_LE(FileTimeOf(played), FileTimeOf(after));
  }
}

// The weekday is stored as given and is not derived from the fixed date.
SYSTEMTIME Local(WORD dayOfWeek, WORD hour, WORD minute) {
  SYSTEMTIME t{};
  t.wYear = 2024;
  t.wMonth = 3;
  t.wDayOfWeek = dayOfWeek;
  t.wDay = 10;
  t.wHour = hour;
  t.wMinute = minute;
  return t;
}

TEST(PlayStatistics, TheTimeOfDayAndTheWeekdayPickTheirCounts) {
  const struct {
    WORD dayOfWeek;  // 0 Sunday
    WORD hour;
    WORD minute;
    DWORD slot;
    DWORD day;
  } cases[] = {
      {1, 5, 59, PLAYS_NIGHT, PLAYS_WEEKDAY},      {1, 6, 0, PLAYS_MORNING, PLAYS_WEEKDAY},
      {2, 11, 59, PLAYS_MORNING, PLAYS_WEEKDAY},   {3, 12, 0, PLAYS_AFTERNOON, PLAYS_WEEKDAY},
      {4, 16, 59, PLAYS_AFTERNOON, PLAYS_WEEKDAY}, {5, 17, 0, PLAYS_EVENING, PLAYS_WEEKDAY},
      {5, 19, 59, PLAYS_EVENING, PLAYS_WEEKDAY},   {6, 20, 0, PLAYS_NIGHT, PLAYS_WEEKEND},
      {0, 0, 0, PLAYS_NIGHT, PLAYS_WEEKEND},       {0, 6, 0, PLAYS_MORNING, PLAYS_WEEKEND},
  };
  for (const auto& c : cases) {
    CMediaItem* item = CMediaItem::Create();
    const SYSTEMTIME local = Local(c.dayOfWeek, c.hour, c.minute);
    UpdatePlayStatistics(item, local, local);
    SCOPED_TRACE(std::to_string(c.dayOfWeek) + " " + std::to_string(c.hour) + ":" + std::to_string(c.minute));
    // Exactly two of instances 1 to 6 count the play: its slot and its kind of day.
    for (DWORD instance = 1; instance <= 6; ++instance)
      EXPECT_EQ(Plays(item, instance), instance == c.slot || instance == c.day ? 1 : 0) << "instance " << instance;
    item->Release();
  }
}

TEST(PlayStatistics, TheFourthPlayRaisesTheAutomaticRating) {
  CMediaItem* item = CMediaItem::Create();
  const SYSTEMTIME now = Local(2, 9, 30);
  // The rating stays at 75 for the first three plays and becomes 99 from the fourth.
  const LONG ratings[] = {75, 75, 75, 99, 99};
  for (LONG expected : ratings) {
    UpdatePlayStatistics(item, now, now);
    LONG rating = 0;
    item->GetInt(kTagAutoRating, &rating);
    EXPECT_EQ(rating, expected) << "after " << Plays(item, 0) << " plays";
  }
  // All five plays at 9:30 count as morning.
  EXPECT_EQ(Plays(item, PLAYS_MORNING), 5);
  item->Release();
}

TEST_F(CoreLibrary, TheEndOfTheCoreLetsGoOfTheLibrary) {
  MakeCore(&library);
  core_.reset();
  // Destroying the core unadvises its three events in this order and releases the library exactly
  // once.
  EXPECT_EQ(library.unadvised, (std::vector<int>{LIBRARY_EVENT_ITEM_CHANGED, LIBRARY_EVENT_UNAVAILABLE, LIBRARY_EVENT_OTHER}));
  EXPECT_EQ(library.releases, 1);
}

}  // namespace
}  // namespace zb::testing
