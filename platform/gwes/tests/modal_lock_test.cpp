// A modal loop entered while the thread holds a critical section that another thread takes is
// reported: a line in the debug log, and the program's end where reports are fatal (the tests'
// build). Sections only this thread took, or that it no longer holds, pass in silence.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "coredll/sync/held_sections.h"
#include "device/device.h"
#include "dialog_template.h"
#include "gwes/dialogs/message_box.h"
#include "gwes/menus/menu_popup.h"
#include "testing/env_scope.h"
#include "window_support.h"

namespace {

using namespace wtest;

INT_PTR CALLBACK EndsAtOnce(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) {
    // Ended from the queue, so the dialog's own loop is what takes it.
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    return TRUE;
  }
  if (message == WM_COMMAND) {
    EndDialog(dialog, 7);
    return TRUE;
  }
  return FALSE;
}

struct Loop {
  const char* what;
  std::function<int(HWND owner)> run;  // what the loop answered
  int answer;
};

const Loop kLoops[] = {
    {"dialog",
     [](HWND owner) {
       const auto t = dtest::Template::Dialog(WS_POPUP | WS_CAPTION, 0, 0, 100, 60, u"Asking", 0);
       return static_cast<int>(DialogBoxIndirectParamW(nullptr, t.get(), owner, EndsAtOnce, 0));
     },
     7},
    {"message box",
     [](HWND owner) {
       zb::wm::ScriptMessageBox(u"Asking", IDNO);
       return MessageBoxW(owner, u"Go on?", u"Asking", MB_YESNO);
     },
     IDNO},
    {"popup menu",
     [](HWND owner) {
       HMENU menu = CreatePopupMenu();
       AppendMenuW(menu, MF_STRING, 41, u"One");
       zb::wm::ScriptPopupMenu(41);
       const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner, nullptr);
       DestroyMenu(menu);
       return chosen;
     },
     41},
};

std::string DebugLogText() {
  std::ifstream in(zb::device::StateFolder() / "debug.log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ModalLockTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    InitializeCriticalSection(&section_);
    owner_ = Make(WS_OVERLAPPED | WS_VISIBLE);
    ASSERT_TRUE(owner_);
  }
  void TearDown() override {
    DestroyWindow(owner_);
    DeleteCriticalSection(&section_);
    WindowTest::TearDown();
  }
  // Another thread takes the section and lets it go.
  void TakenElsewhere() {
    std::thread([this] {
      EnterCriticalSection(&section_);
      LeaveCriticalSection(&section_);
    }).join();
  }

  CRITICAL_SECTION section_;
  HWND owner_ = nullptr;
};

TEST_F(ModalLockTest, EveryLoopHeldAcrossASharedSectionIsLoggedWithWhereItWasTaken) {
  zb::testing::EnvScope log("ZONBREL_MODAL_LOCKS", "log");
  TakenElsewhere();
  for (const Loop& loop : kLoops) {
    SCOPED_TRACE(loop.what);
    EnterCriticalSection(&section_);
    EXPECT_EQ(zb::sync::SharedSectionsHeld().size(), 1u);
    EXPECT_EQ(loop.run(owner_), loop.answer);  // a report that is only logged lets the loop run
    LeaveCriticalSection(&section_);
    const std::string text = DebugLogText();
    EXPECT_NE(text.find(std::string("Modal ") + loop.what + " entered holding a critical section another thread takes"),
              std::string::npos)
        << text;
  }
}

TEST_F(ModalLockTest, WhereReportsAreFatalTheLoopEndsTheProgramWithTheReport) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const Loop& loop : kLoops) {
    SCOPED_TRACE(loop.what);
    EXPECT_DEATH(
        {
          zb::testing::EnvScope fatal("ZONBREL_MODAL_LOCKS", "fatal");
          TakenElsewhere();
          EnterCriticalSection(&section_);
          loop.run(owner_);
        },
        std::string("Modal ") + loop.what + " entered holding a critical section another thread takes");
  }
}

TEST_F(ModalLockTest, SectionsOnlyThisThreadTookOrNoLongerHeldPassInSilence) {
  zb::testing::EnvScope fatal("ZONBREL_MODAL_LOCKS", "fatal");
  CRITICAL_SECTION own;
  InitializeCriticalSection(&own);
  TakenElsewhere();
  for (const Loop& loop : kLoops) {
    SCOPED_TRACE(loop.what);
    // Held twice over, by this thread alone.
    EnterCriticalSection(&own);
    EnterCriticalSection(&own);
    // Taken by another thread, but let go before the loop.
    EnterCriticalSection(&section_);
    LeaveCriticalSection(&section_);
    EXPECT_TRUE(zb::sync::SharedSectionsHeld().empty());
    EXPECT_EQ(loop.run(owner_), loop.answer);
    LeaveCriticalSection(&own);
    LeaveCriticalSection(&own);
  }
  DeleteCriticalSection(&own);
  EXPECT_EQ(DebugLogText().find("Modal "), std::string::npos);
}

}  // namespace
