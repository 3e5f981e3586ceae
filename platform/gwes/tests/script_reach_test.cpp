// The boxes' and menus' scripts are a test's switch: a program this test started takes what the
// test (or the program itself) set in advance, and one started without the switch, as a user
// starts a program, takes none of it and shows its box or menu for the user to answer.
#include <filesystem>
#include <string>
#include <vector>

#include "device/test_harness.h"
#include "gwes/dialogs/message_box.h"
#include "gwes/input/input.h"
#include "gwes/windows/wm_window_list.h"
#include "screen_support.h"
#include "window_support.h"

namespace {

using namespace wtest;
using zb::testing::Child;
using zb::testing::RunToEnd;
using zb::testing::WaitUntil;
using zb::input::Deliver;
using zb::input::Event;
using zb::input::Kind;

class ScriptReachTest : public WindowTest {};

// A shown window of `className` of process `pid`, in front; nullptr when none comes.
HWND ShownInFront(const char16_t* className, pid_t pid) {
  HWND found = nullptr;
  WaitUntil([&] {
    for (const zb::wm::ListedWindow& w : zb::wm::ListWindows())
      if (w.pid == pid && w.className == className && w.shown) found = w.hwnd;
    return found && (std::u16string_view(className) != u"ZbMessageBox" || GetForegroundWindow() == found);
  });
  return found;
}

TEST_F(ScriptReachTest, AProgramNoTestStartedTakesNoScriptAndShowsItsBoxesAndMenus) {
  const std::string helper = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "gwes_helper").string();
  struct Case {
    const char* command;  // the helper's: a box this test answers, a menu the helper answers itself
    const char16_t* shows;
    Event user;  // what the user does to a shown one
    int scripted, answered;
  };
  const Case cases[] = {
      {"ask-box", u"ZbMessageBox", Event{Kind::KeyDown, 0, 0, VK_RETURN}, IDNO, IDYES},
      {"ask-menu", u"ZbPopupMenu", Event{Kind::StylusDown, 230, 310}, 41, 0},  // a tap off the menu
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // This test's answer for the helper's box, each time (the menu's is the helper's own).
    ASSERT_TRUE(zb::wm::ScriptMessageBox(u"Helper", IDNO));
    EXPECT_EQ(RunToEnd(helper, {c.command, "Helper"}), c.scripted) << "started by this test, it takes the script";

    ASSERT_TRUE(zb::wm::ScriptMessageBox(u"Helper", IDNO));
    Child user(helper, {c.command, "Helper"}, {zb::device::kTestHarnessVariable});
    ASSERT_TRUE(user.started());
    const HWND shown = ShownInFront(c.shows, user.pid());
    ASSERT_NE(shown, nullptr) << "started as a user starts it, it shows what was scripted";
    Event up = c.user;
    up.kind = c.user.kind == Kind::KeyDown ? Kind::KeyUp : Kind::StylusUp;
    Deliver(c.user);
    Deliver(up);
    EXPECT_EQ(user.Wait(), c.answered) << "and takes the user's answer";
    zb::wm::ClearMessageBoxScript();
  }
}

// A program no test started sets no answer at all: its answers would only take the table's room,
// which this test still has for its own, after that program tried to set more than it holds.
TEST_F(ScriptReachTest, AProgramNoTestStartedSetsNoAnswer) {
  const std::string helper = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "gwes_helper").string();
  Child user(helper, {"script-box", std::to_string(IDYES), "64"}, {zb::device::kTestHarnessVariable});
  ASSERT_TRUE(user.started());
  EXPECT_EQ(user.Wait(), 0) << "answers taken from a program no test started";
  ASSERT_TRUE(zb::wm::ScriptMessageBox(u"Helper", IDNO)) << "the table has room for this test's answer";
  EXPECT_EQ(RunToEnd(helper, {"ask-box", "Helper"}), IDNO) << "and the program this test started takes it";
  zb::wm::ClearMessageBoxScript();
}

}  // namespace
