// File-change notifications on a Smartphone of major version 3, where the kit delivers what the
// program raises itself: the folder a registration watches, recursive or not, and one record
// shared by the windows it was posted to, freed by the last of them. Elsewhere the kit raises
// nothing.
#include "kit_support.h"
#include "plugins/uikit/change_notify.h"

namespace zb::testing {
namespace {

class ChangeNotifyTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    Profile("[os]\nplatform = SmartPhone\nmajor = 3\n");
    // Registrations left over from an earlier test are dropped before any window in this test
    // registers.
    ResetChangeNotify();
    CreateDirectoryW(u"\\Music", nullptr);
    CreateDirectoryW(u"\\Music\\Album", nullptr);
    // Both files exist, one directly in \Music and one in its subfolder, so that raising an event
    // for either path has a real file behind it; a path not created here stands for a missing
    // file.
    for (const WCHAR* file : {u"\\Music\\a.mp3", u"\\Music\\Album\\b.mp3"}) {
      HANDLE h = CreateFileW(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      CloseHandle(h);
    }
  }
  // Each window from Watch is deregistered before it is destroyed, and the kit's state is reset
  // after all of them.
  void TearDown() override {
    for (HWND w : windows_) {
      DeregisterChangeNotify(w);
      DestroyWindow(w);
    }
    ResetChangeNotify();
    KitTest::TearDown();
  }
  HWND Watch(const WCHAR* folder, bool recursive) {
    // A 1 by 1 popup window whose only job is to receive the posted records.
    HWND w = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    // The registration asks for create, delete and rename events under `folder`; `recursive`
    // decides whether subfolders count.
    SHCHANGENOTIFYENTRY entry{SHCNE_CREATE | SHCNE_DELETE | SHCNE_RENAMEITEM, const_cast<LPWSTR>(folder), recursive};
    RegisterChangeNotify(w, &entry);
    windows_.push_back(w);
    return w;
  }
  // The records posted to `w`, taken from its queue.
  std::vector<FILECHANGENOTIFY*> Posted(HWND w) {
    std::vector<FILECHANGENOTIFY*> out;
    MSG msg;
    // Only KIT_WM_FILECHANGE messages for `w` are taken; each record stays alive until
    // FreeChangeNotify is called on it.
    while (PeekMessageW(&msg, w, KIT_WM_FILECHANGE, KIT_WM_FILECHANGE, PM_REMOVE))
      out.push_back(reinterpret_cast<FILECHANGENOTIFY*>(msg.lParam));
    return out;
  }
  std::vector<HWND> windows_;
};

// With both watches on \Music, the flat one gets a.mp3 only, while the recursive one also gets
// Album\b.mp3, so it hears 2 records.
TEST_F(ChangeNotifyTest, ANonRecursiveWatchHearsOnlyItsOwnFolder) {
  HWND flat = Watch(u"\\Music", false), deep = Watch(u"\\Music", true);
  RaiseChangeNotify(SHCNE_CREATE, u"\\Music\\a.mp3", nullptr);
  RaiseChangeNotify(SHCNE_CREATE, u"\\Music\\Album\\b.mp3", nullptr);
  const auto flatHeard = Posted(flat), deepHeard = Posted(deep);
  ASSERT_EQ(flatHeard.size(), 1u);
  EXPECT_EQ(std::u16string(reinterpret_cast<LPCWSTR>(flatHeard[0]->fci.dwItem1)), u"\\Music\\a.mp3");
  EXPECT_EQ(flatHeard[0]->fci.wEventId, SHCNE_CREATE);
  EXPECT_TRUE(flatHeard[0]->fci.uFlags & KIT_CHANGE_MARKER);
  ASSERT_EQ(deepHeard.size(), 2u);
  FreeChangeNotify(flatHeard[0]);
  for (auto* r : deepHeard) FreeChangeNotify(r);
}

TEST_F(ChangeNotifyTest, ARecordPostedToTwoWindowsIsFreedAtTheSecondFree) {
  // The second window watches "\\music" in lower case, yet still receives the record, so matching
  // the folder ignores case.
  HWND one = Watch(u"\\Music", true), two = Watch(u"\\music", false);
  RaiseChangeNotify(SHCNE_RENAMEITEM, u"\\Music\\old.mp3", u"\\Music\\a.mp3");
  const auto first = Posted(one), second = Posted(two);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(first[0], second[0]) << "one record for both";
  // Posting one record to two windows leaves its count at 2, and each free takes 1 off.
  EXPECT_EQ(first[0]->dwRefCount, 2u);
  FreeChangeNotify(first[0]);
  EXPECT_EQ(second[0]->dwRefCount, 1u) << "still held by the second window";
  EXPECT_EQ(std::u16string(reinterpret_cast<LPCWSTR>(second[0]->fci.dwItem2)), u"\\Music\\a.mp3");
  FreeChangeNotify(second[0]);  // the last reference: freed (the sanitizer sees a leak otherwise)
}

// Nothing is posted for a missing file, a create given a second path, a rename without its second
// path, or an event the registration did not ask for.
TEST_F(ChangeNotifyTest, BadArgumentsAndMissingFilesRaiseNothing) {
  HWND w = Watch(u"\\Music", true);
  RaiseChangeNotify(SHCNE_CREATE, u"\\Music\\missing.mp3", nullptr);
  RaiseChangeNotify(SHCNE_CREATE, u"\\Music\\a.mp3", u"\\Music\\b.mp3");
  RaiseChangeNotify(SHCNE_RENAMEITEM, u"\\Music\\a.mp3", nullptr);
  RaiseChangeNotify(SHCNE_UPDATEITEM, u"\\Music\\a.mp3", nullptr);
  EXPECT_TRUE(Posted(w).empty());
}

TEST_F(ChangeNotifyTest, OtherDevicesRaiseNothing) {
  // This Profile call replaces the Smartphone profile from SetUp; Profile makes the kit forget the
  // device, so the new platform applies.
  Profile("[os]\nplatform = PocketPC\nmajor = 5\n");
  HWND w = Watch(u"\\Music", true);
  EXPECT_EQ(RaiseChangeNotify(SHCNE_CREATE, u"\\Music\\a.mp3", nullptr), 0);
  EXPECT_TRUE(Posted(w).empty());
}

TEST_F(ChangeNotifyTest, BubblesAnswerOneWithoutTheShell) {
  // Without aygshell, each of the three bubble calls still returns 1.
  Profile("[libraries]\naygshell = absent\n");
  SHNOTIFICATIONDATA data{};
  data.cbStruct = sizeof data;
  EXPECT_EQ(AddShellNotification(&data), 1);
  EXPECT_EQ(RemoveShellNotification(&data.clsid, 1), 1);
  EXPECT_EQ(GetShellNotificationData(&data.clsid, 1, &data), 1);
}

}  // namespace
}  // namespace zb::testing
