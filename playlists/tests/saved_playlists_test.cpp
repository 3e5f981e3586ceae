// Saved playlists as files on the device: a new playlist takes the first free "Playlist #n" name,
// no save replaces another file without the user's yes, a save that finds no room says so to the
// user and leaves the file as it was, a text too long for its buffer is refused rather than cut,
// and long menus of playlists spill into "More Playlists...". The wait for the lists to follow a
// save runs the thread's messages but the program's close and quit, which it leaves to the loop
// that runs the program.
#include <gtest/gtest.h>

#include <aygshell.h>

#include <vector>

#include "gwes/dialogs/message_box.h"
#include "playlist.h"
#include "playlist_dialogs.h"
#include "playlist_list_window.h"
#include "playlist_view_sink.h"
#include "product_device.h"
#include "reader_device.h"

namespace zb::testing {
namespace {

class SavedPlaylistsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The device's script playlist traces its views; a bound list's saver is a window.
    SetPlaylistViewSink(nullptr);
    UsePlaylistWindowViews();
  }
  void TearDown() override { wm::ClearMessageBoxScript(); }
  std::string Read(std::u16string_view path) {
    std::ifstream in(device_.Host(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  ReaderDevice device_;
};

// What reached a window of this thread while the wait ran.
std::vector<UINT> g_reached;
LRESULT CALLBACK Recorder(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER || message == WM_CLOSE || message == WM_KEYDOWN || message == WM_FILECHANGEINFO)
    g_reached.push_back(message);
  return message == WM_CLOSE ? 0 : DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(SavedPlaylistsTest, TheWaitForTheListsLeavesTheProgramsCloseAndQuitToItsLoop) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = Recorder;
  wc.lpszClassName = u"UpdateWaitRecorder";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, u"UpdateWaitRecorder", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  g_reached.clear();
  for (UINT message : {static_cast<UINT>(WM_CLOSE), static_cast<UINT>(WM_KEYDOWN), static_cast<UINT>(WM_TIMER),
                       static_cast<UINT>(WM_FILECHANGEINFO)})
    PostMessageW(window, message, 0, 0);
  PostQuitMessage(3);
  WaitForPlaylistUpdates(1);
  EXPECT_EQ(g_reached, (std::vector<UINT>{WM_KEYDOWN, WM_TIMER, WM_FILECHANGEINFO}));
  MSG left;
  EXPECT_TRUE(PeekMessageW(&left, window, WM_CLOSE, WM_CLOSE, PM_REMOVE)) << "the close waits for the program's loop";
  ASSERT_TRUE(PeekMessageW(&left, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "and the quit";
  EXPECT_EQ(left.wParam, 3u);
  DestroyWindow(window);
}

TEST_F(SavedPlaylistsTest, ANewPlaylistTakesTheFirstFreeName) {
  CreateDirectoryW(u"\\Lists", nullptr);
  EXPECT_EQ(NextFreePlaylistPath(u"\\Lists", u"m3u"), u"\\Lists\\Playlist.m3u");
  device_.Write(u"\\Lists\\Playlist.m3u", "#EXTM3U\r\n");
  EXPECT_EQ(NextFreePlaylistPath(u"\\Lists", u"m3u"), u"\\Lists\\Playlist #2.m3u");
  device_.Write(u"\\Lists\\Playlist #2.m3u", "#EXTM3U\r\n");
  EXPECT_EQ(NextFreePlaylistPath(u"\\Lists", u"m3u"), u"\\Lists\\Playlist #3.m3u");
  // Another extension is another name.
  EXPECT_EQ(NextFreePlaylistPath(u"\\Lists", u"pls"), u"\\Lists\\Playlist.pls");
}

TEST_F(SavedPlaylistsTest, ThePlaylistFolderIsTheSettingWhenItExists) {
  CreateDirectoryW(u"\\Lists", nullptr);
  wcscpy(GetSettings()->playlistLocation, u"\\Lists\\");
  EXPECT_EQ(GetPlaylistFolder(), u"\\Lists");
  wcscpy(GetSettings()->playlistLocation, u"\\Missing");
  EXPECT_NE(GetPlaylistFolder(), u"\\Missing");
  EXPECT_FALSE(GetPlaylistFolder().empty());
  EXPECT_NE(GetPlaylistFolder().back(), u'\\');
}

TEST_F(SavedPlaylistsTest, NoSaveReplacesAnotherFileWithoutYes) {
  device_.Write(u"\\Other.m3u", "precious\r\n");
  CPlaylist playlist(nullptr);
  playlist.InsertItem(u"\\Music\\a.mp3", -1, nullptr, -2);
  // Without asking: refused.
  EXPECT_EQ(SavePlaylistFileChecked(nullptr, &playlist, u"\\Other.m3u", FALSE), 0);
  EXPECT_EQ(Read(u"\\Other.m3u"), "precious\r\n");
  // Asked, and the answer is No.
  wm::ScriptMessageBox(u"Zonbrel", IDNO);
  EXPECT_EQ(SavePlaylistFileChecked(nullptr, &playlist, u"\\Other.m3u", TRUE), 0);
  EXPECT_EQ(Read(u"\\Other.m3u"), "precious\r\n");
  // A name the writer extends is checked as written: "Other" is saved as "Other.m3u".
  wm::ScriptMessageBox(u"Zonbrel", IDNO);
  EXPECT_EQ(SavePlaylistFileChecked(nullptr, &playlist, u"\\Other", TRUE), 0);
  EXPECT_EQ(Read(u"\\Other.m3u"), "precious\r\n");
  // Yes replaces it.
  wm::ScriptMessageBox(u"Zonbrel", IDYES);
  EXPECT_EQ(SavePlaylistFileChecked(nullptr, &playlist, u"\\Other.m3u", TRUE), 1);
  EXPECT_NE(Read(u"\\Other.m3u").find("a.mp3"), std::string::npos);
  // The playlist's own file is its to write.
  playlist.SetFileName(u"\\Other.m3u");
  playlist.InsertItem(u"\\Music\\b.mp3", -1, nullptr, -2);
  EXPECT_EQ(SavePlaylistFileChecked(nullptr, &playlist, u"\\Other.m3u", FALSE), 1);
  EXPECT_NE(Read(u"\\Other.m3u").find("b.mp3"), std::string::npos);
  playlist.SetFileName(nullptr);
}

TEST_F(SavedPlaylistsTest, ASaveThatFindsNoRoomSaysWhyAndLeavesTheFileAsItWas) {
  device_.Write(u"\\Mine.m3u", "precious\r\n");
  CPlaylist playlist(nullptr);
  for (int i = 0; i < 200; ++i) playlist.InsertItem((u"\\Music\\track " + std::u16string(1, u'a' + i % 26) + u".mp3").c_str(), -1, nullptr, -2);
  playlist.SetFileName(u"\\Mine.m3u");
  WNDCLASSW owner{};
  owner.lpfnWndProc = DefWindowProcW;
  owner.lpszClassName = u"SaveOwner";
  RegisterClassW(&owner);
  HWND window = CreateWindowExW(0, u"SaveOwner", u"", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  wm::ClearShownMessageBoxes();
  wm::ScriptMessageBox(u"Zonbrel", IDOK);
  {
    FileSizeLimit full(1000);
    EXPECT_EQ(SavePlaylistFileChecked(window, &playlist, u"\\Mine.m3u", FALSE), 0);
  }
  EXPECT_EQ(Read(u"\\Mine.m3u"), "precious\r\n");
  const std::vector<wm::ShownMessageBox> shown = wm::ShownMessageBoxes();
  ASSERT_EQ(shown.size(), 1u) << "the user is told";
  EXPECT_EQ(shown[0].text, u"'\\Mine.m3u' could not be saved: there is no room left on the storage.");
  EXPECT_EQ(shown[0].type & MB_ICONERROR, static_cast<UINT>(MB_ICONERROR));
  playlist.SetFileName(nullptr);
  DestroyWindow(window);
  UnregisterClassW(u"SaveOwner", nullptr);
}

TEST(CopyWhole, ATextTooLongIsRefusedNotCut) {
  WCHAR buffer[8] = u"keep";
  EXPECT_FALSE(CopyWhole(nullptr, buffer, 8, u"12345678", u"URL"));
  EXPECT_EQ(std::u16string(buffer), u"keep");
  EXPECT_TRUE(CopyWhole(nullptr, buffer, 8, u"1234567", u"URL"));
  EXPECT_EQ(std::u16string(buffer), u"1234567");
  EXPECT_FALSE(CopyWhole(nullptr, buffer, 0, u"", u"URL"));
}

TEST(SavedPlaylistMenu, MoreThanFitGoUnderMorePlaylists) {
  const struct {
    int saved, fits, direct, more;
  } cases[] = {{3, 5, 3, 0}, {5, 5, 5, 0}, {8, 5, 4, 4}, {0, 5, 0, 0}};
  for (const auto& c : cases) {
    SavedPlaylists saved;
    for (int i = 0; i < c.saved; ++i) {
      saved.names.push_back(u"List " + std::u16string(1, static_cast<char16_t>(u'A' + i)));
      saved.paths.push_back(u"\\" + saved.names.back() + u".m3u");
    }
    HMENU menu = CreatePopupMenu();
    AppendSavedPlaylistItems(menu, saved, 1000, c.fits);
    const int items = GetMenuItemCount(menu);
    EXPECT_EQ(items, c.direct + (c.more ? 1 : 0)) << c.saved;
    if (c.more) {
      HMENU more = GetSubMenu(menu, items - 1);
      ASSERT_NE(more, nullptr);
      EXPECT_EQ(GetMenuItemCount(more), c.more);
      WCHAR text[64] = {};
      GetMenuStringW(menu, items - 1, text, 64, MF_BYPOSITION);
      EXPECT_EQ(std::u16string(text), u"More Playlists...");
      EXPECT_EQ(GetMenuItemID(more, c.more - 1), static_cast<UINT>(1000 + c.saved - 1));
    }
    DestroyMenu(menu);
  }
  EXPECT_GE(MenuItemsThatFit(0), 5);
}

}  // namespace
}  // namespace zb::testing
