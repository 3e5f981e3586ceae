// MessageBoxW: answers set in advance (for a caption, or for the next box whatever its caption)
// return at once and are recorded; without one, a real box is drawn on the screen, disables its
// owner, and answers the button tapped, Enter (the default button) or Escape (Cancel). An answer
// the box has no button for, or one another program set, is no answer: the box shows; and
// another program reads none of this program's boxes. A box showing across a turn of the screen
// stands whole in the middle of the new one.
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "gwes/drawing/gdi_host.h"
#include "gwes/input/input.h"
#include "gwes/dialogs/message_box.h"
#include "screen_support.h"
#include "turn_support.h"
#include "window_support.h"

namespace {

using namespace wtest;
using zb::input::Deliver;
using zb::input::Event;
using zb::input::Kind;

class MessageBoxTest : public WindowTest {};

TEST_F(MessageBoxTest, ScriptedAnswersGoByCaptionOrInOrderAndAreRecorded) {
  ASSERT_TRUE(zb::wm::ScriptMessageBox(u"Zonbrel", IDYES));
  ASSERT_TRUE(zb::wm::ScriptMessageBox(u"", IDNO));
  ASSERT_TRUE(zb::wm::ScriptMessageBox(u"", IDOK));
  struct Case {
    const char16_t* caption;
    const char16_t* text;
    UINT type;
    int answer;
  };
  const Case cases[] = {
      {u"Exception", u"Exception C0000005 at 0", MB_YESNO | MB_SETFOREGROUND, IDNO},  // the oldest any-caption answer
      {u"zonbrel", u"Associate Zonbrel with known file types?", MB_YESNO | MB_SETFOREGROUND, IDYES},
      {nullptr, u"no caption", MB_OK | MB_ICONHAND, IDOK},
  };
  for (const Case& c : cases) EXPECT_EQ(MessageBoxW(nullptr, c.text, c.caption, c.type), c.answer);
  auto shown = zb::wm::ShownMessageBoxes();
  ASSERT_EQ(shown.size(), std::size(cases));
  for (size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].caption, cases[i].caption ? cases[i].caption : u"Error");
    EXPECT_EQ(shown[i].text, cases[i].text);
    EXPECT_EQ(shown[i].type, cases[i].type);
    EXPECT_EQ(shown[i].answer, cases[i].answer);
    EXPECT_EQ(shown[i].pid, static_cast<int>(GetCurrentProcessId()));
  }
  zb::wm::ClearShownMessageBoxes();
  EXPECT_TRUE(zb::wm::ShownMessageBoxes().empty());
}

// Whether the box's record was there when its owner was enabled again.
std::atomic<bool> recordedWhenOwnerEnabled{false};
WNDPROC ownerProc = nullptr;

LRESULT CALLBACK WatchedOwnerProc(HWND hwnd, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_ENABLE && w) recordedWhenOwnerEnabled = !zb::wm::ShownMessageBoxes().empty();
  return CallWindowProcW(ownerProc, hwnd, m, w, l);
}

// Runs a box on a thread of its own with an owner window, and finds it on the screen.
class ShownBox {
 public:
  ShownBox(const char16_t* caption, UINT type, std::u16string text = u"Play the files of this folder?") {
    recordedWhenOwnerEnabled = false;
    thread_ = std::thread([this, caption, type, text] {
      owner_ = Make(WS_VISIBLE);
      ownerProc = reinterpret_cast<WNDPROC>(
          SetWindowLongW(owner_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(WatchedOwnerProc)));
      answer_ = MessageBoxW(owner_, text.c_str(), caption, type);
      ownerEnabled_ = IsWindowEnabled(owner_);
      DestroyWindow(owner_);
    });
    // The box counts as shown once it is the foreground window; the owner is disabled before
    // the box exists, and the box is visible before it comes to the front.
    zb::testing::WaitUntil([&] {
      box_ = FindWindowW(u"ZbMessageBox", caption);
      return box_ && GetForegroundWindow() == box_;
    });
  }
  ~ShownBox() {
    if (thread_.joinable()) thread_.join();
  }
  HWND box() const { return box_; }
  HWND owner() const { return owner_; }
  int Answer() {
    thread_.join();
    return answer_;
  }
  bool ownerEnabled() const { return ownerEnabled_; }

