// File-change and registry notifications: what a window is told when files and folders of the
// device come, go, are renamed or written, and when a storage card is taken out and put back;
// the registry value a window watches, with and without a condition.
#include "shell_support.h"

#include <sys/inotify.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "coredll/tests/support.h"
#include "testing/deadline.h"

namespace {

using namespace stest;

// Runs the shell helper's `command`, makes `change` once the helper says it is armed, and gives
// the helper's exit code; -1 when it could not be started.
template <class Change>
int RunHelperArmed(const char* command, Change change) {
  const std::chrono::milliseconds bound(zb::testing::kLoadedMachineMs);
  HANDLE armed = CreateEventW(nullptr, TRUE, FALSE, u"aygshell-helper/armed");
  const pid_t helper = armed ? zb::testing::SpawnHelper({command}, "aygshell_helper") : -1;
  if (helper <= 0) {
    if (armed) CloseHandle(armed);
    return -1;
  }
  int status = 0;
  bool ended = false;
  EXPECT_TRUE(zb::testing::WaitUntil(
      [&] {
        ended = ended || waitpid(helper, &status, WNOHANG) == helper;
        return ended || WaitForSingleObject(armed, 0) == WAIT_OBJECT_0;
      },
      bound));
  if (!ended) change();
  const int code = ended ? (WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status))
                         : zb::testing::ReapHelper(helper, bound);
  CloseHandle(armed);
  return code;
}

class ChangeNotifyTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    std::filesystem::create_directories(device_.Host("My Documents/Music/Deep"));
  }
  void TearDown() override {
    SHChangeNotifyDeregister(sink_);
    ShellTest::TearDown();
  }
  void Register(const char16_t* folder, bool recursive, DWORD mask = SHCNE_ALLEVENTS) {
    SHCHANGENOTIFYENTRY entry{mask, const_cast<LPWSTR>(folder), recursive ? TRUE : FALSE};
    ASSERT_TRUE(SHChangeNotifyRegister(sink_, &entry));
  }
  // Waits for the event that a change produced, then gives what was heard in order.
  std::vector<std::pair<LONG, std::u16string>> WaitFor(LONG last) {
    EXPECT_TRUE(PumpUntil([last] {
      for (const Heard& h : Only(WM_FILECHANGEINFO))
        if (h.event == last) return true;
      return false;
    }));
    std::vector<std::pair<LONG, std::u16string>> out;
    for (const Heard& h : Only(WM_FILECHANGEINFO)) out.emplace_back(h.event, h.item2.empty() ? h.item1 : h.item1 + u" > " + h.item2);
    Log().clear();
    return out;
  }
  void Write(const std::filesystem::path& relative, const char* text) { std::ofstream(device_.Host(relative)) << text; }
};

using Events = std::vector<std::pair<LONG, std::u16string>>;

TEST_F(ChangeNotifyTest, FilesAndFoldersOfTheWatchedFolder) {
  Register(u"\\My Documents\\Music", false);
  Write("My Documents/Music/a.mp3", "x");
  EXPECT_EQ(WaitFor(SHCNE_UPDATEITEM),
            (Events{{SHCNE_CREATE, u"\\My Documents\\Music\\a.mp3"}, {SHCNE_UPDATEITEM, u"\\My Documents\\Music\\a.mp3"}}));
  ASSERT_TRUE(MoveFileW(u"\\My Documents\\Music\\a.mp3", u"\\My Documents\\Music\\b.mp3"));
  EXPECT_EQ(WaitFor(SHCNE_RENAMEITEM),
            (Events{{SHCNE_RENAMEITEM, u"\\My Documents\\Music\\a.mp3 > \\My Documents\\Music\\b.mp3"}}));
  ASSERT_TRUE(CreateDirectoryW(u"\\My Documents\\Music\\New", nullptr));
  EXPECT_EQ(WaitFor(SHCNE_MKDIR), (Events{{SHCNE_MKDIR, u"\\My Documents\\Music\\New"}}));
  ASSERT_TRUE(DeleteFileW(u"\\My Documents\\Music\\b.mp3"));
  EXPECT_EQ(WaitFor(SHCNE_DELETE), (Events{{SHCNE_DELETE, u"\\My Documents\\Music\\b.mp3"}}));
  // Not recursive: a file made in a subfolder is not told; the next one in the folder is.
  Write("My Documents/Music/Deep/c.mp3", "x");
  Write("My Documents/Music/d.mp3", "x");
  EXPECT_EQ(WaitFor(SHCNE_UPDATEITEM),
            (Events{{SHCNE_CREATE, u"\\My Documents\\Music\\d.mp3"}, {SHCNE_UPDATEITEM, u"\\My Documents\\Music\\d.mp3"}}));
}

