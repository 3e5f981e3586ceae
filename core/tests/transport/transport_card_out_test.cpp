// The transport when the storage card of the entry that plays is taken out mid-song: the entry
// stays current, and the card's return plays it again, from where it was cut short when its
// decoder can seek, unless the user stopped or chose another entry meanwhile.
#include <filesystem>

#include "core/device/storage_cards.h"
#include "gwes/dialogs/message_box.h"
#include "transport_fixture.h"

namespace zb::testing {
namespace {

constexpr char16_t kCard[] = u"\\Storage Card";
constexpr char16_t kFirst[] = u"\\Storage Card\\a.fake";
constexpr char16_t kSecond[] = u"\\Storage Card\\b.fake";

class CardOutTransport : public TransportTest {
 protected:
  void SetUp() override {
    TransportTest::SetUp();
    zb::wm::ClearMessageBoxScript();
    zb::wm::ClearShownMessageBoxes();
    NoteStorageCardsPresent();
    AddItems({kFirst, kSecond});
    Script().lengths[kFirst] = 60000;
  }
  void TearDown() override {
    zb::wm::ClearMessageBoxScript();
    TransportTest::TearDown();
  }
  // The first entry plays 30 s, then its card goes and the decoder's reads end the stream early.
  void CutShortByTheCardGoing() {
    core_->Play(FALSE);
    PlayFor(30000);
    std::filesystem::rename(device_.card(), away_);
    core_->OnStreamEnded(STREAM_ENDED_EARLY);
  }
  void PutTheCardBack() {
    std::filesystem::rename(away_, device_.card());
    Script().TakeCalls();
    core_->OnStorageCardArrived(kCard);
  }
  int Said() {
    int count = 0;
    for (const auto& box : zb::wm::ShownMessageBoxes()) count += box.caption == u"Zonbrel";
    return count;
  }

  const std::filesystem::path away_ = device_.card().string() + ".out";
};

TEST_F(CardOutTransport, TheEntryPlaysAgainFromWhereItWasCutShortWhenTheCardIsBack) {
  const struct {
    const char* name;
    DWORD flags;
    DWORD startFlags;  // the decoder's start flags at the play after the card's return
    int start;
  } kCases[] = {
      {"a seekable decoder goes on where it was", DEC_FLAG_SEEKABLE, DEC_PLAY_START_AT_POSITION, 30000},
      {"a decoder that cannot seek starts over", 0, 0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScriptedRecord().flags = c.flags;
    Playlist().SetCurrentIndex(0);
    zb::wm::ClearShownMessageBoxes();
    zb::wm::ScriptMessageBox(u"Zonbrel", IDOK);
    CutShortByTheCardGoing();
    EXPECT_FALSE(core_->IsPlaying());
    EXPECT_EQ(Current(), kFirst) << "the entry stays current";
    EXPECT_EQ(Said(), 1) << "and the user is told once";
    RunTimers();
    EXPECT_FALSE(core_->IsPlaying()) << "nothing goes on while the card is out";

    PutTheCardBack();
    EXPECT_TRUE(core_->IsPlaying());
    EXPECT_EQ(Current(), kFirst);
    const Lines calls = Script().TakeCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "Play " + ToUtf8(kFirst));
    EXPECT_EQ(Script().flagsSeen, c.startFlags);
    EXPECT_EQ(Script().startSeen, c.start);
    core_->Stop(FALSE);
  }
}

TEST_F(CardOutTransport, TheCardsReturnLeavesAStopOrAnotherChoiceOfTheUserAlone) {
  const struct {
    const char* name;
    void (*meanwhile)(CPlayerCore& core);
    const char16_t* current;
  } kCases[] = {
      {"the user stopped", [](CPlayerCore& core) { core.Stop(TRUE); }, kFirst},
      {"the user chose the next entry", [](CPlayerCore& core) { core.SelectItem(1); }, kSecond},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Playlist().SetCurrentIndex(0);
    zb::wm::ScriptMessageBox(u"Zonbrel", IDOK);
    CutShortByTheCardGoing();
    ASSERT_FALSE(core_->IsPlaying());
    c.meanwhile(*core_);
    PutTheCardBack();
    EXPECT_FALSE(core_->IsPlaying());
    EXPECT_EQ(Current(), c.current);
    EXPECT_TRUE(Script().TakeCalls().empty());
  }
}

}  // namespace
}  // namespace zb::testing
