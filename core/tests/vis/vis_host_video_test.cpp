// The visualisation host's requests from a video-playing decoder (which arrive on the decoder's
// thread, while the modules are loaded on the interface thread), the view starting over after a
// stop, the view hidden by the skin, the skin painted behind a module, the overlay window and
// the colours' slow turn.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/interface/player_messages.h"
#include "core/vis/vis_draw.h"
#include "vis_host_fixture.h"

namespace zb::testing {
namespace {

// Carries OnDecoderStatus's arguments and its answer across CreateThread, which hands the new
// thread only one pointer.
struct StatusCall {
  CVisHost* host;
  UINT code;
  void* in;
  UINT inSize;
  void* out;
  UINT outSize;
  DWORD answer;
};

DWORD WINAPI CallStatus(LPVOID p) {
  auto* c = static_cast<StatusCall*>(p);
  // The answer is written into the caller's record. The caller reads it only after it has waited
  // for this thread to end.
  c->answer = c->host->OnDecoderStatus(c->code, c->in, c->inSize, c->out, c->outSize);
  return 0;
}

// Runs the status call on a thread of its own, as a decoder makes it.
DWORD FromDecoderThread(CVisHost& host, UINT code, void* in = nullptr, UINT inSize = 0, void* out = nullptr,
                        UINT outSize = 0) {
  // The answer starts at 0xFFFF, which differs from every answer the cases expect (0 or 1). A call
  // that never ran therefore shows up as a failed comparison.
  StatusCall call{&host, code, in, inSize, out, outSize, 0xFFFF};
  HANDLE thread = CreateThread(nullptr, 0, CallStatus, &call, 0, nullptr);
  // The record lives in this stack frame, so the wait has to come before the return. The
  // five-second bound keeps a hung call from stalling the whole test.
  EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  CloseHandle(thread);
  return call.answer;
}

// Narrows the current module's wide description by truncating each unit to a char, which is enough
// for the ASCII names the tests compare. It gives "none" when no module is loaded and stops at a
// null pointer or the terminator.
std::string Description(CVisHost& host) {
  VisModule* m = host.CurrentModule();
  if (!m) return "none";
  std::string out;
  for (const WCHAR* c = m->description; c && *c; ++c) out += static_cast<char>(*c);
  return out;
}

// The video's start and end, from the decoder's thread, with and without the module view on.
struct VideoCase {
  const char* name;
  bool moduleViewBefore;
  // These are the descriptions expected while the video plays and after it ends. "vis_v3#2" is not
  // compared as text: it stands for the fixture's module 2, matched by pointer further down.
  const char* whileVideo;
  const char* after;
};

TEST_F(VisHost, AVideoTakesTheAreaOnTheInterfaceThreadAndGivesItBack) {
  const VideoCase cases[] = {
      {"no module before", false, "Video", "none"},
      {"the module view was on", true, "Video", "vis_v3#2"},
  };
  for (const VideoCase& c : cases) {
    CVisHost& host = MakeHost(u"vis_v3.dll", 2);
    // Mode request 1 turns the module view on, so this case checks that the video gives the view
    // back afterwards.
    if (c.moduleViewBefore) host.CycleMode(1);
    ASSERT_EQ(host.CurrentModule() != nullptr, c.moduleViewBefore) << c.name;
    // Empties the fixture's log, so the check after the decoder call sees only what that thread
    // caused.
    TakeFixtureLog();

    // The video's window is a 200 by 200 child of the main window at (0,40). Code 0 receives a
    // pointer to its handle and the handle's size.
    HWND video = CreateWindowExW(0, u"STATIC", u"", WS_CHILD, 0, 40, 200, 200, MainWindow(), nullptr, nullptr, nullptr);
    // Code 0 starts the video and answers 1 at once, but it only queues the change. PumpStandIns
    // then carries it out on this thread.
    EXPECT_EQ(FromDecoderThread(host, 0, &video, sizeof video), 1u) << c.name;
    EXPECT_FALSE(host.VideoFlag()) << c.name << ": nothing changes on the decoder's thread";
    EXPECT_TRUE(TakeFixtureLog().empty()) << c.name << ": no module call there";
    PumpStandIns();
    EXPECT_TRUE(host.VideoFlag()) << c.name;
    EXPECT_EQ(Description(host), c.whileVideo) << c.name;
    EXPECT_TRUE(host.ModuleView()) << c.name;
    ASSERT_NE(host.CurrentModule(), nullptr);
    EXPECT_EQ(host.CurrentModule()->flags, ZB_VIS_FLAG_OVERLAY) << c.name << ": the video keeps the large area";
    EXPECT_EQ(host.CurrentModule()->hDllInstance, GetModuleHandleW(nullptr)) << c.name;

    EXPECT_EQ(FromDecoderThread(host, 0, &video, sizeof video), 1u) << c.name;
    PumpStandIns();
    EXPECT_EQ(Description(host), "Video") << c.name << ": a second start changes nothing";

    // Code 1 ends the video. Like the start, it answers at once and leaves the work to the
    // interface thread.
    EXPECT_EQ(FromDecoderThread(host, 1), 1u) << c.name;
    EXPECT_TRUE(host.VideoFlag()) << c.name << ": still set until the interface thread runs";
    PumpStandIns();
    EXPECT_FALSE(host.VideoFlag()) << c.name;
    // If the fixture's module 2 is current again, the label "vis_v3#2" is used; otherwise the
    // description is. This lets both cases compare a single string.
    EXPECT_EQ(std::string(host.CurrentModule() == FixtureModule(u"vis_v3.dll", 2) ? "vis_v3#2" : Description(host)),
              c.after)
        << c.name;
    // The module view ends as it was before the video: off in the first case, on in the second.
    EXPECT_EQ(host.ModuleView() != FALSE, c.moduleViewBefore) << c.name;
    DestroyWindow(video);
    // Dropping the core destroys the host, so the next case's MakeHost starts from a fresh host.
    core_.reset();
  }
}

TEST_F(VisHost, TheVideoAsksForTheLargeAndTheFullScreenArea) {
  CVisHost& host = MakeHost(u"vis_v3.dll", 0);
  RECT client;
  GetClientRect(MainWindow(), &client);
  // Each case gives the status code, the output buffer size, the expected answer and the rectangle
  // expected in the buffer.
  const struct {
    UINT code;
    UINT size;
    DWORD answer;
    RECT want;
  } cases[] = {
      {2, sizeof(RECT), 1, RECT{0, 40, 200, 240}},
      {3, sizeof(RECT), 1, client},
      {2, 8, 1, RECT{7, 7, 7, 7}},  // a short buffer is left alone
      {9, sizeof(RECT), 0, RECT{7, 7, 7, 7}},
  };
  for (const auto& c : cases) {
    // The buffer starts as {7,7,7,7}, so a case that must not write can show that it was left
    // alone.
    RECT out{7, 7, 7, 7};
    // Code 2 fills the large area, here (0,40)-(200,240), and code 3 fills the main window's
    // client rectangle. An 8-byte buffer, shorter than a RECT, still answers 1 but is not written.
    // The unknown code 9 answers 0.
    EXPECT_EQ(FromDecoderThread(host, c.code, nullptr, 0, &out, c.size), c.answer) << c.code;
    EXPECT_TRUE(EqualRect(&out, &c.want)) << "code " << c.code << " size " << c.size << ": " << out.left << ","
                                          << out.top << "," << out.right << "," << out.bottom;
  }
}

// Reset after a stop, from each state the host can be in: the run ends, the overlay goes with it.
TEST_F(VisHost, ResetEndsTheRunOrRepaintsTheEmptyAreas) {
  // ring means Init starts a run before the reset. module keeps the module that CycleMode loaded;
  // otherwise LoadModule(0) is called first. destroyOverlay is passed straight to Reset.
  const struct {
    const char* name;
    bool ring;
    bool module;
    BOOL destroyOverlay;
  } cases[] = {
      {"idle", false, false, FALSE}, {"a run", true, false, FALSE}, {"a module", false, true, FALSE},
      {"a run and a module", true, true, TRUE}, {"idle, overlay", false, false, TRUE},
  };
  for (const auto& c : cases) {
    // Persistence 1 makes the host open an overlay window when the module view starts. It is set
    // back to 0 at the end of each case so no later test inherits it.
    GetSettings()->visPersistence = 1;
    CVisHost& host = MakeHost(u"vis_v3.dll", 1);
    host.CycleMode(1);
    ASSERT_NE(host.Overlay(), nullptr) << c.name;
    if (!c.module) host.LoadModule(0);
    if (c.ring) host.Init(2000, 44100);
    ASSERT_EQ(host.Ring().Exists(), c.ring) << c.name;
    // Every case expects the same result: no ring, no module and no surface. Only the overlay
    // depends on the argument, and it survives when the argument is FALSE.
    host.Reset(c.destroyOverlay);
    EXPECT_FALSE(host.Ring().Exists()) << c.name;
    EXPECT_EQ(host.CurrentModule(), nullptr) << c.name;
    EXPECT_EQ(host.Surface(), nullptr) << c.name;
    EXPECT_EQ(host.Overlay() == nullptr, c.destroyOverlay != FALSE) << c.name;
    GetSettings()->visPersistence = 0;
    core_.reset();
  }
}

TEST_F(VisHost, AfterAStopTheCoreResetsTheView) {
  CVisHost& host = MakeHost(u"vis_v3.dll", 2);
  host.Init(2000, 44100);
  host.CycleMode(1);
  ASSERT_NE(host.CurrentModule(), nullptr);
  // Selecting view mode 1 through the core after a run has the same effect as Reset: the ring and
  // the module are gone.
  core_->SetVisMode(1);
  EXPECT_FALSE(host.Ring().Exists());
  EXPECT_EQ(host.CurrentModule(), nullptr);
}

int g_rendered = 0;
POINT g_origin{};
int RecordOrigin(VisModule* module) {
  GetViewportOrgEx(module->hdc, &g_origin);
  ++g_rendered;
  return 0;
}

TEST_F(VisHost, WithPersistenceAModuleDrawsIntoTheOverlayInTheMainWindowsCoordinates) {
  GetSettings()->visPersistence = 1;
  CVisHost& host = MakeHost(u"vis_v3.dll", 1);
  host.Init(2000, 44100);
  host.CycleMode(1);
  VisModule* module = host.CurrentModule();
  ASSERT_NE(module, nullptr);
  HWND overlay = host.Overlay();
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(GetParent(overlay), MainWindow());
  EXPECT_TRUE(GetWindowLongW(overlay, GWL_STYLE) & WS_VISIBLE);
  RECT at;
  GetWindowRect(overlay, &at);
  // A count of 2 converts both corners of the RECT from screen coordinates to main-window client
  // coordinates, the space drawRect is in.
  MapWindowPoints(nullptr, MainWindow(), reinterpret_cast<POINT*>(&at), 2);
  EXPECT_TRUE(EqualRect(&at, &module->drawRect));

  auto render = module->Render;
  // The real Render is put back before any assertion runs, so a failed check still leaves it in
  // place for the reset below.
  module->Render = RecordOrigin;
  g_rendered = 0;
  host.Render(0);
  module->Render = render;
  EXPECT_EQ(g_rendered, 1);
  // The origin is the negative of drawRect's corner, so what the module draws at main-window point
  // (left, top) lands at the overlay's (0,0). For example, with drawRect.left at 10 the origin's x
  // is -10.
  EXPECT_EQ(g_origin.x, -module->drawRect.left);
  EXPECT_EQ(g_origin.y, -module->drawRect.top);

  EXPECT_EQ(SendMessageW(overlay, WM_PAINT, 0, 0), 0) << "the overlay's paint only asks for the next frame";
  host.Reset(TRUE);
  EXPECT_EQ(host.Overlay(), nullptr);
  EXPECT_FALSE(IsWindow(overlay));
  GetSettings()->visPersistence = 0;
}

TEST_F(VisHost, PaintBackgroundLeavesTheDeviceContextAsItFoundIt) {
  CVisHost& host = MakeHost(u"vis_v3.dll", 1);
  host.CycleMode(1);
  ASSERT_NE(host.CurrentModule(), nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  // The non-zero origin (3,4) shows whether PaintBackground restores the caller's origin after
  // moving it.
  SetViewportOrgEx(dc, 3, 4, nullptr);
  host.PaintBackground(dc);
  POINT origin{};
  GetViewportOrgEx(dc, &origin);
  EXPECT_EQ(origin.x, 3);
  EXPECT_EQ(origin.y, 4);
  DeleteDC(dc);
  host.PaintBackground(nullptr);  // nothing to paint into
  // The player callback's drawing message goes the same way, with the DC or the module record.
  HDC other = CreateCompatibleDC(nullptr);
  // The message's input is a pointer to the DC. The callback answers -1, and the DC keeps a fresh
  // DC's origin of (0,0).
  EXPECT_EQ(PlayerCallback(PLAYER_MSG_DRAW_VISUALIZATION, &other, sizeof other, nullptr, 0), -1);
  GetViewportOrgEx(other, &origin);
  EXPECT_EQ(origin.x, 0);
  DeleteDC(other);
}

TEST_F(VisHost, AHiddenViewDropsItsModuleAndSurfaceAndTakesThemBack) {
  CVisHost& host = MakeHost(u"vis_v3.dll", 1);
  host.Init(2000, 44100);
  host.CycleMode(1);
  ASSERT_NE(host.CurrentModule(), nullptr);
  ASSERT_NE(host.Surface(), nullptr);
  // Applying a skin with TRUE hides the view. During a run this drops both the module and the
  // surface.
  host.VisHostApplySkin(TRUE);
  EXPECT_TRUE(host.Hidden());
  EXPECT_EQ(host.CurrentModule(), nullptr);
  EXPECT_EQ(host.Surface(), nullptr);
  TakeFixtureLog();
  host.Render(0);
  EXPECT_TRUE(TakeFixtureLog().empty()) << "a hidden view renders nothing";
  // Showing the view again reloads the module and rebuilds the surface.
  host.VisHostApplySkin(FALSE);
  EXPECT_FALSE(host.Hidden());
  EXPECT_NE(host.CurrentModule(), nullptr);
  EXPECT_NE(host.Surface(), nullptr);
}

TEST_F(VisHost, AHiddenViewWithoutARunKeepsItsModule) {
  CVisHost& host = MakeHost(u"vis_v3.dll", 1);
  host.CycleMode(1);
  // Without Init there is no run, so hiding the view keeps the module loaded.
  host.VisHostApplySkin(TRUE);
  EXPECT_NE(host.CurrentModule(), nullptr);
  host.VisHostApplySkin(FALSE);
  EXPECT_NE(host.CurrentModule(), nullptr);
}

// ShiftColorHls over a few colours: relative and absolute hues, greys, clamped saturation.
TEST(VisColours, ShiftColorHlsTurnsHueAndMovesSaturationAndLightness) {
  const struct {
    COLORREF in;
    int hue, saturation, lightness;
    BOOL absolute;
    COLORREF want;
  } cases[] = {
      {RGB(255, 0, 0), 0, 0, 0, FALSE, RGB(255, 0, 0)},
      {RGB(255, 0, 0), 120, 0, 0, FALSE, RGB(0, 255, 0)},
      {RGB(255, 0, 0), 240, 0, 0, FALSE, RGB(0, 0, 255)},
      {RGB(0, 0, 255), 240, 0, 0, TRUE, RGB(0, 0, 255)},
      {RGB(255, 0, 0), 0, -255, 0, FALSE, RGB(128, 128, 128)},
      {RGB(128, 128, 128), 120, 0, 0, FALSE, RGB(128, 128, 128)},  // a grey keeps its relative hue
      {RGB(128, 128, 128), 120, 300, 0, TRUE, RGB(0, 255, 0)},     // ... but takes an absolute one
      {RGB(255, 0, 0), 0, 0, 200, FALSE, RGB(255, 255, 255)},
      {RGB(255, 0, 0), 0, 0, -200, FALSE, RGB(0, 0, 0)},
  };
  for (const auto& c : cases) {
    // Red turned by 120 is green and by 240 is blue. Saturation -255 greys red to 128, and
    // lightness +200 or -200 clamps to white or black. Saturation 300 is clamped to full, so a
    // grey given the absolute hue 120 becomes pure green.
    const COLORREF got = ShiftColorHls(c.in, c.hue, c.saturation, c.lightness, c.absolute);
    // Shifts 0, 8 and 16 pick out the red, green and blue bytes of a COLORREF. The tolerance of 2
    // per channel allows for rounding through HLS.
    for (int shift : {0, 8, 16})
      EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((c.want >> shift) & 0xFF), 2)
          << std::hex << c.in << " by " << std::dec << c.hue << "/" << c.saturation << "/" << c.lightness;
  }
}

TEST_F(VisHost, ColoursTurnOnlyWhileAShownModuleGetsSamples) {
  // Both settings are shared. visCycle is set back to 0 at the end so later tests do not turn
  // colours.
  GetSettings()->visCycle = 10;
  GetSettings()->visSpeed = 10;
  CVisHost& host = MakeHost(u"vis_v3.dll", 2);
  DWORD table[VIS_COLOURS];
  for (int i = 0; i < VIS_COLOURS; ++i) table[i] = RGB(255, 0, 0);
  // Entry 1 is grey, to check that a colour with no hue stays put while the rest turn.
  table[1] = RGB(90, 90, 90);
  host.VisHostSetColors(table);
  host.Init(2000, 44100);

  // The built-in view alone: no turn.
  FeedTone(host, 8);
  host.Render(0);
  EXPECT_EQ(host.Colours()[0], RGB(255, 0, 0));

  host.CycleMode(1);
  ASSERT_NE(host.CurrentModule(), nullptr);
  // 100 ms per frame at visSpeed 10 and visCycle 10: 150 frames are half of the first quarter,
  // where the hue has turned by half the circle.
  for (int i = 0; i < 150; ++i) {
    FeedTone(host, 8);
    host.Render(0);
    // Emptying the ring after each frame means FeedTone supplies the only samples the next Render
    // sees.
    host.ClearRing();
  }
  const COLORREF turned = host.Colours()[0];
  // The bounds of 2 and 240 leave room for rounding in each frame's step.
  EXPECT_LE(GetRValue(turned), 2);
  EXPECT_GE(GetGValue(turned), 240);
  EXPECT_GE(GetBValue(turned), 240) << "red turned half way round is cyan";
  EXPECT_EQ(host.Colours()[1], RGB(90, 90, 90)) << "a grey has no hue to turn";
  EXPECT_EQ(host.CurrentModule()->colours, host.Colours()) << "the module sees the turned table";

  // Loading module 1 puts back the table given to VisHostSetColors.
  host.LoadModule(1);
  EXPECT_EQ(host.Colours()[0], RGB(255, 0, 0)) << "a load puts the skin's colours back";
  GetSettings()->visCycle = 0;
}

TEST_F(VisHost, WithoutCyclingTheColoursStay) {
  GetSettings()->visCycle = 0;
  CVisHost& host = MakeHost(u"vis_v3.dll", 2);
  host.Init(2000, 44100);
  host.CycleMode(1);
  // Entry 5 holds whatever the host has after the start. With visCycle at 0, twenty frames leave
  // it unchanged.
  const COLORREF before = host.Colours()[5];
  for (int i = 0; i < 20; ++i) {
    FeedTone(host, 8);
    host.Render(0);
    host.ClearRing();
  }
  EXPECT_EQ(host.Colours()[5], before);
}

}  // namespace
}  // namespace zb::testing