TEST_F(ChangeNotifyTest, RecursiveRegistrationSeesNewFoldersAndTheMaskChooses) {
  Register(u"\\My Documents", true, SHCNE_CREATE | SHCNE_MKDIR);
  ASSERT_TRUE(CreateDirectoryW(u"\\My Documents\\Music\\Deep\\Deeper", nullptr));
  EXPECT_EQ(WaitFor(SHCNE_MKDIR), (Events{{SHCNE_MKDIR, u"\\My Documents\\Music\\Deep\\Deeper"}}));
  Write("My Documents/Music/Deep/Deeper/e.mp3", "x");
  EXPECT_EQ(WaitFor(SHCNE_CREATE), (Events{{SHCNE_CREATE, u"\\My Documents\\Music\\Deep\\Deeper\\e.mp3"}}))
      << "inside the folder made after the registration; the write itself is not asked for";
}

TEST_F(ChangeNotifyTest, StorageCardTakenOutAndPutBack) {
  Register(u"\\", false, SHCNE_DRIVEADD | SHCNE_DRIVEREMOVED);
  const std::filesystem::path away = device_.card().string() + ".out";
  std::filesystem::rename(device_.card(), away);
  EXPECT_EQ(WaitFor(SHCNE_DRIVEREMOVED), (Events{{SHCNE_DRIVEREMOVED, u"\\Storage Card"}}));
  std::filesystem::rename(away, device_.card());
  EXPECT_EQ(WaitFor(SHCNE_DRIVEADD), (Events{{SHCNE_DRIVEADD, u"\\Storage Card"}}));
}

TEST_F(ChangeNotifyTest, TheWholeDeviceTakesInTheStorageCardsFilesAndThoseOfACardPutBack) {
  Register(u"\\", true, SHCNE_CREATE | SHCNE_DRIVEADD | SHCNE_DRIVEREMOVED);
  std::ofstream(device_.card() / "a.mp3") << "x";
  EXPECT_EQ(WaitFor(SHCNE_CREATE), (Events{{SHCNE_CREATE, u"\\Storage Card\\a.mp3"}}));
  const std::filesystem::path away = device_.card().string() + ".out";
  std::filesystem::rename(device_.card(), away);
  WaitFor(SHCNE_DRIVEREMOVED);
  std::filesystem::rename(away, device_.card());
  EXPECT_EQ(WaitFor(SHCNE_DRIVEADD), (Events{{SHCNE_DRIVEADD, u"\\Storage Card"}}));
  std::ofstream(device_.card() / "b.mp3") << "x";
  EXPECT_EQ(WaitFor(SHCNE_CREATE), (Events{{SHCNE_CREATE, u"\\Storage Card\\b.mp3"}}));
}

// The file-change watches this process holds: the watched folder's inode and its watch number
// (a folder watched anew gets a new number). Not the file functions' own, which ask for the
// folder's own end too.
std::map<std::string, std::string> ChangeWatches() {
  std::map<std::string, std::string> watches;
  std::error_code error;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    if (std::filesystem::read_symlink(fd.path(), error).string() != "anon_inode:inotify") continue;
    std::ifstream info("/proc/self/fdinfo/" + fd.path().filename().string());
    for (std::string line; std::getline(info, line);) {
      std::istringstream fields(line);
      std::string kind, wd, ino, dev, mask;
      fields >> kind >> wd >> ino >> dev >> mask;
      if (kind != "inotify" || mask.rfind("mask:", 0) != 0) continue;
      if (!(std::stoul(mask.substr(5), nullptr, 16) & IN_DELETE_SELF)) watches[ino] = wd;
    }
  }
  return watches;
}

