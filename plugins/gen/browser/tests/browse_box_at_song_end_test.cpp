// A box left open while a song ends, with the small album art on: Browse > Podcasts > Add
// Podcast Feed asks for an address in a box of the player's, and the song's end and the art's
// threads meet inside that box's loop. The player still answers another program within a
// second, Cancel closes the box, and the next song plays.
#include <filesystem>

#include "browse_on_display.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

// The built-in skin's visualisation button, in 240x320 points.
constexpr POINT kVisButton{166, 296};
constexpr int kFirstSongSeconds = 21;
// A frozen player never answers; a working one answers at once, even while a box is open.
constexpr UINT kAnswerMs = 1000;

class BrowseBoxAtSongEnd : public BrowseOnDisplay {
 protected:
  void SetUp() override {
    BrowseOnDisplay::SetUp();
    const fs::path music = device.card() / "Music";
    fs::create_directories(music);
    ASSERT_TRUE(MakeMp3(music / "First.mp3", kFirstSongSeconds, {"--tt", "First Song"}));
    ASSERT_TRUE(MakeMp3(music / "Second.mp3", 120, {"--tt", "Second Song"}));
    // The album art's library and the player's default covers beside the player.
    const fs::path built = fs::path(ZONBREL_PATH).parent_path();
    for (const char* file : {"vis_omnia.dll", "default_album.jpg", "default_album_hidpi.jpg"})
      fs::copy_file(built / file, device.ProgramFile(file), fs::copy_options::overwrite_existing);
    // Covers are looked for on the web only at a port of this machine where nothing answers.
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Kestrane\\Zonbrel\\Plugins\\vis_omnia", 0, nullptr, 0, 0, nullptr,
                    &key, nullptr);
    const std::u16string nowhere = u"127.0.0.1:9";
    RegSetValueExW(key, u"artServiceHost", 0, REG_SZ, reinterpret_cast<const BYTE*>(nowhere.c_str()),
                   static_cast<DWORD>((nowhere.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
  }

  // A remote command as another program sends it, given a second to answer.
  bool Ask(WORD command, WORD argument, LRESULT* answer) {
    DWORD_PTR result = 0;
    const bool answered =
        SendMessageTimeoutW(window, 1428, MAKELONG(command, argument), 3, SMTO_ABORTIFHUNG, kAnswerMs, &result) != 0;
    if (answered && answer) *answer = static_cast<LRESULT>(result);
    return answered;
  }
  // The player answers 1428/100 within a second, now and each time until `done` holds; false at
  // the first time it did not.
  template <class Done>
  ::testing::AssertionResult AnswersUntil(Done done, const char* what) {
    for (const Deadline deadline; !deadline.Passed(); RealSleep(100)) {
      LRESULT version = 0;
      if (!Ask(100, 0, &version) || version != 351)
        return ::testing::AssertionFailure() << "1428/100 went unanswered for a second " << what;
      if (done()) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "never came: " << what;
  }
};

TEST_F(BrowseBoxAtSongEnd, ThePlayerAnswersThroughTheSongsEndAndTheNextSongPlaysOnceTheBoxIsCancelled) {
  ASSERT_NO_FATAL_FAILURE(Start({"\\Storage Card\\Music\\First.mp3"}));
  PlayerProcess enqueue({"/ENQUEUE", "\\Storage Card\\Music\\Second.mp3"});
  ASSERT_EQ(enqueue.Wait(kLoadedMachineMs), 0);
  ASSERT_EQ(AskUntil(window, 125, 2), 2);
  ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing";

  // The small album art: the vis button once, the module loaded.
  Tap(kVisButton);
  ASSERT_EQ(ReadUntil([this] { return SendMessageW(window, 1428, 2 << 16 | 126, 3); }, [](LRESULT v) { return v == 1; }),
            1)
      << "the album art's module is loaded";

  // Browse > Podcasts > Add Podcast Feed.
  HWND browse = OpenBrowse();
  ASSERT_NE(browse, nullptr);
  Keys({"Down", "Down", "Down", "Down", "Down", "Down", "Right"});
  ASSERT_TRUE(TitleBecomes(browse, u"Podcasts"));
  Keys({"Right"});
  HWND box = AwaitWindow(u"Add URL");
  ASSERT_NE(box, nullptr) << "the box asking for the feed's address";

  // The song ends with the box open (moved near its end, as a remote does, when the walk here was
  // slow), and the next one starts; the player answers throughout.
  LRESULT at = 0;
  ASSERT_TRUE(Ask(105, 0, &at)) << "the position";
  if (at < (kFirstSongSeconds - 5) * 1000) ASSERT_TRUE(Ask(101, kFirstSongSeconds - 4, nullptr)) << "the seek";
  // A player that stopped answering stays so: the test ends there, and the player is killed.
  ASSERT_TRUE(AnswersUntil(
      [this] {
        LRESULT index = 0;
        return Ask(123, 0, &index) && index == 1;
      },
      "while the song ended under the open box"));
  const Deadline settle(3000);
  ASSERT_TRUE(AnswersUntil([&] { return settle.Passed(); }, "after the song's end, the box still open"));
  ASSERT_TRUE(IsWindow(box)) << "the box stayed open throughout";

  // Cancel closes the box; the next song plays.
  Keys({"Escape"});
  EXPECT_TRUE(Gone(box)) << "Cancel closes the box";
  EXPECT_EQ(AskUntil(window, 123, 1), 1) << "the second song";
  EXPECT_EQ(AskUntil(window, 121, 1), 1) << "playing";
  EXPECT_EQ(player->Stop(), 0);
}

}  // namespace
}  // namespace zb::testing
