// Video items through the stand-in control, over ASF files made by ffmpeg: an item with a picture
// turns into video (its sound then goes to the device, not the player's output), and is laid out
// from the player's video settings (stretch and full-screen modes as tables); a tap toggles full
// screen; the control leaving full screen is noticed a second after it repaints; the media class
// attribute overrides the picture; and the control's sound of a WMA file and a .wmv is what our
// WMA library decodes from the same file.
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "core/window/main_window_messages.h"
#include "core/window/trusted_buffers.h"
#include "core/window/main_window_protocol.h"
#include "decoder_test_support.h"
#include "end_of_stream.h"
#include "file_source.h"
#include "mp3_test_support.h"
#include "testing/deadline.h"
#include "testing/test_audio.h"
#include "wm_decoder.h"
#include "wma_decoder.h"
#include "wma_lib.h"

namespace {

using namespace zbtest;

constexpr char kAudioClass[] = "{D1607DBC-E323-4BE2-86A1-48A42A28441E}";
constexpr char kVideoClass[] = "{DB9830BD-3AB3-4FAB-8A37-1A995F7FF74B}";

// What the player answers to the module's status codes, and what the module told it.
struct PlayerVideo {
  DWORD stretch = 0, mode = 0, full = 0;
  RECT normal{0, 0, 240, 180}, fullRect{0, 0, 240, 320};
  HWND shown = nullptr;  // the window handed over with code 0
  int starts = 0, stops = 0;
  std::vector<DWORD> fullSets;  // every value set with code 5
  std::vector<DWORD> fullSetTicks;
};
PlayerVideo g_player;

DWORD PlayerStatus(UINT code, void* in, UINT inSize, void* out, UINT outSize) {
  PlayerVideo& p = g_player;
  auto word = [&](DWORD value) {
    if (out && outSize == sizeof(DWORD)) *static_cast<DWORD*>(out) = value;
  };
  auto rect = [&](const RECT& r) {
    if (out && outSize == sizeof(RECT)) *static_cast<RECT*>(out) = r;
  };
  switch (code) {
    case 0:
      ++p.starts;
      if (in && inSize == sizeof(HWND)) p.shown = *static_cast<HWND*>(in);
      break;
    case 1: ++p.stops; break;
    case 2: rect(p.normal); break;
    case 3: rect(p.fullRect); break;
    case 4: word(p.full); break;
    case 5:
      if (in && inSize == sizeof(DWORD)) {
        p.full = *static_cast<DWORD*>(in);
        p.fullSets.push_back(p.full);
        p.fullSetTicks.push_back(GetTickCount());
      }
      break;
    case 6: word(p.mode); break;
    case 7: word(p.stretch); break;
    default: return 0;
  }
  return 1;
}

bool Ffmpeg(const std::string& args, const std::filesystem::path& out) {
  const std::string command = "ffmpeg -hide_banner -loglevel error -y " + args + " '" + out.string() + "'";
  return std::system(command.c_str()) == 0;
}

// A second of a 320x240 picture with WMA sound at 22050 Hz; `mediaClass` becomes the file's
// "WM/MediaClassPrimaryID" when given.
bool MakeVideo(const std::filesystem::path& out, const char* mediaClass = nullptr) {
  std::string args =
      "-f lavfi -i testsrc=size=320x240:rate=5 -f lavfi -i sine=f=440:sample_rate=22050 -t 1 "
      "-c:v wmv2 -b:v 64k -c:a wmav2 -b:a 32k";
  if (mediaClass) args += std::string(" -metadata WM/MediaClassPrimaryID=") + mediaClass;
  return Ffmpeg(args, out);
}

bool MakeWma(const std::filesystem::path& out) {
  return Ffmpeg("-f lavfi -i sine=f=330:sample_rate=22050 -t 2 -ac 2 -c:a wmav2 -b:a 48k", out);
}

// Our WMA library's own decode of a whole file, as 16-bit interleaved bytes.
std::vector<uint8_t> LibraryDecode(const std::filesystem::path& file) {
  struct Host {
    std::vector<uint8_t> bytes;
  } host{ReadHostFile(file)};
  WmaLibState state;
  state.host = &host;
  state.read = [](void* h, uint32_t offset, uint32_t bytes, const uint8_t** data) -> uint32_t {
    auto& b = static_cast<Host*>(h)->bytes;
    if (offset >= b.size()) return 0;
    *data = b.data() + offset;
    return std::min<uint32_t>(bytes, uint32_t(b.size() - offset));
  };
  std::vector<uint8_t> pcm;
  if (WmaLibCreate(&state) != WMA_LIB_OK || WmaLibParseHeader(&state) != WMA_LIB_OK) return pcm;
  const int channels = state.header.channels;
  std::vector<int16_t> block(4096 * 2);
  for (uint32_t status = 0; WmaLibDecode(&state, &status) == WMA_LIB_OK;) {
    while (uint32_t n = WmaLibGetPcm(&state, block.data(), nullptr, 4096)) {
      const auto* bytes = reinterpret_cast<const uint8_t*>(block.data());
      pcm.insert(pcm.end(), bytes, bytes + n * channels * 2);
    }
  }
  return pcm;
}

std::vector<uint8_t> Joined(const std::vector<std::vector<uint8_t>>& buffers) {
  std::vector<uint8_t> all;
  for (const auto& b : buffers) all.insert(all.end(), b.begin(), b.end());
  return all;
}

class WmVideoTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    device_.WriteProfile("[libraries]\nwmcore = present\nwmpocx = present\n");
    // ".asf" is registered as audio here, so that only the file itself can make it video.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\MediaPlayer\\MLS\\Extensions", 0, nullptr, 0,
                              0, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const char16_t audio[] = u"audio";
    RegSetValueExW(key, u"asf", 0, REG_SZ, reinterpret_cast<const BYTE*>(audio), sizeof audio);
    RegCloseKey(key);
    Settings().gaplessPlayback = 1;
    g_player = PlayerVideo{};
    source_ = MakeFileSource();
    WmDecoder.Init();
    bound_ = std::make_unique<BoundDecoder>(WmDecoder, &source_);
    bound_->output().keep = true;
    WmDecoder.HostDecoderStatus = PlayerStatus;
  }
  void TearDown() override {
    WmDecoder.Stop();
    Pump(100);
    WmDecoder.Quit();
    bound_.reset();
    DeviceTest::TearDown();
  }
  // The main window's part: the module's own messages go to its command slot; the rest is
  // dispatched. Stops when `done` holds; the number of end-of-stream messages seen (all of them
  // in ends_).
  template <class Done>
  int Pump(DWORD ms, Done done) {
    const DWORD start = GetTickCount();
    const int before = ends_;
    int& ends = ends_;
    while (GetTickCount() - start < ms && !done()) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_ZB_CONTROL) {
          WmDecoder.Command(static_cast<UINT>(msg.wParam), nullptr, 0, reinterpret_cast<void*>(msg.lParam), 4);
          ReleasePostedBlock(msg.lParam);  // as the main window does
        } else if (msg.message == DECODER_END_OF_STREAM_MESSAGE) {
          ++ends;
        } else {
          DispatchMessageW(&msg);
        }
      }
      WmDecoder.GetOutputTime();
      MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, 0);
    }
    return ends - before;
  }
  int Pump(DWORD ms) {
    return Pump(ms, [] { return false; });
  }
  // Plays a file through the control and waits until it has opened (as video or not).
  void PlayOpened(const std::string& name) {
    ASSERT_EQ(WmDecoder.Play(DevicePath(name).c_str()), 0);
    IWMPPlayer* control = WmControl();
    ASSERT_NE(control, nullptr);
    auto opened = [&] {
      WMPOpenState state = wmposUndefined;
      return SUCCEEDED(control->get_openState(&state)) && state == wmposMediaOpen && VideoAnswer() != 0;
    };
    Pump(zb::testing::kLoadedMachineMs, opened);
    ASSERT_TRUE(opened()) << name << " opened";
    Pump(100);
  }
  // Fails the test where it stands when the video did not start: callers wrap it in
  // ASSERT_NO_FATAL_FAILURE, as what follows reads the control it made.
  void PlayVideo(const char* mediaClass = nullptr) {
    ASSERT_TRUE(MakeVideo(device_.Host("clip.wmv"), mediaClass));
    ASSERT_NO_FATAL_FAILURE(PlayOpened("clip.wmv"));
    ASSERT_EQ(g_player.starts, 1);
  }
  // Command 24577: 5 while a video plays, 6 otherwise (0: not asked yet).
  DWORD VideoAnswer() {
    DWORD answer = 0;
    WmDecoder.Command(24577, nullptr, 0, &answer, sizeof answer);
    return answer;
  }
  IWMPPlayer2* Control2() {
    IWMPPlayer2* p = nullptr;
    WmControl()->QueryInterface(IID_IWMPPlayer2, reinterpret_cast<void**>(&p));
    p->Release();  // the host holds the control
    return p;
  }
  bool Flag(HRESULT (IWMPPlayer2::*get)(VARIANT_BOOL*)) {
    VARIANT_BOOL on = VARIANT_FALSE;
    EXPECT_EQ((Control2()->*get)(&on), S_OK);
    return on != VARIANT_FALSE;
  }
  bool FullScreen() { return Flag(&IWMPPlayer2::get_fullScreen); }
  bool Stretched() { return Flag(&IWMPPlayer2::get_stretchToFit); }
  // The control's own window: the first child of the "AtlAxWin" window in the host.
  HWND ControlWindow() { return GetWindow(GetWindow(GetHostWindow(), GW_CHILD), GW_CHILD); }
  static RECT Rect(int w, int h) { return RECT{10, 20, 10 + w, 20 + h}; }
  RECT HostRect() {
    RECT r{};
    GetWindowRect(GetHostWindow(), &r);
    MapWindowPoints(nullptr, GetParent(GetHostWindow()), reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  bool Visible() { return (GetWindowLongW(GetHostWindow(), GWL_STYLE) & WS_VISIBLE) != 0; }
  bool Topmost() { return (GetWindowLongW(GetHostWindow(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

  zb::testing::TestAudio audio_;  // a video's sound goes to the device: this one records it
  InputSource source_{};
  std::unique_ptr<BoundDecoder> bound_;
  int ends_ = 0;
};

TEST_F(WmVideoTest, AnItemWithAPictureTurnsIntoVideoAndStopHidesIt) {
  g_player.normal = Rect(320, 240);
  ASSERT_NO_FATAL_FAILURE(PlayVideo());
  EXPECT_EQ(VideoAnswer(), 5u);
  EXPECT_EQ(g_player.shown, GetHostWindow());
  EXPECT_TRUE(Visible());
  EXPECT_TRUE(Topmost());
  const RECT r = HostRect();
  EXPECT_TRUE(EqualRect(&r, &g_player.normal));
  long w = 0, h = 0;
  EXPECT_EQ(GetVideoInfo(&w, &h), 1);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);
  WmDecoder.Stop();
  EXPECT_EQ(g_player.stops, 1);
  EXPECT_FALSE(Visible());
  EXPECT_FALSE(Topmost());
  EXPECT_EQ(VideoAnswer(), 0u);  // no play call since the stop: the answer is left alone
  EXPECT_EQ(WmModuleState().videoStopped, true);
  // A relayout request after the stop changes nothing.
  WmDecoder.Command(8203, nullptr, 0, nullptr, 0);
  EXPECT_FALSE(Visible());
}

// The stretch decision: the mode, the area (normal, or full screen with the area turned to the
// picture's orientation) against the 320x240 picture.
TEST_F(WmVideoTest, StretchFollowsTheModeAndTheArea) {
  ASSERT_NO_FATAL_FAILURE(PlayVideo());
  const struct {
    DWORD stretch;
    bool fullScreen;
    RECT area;
    bool stretched;
  } cases[] = {
      {3, false, Rect(240, 180), true},  {3, false, Rect(400, 300), false}, {3, false, Rect(320, 240), false},
      {3, false, Rect(320, 200), true},  {2, false, Rect(400, 300), true},  {2, false, Rect(240, 180), false},
      {2, false, Rect(320, 240), false}, {2, false, Rect(320, 260), true},  {1, false, Rect(320, 240), true},
      {1, false, Rect(100, 100), true},  {0, false, Rect(100, 100), false}, {0, false, Rect(640, 480), false},
      {4, false, Rect(100, 100), false}, {9, false, Rect(640, 480), false},
      // Full screen: a portrait 240x320 area is turned to 320x240 for a landscape picture.
      {3, true, Rect(240, 320), false},  {2, true, Rect(240, 320), false},  {3, true, Rect(200, 300), true},
      {2, true, Rect(300, 400), true},
  };
  for (const auto& c : cases) {
    g_player.stretch = c.stretch;
    g_player.mode = c.fullScreen ? 1 : 0;
    g_player.full = c.fullScreen ? 1 : 0;
    g_player.normal = c.fullScreen ? Rect(100, 100) : c.area;  // would stretch every mode but 2 if used
    g_player.fullRect = c.area;
    // The control is put in the wanted state first: the area follows what the control is now.
    Control2()->put_fullScreen(c.fullScreen ? VARIANT_TRUE : VARIANT_FALSE);
    Control2()->put_stretchToFit(c.stretched ? VARIANT_FALSE : VARIANT_TRUE);
    WmDecoder.Command(8203, nullptr, 0, nullptr, 0);
    EXPECT_EQ(Stretched(), c.stretched) << "mode " << c.stretch << (c.fullScreen ? " full " : " normal ")
                                        << c.area.right - c.area.left << "x" << c.area.bottom - c.area.top;
    EXPECT_EQ(FullScreen(), c.fullScreen);
  }
}

// The module's full-screen decision from the full-screen mode: 0 never, 1 always, 2 when the
// picture does not fit the player's area.
TEST_F(WmVideoTest, FullScreenModeDecidesTheLayout) {
  ASSERT_NO_FATAL_FAILURE(PlayVideo());
  const struct {
    DWORD mode, before;
    RECT normal;
    DWORD after;
    bool set;  // whether the player's value was changed
  } cases[] = {
      {1, 0, Rect(320, 240), 1, true},  {1, 1, Rect(320, 240), 1, false}, {0, 1, Rect(320, 240), 0, true},
      {0, 0, Rect(320, 240), 0, false}, {2, 0, Rect(240, 180), 1, true},  {2, 0, Rect(400, 200), 1, true},
      {2, 1, Rect(240, 180), 1, false}, {2, 1, Rect(400, 300), 0, true},  {2, 0, Rect(400, 300), 0, false},
      {2, 1, Rect(320, 240), 0, true},
  };
  for (const auto& c : cases) {
    g_player.mode = c.mode;
    g_player.full = c.before;
    g_player.normal = c.normal;
    g_player.fullSets.clear();
    WmDecoderFns::LayoutVideo();
    const std::string label = "mode " + std::to_string(c.mode) + " from " + std::to_string(c.before) + " in " +
                              std::to_string(c.normal.right - c.normal.left);
    EXPECT_EQ(g_player.full, c.after) << label;
    EXPECT_EQ(g_player.fullSets.size(), c.set ? 1u : 0u) << label;
    EXPECT_EQ(FullScreen(), c.after == 1) << label;
    const RECT r = HostRect();
    EXPECT_TRUE(EqualRect(&r, &c.normal)) << label;
  }
}

// Where the host window goes: shown topmost at the normal rectangle; with "only on change" a
// layout that changes neither the rectangle nor the visibility leaves the window alone.
TEST_F(WmVideoTest, TheHostWindowIsPlacedOnlyOnChangeWhenAsked) {
  g_player.normal = Rect(320, 240);
  ASSERT_NO_FATAL_FAILURE(PlayVideo());
  const RECT normal = Rect(320, 240), moved = Rect(200, 150);
  auto dropTopmost = [&] {
    SetWindowPos(GetHostWindow(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  };
  const struct {
    const char* step;
    BOOL onlyOnChange, show;
    RECT rect;
    bool visible, topmost;
    RECT expected;
  } steps[] = {
      {"same place, on change", TRUE, TRUE, normal, true, false, normal},
      {"same place, always", FALSE, TRUE, normal, true, true, normal},
      {"new place, on change", TRUE, TRUE, moved, true, true, moved},
      {"hidden", TRUE, FALSE, moved, false, false, moved},
      {"hidden again, on change", TRUE, FALSE, moved, false, false, moved},
      {"shown again, on change", TRUE, TRUE, moved, true, true, moved},
  };
  for (const auto& s : steps) {
    dropTopmost();
    RECT full = Rect(240, 320);
    LayoutVideoWindow(s.onlyOnChange, s.show, &s.rect, FALSE, &full);
    EXPECT_EQ(Visible(), s.visible) << s.step;
    EXPECT_EQ(Topmost(), s.topmost) << s.step;
    const RECT r = HostRect();
    EXPECT_TRUE(EqualRect(&r, &s.expected)) << s.step;
  }
  // A hidden window is never full screen, whatever is asked.
  LayoutVideoWindow(FALSE, FALSE, nullptr, TRUE, nullptr);
  EXPECT_FALSE(FullScreen());
  LayoutVideoWindow(FALSE, TRUE, nullptr, TRUE, nullptr);
  EXPECT_TRUE(FullScreen());
}

TEST_F(WmVideoTest, ATapOnTheVideoTogglesFullScreen) {
  ASSERT_NO_FATAL_FAILURE(PlayVideo());
  const HWND control = ControlWindow();
  ASSERT_NE(control, nullptr);
  g_player.full = 0;
  for (DWORD expected : {1u, 0u, 1u}) {
    g_player.fullSets.clear();
    SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    Pump(zb::testing::kLoadedMachineMs, [] { return !g_player.fullSets.empty(); });
    ASSERT_EQ(g_player.fullSets.size(), 1u);
    EXPECT_EQ(g_player.fullSets[0], expected);
  }
}

// The control leaves full screen by itself (its own key); the host hears of it only through the
// repaint, and checks a second later.
TEST_F(WmVideoTest, LeavingFullScreenInsideTheControlIsNoticedASecondAfterTheRepaint) {
  // Only a window on screen repaints: the player's window is shown, as on the device.
  SetWindowPos(WmDecoder.hwndParent, nullptr, 0, 0, 480, 640, SWP_NOZORDER | SWP_SHOWWINDOW);
  g_player.mode = 1;
  ASSERT_NO_FATAL_FAILURE(PlayVideo());
  ASSERT_TRUE(FullScreen());
  ASSERT_EQ(g_player.full, 1u);
  Pump(1500);  // the repaints of going full screen come and go: nothing to notice
  EXPECT_EQ(g_player.full, 1u);
  g_player.fullSets.clear();
  g_player.fullSetTicks.clear();
  const DWORD left = GetTickCount();
  SendMessageW(ControlWindow(), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_FALSE(FullScreen());
  Pump(800);
  // Not yet: what a slow machine let through meanwhile still came no earlier than a second.
  for (DWORD at : g_player.fullSetTicks) EXPECT_GE(at - left, 950u);
  Pump(zb::testing::kLoadedMachineMs, [] { return !g_player.fullSets.empty(); });
  ASSERT_EQ(g_player.fullSets.size(), 1u);
  EXPECT_EQ(g_player.fullSets[0], 0u);
  EXPECT_GE(g_player.fullSetTicks[0] - left, 950u);
}

// Whether an ASF item counts as video: its media class attribute first, then its picture; the
// file's extension is registered as audio, so only the file decides.
TEST_F(WmVideoTest, TheMediaClassAttributeDecidesBeforeThePicture) {
  const struct {
    const char* name;
    const char* mediaClass;
    bool picture;
    bool video;
  } cases[] = {
      {"plain.asf", nullptr, true, true},
      {"audio.asf", kAudioClass, true, false},
      {"video.asf", kVideoClass, true, true},
      {"sound.asf", nullptr, false, false},
  };
  for (const auto& c : cases) {
    g_player.starts = 0;
    const std::filesystem::path file = device_.Host(c.name);
    ASSERT_TRUE(c.picture ? MakeVideo(file, c.mediaClass) : MakeWma(file));
    ASSERT_NO_FATAL_FAILURE(PlayOpened(c.name)) << c.name;
    EXPECT_EQ(VideoAnswer(), c.video ? 5u : 6u) << c.name;
    EXPECT_EQ(g_player.starts, c.video ? 1 : 0) << c.name;
    long w = 0, h = 0;
    EXPECT_EQ(GetVideoInfo(&w, &h), c.video ? 1 : 0) << c.name;
    EXPECT_EQ(w, c.picture ? 320 : 0) << c.name;
    WmDecoder.Stop();
    Pump(100);
  }
}

// A WMA file plays gaplessly into the player's output; a .wmv (video: no routing) plays on the
// sound device. Either way the sound is what our library decodes from the file.
TEST_F(WmVideoTest, WmaAndWmvSoundIsTheLibrarysDecode) {
  zb::testing::TestAudio& device = audio_;
  ASSERT_TRUE(MakeWma(device_.Host("song.wma")));
  const std::vector<uint8_t> song = LibraryDecode(device_.Host("song.wma"));
  ASSERT_GT(song.size(), 22050u * 4);
  ASSERT_EQ(WmDecoder.Play(DevicePath("song.wma").c_str()), 0);
  EXPECT_EQ(Pump(zb::testing::kLoadedMachineMs, [&] { return ends_ > 0; }), 1);
  EXPECT_EQ(VideoAnswer(), 6u);
  EXPECT_EQ(bound_->output().opens, 1);
  EXPECT_EQ(bound_->output().rate, 22050);
  EXPECT_EQ(bound_->output().channels, 2);
  EXPECT_TRUE(bound_->output().pcm == song) << bound_->output().pcm.size() << " bytes, not " << song.size();
  EXPECT_TRUE(Joined(device.Written()).empty());
  WmDecoder.Stop();

  ASSERT_TRUE(MakeVideo(device_.Host("clip.wmv")));
  const std::vector<uint8_t> clip = LibraryDecode(device_.Host("clip.wmv"));
  ASSERT_GT(clip.size(), 22050u);
  const size_t routed = bound_->output().pcm.size();
  const size_t visPieces = bound_->host().pcmTimestamps.size();
  EXPECT_GT(visPieces, 0u);  // the WMA item was seen
  ASSERT_NO_FATAL_FAILURE(PlayOpened("clip.wmv"));
  EXPECT_EQ(VideoAnswer(), 5u);
  Pump(zb::testing::kLoadedMachineMs, [&] { return Joined(device.Written()).size() >= clip.size(); });
  EXPECT_TRUE(Joined(device.Written()) == clip) << Joined(device.Written()).size() << " bytes, not " << clip.size();
  EXPECT_EQ(bound_->output().pcm.size(), routed);  // nothing went to the player's output
  EXPECT_EQ(bound_->host().pcmTimestamps.size(), visPieces);  // nor to the visualisation
}

}  // namespace
