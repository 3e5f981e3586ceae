// A song's resume entry in the running player with its default settings: a song of three minutes
// played to its natural end keeps none, so that it starts from its beginning the next time, and
// one stopped part way, past the first seconds (which keep none), keeps where it stopped in the
// bookmarks file that the next start reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bookmarks_file.h"
#include "player_process.h"
#include "product_device.h"
#include "testing/env_scope.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kSongSeconds = 180;
constexpr LRESULT kStoppedAtMs = 10000;
constexpr size_t kBytesPerSecond = 44100 * 4;

struct Case {
  const char* name;
  bool stoppedPartWay;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
constexpr Case kCases[] = {{"PlayedToItsEnd", false}, {"StoppedPartWay", true}};

class ResumeEntry : public ::testing::TestWithParam<Case> {
 protected:
  void TearDown() override { fs::remove_all(folder); }

  ProductDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  fs::path folder = fs::temp_directory_path() / ("zonbrel-resume-entry-" + std::to_string(getpid()));
  bool made = fs::create_directories(folder);
};

TEST_P(ResumeEntry, IsKeptForASongStoppedPartWayAndNotForOnePlayedToItsEnd) {
  CreateDirectoryW(u"\\Music", nullptr);
  ASSERT_TRUE(MakeMp3(device.Host("Music/Evening Walk.mp3"), kSongSeconds));
  // Stopped part way: played in time on the null device. To its end: as fast as the WAVE file
  // takes it, which holds all of it then.
  const fs::path recording = folder / "out.wav";
  EnvScope audio{"ZONBREL_AUDIO", GetParam().stoppedPartWay ? std::string("null") : "wav:" + recording.string()};
  PlayerProcess player({"\\Music\\Evening Walk.mp3"});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  const auto ask = [&](WORD query) { return SendMessageW(window, 1428, query, 3); };
  if (GetParam().stoppedPartWay) {
    ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing";
    ASSERT_GE(ReadUntil([&] { return ask(105); }, [](LRESULT ms) { return ms >= kStoppedAtMs; }), kStoppedAtMs);
    PressButton(window, 4);
  } else {
    const size_t whole = kBytesPerSecond * (kSongSeconds - 1);
    const auto written = [&] {
      const auto files = Recordings(recording);
      return static_cast<LRESULT>(files.empty() ? 0 : WaveData(files.front()).size());
    };
    ASSERT_GE(static_cast<size_t>(ReadUntil(written, [&](LRESULT bytes) { return static_cast<size_t>(bytes) >= whole; })),
              whole)
        << "played to its end";
  }
  EXPECT_EQ(AskUntil(window, 121, 0), 0) << "stopped";
  EXPECT_EQ(player.Stop(), 0);

  const LONG kept = KeptPosition(device.ProgramFile("bookmarks.dat"), u"\\Music\\Evening Walk.mp3");
  if (GetParam().stoppedPartWay) {
    EXPECT_GE(kept, kStoppedAtMs) << "where it stopped";
    EXPECT_LT(kept, static_cast<LONG>(kSongSeconds * 1000));
  } else {
    EXPECT_EQ(kept, -1) << "a song played to its end keeps no resume entry";
  }
}

INSTANTIATE_TEST_SUITE_P(Songs, ResumeEntry, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zb::testing
