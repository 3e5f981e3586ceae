// How far another process reaches, by rule of the receiver: a control takes only what reads it,
// a thread takes no post, WM_CLOSE reaches only the windows a task list shows (and the classes
// that declare it), and the system's news of a move, a size or an enabling is taken only as what
// the window now is. No word of the window system's machinery lets a sender claim to be the system,
// no name a program defines makes it pass for another process, and no library of the layer hands
// out the device's tables or their locks.
#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cross_process_support.h"
#include "device/text.h"
#include "gwes/dialogs/dialog_words.h"
#include "gwes/input/input.h"
#include "gwes/windows/wm_window_list.h"

namespace {

using namespace wtest;

constexpr LPARAM kPointerWord = 0x41414141;

class ReachTest : public CrossProcessTest {
 protected:
  void SetUp() override {
    CrossProcessTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(Start("crowded-player"));
    player_ = FindWindowW(u"Zonbrel", nullptr);
    ASSERT_NE(player_, nullptr);
  }
  HWND Control(int id) const { return GetDlgItem(player_, id); }
  // A send the helper answered, or one it refused.
  static bool Answered(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result = nullptr) {
    SetLastError(0);
    const LRESULT r = SendMessageW(hwnd, message, wParam, lParam);
    if (result) *result = r;
    return GetLastError() != ERROR_ACCESS_DENIED;
  }
  // The helper still answers, and ends by its declared close.
  void EndsByItsClose() {
    EXPECT_EQ(SendMessageW(player_, WM_USER + 404, MAKELONG(100, 0), 3), 351) << "the helper lives on";
    PostMessageW(player_, WM_CLOSE, 0, 0);
    EXPECT_TRUE(Logged("quit"));
  }
  HWND player_ = nullptr;
};

// Each control's messages that change it (items, their data, selection, ranges, positions, texts,
// a click) are refused from here, sent and posted; what reads it still answers, and the control is
// as it was.
TEST_F(ReachTest, AControlTakesOnlyWhatReadsItFromAnotherProcess) {
  struct Case {
    int id;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool taken;
  };
  const Case cases[] = {
      {100, BM_CLICK, 0, 0, false},          {100, BM_SETCHECK, BST_CHECKED, 0, false},
      {100, BM_SETSTATE, 1, 0, false},       {100, BM_GETCHECK, 0, 0, true},
      {101, EM_SETSEL, 0, -1, false},        {101, EM_LIMITTEXT, 1, 0, false},
      {101, EM_SETREADONLY, 1, 0, false},    {101, EM_GETLINECOUNT, 0, 0, true},
      {101, WM_SETTEXT, 0, 0, false},        {101, WM_GETTEXTLENGTH, 0, 0, true},
      {102, LB_SETITEMDATA, 0, kPointerWord, false}, {102, LB_GETITEMDATA, 0, 0, false},
      {102, LB_SETCURSEL, 0, 0, false},      {102, LB_DELETESTRING, 0, 0, false},
      {102, LB_RESETCONTENT, 0, 0, false},   {102, LB_INITSTORAGE, kPointerWord, kPointerWord, false},
      {102, LB_SETTOPINDEX, 0, 0, false},    {102, LB_GETCOUNT, 0, 0, true},
      {102, LB_GETCURSEL, 0, 0, true},       {102, LB_GETTEXTLEN, 0, 0, true},
      {103, CB_SETITEMDATA, 0, kPointerWord, false}, {103, CB_GETITEMDATA, 0, 0, false},
      {103, CB_SETCURSEL, 0, 0, false},      {103, CB_SHOWDROPDOWN, 1, 0, false},
      {103, CB_DELETESTRING, 0, 0, false},   {103, CB_INITSTORAGE, kPointerWord, kPointerWord, false},
      {103, CB_GETCOUNT, 0, 0, true},        {103, CB_GETCURSEL, 0, 0, true},
      {104, SBM_SETPOS, 5, 1, false},        {104, SBM_SETRANGE, 0, kPointerWord, false},
      {104, SBM_GETPOS, 0, 0, true},         {105, STM_SETIMAGE, 0, kPointerWord, false},
      {105, WM_LBUTTONDOWN, 0, 0, false},
  };
  for (const Case& c : cases) {
    ASSERT_NE(Control(c.id), nullptr) << c.id;
    EXPECT_EQ(Answered(Control(c.id), c.message, c.wParam, c.lParam), c.taken) << c.id << " " << c.message;
    PostMessageW(Control(c.id), c.message, c.wParam, c.lParam);
  }
  EXPECT_EQ(SendMessageW(Control(100), BM_GETCHECK, 0, 0), BST_UNCHECKED) << "the box was not checked";
  EXPECT_EQ(SendMessageW(Control(102), LB_GETCOUNT, 0, 0), 1) << "the list keeps its item";
  EXPECT_EQ(SendMessageW(Control(102), LB_GETCURSEL, 0, 0), LB_ERR) << "and has none selected";
  EXPECT_EQ(SendMessageW(Control(103), CB_GETCOUNT, 0, 0), 1) << "the box keeps its item";
  EXPECT_EQ(SendMessageW(Control(103), CB_GETCURSEL, 0, 0), CB_ERR);
  EndsByItsClose();
}

// Posts to the helper's thread from here, WM_QUIT first, never reach it: it goes on answering and
// ends only by its close.
TEST_F(ReachTest, PostsToAnotherProcesssThreadAreRefused) {
  const DWORD thread = GetWindowThreadProcessId(player_, nullptr);
  ASSERT_NE(thread, 0u);
  for (UINT message : {static_cast<UINT>(WM_QUIT), static_cast<UINT>(WM_USER + 12), static_cast<UINT>(WM_CLOSE)})
    EXPECT_TRUE(PostThreadMessageW(thread, message, kPointerWord, kPointerWord)) << message << ": refused where it arrives";
  ASSERT_TRUE(PostMessageW(player_, WM_USER + 7, 5, 6));
  EXPECT_TRUE(Logged("1031 5 6")) << "a declared post behind the thread posts";
  EXPECT_EQ(ReadFile(log_).find("quit"), std::string::npos) << "WM_QUIT ended the helper's loop";
  EXPECT_EQ(ReadFile(log_).find("poster"), std::string::npos) << "a thread post reached the helper";
  EndsByItsClose();
}

// WM_CLOSE from here reaches a shown, titled top-level window (the task list's close) and the
// class that declared it, never a hidden worker, nor a shown window the task list does not show:
// the desktop, a tool window, a window without a caption.
TEST_F(ReachTest, ACloseReachesOnlyWhatATaskListShowsOrWhatDeclaresIt) {
  HWND worker = nullptr, shown = nullptr;
  std::vector<std::pair<HWND, std::u16string>> unlisted;
  for (const zb::wm::ListedWindow& w : zb::wm::ListWindows()) {
    if (w.pid != pid_) continue;
    if (w.className == u"ZbWorker") (IsWindowVisible(w.hwnd) ? shown : worker) = w.hwnd;
    if (w.className == u"DesktopExplorerWindow" || w.className == u"ZbAside") unlisted.emplace_back(w.hwnd, w.title);
  }
  ASSERT_NE(worker, nullptr);
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(unlisted.size(), 3u) << "the desktop, a tool window and one without a caption";
  EXPECT_FALSE(Answered(worker, WM_CLOSE, 0, 0));
  PostMessageW(worker, WM_CLOSE, 0, 0);
  EXPECT_FALSE(Answered(Control(102), WM_CLOSE, 0, 0)) << "a child is no task list's";
  for (const auto& [hwnd, title] : unlisted) {
    EXPECT_FALSE(Answered(hwnd, WM_CLOSE, 0, 0)) << zb::ToUtf8(title);
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
  }
  EXPECT_TRUE(Answered(shown, WM_CLOSE, 0, 0));
  EXPECT_FALSE(IsWindow(shown)) << "closed as the task list asked";
  EXPECT_EQ(SendMessageW(player_, WM_USER + 404, MAKELONG(100, 0), 3), 351);
  EXPECT_TRUE(IsWindow(worker)) << "the worker stays";
  for (const auto& [hwnd, title] : unlisted) EXPECT_TRUE(IsWindow(hwnd)) << zb::ToUtf8(title) << " stays";
  EndsByItsClose();
}

// Moving, sizing and disabling the helper's window from here tells it so; the same messages with
// numbers that are not the window's own are refused, and so is any claim to be the system: the
// window system's library has no such word to hold.
TEST_F(ReachTest, TheSystemsNewsIsTakenOnlyAsWhatTheWindowIs) {
  ASSERT_TRUE(SetWindowPos(player_, nullptr, 3, 4, 200, 300, SWP_NOZORDER | SWP_NOACTIVATE));
  EXPECT_TRUE(Logged("3 0 " + std::to_string(MAKELPARAM(3, 4)))) << "WM_MOVE";
  EXPECT_TRUE(Logged("5 0 " + std::to_string(MAKELPARAM(200, 300)))) << "WM_SIZE";
  EnableWindow(player_, FALSE);
  EXPECT_TRUE(Logged("10 0 0")) << "WM_ENABLE";
  EnableWindow(player_, TRUE);
  EXPECT_TRUE(Logged("10 1 0"));
  EXPECT_FALSE(Answered(player_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(1, 1)));
  EXPECT_FALSE(Answered(player_, WM_MOVE, 0, kPointerWord));
  EXPECT_FALSE(Answered(player_, WM_ENABLE, FALSE, 0));
  EXPECT_FALSE(Answered(player_, WM_KEYDOWN, VK_RETURN, 0));
  EXPECT_EQ(ReadFile(log_).find("5 0 65537"), std::string::npos) << "a size that is not the window's";
  // The sender's side holds no switch that makes its sends the system's, nor a call into the
  // machinery that would post under another process's name or write the device's table.
  for (const char* word : {"_ZN2zb2wm10SystemMadeC1Ev", "_ZN2zb2wm12IsSystemMadeEv",
                           "_ZN2zb2wm10PushPostedERNS0_7SegmentEjRKNS0_6PostedEb", "_ZN2zb2wm14CurrentSessionEv",
                           "_ZN2zb2wm6SendToERKNS0_6TargetERKNS0_8OutgoingEPl",
                           "_ZN2zb2wm10SlotOrFailERNS0_7SegmentEP6HWND__",
                           "_ZN2zb2wm21TakesFromOtherProcessERKNS0_6WindowERKNS0_7ForeignE"})
    EXPECT_EQ(dlsym(RTLD_DEFAULT, word), nullptr) << word;
  EXPECT_NE(dlsym(RTLD_DEFAULT, "SendMessageW"), nullptr) << "the platform's API is there";
  EndsByItsClose();
}

// A hidden window is no task list's, however another program shows it: shown from here by
// ShowWindow or SetWindowPos, it still takes no WM_CLOSE from here, sent or posted, and stays.
TEST_F(ReachTest, AHiddenWindowAnotherProgramShowsStaysOutOfTheTaskListsClose) {
  HWND kept = nullptr;
  for (const zb::wm::ListedWindow& w : zb::wm::ListWindows()) {
    if (w.pid == pid_ && w.className == u"ZbKept") kept = w.hwnd;
  }
  ASSERT_NE(kept, nullptr);
  ASSERT_FALSE(IsWindowVisible(kept));
  const struct {
    const char* way;
    std::function<void()> show;
  } ways[] = {
      {"ShowWindow", [&] { ShowWindow(kept, SW_SHOW); }},
      {"SetWindowPos", [&] { SetWindowPos(kept, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW); }},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    w.show();
    EXPECT_TRUE(IsWindowVisible(kept)) << "another program may show it";
    EXPECT_FALSE(Answered(kept, WM_CLOSE, 0, 0));
    PostMessageW(kept, WM_CLOSE, 0, 0);
    PostMessageW(player_, WM_USER + 12, 0, 0);  // taken after the close above
    EXPECT_TRUE(Logged("poster " + std::to_string(GetCurrentProcessId())));
    std::ofstream(log_, std::ios::trunc).flush();
    EXPECT_TRUE(IsWindow(kept)) << "the hidden window stays";
    ShowWindow(kept, SW_HIDE);
  }
  EndsByItsClose();
}

// The capture is taken for a window of the program's own only, and let go only by the program that
// holds it: the helper's button, pressed by the stylus, keeps the stylus through this program's
// ReleaseCapture and SetCapture, and lets it go itself when the stylus is lifted.
TEST_F(ReachTest, AnotherProgramNeitherTakesNorLetsGoOfTheCapture) {
  const HWND button = Control(100);
  ASSERT_TRUE(SetForegroundWindow(player_));  // above the helper's other windows
  RECT r;
  ASSERT_TRUE(GetWindowRect(button, &r));
  const POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ASSERT_EQ(WindowFromPoint(at), button) << "the stylus lands on the helper's button";
  const auto captured = [](HWND want) {
    for (int i = 0; i < 2000 && GetCapture() != want; ++i) Sleep(10);
    return GetCapture() == want;
  };
  zb::input::Deliver({zb::input::Kind::StylusDown, at.x, at.y});
  ASSERT_TRUE(captured(button)) << "the button holds the stylus";
  EXPECT_TRUE(ReleaseCapture());
  EXPECT_EQ(GetCapture(), button) << "let go by another program";
  EXPECT_EQ(SetCapture(player_), nullptr);
  EXPECT_EQ(GetCapture(), button) << "taken by another program for another window of the helper";
  zb::input::Deliver({zb::input::Kind::StylusUp, at.x, at.y});
  EXPECT_TRUE(captured(nullptr)) << "the button let go itself";
  EndsByItsClose();
}

// Only a program's own windows become dialogs: the helper's window keeps its extra words as it
// set them, read from here, whatever this program marks.
TEST_F(ReachTest, AnotherProgramsWindowIsNoDialogOfThisOnes) {
  EXPECT_FALSE(zb::wm::MarkDialogWindow(player_));
  EXPECT_EQ(GetWindowLongW(player_, 0), 12);
  EXPECT_EQ(GetWindowLongW(player_, 4), 4321);
  EXPECT_EQ(GetWindowLongW(player_, 8), -1);
  EndsByItsClose();
}

// A program that answers for the helper's id by every name an id could be asked through (the
// layer's own and the C library's getpid) is still itself: the helper is told the program's own
// id as the sender, and what it takes from no other process is refused.
TEST_F(ReachTest, AProgramThatClaimsAnotherProcesssIdIsStillItself) {
  const std::filesystem::path out = device_.Host("claim.out");
  ASSERT_EQ(Run("pid_claim", {std::to_string(pid_), "Zonbrel", std::to_string(WM_USER + 11), "0", "0",
                              std::to_string(WM_USER + 8), "0", std::to_string(kPointerWord)},
                out),
            0);
  std::istringstream said(ReadFile(out));
  std::string asked, sender, undeclared, self, own;
  said >> asked >> sender >> undeclared >> self >> own;
  EXPECT_EQ(asked, "answered") << "the helper answers who sent it a declared message";
  EXPECT_EQ(self, "self");
  EXPECT_EQ(sender, own) << "the sender is the program itself, not the id it claims";
  EXPECT_NE(sender, std::to_string(pid_));
  EXPECT_EQ(undeclared, "refused") << "a message the helper takes from no other process";
  EXPECT_EQ(ReadFile(log_).find(std::to_string(WM_USER + 8) + " "), std::string::npos) << "it reached the helper";
  EndsByItsClose();
}

// No library of the layer hands a program the device's tables, their locks, the name a process's
// id is asked by, or the end of another process's record: each is looked up in every library
// beside this one's window system.
TEST(LayerLibraries, NoneHandsOutATableItsLockAProcesssIdOrItsEnd) {
  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&SendMessageW), &info), 0);
  const std::filesystem::path folder = std::filesystem::path(info.dli_fname).parent_path();
  const char* const kMachinery[] = {
      "_ZN2zb2wm7CurrentEv",                               // the window table
      "_ZN2zb2wm6LockedC1ERNS0_7SegmentE",                 // its lock
      "_ZN2zb2wm6LockedC2ERNS0_7SegmentE",
      "_ZN2zb6kernel7CurrentEv",                           // the kernel's table
      "_ZN2zb6kernel6LockedC1ERNS0_7SegmentE",             // its lock
      "_ZN2zb6kernel6LockedC2ERNS0_7SegmentE",
      "_ZN2zb6kernel7ThisPidEv",                           // who the calling process is
      "_ZN2zb6kernel7ThisTidEv",
      "_ZN2zb6kernel10EndProcessERNS0_7SegmentEiSt8optionalIjE",  // another process's end
      "_ZN2zb6kernel16AbandonMutexesOfEii",                // another process's mutexes
  };
  int libraries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("lib") || entry.path().extension() != ".so") continue;
    void* library = dlopen(entry.path().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << name << ": " << dlerror();
    ++libraries;
    for (const char* word : kMachinery) EXPECT_EQ(dlsym(library, word), nullptr) << name << ": " << word;
    dlclose(library);
  }
  EXPECT_GE(libraries, 16) << "the layer's libraries beside " << info.dli_fname;
  void* windows = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(windows, nullptr);
  EXPECT_NE(dlsym(windows, "SendMessageW"), nullptr) << "the lookup finds what is there";
  dlclose(windows);
}

}  // namespace
