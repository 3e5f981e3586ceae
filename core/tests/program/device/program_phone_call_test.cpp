// The player program playing into a WAVE file at the pace of a real device while the phone rings:
// the phone's state value says a call is on, the music fades out and pauses; when the call is
// over it fades back in after a few seconds with "autoUnpauseAfterCall", and stays paused
// without. What the player says (the control message's paused query) and what it wrote (the
// recording stops growing, the sound fades) must agree.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "player_process.h"
#include "product_device.h"
#include "testing/env_scope.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

constexpr size_t kBytesPerMs = 44100 * 4 / 1000;
constexpr DWORD kTalking = 0x20000000;  // a bit of the phone's in-call mask

void SetPhoneStatus(DWORD status) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", 0, nullptr, 0, 0, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, u"Status", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&status), sizeof status);
  RegCloseKey(key);
}

void SetSetting(const WCHAR* name, DWORD value) {
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr);
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

// The root mean square of the 16-bit samples in [from, to) bytes of the recording.
double Rms(const std::vector<char>& bytes, size_t from, size_t to) {
  double sum = 0;
  size_t n = 0;
  for (size_t at = from & ~size_t{1}; at + 1 < to && at + 1 < bytes.size(); at += 2, ++n) {
    int16_t sample;
    std::memcpy(&sample, bytes.data() + at, 2);
    sum += static_cast<double>(sample) * sample;
  }
  return n ? std::sqrt(sum / n) : 0;
}

class PhoneCall : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder);
    CreateDirectoryW(u"\\Music", nullptr);
    ASSERT_TRUE(MakeMp3(device.Host("Music/song.mp3"), 30));
    KeepClosableWhilePlaying();
  }
  void TearDown() override { fs::remove_all(folder); }

  std::vector<char> Recorded() {
    const std::vector<fs::path> written = Recordings(recording);
    return written.empty() ? std::vector<char>() : WaveData(written.front());
  }
  LRESULT Ask(WORD query) { return SendMessageW(window, 1428, query, 3); }
  // The recording's size once it has not grown for `quietMs` (at most 20 s).
  size_t SettledSize(int quietMs) {
    size_t last = Recorded().size();
    for (int still = 0, waited = 0; still < quietMs && waited < 20000; waited += 50) {
      RealSleep(50);
      const size_t now = Recorded().size();
      still = now == last ? still + 50 : 0;
      last = now;
    }
    return last;
  }

  // Plays until 1.5 s are recorded, then the call connects; the size at the pause.
  size_t PlayAndTakeACall() {
    player.emplace(std::vector<std::string>{"\\Music\\song.mp3"});
    window = WaitForShownWindow();
    EXPECT_NE(window, nullptr);
    EXPECT_EQ(AskUntil(window, 121, 1), 1) << "playing";
    ReadUntil([this] { return static_cast<LRESULT>(Recorded().size()); },
              [](LRESULT v) { return v >= static_cast<LRESULT>(1500 * kBytesPerMs); });
    EXPECT_EQ(Ask(122), 0) << "not paused before the call";
    SetPhoneStatus(kTalking);
    EXPECT_EQ(AskUntil(window, 122, 1), 1) << "the call paused the player";
    // A player that never heard of the call answers "paused" too once its song has ended.
    EXPECT_EQ(Ask(121), 1) << "paused, not at the end of the song: the call was heard";
    const size_t paused = SettledSize(1000);
    const std::vector<char> sound = Recorded();
    EXPECT_GT(Rms(sound, 200 * kBytesPerMs, 700 * kBytesPerMs), 2000) << "the tone at full volume before the call";
    EXPECT_LT(Rms(sound, paused - 150 * kBytesPerMs, paused - 50 * kBytesPerMs),
              Rms(sound, 200 * kBytesPerMs, 700 * kBytesPerMs) * 0.35)
        << "the sound faded out before it stopped";
    RealSleep(1500);
    EXPECT_EQ(Recorded().size(), paused) << "nothing is played during the call";
    EXPECT_EQ(Ask(122), 1);
    return paused;
  }

  ProductDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  fs::path folder = fs::temp_directory_path() / ("zonbrel-call-" + std::to_string(getpid()));
  fs::path recording = folder / "out.wav";
  EnvScope audio{"ZONBREL_AUDIO", "pacedwav:" + recording.string()};
  std::optional<PlayerProcess> player;
  HWND window = nullptr;
};

TEST_F(PhoneCall, ACallPausesWithAFadeAndItsEndResumesWithAFadeIn) {
  const size_t paused = PlayAndTakeACall();
  SetPhoneStatus(0);
  EXPECT_EQ(AskUntil(window, 122, 0), 0) << "resumed after the call";
  ReadUntil([this] { return static_cast<LRESULT>(Recorded().size()); },
            [paused](LRESULT v) { return v >= static_cast<LRESULT>(paused + 2000 * kBytesPerMs); });
  const std::vector<char> sound = Recorded();
  ASSERT_GE(sound.size(), paused + 2000 * kBytesPerMs) << "the music plays on into the recording";
  EXPECT_LT(Rms(sound, paused, paused + 100 * kBytesPerMs), Rms(sound, paused + 1200 * kBytesPerMs, paused + 1700 * kBytesPerMs) * 0.35)
      << "it comes back with a fade in";
  EXPECT_GT(Rms(sound, paused + 1200 * kBytesPerMs, paused + 1700 * kBytesPerMs), 2000) << "at its full volume again";
  EXPECT_EQ(Ask(110), 255) << "the volume the user had";
  EXPECT_EQ(player->Stop(), 0);
}

TEST_F(PhoneCall, WithoutAutoUnpauseThePlayerStaysPausedAfterTheCall) {
  SetSetting(u"autoUnpauseAfterCall", 0);
  const size_t paused = PlayAndTakeACall();
  SetPhoneStatus(0);
  RealSleep(6000);  // longer than the wait before a resume
  EXPECT_EQ(Ask(122), 1) << "still paused";
  EXPECT_EQ(Recorded().size(), paused) << "and nothing more was played";
  EXPECT_EQ(Ask(110), 255) << "the volume the user had, for when the user plays on";
  EXPECT_EQ(player->Stop(), 0);
}

}  // namespace
}  // namespace zb::testing