 private:
  std::thread thread_;
  HWND box_ = nullptr;
  std::atomic<HWND> owner_{nullptr};
  std::atomic<int> answer_{0};
  std::atomic<bool> ownerEnabled_{false};
};

TEST_F(MessageBoxTest, ShownBoxIsDrawnDisablesItsOwnerAndAnswersTheTappedButton) {
  ShownBox shown(u"Question", MB_YESNO | MB_ICONQUESTION);
  ASSERT_NE(shown.box(), nullptr);
  EXPECT_FALSE(IsWindowEnabled(shown.owner()));
  EXPECT_EQ(GetForegroundWindow(), shown.box());
  RECT r;
  GetWindowRect(shown.box(), &r);
  // UpdateWindow has the box's thread paint it now, if it has not; a message sent after it is
  // only answered once that thread is back in its loop, so no paint is still under way.
  ASSERT_TRUE(UpdateWindow(shown.box()));
  SendMessageW(shown.box(), WM_NULL, 0, 0);
  const COLORREF caption = zb::gdi::ScreenPixel(r.left + 4, r.top + 10);
  EXPECT_GT(GetBValue(caption), 100) << "the caption bar is drawn";
  EXPECT_LT(GetRValue(caption), 20) << "the caption bar is drawn";
  EXPECT_GT(GetRValue(zb::gdi::ScreenPixel(r.left + 4, r.bottom - 4)), 200) << "the body is white";
  POINT no;
  ASSERT_TRUE(zb::wm::MessageBoxButton(shown.box(), IDNO, &no));
  EXPECT_FALSE(zb::wm::MessageBoxButton(shown.box(), IDCANCEL, &no)) << "a yes/no box has no Cancel";
  ASSERT_TRUE(zb::wm::MessageBoxButton(shown.box(), IDNO, &no));
  Deliver(Event{Kind::StylusDown, no.x, no.y});
  Deliver(Event{Kind::StylusUp, no.x, no.y});
  EXPECT_EQ(shown.Answer(), IDNO);
  EXPECT_TRUE(shown.ownerEnabled()) << "the owner is enabled again";
  EXPECT_TRUE(recordedWhenOwnerEnabled) << "whoever sees the box end finds what it said and answered";
  EXPECT_FALSE(IsWindow(shown.box()));
  auto record = zb::wm::ShownMessageBoxes();
  ASSERT_EQ(record.size(), 1u);
  EXPECT_EQ(record[0].answer, IDNO);
}

// Enter on the showing box: its default button.
void PressEnter() {
  Deliver(Event{Kind::KeyDown, 0, 0, VK_RETURN});
  Deliver(Event{Kind::KeyUp, 0, 0, VK_RETURN});
}

// An answer the box has no button for is none of its answers: the box shows and takes the user's,
// and the answer waits for a box that has the button.
TEST_F(MessageBoxTest, AnAnswerTheBoxHasNoButtonForLeavesTheBoxShown) {
  ASSERT_TRUE(zb::wm::ScriptMessageBox(u"", IDYES));
  {
    ShownBox shown(u"Notice", MB_OK);
    ASSERT_NE(shown.box(), nullptr) << "the OK box showed";
    PressEnter();
    EXPECT_EQ(shown.Answer(), IDOK);
  }
  EXPECT_EQ(MessageBoxW(nullptr, u"Go on?", u"Question", MB_YESNO), IDYES) << "a box with a Yes takes it";
}

std::string Helper() { return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "gwes_helper").string(); }

