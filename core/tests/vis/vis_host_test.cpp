// The visualisation host inside a player core, over the fixture visualisation libraries: which
// module it loads and which of its fields it fills by flags, rendering from the sample ring,
// the built-in view on the host's own surface, module work handed from a decoder thread to the
// interface thread, and the view-mode cycle with and without an overlay module.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <aygshell.h>
#include <zbproc.h>

#include "vis_host_fixture.h"

namespace zb::testing {
namespace {

constexpr int kSentinel = 0x5A5A;

// Searches the whole fixture log for an exact line, so neither the order of calls nor repeats of a
// line matter to the checks that use it.
bool Logged(const std::vector<std::string>& log, const std::string& line) {
  return std::find(log.begin(), log.end(), line) != log.end();
}

// Each flag and the fields it asks the host to fill; a module with one flag gets those fields
// and none of the others.
struct FieldGroup {
  // The single flag bit that the test sets alone on the module before a load.
  WORD flag;
  const char* name;
  // True when the host overwrote the group's fields; for two-field groups, such as position and
  // length, both must differ from kSentinel.
  bool (*filled)(const VisModule&);
};
// The test loads the module once per row with only that row's flag, plus once with no flags.
// Exactly the matching row must then read as filled: with ZB_VIS_FLAG_POSITION only the position
// row is true and the other eight are false.
const FieldGroup kGroups[] = {
    {ZB_VIS_FLAG_HOST_CALLBACK, "playerCallback", [](const VisModule& m) { return m.playerCallback != reinterpret_cast<PlayerCallbackFn>(kSentinel); }},
    {ZB_VIS_FLAG_POSITION, "position", [](const VisModule& m) { return m.position != kSentinel && m.length != kSentinel; }},
    {ZB_VIS_FLAG_SHARED_TEXT, "sharedText", [](const VisModule& m) { return m.sharedText != reinterpret_cast<const WCHAR*>(kSentinel); }},
    {ZB_VIS_FLAG_CURRENT_PATH, "currentPath", [](const VisModule& m) { return m.currentPath != reinterpret_cast<const WCHAR*>(kSentinel); }},
    {ZB_VIS_FLAG_PLAYLIST, "playlist", [](const VisModule& m) { return m.playlistIndex != kSentinel && m.playlistCount != kSentinel; }},
    {ZB_VIS_FLAG_PLAYER_STATE, "playerState", [](const VisModule& m) { return m.playerState != kSentinel; }},
    {ZB_VIS_FLAG_SCREEN_RECT, "screenRect", [](const VisModule& m) { return m.screenRect.left != kSentinel; }},
    {ZB_VIS_FLAG_RESTART_BITS, "restartBits", [](const VisModule& m) { return m.restartBits != kSentinel; }},
    {ZB_VIS_FLAG_ARTWORK, "artwork", [](const VisModule& m) { return m.artwork != reinterpret_cast<IMediaItem*>(kSentinel); }},
};

// Must set every field that any kGroups predicate reads. Otherwise a value filled by the previous
// iteration's load would still look filled under the next flag. For screenRect only left is read,
// but all four sides are set.
void Poison(VisModule& m) {
  m.playerCallback = reinterpret_cast<PlayerCallbackFn>(kSentinel);
  m.position = m.length = m.playlistIndex = m.playlistCount = kSentinel;
  m.sharedText = m.currentPath = reinterpret_cast<const WCHAR*>(kSentinel);
  m.playerState = m.restartBits = kSentinel;
  m.screenRect = RECT{kSentinel, kSentinel, kSentinel, kSentinel};
  m.artwork = reinterpret_cast<IMediaItem*>(kSentinel);
}

TEST_F(VisHost, AModuleGetsExactlyTheFieldsItsFlagsAskFor) {
  CVisHost& host = MakeHost(u"vis_v3.dll", 0);
  VisModule* module = FixtureModule(u"vis_v3.dll", 0);
  ASSERT_NE(module, nullptr);
  // The leading 0 checks that a module asking for nothing gets none of the groups, so every
  // predicate must be false for it.
  std::vector<WORD> flags = {0};
  for (const FieldGroup& g : kGroups) flags.push_back(g.flag);
  for (WORD flag : flags) {
    module->flags = flag;
    // Poisoned before each load, because the previous load left its fields filled.
    Poison(*module);
    host.LoadModule(1);
    ASSERT_EQ(host.CurrentModule(), module) << flag;
    for (const FieldGroup& g : kGroups) EXPECT_EQ(g.filled(*module), g.flag == flag) << g.name << " with flags " << flag;
    EXPECT_EQ(module->hwndParent, MainWindow());
    EXPECT_EQ(module->hDllInstance, GetModuleHandleW(u"vis_v3.dll"));
    // The host hands a device context only while Init or Render runs, so between calls the field
    // must be null.
    EXPECT_EQ(module->hdc, nullptr) << "a device context only during Init and Render";
    // 40 is the top of the large area that MakeHost sets with SetLargeRect({0, 40, 200, 240}), so
    // the module is given the large area.
    EXPECT_EQ(module->drawRect.top, 40);
    ASSERT_NE(module->colours, nullptr);
    // MakeHost stores palette entry i as 0x010203 * (i + 1), so entry 5 is 0x010203 * 6 =
    // 0x060C12.
    EXPECT_EQ(module->colours[5], 0x010203u * 6);
    // Unloads before the next flag, so each load starts fresh and the Quit checked below is
    // logged.
    host.LoadModule(0);
    // Clears whatever the host put in artwork, so no item pointer from this load stays in the
    // fixture's shared module.
    module->artwork = nullptr;
  }
  const auto log = TakeFixtureLog();
  // Init is logged with a device context but without a window, once per load, so one match is
  // enough.
  EXPECT_TRUE(Logged(log, "vis_v3#0 Init window 0 dc 1")) << "Init runs without a window but with a device context";
  EXPECT_TRUE(Logged(log, "vis_v3#0 Quit"));
}

TEST_F(VisHost, FilledFieldsCarryTheirValues) {
  CVisHost& host = MakeHost(u"vis_v3.dll", 2);
  // The format is given before the load so that sampleRate and channels are set on the module when
  // it is loaded.
  host.SetInfo(22050, 2);
  host.LoadModule(1);
  VisModule* module = host.CurrentModule();
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->playerCallback, &PlayerCallback);
  EXPECT_EQ(module->sampleRate, 22050);
  EXPECT_EQ(module->channels, 2);
  EXPECT_EQ(module->restartBits, 0u) << "the first load";
  EXPECT_EQ(module->playerState & VIS_STATE_OPEN, 0u);
  // The high bits of playerState carry the core's volume clamped to 0..255; the bits below
  // VIS_STATE_VOLUME_SHIFT hold flags such as VIS_STATE_OPEN.
  EXPECT_EQ(module->playerState >> VIS_STATE_VOLUME_SHIFT, static_cast<DWORD>(std::clamp(core_->GetVolume(), 0, 255)));
  // The large area's top-left corner (0, 40) in the main window's client coordinates, mapped to
  // the screen for comparison with screenRect.
  POINT origin{0, 40};
  MapWindowPoints(MainWindow(), nullptr, &origin, 1);
  EXPECT_EQ(module->screenRect.left, origin.x);
  EXPECT_EQ(module->screenRect.top, origin.y);
  // When the module has no notify the conditional yields 0, so the expectation fails instead of
  // the host being called without a handler; with one, the host returns the module's answer, 7.
  EXPECT_EQ(module->notify ? host.Notify(0x2001, nullptr, 0, nullptr, 0) : 0, 7) << "events reach notify with flag 4";

