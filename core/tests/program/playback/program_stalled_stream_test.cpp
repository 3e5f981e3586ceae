// A stream that plays and then stalls: its server sends the start of a song and then holds the
// connection open with nothing more. The decoder's thread waits in its network read for the rest,
// and the close that ends the player stops the decoder from the window's thread. That stop must
// not wait out the read: the close (a signal's, or the task list's) ends the player within five
// seconds with what the user changed saved, whatever the stream's format.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "player_process.h"
#include "product_device.h"
#include "scripted_server.h"
#include "stepped_tone.h"
#include "testing/env_scope.h"

namespace zb::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr WORD kStalledSetAutoResume = 119;
// Past the read's threshold (half the 64 KiB ring), well short of the whole song: the open finds
// its first frame at once, and the decoder's next read waits for data that never comes.
constexpr size_t kStalledServedBytes = 48 * 1024;

struct StalledFormat {
  const char* extension;
  const char* type;
};
constexpr StalledFormat kStalledFormats[] = {{".mp3", "audio/mpeg"}, {".ogg", "application/ogg"}};

// How the player is asked to end: SIGTERM, or the task list's close posted with this wParam.
struct StalledClose {
  const char* label;
  int wParam;  // -1 for the signal
};
constexpr StalledClose kStalledCloses[] = {{"SIGTERM", -1}, {"WM_CLOSE 0", 0}, {"WM_CLOSE 1", 1}};

long long StalledMsSince(Clock::time_point then) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - then).count();
}

void PrintTo(const StalledFormat& format, std::ostream* out) { *out << format.extension; }

// The start of a song of the format, served to every request before the server holds the
// connection with nothing more.
ScriptedServer::Script StalledServing(const StalledFormat& format, const std::string& served) {
  return [type = std::string(format.type), served](ServerConnection& c, int) {
    if (c.ReadHead().empty()) return;
    if (!c.Send("HTTP/1.0 200 OK\r\nContent-Type: " + type + "\r\n\r\n" + served)) return;
    while (!c.Stopping() && !c.HoldUntilClosed(1000)) {
    }
  };
}

class StalledStream : public ::testing::TestWithParam<StalledFormat> {
 protected:
  void SetUp() override { KeepClosableWhilePlaying(); }

  // The first kStalledServedBytes of a song of the format, or empty when none was made.
  std::string ServedStart() {
    const FolderBesideDevice scratch(device, "stalled");
    const auto song = scratch.path() / (std::string("song") + GetParam().extension);
    if (!MakeSteppedEpisode(song, 30, GetParam().extension)) return {};
    const std::vector<char> bytes = FileBytes(song);
    if (bytes.size() <= kStalledServedBytes) return {};
    return std::string(bytes.begin(), bytes.begin() + kStalledServedBytes);
  }

  ProductDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

TEST_P(StalledStream, TheCloseEndsThePlayerWithinFiveSecondsSaved) {
  const std::string served = ServedStart();
  ASSERT_FALSE(served.empty());
  ScriptedServer server(StalledServing(GetParam(), served));
  for (const StalledClose& close : kStalledCloses) {
    SCOPED_TRACE(close.label);
    const DWORD off = 0;
    WriteSetting(u"autoResume", REG_DWORD, &off, sizeof off);
    PlayerProcess player({server.Url(std::string("/song") + GetParam().extension)});
    HWND window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(AskUntil(window, 121, 1), 1) << "the stream plays";
    ASSERT_GE(ReadUntil([&] { return SendMessageW(window, 1428, 105, 3); }, [](LRESULT ms) { return ms >= 500; }), 500)
        << "its sound goes on";
    DWORD_PTR ignored = 0;
    ASSERT_TRUE(SendMessageTimeoutW(window, 1428, MAKELONG(kStalledSetAutoResume, 1), 3, SMTO_NORMAL, 1000, &ignored))
        << "a setting changed while the stream plays";
    const Clock::time_point asked = Clock::now();
    if (close.wParam < 0) {
      player.Signal(SIGTERM);
    } else {
      PostMessageW(window, WM_CLOSE, static_cast<WPARAM>(close.wParam), 0);
    }
    EXPECT_EQ(player.Wait(5000), 0) << "ended cleanly within 5 s of the close; " << StalledMsSince(asked) << " ms";
    // The next round's player must be the only one.
    if (const int late = player.Wait(kLoadedMachineMs); late != 0)
      ADD_FAILURE() << "status " << late << ", " << StalledMsSince(asked) << " ms after the close";
    if (player.Wait(0) == -1) {
      player.Signal(SIGKILL);
      player.Wait(kLoadedMachineMs);
    }
    DWORD autoResume = 0;
    EXPECT_TRUE(ReadSetting(u"autoResume", &autoResume, sizeof autoResume));
    EXPECT_EQ(autoResume, 1u) << "the changed setting was saved";
  }
}

// The user's transport keys while the stream stalls: the stop (4) and the next (5) are carried
// out, and the window answers again, well within the read's wait (its budget is seconds), which
// a stop that waited for the read would sit out.
struct StalledKey {
  const char* label;
  WORD command;
};
constexpr StalledKey kStalledKeys[] = {{"Stop", 4}, {"Next", 5}};
constexpr long long kStalledKeyMs = 2500;

TEST_P(StalledStream, StopAndNextAnswerAtOnce) {
  const std::string served = ServedStart();
  ASSERT_FALSE(served.empty());
  ScriptedServer server(StalledServing(GetParam(), served));
  CreateDirectoryW(u"\\Music", nullptr);
  const auto list = device.Host("Music/stalled.m3u");
  std::ofstream(list, std::ios::binary) << server.Url(std::string("/first") + GetParam().extension) << "\r\n"
                                        << server.Url(std::string("/second") + GetParam().extension) << "\r\n";
  for (const StalledKey& key : kStalledKeys) {
    SCOPED_TRACE(key.label);
    PlayerProcess player({"\\Music\\stalled.m3u"});
    HWND window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(AskUntil(window, 125, 2), 2) << "the list's two streams";
    ASSERT_EQ(AskUntil(window, 121, 1), 1) << "the first plays";
    ASSERT_GE(ReadUntil([&] { return SendMessageW(window, 1428, 105, 3); }, [](LRESULT ms) { return ms >= 500; }), 500)
        << "its sound goes on";
    const Clock::time_point asked = Clock::now();
    DWORD_PTR ignored = 0;
    EXPECT_TRUE(SendMessageTimeoutW(window, 1428, key.command, 1, SMTO_NORMAL, kLoadedMachineMs, &ignored));
    EXPECT_TRUE(SendMessageTimeoutW(window, 1428, key.command, 2, SMTO_NORMAL, kLoadedMachineMs, &ignored));
    if (key.command == 4) {
      EXPECT_EQ(AskUntil(window, 121, 0), 0) << "stopped";
    } else {
      EXPECT_EQ(AskUntil(window, 123, 1), 1) << "moved on to the second stream";
    }
    EXPECT_LT(StalledMsSince(asked), kStalledKeyMs) << "carried out, the window answering, while the stream stalls";
    if (key.command == 5) EXPECT_EQ(AskUntil(window, 121, 1), 1) << "the second stream plays";
    EXPECT_EQ(player.Stop(), 0);
  }
  std::filesystem::remove(list);
}

INSTANTIATE_TEST_SUITE_P(Formats, StalledStream, ::testing::ValuesIn(kStalledFormats),
                         [](const ::testing::TestParamInfo<StalledFormat>& info) { return std::string(info.param.extension + 1); });

}  // namespace
}  // namespace zb::testing