// A registration that goes lets go of its own watches, and only of those: the ones the others
// still need stand as they were, unwalked (the player lets go of several at its close, each of a
// tree of thousands of folders), and go on telling their windows.
TEST_F(ChangeNotifyTest, ARegistrationThatGoesLeavesTheOthersWatchesStanding) {
  for (int i = 0; i < 20; ++i)
    std::filesystem::create_directories(device_.Host("My Documents/Music/" + std::to_string(i) + "/Album"));
  HWND other = CreateWindowExW(0, u"ShellSink", u"Other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  const struct {
    const char* name;
    const char16_t* stays;
    bool staysDeep;
    const char16_t* goes;
    bool takesOwn;  // it watched folders the one that stays does not need
    const char* written;
    const char16_t* told;
  } cases[] = {
      {"the one that goes is covered", u"\\My Documents", true, u"\\My Documents\\Music", false,
       "My Documents/kept.txt", u"\\My Documents\\kept.txt"},
      {"the one that stays is the device's top", u"\\", false, u"\\My Documents", true, "kept.txt", u"\\kept.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Register(c.stays, c.staysDeep, SHCNE_CREATE);
    SHCHANGENOTIFYENTRY entry{SHCNE_CREATE, const_cast<LPWSTR>(c.goes), TRUE};
    ASSERT_TRUE(SHChangeNotifyRegister(other, &entry));
    const std::map<std::string, std::string> before = ChangeWatches();
    ASSERT_TRUE(SHChangeNotifyDeregister(other));
    const std::map<std::string, std::string> after = ChangeWatches();
    ASSERT_FALSE(after.empty());
    if (c.takesOwn) EXPECT_LT(after.size(), before.size()) << "its own watches went";
    else EXPECT_EQ(after.size(), before.size());
    for (const auto& [ino, wd] : after) {
      auto was = before.find(ino);
      EXPECT_TRUE(was != before.end() && was->second == wd) << ino << ": the watch still needed stands as it was";
    }
    Write(c.written, "x");
    EXPECT_EQ(WaitFor(SHCNE_CREATE), (Events{{SHCNE_CREATE, c.told}})) << "the one that stays still hears";
    ASSERT_TRUE(DeleteFileW(c.told));
    ASSERT_TRUE(SHChangeNotifyDeregister(sink_));
    EXPECT_TRUE(ChangeWatches().empty()) << "none left once every registration went";
    Log().clear();
  }
  DestroyWindow(other);
}

TEST_F(ChangeNotifyTest, RaisedEventsReachTheWindowsWhoseFolderHoldsThem) {
  Register(u"\\My Documents", false);
  SHChangeNotify(SHCNE_CREATE, SHCNF_PATH, u"\\My Documents\\x.m3u", nullptr);
  SHChangeNotify(SHCNE_CREATE, SHCNF_PATH, u"\\Windows\\y.m3u", nullptr);
  SHChangeNotify(SHCNE_RENAMEITEM, SHCNF_PATH, u"\\Temp\\z.m3u", u"\\My Documents\\z.m3u");
  EXPECT_EQ(WaitFor(SHCNE_RENAMEITEM), (Events{{SHCNE_CREATE, u"\\My Documents\\x.m3u"},
                                              {SHCNE_RENAMEITEM, u"\\Temp\\z.m3u > \\My Documents\\z.m3u"}}));
  EXPECT_TRUE(SHChangeNotifyDeregister(sink_));
  EXPECT_FALSE(SHChangeNotifyDeregister(sink_));
  SHCHANGENOTIFYENTRY entry{SHCNE_ALLEVENTS, nullptr, FALSE};
  EXPECT_FALSE(SHChangeNotifyRegister(nullptr, &entry));
}

// A notice that cannot be posted (the window's queue is full) is freed by the shell, not lost:
// the sanitized run fails on the leak otherwise. The window hears of later changes again.
TEST_F(ChangeNotifyTest, ANoticeForAFullQueueIsFreedAndLaterOnesArrive) {
  Register(u"\\My Documents", false);
  constexpr UINT kFiller = WM_USER + 77;
  int posted = 0;
  while (posted < 100000 && PostMessageW(sink_, kFiller, 0, 0)) ++posted;
  ASSERT_LT(posted, 100000) << "the queue never filled";
  SHChangeNotify(SHCNE_CREATE, SHCNF_PATH, u"\\My Documents\\lost.m3u", nullptr);
  MSG msg;
  int filler = 0, notices = 0;
  while (PeekMessageW(&msg, sink_, 0, 0, PM_REMOVE)) {
    filler += msg.message == kFiller;
    notices += msg.message == WM_FILECHANGEINFO;
    if (msg.message == WM_FILECHANGEINFO) SHChangeNotifyFree(reinterpret_cast<FILECHANGENOTIFY*>(msg.lParam));
  }
  EXPECT_EQ(filler, posted);
  EXPECT_EQ(notices, 0) << "the full queue took no notice";
  Log().clear();
  SHChangeNotify(SHCNE_CREATE, SHCNF_PATH, u"\\My Documents\\heard.m3u", nullptr);
  EXPECT_EQ(WaitFor(SHCNE_CREATE), (Events{{SHCNE_CREATE, u"\\My Documents\\heard.m3u"}}));
}

// A program that finds no inotify instance left (the helper, in a user namespace that allows
// none) still hears of a file made in the folder it watches.
TEST_F(ChangeNotifyTest, AProgramWithNoInotifyInstanceLeftStillHearsOfANewFile) {
  const int code = RunHelperArmed("changes-without-inotify", [this] { Write("My Documents/polled.txt", "x"); });
  if (code == 6) GTEST_SKIP() << "this machine lets no process have a user namespace of its own";
  EXPECT_NE(code, 2) << "the registration was refused";
  EXPECT_NE(code, 4) << "the window was not told of the new file";
  EXPECT_EQ(code, 0);
}

class RegistryNotifyTest : public ShellTest {
 protected:
  void SetDword(const char16_t* name, DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", 0, nullptr, 0, 0, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
  }
};

TEST_F(RegistryNotifyTest, WatchedValueTellsItsWindowWhenTheConditionHolds) {
  SetDword(u"Bluetooth", 0);
  HREGNOTIFY any = nullptr, equal = nullptr;
  NOTIFICATIONCONDITION change{REG_CT_ANYCHANGE, 0x10, {}};
  ASSERT_EQ(RegistryNotifyWindow(HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", u"Bluetooth", sink_, kRegistryMessage, 1,
                                 &change, &any),
            S_OK);
  NOTIFICATIONCONDITION is3{REG_CT_EQUAL, 0xFFFFFFFF, {}};
  is3.TargetValue.dw = 3;
  ASSERT_EQ(RegistryNotifyWindow(HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", u"Bluetooth", sink_, kRegistryMessage, 2,
                                 &is3, &equal),
            S_OK);
  // Bit 0x10 changes: the first watch; 3 is not 0x13, so not the second.
  SetDword(u"Bluetooth", 0x13);
  ASSERT_TRUE(PumpUntil([] { return !Only(kRegistryMessage).empty(); }));
  // A value outside the mask changes: nobody; then the value becomes 3 (bit 0x10 goes): both.
  SetDword(u"Bluetooth", 0x12);
  SetDword(u"Bluetooth", 3);
  ASSERT_TRUE(PumpUntil([] { return Only(kRegistryMessage).size() >= 3; }));
  wtest::Pump();
  std::vector<std::pair<WPARAM, LPARAM>> heard;
  for (const Heard& h : Only(kRegistryMessage)) heard.emplace_back(h.wParam, h.lParam);
  // Each watch keeps its own order; between the two watches the order depends on when the
  // watcher reads, as the next write may land while it goes through them.
  std::stable_sort(heard.begin(), heard.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const std::vector<std::pair<WPARAM, LPARAM>> expected{{1, 0x13}, {1, 3}, {2, 3}};
  EXPECT_EQ(heard, expected);
  DWORD value = 0;
  EXPECT_EQ(RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", u"Bluetooth", &value), S_OK);
  EXPECT_EQ(value, 3u);
  EXPECT_EQ(RegistryCloseNotification(any), S_OK);
  EXPECT_EQ(RegistryCloseNotification(equal), S_OK);
  EXPECT_EQ(RegistryCloseNotification(equal), E_INVALIDARG);
  EXPECT_EQ(RegistryNotifyWindow(HKEY_LOCAL_MACHINE, u"x", u"y", nullptr, 1, 0, nullptr, &any), E_INVALIDARG);
}

// A watch whose window is gone is dropped at the next change, unread: its values are nobody's
// any more (and, after a test's switch of devices, another device's).
TEST_F(RegistryNotifyTest, AWatchWhoseWindowIsGoneIsDroppedAtTheNextChange) {
  SetDword(u"Headset", 0);
  HWND gone = CreateWindowW(u"STATIC", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(gone, nullptr);
  NOTIFICATIONCONDITION change{REG_CT_ANYCHANGE, 0xFFFFFFFF, {}};
  HREGNOTIFY ofGone = nullptr, ofSink = nullptr;
  ASSERT_EQ(RegistryNotifyWindow(HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", u"Headset", gone, kRegistryMessage, 7,
                                 &change, &ofGone),
            S_OK);
  ASSERT_EQ(RegistryNotifyWindow(HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", u"Headset", sink_, kRegistryMessage, 8,
                                 &change, &ofSink),
            S_OK);
  DestroyWindow(gone);
  SetDword(u"Headset", 1);
  // The watcher has read the change once the window that is still there hears of it.
  ASSERT_TRUE(PumpUntil([] { return !Only(kRegistryMessage).empty(); }));
  EXPECT_EQ(RegistryCloseNotification(ofGone), E_INVALIDARG) << "the watch of the window that went was dropped";
  EXPECT_EQ(RegistryCloseNotification(ofSink), S_OK);
}

// inotify's instances are the user's, shared with every program on the machine: a program that
// finds none left (the helper, in a user namespace that allows none) still has its watch, and its
// window is told of the change.
TEST_F(RegistryNotifyTest, AWatchMadeWithNoInotifyInstanceLeftStillTellsItsWindow) {
  const int code = RunHelperArmed("watch-without-inotify", [this] { SetDword(u"Camera", 5); });
  if (code == 6) GTEST_SKIP() << "this machine lets no process have a user namespace of its own";
  EXPECT_NE(code, 2) << "the watch was refused";
  EXPECT_NE(code, 4) << "the window was not told of the change";
  EXPECT_EQ(code, 0);
}

}  // namespace