// Another program of the device answers none of this program's boxes, which show, and reads none
// of them; a program this test started takes the test's answer, and the test reads its box.
TEST_F(MessageBoxTest, AnotherProgramNeitherAnswersNorReadsThisProgramsBoxes) {
  ASSERT_EQ(zb::testing::RunToEnd(Helper(), {"script-box", std::to_string(IDCANCEL)}), 0);
  {
    ShownBox shown(u"Foreign", MB_OKCANCEL);
    ASSERT_NE(shown.box(), nullptr) << "the box showed, whatever another program set";
    PressEnter();
    EXPECT_EQ(shown.Answer(), IDOK);
  }
  EXPECT_EQ(zb::testing::RunToEnd(Helper(), {"shown-boxes", "-"}), 0) << "another program read this program's box";
  ASSERT_TRUE(zb::wm::ScriptMessageBox(u"Helper", IDNO));
  EXPECT_EQ(zb::testing::RunToEnd(Helper(), {"ask-box", "Helper"}), IDNO) << "the program this test started took its answer";
  const auto shown = zb::wm::ShownMessageBoxes();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].caption, u"Foreign");
  EXPECT_EQ(shown[1].caption, u"Helper");
  EXPECT_NE(shown[1].pid, static_cast<int>(GetCurrentProcessId()));
  EXPECT_EQ(shown[1].answer, IDNO);
}

// A box's own thread closing it from the modal loop: a thread timer calls WM_CLOSE on the box once
// `closeFromBoxThread` is set.
std::atomic<bool> closeFromBoxThread{false};
void CALLBACK CloseFromBoxThread(HWND, UINT, UINT_PTR timer, DWORD) {
  if (!closeFromBoxThread.exchange(false)) return;
  KillTimer(nullptr, timer);
  SendMessageW(FindWindowW(u"ZbMessageBox", u"Closing"), WM_CLOSE, 0, 0);
}

