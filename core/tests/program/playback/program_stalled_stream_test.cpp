// A stream that plays and then stalls: its server sends the start of a song and then holds the
// connection open with nothing more. The decoder's thread waits in its network read for the rest,
// and the close that ends the player stops the decoder from the window's thread. That stop must
// not wait out the read: the close (a signal's, or the task list's) ends the player within five
// seconds with what the user changed saved, whatever the stream's format; a Stop or a Next is
// carried out at once, and the next stream of the list plays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "close_saved.h"
#include "player_process.h"
#include "product_device.h"
#include "scripted_server.h"
#include "stepped_tone.h"
#include "testing/env_scope.h"

namespace zb::testing {
namespace {

// What the server sends before it stalls: past the read's threshold (half the 64 KiB ring), well
// short of the whole song. The open finds what it needs at once, and the decoder's read waits for
// data that never comes once what is left in the ring is under the threshold: by `heardMs` of
// sound at the latest. The WAVE file (16-bit mono at 44.1 kHz) is served 6 s of its samples:
// more than the output holds, so that it plays, and its reads take a second of them at a time, so
// that the last one waits from well before the 4.8 s heard.
struct StalledFormat {
  const char* extension;
  const char* type;
  size_t servedBytes;
  LRESULT heardMs;
};
constexpr size_t kStalledWaveRate = 88200;
constexpr StalledFormat kStalledFormats[] = {{".mp3", "audio/mpeg", 48 * 1024, 500},
                                             {".ogg", "application/ogg", 48 * 1024, 500},
                                             {".wav", "audio/x-wav", 44 + kStalledWaveRate * 6, 4800}};

void PrintTo(const StalledFormat& format, std::ostream* out) { *out << format.extension; }

// The start of a song of the format, served to every request before the server holds the
// connection with nothing more. A WAVE file is served as a web server serves a file, with its
// whole length: its decoder reads its chunks against it.
ScriptedServer::Script StalledServing(const StalledFormat& format, const std::string& served, size_t songBytes) {
  const std::string length =
      format.extension == std::string(".wav") ? "Content-Length: " + std::to_string(songBytes) + "\r\n" : "";
  return [type = std::string(format.type), length, served](ServerConnection& c, int) {
    if (c.ReadHead().empty()) return;
    if (!c.Send("HTTP/1.0 200 OK\r\nContent-Type: " + type + "\r\n" + length + "\r\n" + served)) return;
    while (!c.Stopping() && !c.HoldUntilClosed(1000)) {
    }
  };
}

class StalledStream : public ::testing::TestWithParam<StalledFormat> {
 protected:
  void SetUp() override { KeepClosableWhilePlaying(); }

  // The served start of a song of the format, or empty when none was made; its whole size in
  // songBytes.
  std::string ServedStart() {
    const FolderBesideDevice scratch(device, "stalled");
    const auto song = scratch.path() / (std::string("song") + GetParam().extension);
    if (!MakeSteppedEpisode(song, 30, GetParam().extension)) return {};
    const std::vector<char> bytes = FileBytes(song);
    const size_t served = GetParam().servedBytes;
    if (bytes.size() <= served) return {};
    songBytes = bytes.size();
    auto byte = [&](size_t at) { return static_cast<size_t>(static_cast<unsigned char>(bytes[at])); };
    if (GetParam().extension == std::string(".wav") &&
        (byte(28) | byte(29) << 8 | byte(30) << 16 | byte(31) << 24) != kStalledWaveRate)
      return {};
    return std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(served));
  }

  ProductDevice device;
  size_t songBytes = 0;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

TEST_P(StalledStream, TheCloseEndsThePlayerWithinFiveSecondsSaved) {
  const std::string served = ServedStart();
  ASSERT_FALSE(served.empty());
  ScriptedServer server(StalledServing(GetParam(), served, songBytes));
  for (const CloseKind& close : kCloseKinds) {
    SCOPED_TRACE(close.label);
    const DWORD off = 0;
    WriteSetting(u"autoResume", REG_DWORD, &off, sizeof off);
    PlayerProcess player({server.Url(std::string("/song") + GetParam().extension)});
    HWND window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(AskUntil(window, 121, 1), 1) << "the stream plays";
    const LRESULT heard = GetParam().heardMs;
    ASSERT_GE(ReadUntil([&] { return SendMessageW(window, 1428, 105, 3); }, [&](LRESULT ms) { return ms >= heard; }), heard)
        << "its sound goes on until the read waits";
    ASSERT_TRUE(ChangeSettingNow(window)) << "a setting changed while the stream plays";
    ExpectEndWithinFiveSecondsSaved(player, window, close);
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
  ScriptedServer server(StalledServing(GetParam(), served, songBytes));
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
    const LRESULT heard = GetParam().heardMs;
    ASSERT_GE(ReadUntil([&] { return SendMessageW(window, 1428, 105, 3); }, [&](LRESULT ms) { return ms >= heard; }), heard)
        << "its sound goes on until the read waits";
    const SteadyClock::time_point asked = SteadyClock::now();
    DWORD_PTR ignored = 0;
    EXPECT_TRUE(SendMessageTimeoutW(window, 1428, key.command, 1, SMTO_NORMAL, kLoadedMachineMs, &ignored));
    EXPECT_TRUE(SendMessageTimeoutW(window, 1428, key.command, 2, SMTO_NORMAL, kLoadedMachineMs, &ignored));
    if (key.command == 4) {
      EXPECT_EQ(AskUntil(window, 121, 0), 0) << "stopped";
    } else {
      EXPECT_EQ(AskUntil(window, 123, 1), 1) << "moved on to the second stream";
    }
    EXPECT_LT(MsSince(asked), kStalledKeyMs) << "carried out, the window answering, while the stream stalls";
    if (key.command == 5) {
      EXPECT_EQ(AskUntil(window, 121, 1), 1) << "the second stream plays";
    }
    EXPECT_EQ(player.Stop(), 0);
  }
  std::filesystem::remove(list);
}

INSTANTIATE_TEST_SUITE_P(Formats, StalledStream, ::testing::ValuesIn(kStalledFormats),
                         [](const ::testing::TestParamInfo<StalledFormat>& info) { return std::string(info.param.extension + 1); });

}  // namespace
}  // namespace zb::testing
