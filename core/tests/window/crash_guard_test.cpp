// The guarded places of the player's own thread: a fault while the main loop handles a message
// is reported with that message (log and box) and the loop goes on; a fault while a skin file is
// read refuses that file, and the next candidate is worn. Each fault is raised, and a real
// invalid access.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/window/guarded_dispatch.h"
#include "core/window/main_window_neighbours.h"
#include "crash_support.h"
#include "main_window_fixture.h"
#include "player_process.h"
#include "skin/elements/skin.h"
#include "skin/state/skin_state.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

int g_handled = 0;
int g_preTranslated = 0;

LRESULT CALLBACK Counting(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER + 1) {
    ++g_handled;
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

BOOL NotePreTranslate(MSG*) {
  ++g_preTranslated;
  return TRUE;
}


class MainLoopGuard : public ::testing::TestWithParam<FaultCase> {
 protected:
  void SetUp() override {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Counting;
    wc.lpszClassName = u"ZbLoopGuardWindow";
    RegisterClassW(&wc);
    window_ = CreateWindowExW(0, u"ZbLoopGuardWindow", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    g_handled = g_preTranslated = 0;
  }
  void TearDown() override {
    if (window_) DestroyWindow(window_);
  }
  ProductDevice device_;
  HWND window_ = nullptr;
};

TEST_P(MainLoopGuard, AFaultInAMessageIsReportedWithItAndTheLoopGoesOn) {
  CrashBoxes boxes;
  MSG msg{window_, WM_USER + 1, 7, 8, 0, {}};
  {
    FaultOnce fault(CRASH_PLACE_MESSAGE_LOOP, GetParam().fault);
    EXPECT_FALSE(DispatchGuarded(&msg, NotePreTranslate));
  }
  EXPECT_EQ(g_handled, 0) << "the faulted message never reached its window";
  const std::string start = "Exception " + Hex(GetParam().code) + " at ";
  const std::string end = "][ZbLoopGuardWindow] 401 7 8";
  const std::vector<std::string> logged = LogLines(device_.root(), start);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].substr(logged[0].size() - end.size()), end) << logged[0];
  EXPECT_NE(logged[0].find(" Last message " + Hex(reinterpret_cast<ULONG_PTR>(window_)) + " ["), std::string::npos);
  const std::vector<std::u16string> shown = boxes.Texts();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(ToUtf8(shown[0]).rfind(start, 0), 0u);

  // The next message is handled as ever.
  EXPECT_TRUE(DispatchGuarded(&msg, NotePreTranslate));
  EXPECT_EQ(g_handled, 1);
  EXPECT_EQ(g_preTranslated, 2);
  EXPECT_EQ(boxes.Texts().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Faults, MainLoopGuard, ::testing::ValuesIn(kFaultCases),
                         FaultCaseName<::testing::TestParamInfo<FaultCase>>);

class SkinLoaderGuard : public MainWindowTest, public ::testing::WithParamInterface<FaultCase> {
 protected:
  void SetUp() override {
    // The classic package is the chosen skin: the first file read. The built-in skin's package
    // beside it is the next candidate (this test binary has no built-in skin of its own).
    fs::copy_file(CLASSIC_SKIN_PACKAGE, device.card() / "classic.wsz");
    fs::copy_file(CALM_SKIN_PACKAGE, device.card() / "calm.zsz");
    ChooseSkin(u"\\Storage Card\\classic.wsz");
    boxes_ = std::make_unique<CrashBoxes>();
    fault_ = std::make_unique<FaultOnce>(CRASH_PLACE_SKIN_LOADER, GetParam().fault);
    MainWindowTest::SetUp();
  }
  void TearDown() override {
    fault_.reset();
    MainWindowTest::TearDown();
  }
  std::unique_ptr<CrashBoxes> boxes_;
  std::unique_ptr<FaultOnce> fault_;
};

TEST_P(SkinLoaderGuard, AFaultWhileASkinIsReadRefusesThatFileAndTheNextCandidateIsWorn) {
  EXPECT_EQ(fault_->Fired(), 1);
  const std::string start = "Exception " + Hex(GetParam().code) + " at ";
  const std::vector<std::string> logged = LogLines(device.root(), start);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("Last message 0 ["), std::string::npos) << logged[0];
  EXPECT_EQ(LogLines(device.root(), "Exception").size(), 2u) << "the line, then \"Exception\" alone";
  EXPECT_EQ(LogLines(device.root(), "Skin: cannot wear \\Storage Card\\classic.wsz: Exception").size(), 1u);
  EXPECT_EQ(boxes_->Texts().size(), 1u);
  CPlayerCore* core = PeekPlayerCore();
  ASSERT_NE(core, nullptr);
  CSkin* skin = core->GetSkinState() ? core->GetSkinState()->GetSkin() : nullptr;
  ASSERT_NE(skin, nullptr) << "a skin is worn";
  EXPECT_EQ(std::u16string(AppliedSkinPath()), u"\\Storage Card\\calm.zsz");
  EXPECT_NE(skin->FindElementByName(u"EQPANEL"), nullptr) << "the built-in skin's package, whole";
}

INSTANTIATE_TEST_SUITE_P(Faults, SkinLoaderGuard, ::testing::ValuesIn(kFaultCases),
                         FaultCaseName<::testing::TestParamInfo<FaultCase>>);

}  // namespace
}  // namespace zb::testing