// A Yes/No box has no way out but its buttons: a WM_CLOSE its own thread calls ends it with the
// answer the program's Exit gives (No), as a program takes back its own question; one another
// thread or program sends or posts is no answer, and the box stays for the user's.
TEST_F(MessageBoxTest, AYesNoBoxIsClosedOnlyByItsOwnThread) {
  enum class From { OwnThread, AnotherThread, AnotherProgram };
  struct Case {
    const char* name;
    From from;
    int answer;
  };
  const Case cases[] = {
      {"its own thread", From::OwnThread, IDNO},
      {"another thread", From::AnotherThread, IDYES},
      {"another program", From::AnotherProgram, IDYES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    closeFromBoxThread = false;
    std::atomic<int> answer{0};
    HWND box = nullptr;
    std::thread asking([&] {
      HWND owner = Make(WS_VISIBLE);
      SetTimer(nullptr, 0, 20, CloseFromBoxThread);
      answer = MessageBoxW(owner, u"Play the files of this folder?", u"Closing", MB_YESNO | MB_ICONQUESTION);
      DestroyWindow(owner);
    });
    ASSERT_TRUE(zb::testing::WaitUntil([&] {
      box = FindWindowW(u"ZbMessageBox", u"Closing");
      return box && GetForegroundWindow() == box;
    })) << "the box showed";
    switch (c.from) {
      case From::OwnThread:
        closeFromBoxThread = true;
        break;
      case From::AnotherThread:
        PostMessageW(box, WM_CLOSE, 0, 0);
        SendMessageW(box, WM_CLOSE, 0, 0);
        break;
      case From::AnotherProgram:
        EXPECT_EQ(zb::testing::RunToEnd(Helper(), {"close-box", "Closing"}), 0) << "the other program found the box";
        break;
    }
    if (c.answer == IDNO) {
      EXPECT_TRUE(zb::testing::WaitUntil([&] { return answer != 0; })) << "the box ended";
    } else {
      EXPECT_TRUE(IsWindowVisible(box)) << "the box stays";
    }
    // Enter takes Yes, the default: a box the close had ended answered No before it.
    if (answer == 0) PressEnter();
    asking.join();
    EXPECT_EQ(answer, c.answer);
    EXPECT_FALSE(IsWindow(box));
  }
}

TEST_F(MessageBoxTest, EnterTakesTheDefaultButtonAndEscapeCancels) {
  struct Case {
    UINT type;
    UINT key;
    int answer;
  };
  const Case cases[] = {
      {MB_YESNO | MB_DEFBUTTON2, VK_RETURN, IDNO},
      {MB_OKCANCEL, VK_RETURN, IDOK},
      {MB_OKCANCEL, VK_ESCAPE, IDCANCEL},
      {MB_RETRYCANCEL | MB_ICONEXCLAMATION, VK_ESCAPE, IDCANCEL},
  };
  for (const Case& c : cases) {
    ShownBox shown(u"Keys", c.type);
    ASSERT_NE(shown.box(), nullptr);
    ASSERT_EQ(GetForegroundWindow(), shown.box());
    Deliver(Event{Kind::KeyDown, 0, 0, c.key});
    Deliver(Event{Kind::KeyUp, 0, 0, c.key});
    EXPECT_EQ(shown.Answer(), c.answer) << c.type << " " << c.key;
  }
}

// A screen of more pixels per inch draws the box in proportion, as its fonts: twice the pixels
// at 192 dpi, so the text that fills a line at 96 dpi fills one there too, and nothing is cut.
TEST_F(MessageBoxTest, TheBoxGrowsWithTheScreensPixelsPerInch) {
  struct Screen {
    int width, height, dpi;
  };
  std::vector<RECT> boxes, buttons;
  for (const Screen& s : {Screen{240, 320, 96}, Screen{480, 640, 192}}) {
    device_.WriteProfile("[screen]\nwidth = " + std::to_string(s.width) + "\nheight = " + std::to_string(s.height) +
                         "\ndpi = " + std::to_string(s.dpi) + "\n");
    ShownBox shown(u"Sizes", MB_OKCANCEL | MB_ICONHAND);
    ASSERT_NE(shown.box(), nullptr);
    RECT r;
    GetWindowRect(shown.box(), &r);
    boxes.push_back(r);
    POINT ok, cancel;
    ASSERT_TRUE(zb::wm::MessageBoxButton(shown.box(), IDOK, &ok));
    ASSERT_TRUE(zb::wm::MessageBoxButton(shown.box(), IDCANCEL, &cancel));
    buttons.push_back(RECT{ok.x, ok.y, cancel.x, cancel.y});
    Deliver(Event{Kind::KeyDown, 0, 0, VK_ESCAPE});
    Deliver(Event{Kind::KeyUp, 0, 0, VK_ESCAPE});
    EXPECT_EQ(shown.Answer(), IDCANCEL);
  }
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].right - boxes[1].left, 2 * (boxes[0].right - boxes[0].left)) << "as wide in proportion";
  EXPECT_EQ(boxes[1].bottom - boxes[1].top, 2 * (boxes[0].bottom - boxes[0].top)) << "as tall in proportion";
  EXPECT_EQ(buttons[1].right - buttons[1].left, 2 * (buttons[0].right - buttons[0].left)) << "buttons as far apart";
  EXPECT_EQ(boxes[1].left + boxes[1].right, 480) << "centred";
}