  host.LoadModule(0);
  host.LoadModule(1);
  EXPECT_EQ(host.CurrentModule()->restartBits & 1, 1u) << "the same library loaded again";
}

struct Refusal {
  const WCHAR* file;
  int index;
  const char* why;
};

// Each case builds its own core, and core_.reset() ends it so the next MakeHost starts without a
// loaded module.
TEST_F(VisHost, LibrariesAndModulesItRefuseLeaveNoModule) {
  const Refusal cases[] = {{u"vis_v4.dll", 0, "version 4"}, {u"vis_missing.dll", 0, "no such file"},
                           {u"core_plugins\\", 0, "a folder"}, {u"vis_v3.dll", 7, "no such module"}};
  for (const Refusal& c : cases) {
    CVisHost& host = MakeHost(c.file, c.index);
    host.LoadModule(1);
    EXPECT_EQ(host.CurrentModule(), nullptr) << c.why;
    // With no module loaded, GetValue(2) also reads 0.
    EXPECT_EQ(host.GetValue(2), 0) << c.why;
    core_.reset();
  }
}

TEST_F(VisHost, AVersionTwoModuleGetsNoFlagsAndNoCallback) {
  CVisHost& host = MakeHost(u"vis_v2.dll", 0);
  VisModule* module = FixtureModule(u"vis_v2.dll", 0);
  ASSERT_NE(module, nullptr);
  // Cleared first, so a callback filled by the host would show up as non-null.
  module->playerCallback = nullptr;
  host.LoadModule(1);
  ASSERT_EQ(host.CurrentModule(), module);
  EXPECT_EQ(module->flags, 0);
  EXPECT_EQ(module->playerCallback, nullptr);
  EXPECT_FALSE(host.IsOverlay());
}

TEST_F(VisHost, ANegativeInitRefusesTheModule) {
  CVisHost& host = MakeHost(u"vis_v3.dll", 0);
  VisModule* module = FixtureModule(u"vis_v3.dll", 0);
  module->flags = 0;
  module->userData = reinterpret_cast<void*>(-1);
  host.LoadModule(1);
  module->userData = nullptr;
  EXPECT_EQ(host.CurrentModule(), nullptr);
  const auto log = TakeFixtureLog();
  EXPECT_TRUE(Logged(log, "vis_v3#0 Init window 0 dc 1"));
  // The module was never accepted, so the host must not call its Quit.
  EXPECT_FALSE(Logged(log, "vis_v3#0 Quit")) << "a refused module is not quit";
}

TEST_F(VisHost, RenderFillsWaveformAndSpectrumFromTheSnapshotThenCallsTheModule) {
  CVisHost& host = MakeHost(u"vis_v3.dll", 2);
  host.Init(2000, 44100);
  // Guards the ring layout that the following Render reads its snapshot from.
  ASSERT_EQ(host.Ring().SlotCount(), 41);
  host.SetInfo(44100, 2);
  host.LoadModule(1);
  VisModule* module = host.CurrentModule();
  ASSERT_NE(module, nullptr);
  // Fills the ring at time 0 with 1152 stereo frames of a tone at 32 cycles per 256 frames.
  FeedTone(host, 32);
  TakeFixtureLog();
  host.Render(1);
  EXPECT_EQ(TakeFixtureLog(), std::vector<std::string>{"vis_v3#2 Render window 1 dc 1"});
  EXPECT_EQ(module->waveformChannels, 2);
  // The expected byte is the high byte of the left 16-bit sample, computed with FeedTone's own
  // expression so the rounding matches; at frame 64 the sine is 20000 * sin(16π), about 0, so the
  // byte is 0.
  EXPECT_EQ(module->waveformData[0][64], static_cast<signed char>(static_cast<short>(20000 * std::sin(2 * M_PI * 32 * 64 / 256.0)) >> 8));
  // 32 cycles per 256 frames is bin 64 of the 512-point transform.
  const unsigned char* spectrum = module->spectrumData[0];
  // 32 cycles per 256 frames is 64 cycles per 512, so the largest magnitude must sit at index 64.
  EXPECT_EQ(std::max_element(spectrum, spectrum + 512) - spectrum, 64);
  // Render(1) marks a painted frame in bit 2 of restartBits; the Render(0) below must clear it
  // again.
  EXPECT_EQ(module->restartBits & 2, 2u) << "a painted frame";
  // The spectrum row holds 576 entries, of which only the first 512 carry transform output; the
  // rest must stay zero.
  EXPECT_TRUE(std::all_of(spectrum + 512, spectrum + 576, [](unsigned char v) { return v == 0; }));
  host.Render(0);
  EXPECT_EQ(module->restartBits & 2, 0u);
}

TEST_F(VisHost, TheBuiltInSpectrumDrawsTheToneIntoTheSurface) {
  CVisHost& host = MakeHost(u"vis_v3.dll", 0);
  CycleModeTo(host, 2);
  host.Init(2000, 44100);
  ASSERT_NE(host.Surface(), nullptr);
  FeedTone(host, 20);  // bin 20: bar 4
  host.Render(0);
  DIBSECTION section = {};
  // GetObjectW returns the full DIBSECTION size only for a DIB section, so this also checks the
  // surface's kind.
  ASSERT_EQ(GetObjectW(host.Surface(), sizeof section, &section), static_cast<int>(sizeof section));
  EXPECT_EQ(section.dsBm.bmWidth, 100);
  EXPECT_EQ(std::abs(section.dsBm.bmHeight), 40);
  const auto* bits = static_cast<const BYTE*>(section.dsBm.bmBits);
  auto colourAt = [&](int x, int y) {
    const BYTE* p = bits + y * section.dsBm.bmWidthBytes + 3 * x;
    // The DIB stores blue, green, red; they are rebuilt here into a COLORREF, red in the low byte.
    return static_cast<COLORREF>(p[2] | p[1] << 8 | p[0] << 16);
  };
  // With integer division 2 * 14 / 20 is 1, so the expected colour is palette entry
  // kVisColourBarTop + 1, that is 0x010203 * (kVisColourBarTop + 2).
  EXPECT_EQ(colourAt(45, 2), 0x010203u * (kVisColourBarTop + 2 * 14 / 20 + 1)) << "bar 4 stands full";
  EXPECT_NE(colourAt(5, 2), colourAt(45, 2)) << "bar 0 does not";
}

// Without Init there is no ring, so Render has no samples; a notify module is only told of the
// frame and draws nothing.
TEST_F(VisHost, WithoutARingAnIdleFrameOnlyNotifiesAModuleThatAsks) {
  CVisHost& host = MakeHost(u"vis_v3.dll", 1);
  host.LoadModule(1);
  ASSERT_NE(host.CurrentModule(), nullptr);
  TakeFixtureLog();
  host.Render(1);
  EXPECT_EQ(TakeFixtureLog(), std::vector<std::string>{"vis_v3#0 notify 0"});
}

// Runs on its own thread and stands in for a decoder reporting a format change.
DWORD WINAPI ReportNewFormat(LPVOID host) {
  static_cast<CVisHost*>(host)->SetInfo(48000, 1);
  return 0;
}

TEST_F(VisHost, ANewFormatFromADecoderThreadReloadsTheModuleOnTheInterfaceThread) {
  CVisHost& host = MakeHost(u"vis_v3.dll", 2);
  host.SetInfo(44100, 2);
  host.LoadModule(1);
  TakeFixtureLog();
  HANDLE decoder = CreateThread(nullptr, 0, ReportNewFormat, &host, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(decoder, 5000), WAIT_OBJECT_0);
  CloseHandle(decoder);
  // Nothing may be logged while only the decoder thread has run; the reload is queued for the
  // interface thread.
  EXPECT_TRUE(TakeFixtureLog().empty()) << "no module call on the decoder thread";
  // Runs the queued work on the test's thread, where the module is quit and initialised again with
  // the new format.
  PumpStandIns();
  std::vector<std::string> calls = TakeFixtureLog();
  // std::erase (C++20) drops every getter line wherever it appears, so only the module's calls are
  // compared.
  std::erase(calls, "vis_v3#0 get");  // the library's getter, not a module call
  EXPECT_EQ(calls, (std::vector<std::string>{"vis_v3#2 Quit", "vis_v3#2 Init window 0 dc 1"}));
  ASSERT_NE(host.CurrentModule(), nullptr);
  EXPECT_EQ(host.CurrentModule()->sampleRate, 48000);
  EXPECT_EQ(host.CurrentModule()->channels, 1);
}

TEST_F(VisHost, TheCycleWalksModesThenTheModuleInTheLargeAreaAndFullScreen) {
  CVisHost& host = MakeHost(u"vis_v3.dll", 0);
  FixtureModule(u"vis_v3.dll", 0)->flags = 0;
  // For a module that is not an overlay, the cycle is 1, 2, 3, then the module alone in the large
  // area, then full screen, then back to 0 without it.
  EXPECT_EQ(Steps(host, 7), (std::vector<std::string>{"1", "2", "3", "0+module", "0+module full", "0", "1"}));
  EXPECT_EQ(GetSettings()->visMode, 1u);
}

// From full screen the cycle takes the module view away: the overlay window it drew in goes with
// it, and a run that goes on keeps its ring and gets the built-in view's surface again.
TEST_F(VisHost, LeavingFullScreenDropsTheOverlayAndStartsTheRunsViewAgain) {
  CVisHost& host = MakeHost(u"vis_v3.dll", 0);
  FixtureModule(u"vis_v3.dll", 0)->flags = 0;
  GetSettings()->visPersistence = 1;
  // The first pass has a run started by Init, the second has none; the same host is used for both.
  for (bool running : {true, false}) {
    SCOPED_TRACE(running ? "while a decoder runs" : "without a run");
    if (running) host.Init(2000, 44100);
    while (Shown(host) != "0+module full") {
      host.CycleMode(0);
      // Stops the loop if the cycle never reaches full screen.
      ASSERT_LT(host.BuiltInMode(), 4);
    }
    ASSERT_NE(host.Overlay(), nullptr);
    const HWND overlay = host.Overlay();
    host.CycleMode(0);
    EXPECT_EQ(Shown(host), "0");
    EXPECT_EQ(host.Overlay(), nullptr);
    EXPECT_FALSE(IsWindow(overlay)) << "the overlay window is destroyed";
    // The ring, and with it the built-in surface, is present only in the pass where Init started a
    // run.
    EXPECT_EQ(host.Ring().Exists(), running);
    EXPECT_EQ(host.Surface() != nullptr, running);
    // Ends the run so the second pass starts without a ring.
    host.Deinit();
  }
}

// The user leaves the full view (a tap, Back) as the visualisation button leaves it: the module
// view goes off, the run keeps its ring, the settings no longer name a full view, and the button
// walks the views again. Left between two runs, while the module is unloaded, the next run does
// not bring it back.
TEST_F(VisHost, LeavingTheFullViewTurnsItOffAndTheButtonWalksTheViewsAgain) {
  CVisHost& host = MakeHost(u"vis_v3.dll", 0);
  FixtureModule(u"vis_v3.dll", 0)->flags = 0;
  host.Init(2000, 44100);
  auto toFull = [&] {
    for (int i = 0; i < 4 && Shown(host) != "0+module full"; ++i) host.CycleMode(1);
    ASSERT_EQ(Shown(host), "0+module full");
  };
  toFull();
  host.LeaveFullscreen();
  EXPECT_EQ(Shown(host), "0");
  EXPECT_TRUE(host.Ring().Exists()) << "the run goes on with its view";
  EXPECT_EQ(GetSettings()->visMode & 0x10, 0u) << "the module view is off in the settings";
  host.CycleMode(1);
  EXPECT_EQ(Shown(host), "0+module") << "the button shows the module in its area again";
  host.CycleMode(1);
  EXPECT_EQ(Shown(host), "0+module full");

  host.Deinit();
  // Deinit unloads the module, so the LeaveFullscreen below acts with no module loaded.
  ASSERT_EQ(host.CurrentModule(), nullptr) << "the run's end unloads the module";
  host.LeaveFullscreen();
  EXPECT_EQ(GetSettings()->visFullscreen, 0u);
  EXPECT_EQ(GetSettings()->visMode & 0x10, 0u);
  host.Init(2000, 44100);
  // Runs any queued module work, so a full view the next run brought back would show in the check
  // below.
  PumpStandIns();
  EXPECT_EQ(Shown(host), "0") << "the next run brings no full view back";
  host.Deinit();
}

// A module whose area the skin moves (another skin, another layout) is made again there, and a
// module full screen keeps the full-screen area whatever the large area becomes.
TEST_F(VisHost, AModuleFollowsItsAreaWhenTheSkinMovesIt) {
  CVisHost& host = MakeHost(u"vis_v3.dll", 0);
  FixtureModule(u"vis_v3.dll", 0)->flags = 0;
  GetSettings()->visPersistence = 1;
  while (Shown(host) != "0+module") host.CycleMode(0);
  TakeFixtureLog();
  const RECT moved{10, 60, 110, 160};
  host.SetLargeRect(moved);
  EXPECT_TRUE(EqualRect(&host.CurrentModule()->drawRect, &moved));
  RECT overlay{};
  GetWindowRect(host.Overlay(), &overlay);
  // The overlay's screen rectangle is mapped to the main window's client coordinates, the ones
  // that `moved` uses.
  MapWindowPoints(nullptr, MainWindow(), reinterpret_cast<POINT*>(&overlay), 2);
  EXPECT_TRUE(EqualRect(&overlay, &moved)) << overlay.left << "," << overlay.top;
  const std::vector<std::string> log = TakeFixtureLog();
  EXPECT_TRUE(Logged(log, "vis_v3#0 Quit") && Logged(log, "vis_v3#0 Init window 0 dc 1")) << "made again for the new area";

  host.CycleMode(0);
  ASSERT_EQ(Shown(host), "0+module full");
  // Saved to show that a later change of the large area leaves the full-screen rectangle as it is.
  const RECT full = host.CurrentModule()->drawRect;
  TakeFixtureLog();
  host.SetLargeRect(RECT{0, 40, 200, 240});
  EXPECT_TRUE(EqualRect(&host.CurrentModule()->drawRect, &full)) << "full screen stays full screen";
  EXPECT_FALSE(Logged(TakeFixtureLog(), "vis_v3#0 Init window 0 dc 1")) << "nothing moved, nothing made again";
}

// Full screen without "visForceFullscreen": the shell's task bar at the top and the menu bar at
// the bottom stay in view over a main window that reaches under both, so the module's area ends
// where they begin. Forced, the area is the whole client area (the bars are hidden first).
TEST_F(VisHost, TheFullScreenAreaLeavesTheTaskBarAndTheMenuBarInView) {
  CVisHost& host = MakeHost(u"vis_v3.dll", 0);
  FixtureModule(u"vis_v3.dll", 0)->flags = ZB_VIS_FLAG_SCREEN_RECT;
  HMODULE shell = LoadLibraryW(u"aygshell.dll");
  ASSERT_NE(shell, nullptr);
  // SHCreateMenuBar is looked up at run time from aygshell.dll.
  auto createBar = ProcAs<BOOL (*)(SHMENUBARINFO*)>(GetProcAddressW(shell, u"SHCreateMenuBar"));
  ASSERT_NE(createBar, nullptr);
  SHMENUBARINFO info{};
  info.cbSize = sizeof info;
  info.hwndParent = MainWindow();
  info.dwFlags = SHCMBF_EMPTYBAR;
  ASSERT_TRUE(createBar(&info));
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  ShowWindow(MainWindow(), SW_SHOW);
  // The main window covers the whole screen, so it reaches under both the task bar and the menu
  // bar.
  SetWindowPos(MainWindow(), nullptr, 0, 0, width, height, SWP_NOZORDER);
  HWND taskBar = FindWindowW(u"HHTaskBar", nullptr);
  ASSERT_NE(taskBar, nullptr);
  ASSERT_TRUE(IsWindowVisible(taskBar) && IsWindowVisible(info.hwndMB));
  RECT top{}, bottom{}, client{};
  GetWindowRect(taskBar, &top);
  GetWindowRect(info.hwndMB, &bottom);
  GetClientRect(MainWindow(), &client);
  // Both bars must take room at the top and the bottom, or the checks below would prove nothing.
  ASSERT_GT(top.bottom, 0);
  ASSERT_LT(bottom.top, height);

  GetSettings()->visForceFullscreen = 0;
  while (Shown(host) != "0+module full") {
    host.CycleMode(0);
    ASSERT_LT(host.BuiltInMode(), 4);
  }
  const RECT beside = host.CurrentModule()->drawRect;
  EXPECT_EQ(beside.top, top.bottom) << "under the task bar";
  EXPECT_EQ(beside.bottom, bottom.top) << "above the menu bar";
  EXPECT_EQ(beside.left, client.left);
  EXPECT_EQ(beside.right, client.right);
  EXPECT_EQ(host.CurrentModule()->screenRect.top, top.bottom) << "on the screen as well";

  // Another window covering the task bar whole: the bar takes no room then.
  ShowWindow(taskBar, SW_HIDE);
  host.SetLargeRect(RECT{0, 40, 200, 240});
  // Toggled off and on, so the full-screen area is worked out again with the task bar hidden.
  host.ToggleFullscreen();
  host.ToggleFullscreen();
  EXPECT_EQ(host.CurrentModule()->drawRect.top, client.top) << "a hidden task bar leaves the top";
  // SW_SHOWNA shows the bar again without activating it.
  ShowWindow(taskBar, SW_SHOWNA);

  GetSettings()->visForceFullscreen = 1;
  // Toggled again so the area is worked out under the forced setting.
  host.ToggleFullscreen();
  host.ToggleFullscreen();
  EXPECT_TRUE(EqualRect(&host.CurrentModule()->drawRect, &client)) << "forced: the whole client area";
  DestroyWindow(info.hwndMB);
}

TEST_F(VisHost, BesideAnOverlayModuleTheBuiltInModesGoOn) {
  // Module 1 is an overlay, so after the module view is on, the built-in modes 1 to 3 still run
  // beside it before full screen.
  CVisHost& host = MakeHost(u"vis_v3.dll", 1);  // overlay; small and large areas apart
  EXPECT_EQ(Steps(host, 10), (std::vector<std::string>{"1", "2", "3", "0+module", "1+module", "2+module", "3+module",
                                                         "0+module full", "0", "1"}));
  // Three more steps from "1" go through 2 and 3 and land on the module view with built-in mode 0.
  host.CycleMode(0);
  host.CycleMode(0);
  host.CycleMode(0);
  EXPECT_EQ(Shown(host), "0+module");
  EXPECT_EQ(GetSettings()->visMode, 0x10u) << "the module view is on";
}

TEST_F(VisHost, SkippedModesAndTheNoItemRequest) {
  CVisHost& host = MakeHost(u"vis_v3.dll", 0);
  FixtureModule(u"vis_v3.dll", 0)->flags = 0;
  // -1 skips the oscilloscope mode, so the first step goes from 0 straight to 2.
  GetSettings()->visOscilloMode = -1;
  EXPECT_EQ(Steps(host, 3), (std::vector<std::string>{"2", "3", "0+module"}));
  // Ends the core so the next MakeHost builds a new host from the settings.
  core_.reset();
  // Request -1 in mode 2 keeps the mode and switches the module view on.
  CVisHost& again = MakeHost(u"vis_v3.dll", 0);
  CycleModeTo(again, 2);
  again.CycleMode(-1);
  EXPECT_EQ(Shown(again), "2+module");
}

TEST_F(VisHost, AnOverlayModuleThatSkipsAlbumArtWrapsFromTheSpectrumToFullScreen) {
  CVisHost& host = MakeHost(u"vis_v3.dll", 1);
  VisModule* module = FixtureModule(u"vis_v3.dll", 1);
  module->flags = 0x1003 | ZB_VIS_FLAG_SKIP_ALBUM_ART;
  // After "2+module" the next step goes to full screen, skipping "3+module".
  EXPECT_EQ(Steps(host, 6), (std::vector<std::string>{"1", "2", "3", "0+module", "1+module", "2+module"}));
  host.CycleMode(0);
  EXPECT_EQ(Shown(host), "0+module full");
  // Restores the fixture module's flags for the tests that follow.
  module->flags = 0x1003;
}

}  // namespace
}  // namespace zb::testing