// A box showing while the screen turns is laid out for the new screen and stands in its middle,
// whole, each way and again; its last button takes a tap there. Its text, taller than the turned
// screen in a box of the usual width, runs across a wider box there instead of off its foot.
TEST_F(MessageBoxTest, ATurnedScreenHasTheBoxWholeInItsMiddle) {
  for (const wtest::TestScreen& s : wtest::kTurnScreens) {
    SCOPED_TRACE(s.name);
    device_.WriteProfile(s.Profile());
    std::u16string text;
    // The font grows with the pixels per inch as the box does: the same text at either size.
    for (int i = 0; i < 11; ++i) text += u"Every song of this folder plays next. ";
    ShownBox shown(u"Turned", MB_YESNOCANCEL | MB_ICONQUESTION, text);
    ASSERT_NE(shown.box(), nullptr);
    RECT r{};
    GetWindowRect(shown.box(), &r);
    EXPECT_GT(r.bottom - r.top, s.width) << "the text is taller than the turned screen in a box this wide";
    int shot = 0;
    for (DWORD orientation : {DMDO_90, DMDO_0, DMDO_90}) {
      ASSERT_EQ(zb::testing::TurnScreen(orientation), DISP_CHANGE_SUCCESSFUL);
      const bool centred = zb::testing::WaitUntil([&] { return GetWindowRect(shown.box(), &r) && wtest::CentredOnScreen(r); });
      EXPECT_TRUE(centred) << "the box lies at " << r.left << "," << r.top << " " << r.right << "," << r.bottom << " on the "
                           << GetSystemMetrics(SM_CXSCREEN) << "x" << GetSystemMetrics(SM_CYSCREEN) << " screen";
      UpdateWindow(shown.box());
      SendMessageW(shown.box(), WM_NULL, 0, 0);
      wtest::KeepScreen("message-box-turn", std::string(s.name) + "-" + std::to_string(++shot));
    }
    POINT cancel;
    ASSERT_TRUE(zb::wm::MessageBoxButton(shown.box(), IDCANCEL, &cancel));
    EXPECT_LT(cancel.x, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_LT(cancel.y, GetSystemMetrics(SM_CYSCREEN));
    Deliver(Event{Kind::StylusDown, cancel.x, cancel.y});
    Deliver(Event{Kind::StylusUp, cancel.x, cancel.y});
    EXPECT_EQ(shown.Answer(), IDCANCEL) << "a tap on the last button";
    ASSERT_EQ(zb::testing::TurnScreen(DMDO_0), DISP_CHANGE_SUCCESSFUL);
  }
}

// A text too long for the screen even across its width is cut at the box's foot: the box is no
// taller than the screen, upright or turned, and its buttons stay on it to be tapped.
TEST_F(MessageBoxTest, ATextTallerThanTheScreenLeavesTheButtonsOnIt) {
  for (const wtest::TestScreen& s : wtest::kTurnScreens) {
    SCOPED_TRACE(s.name);
    device_.WriteProfile(s.Profile());
    std::u16string text;
    for (int i = 0; i < 80; ++i) text += u"Every song of this folder plays next. ";
    ShownBox shown(u"Long", MB_OKCANCEL, text);
    ASSERT_NE(shown.box(), nullptr);
    for (DWORD orientation : {DMDO_0, DMDO_90}) {
      ASSERT_EQ(zb::testing::TurnScreen(orientation), DISP_CHANGE_SUCCESSFUL);
      RECT r{};
      const bool whole = zb::testing::WaitUntil([&] {
        return GetWindowRect(shown.box(), &r) && r.top >= 0 && r.bottom <= GetSystemMetrics(SM_CYSCREEN) &&
               r.right - r.left == GetSystemMetrics(SM_CXSCREEN) - 2 * (r.left);
      });
      EXPECT_TRUE(whole) << "the box lies at " << r.left << "," << r.top << " " << r.right << "," << r.bottom << " on the "
                         << GetSystemMetrics(SM_CXSCREEN) << "x" << GetSystemMetrics(SM_CYSCREEN) << " screen";
      POINT ok;
      ASSERT_TRUE(zb::wm::MessageBoxButton(shown.box(), IDOK, &ok));
      EXPECT_LT(ok.y, GetSystemMetrics(SM_CYSCREEN));
      UpdateWindow(shown.box());
      SendMessageW(shown.box(), WM_NULL, 0, 0);
      wtest::KeepScreen("message-box-long", std::string(s.name) + (orientation == DMDO_0 ? "-upright" : "-turned"));
    }
    POINT cancel;
    ASSERT_TRUE(zb::wm::MessageBoxButton(shown.box(), IDCANCEL, &cancel));
    ASSERT_LT(cancel.y, GetSystemMetrics(SM_CYSCREEN));
    Deliver(Event{Kind::StylusDown, cancel.x, cancel.y});
    Deliver(Event{Kind::StylusUp, cancel.x, cancel.y});
    EXPECT_EQ(shown.Answer(), IDCANCEL) << "a tap on the last button";
    ASSERT_EQ(zb::testing::TurnScreen(DMDO_0), DISP_CHANGE_SUCCESSFUL);
  }
}

// Whether the screen's pixel is the text's ink (black), not the white body, the blue caption or
// a grey button.
bool Ink(int x, int y) {
  const COLORREF c = zb::gdi::ScreenPixel(x, y);
  return GetRValue(c) < 96 && GetGValue(c) < 96 && GetBValue(c) < 96;
}

// A text cut at the box's foot is cut between two lines: the last line shown is whole, not the
// top of a line whose foot is under the buttons. Every line is the same, so each shows the ink
// rows the first one does, a line's height further down.
TEST_F(MessageBoxTest, ACutTextEndsOnAWholeLine) {
  std::u16string text;
  for (int i = 0; i < 60; ++i) text += u"Hg Hg Hg\n";
  for (const wtest::TestScreen& s : wtest::kTurnScreens) {
    device_.WriteProfile(s.Profile());
    struct Shape {
      const char* name;
      UINT type;
    };
    for (const Shape& kind : {Shape{"ok", MB_OK}, Shape{"yesnocancel-icon", MB_YESNOCANCEL | MB_ICONQUESTION}, Shape{"retrycancel", MB_RETRYCANCEL}}) {
      ShownBox shown(u"Lines", kind.type, text);
      ASSERT_NE(shown.box(), nullptr);
      for (DWORD orientation : {DMDO_0, DMDO_90}) {
        const std::string name = std::string(s.name) + "-" + kind.name + (orientation == DMDO_0 ? "-upright" : "-turned");
        SCOPED_TRACE(name);
        ASSERT_EQ(zb::testing::TurnScreen(orientation), DISP_CHANGE_SUCCESSFUL);
        RECT r{};
        ASSERT_TRUE(zb::testing::WaitUntil([&] {
          return GetWindowRect(shown.box(), &r) && r.bottom <= GetSystemMetrics(SM_CYSCREEN) &&
                 r.right - r.left == GetSystemMetrics(SM_CXSCREEN) - 2 * r.left;
        }));
        ASSERT_TRUE(UpdateWindow(shown.box()));
        SendMessageW(shown.box(), WM_NULL, 0, 0);
        HDC hdc = GetDC(nullptr);
        TEXTMETRICW tm{};
        ASSERT_TRUE(GetTextMetricsW(hdc, &tm));
        ReleaseDC(nullptr, hdc);
        const int line = tm.tmHeight;
        POINT ok;
        ASSERT_TRUE(zb::wm::MessageBoxButton(shown.box(), IDOK, &ok) || zb::wm::MessageBoxButton(shown.box(), IDYES, &ok) ||
                    zb::wm::MessageBoxButton(shown.box(), IDRETRY, &ok));
        // Up from the button's middle, past its label and face, to the white body above its frame.
        int buttonTop = ok.y;
        while (buttonTop > r.top && zb::gdi::ScreenPixel(ok.x, buttonTop - 1) != RGB(255, 255, 255)) --buttonTop;
        // The rows of the body above the buttons that have ink, from the border in.
        auto inked = [&](int y) {
          for (int x = r.left + 2; x < r.right - 2; ++x)
            if (Ink(x, y)) return true;
          return false;
        };
        int first = r.top + 1;
        while (first < buttonTop && !inked(first)) ++first;
        int last = buttonTop - 1;
        while (last > first && !inked(last)) --last;
        ASSERT_LT(first + 2 * line, last) << "the text shows";
        int firstFoot = first + line - 1;
        while (firstFoot > first && !inked(firstFoot)) --firstFoot;
        EXPECT_EQ((last - first) % line, firstFoot - first)
            << "the lowest ink, at " << last << ", is not a whole line's foot: lines " << line << " high from " << first
            << ", whose ink ends " << firstFoot - first << " below it";
        wtest::KeepScreen("message-box-cut", name);
      }
      PressEnter();
      shown.Answer();
      ASSERT_EQ(zb::testing::TurnScreen(DMDO_0), DISP_CHANGE_SUCCESSFUL);
    }
  }
}

}  // namespace
