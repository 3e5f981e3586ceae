// The playlist dialog driven as a user drives it: the sort menu's orders, "Save Playlist As..."
// under the next free "Playlist #n" name with the file checked on the device, "Remove All" kept
// by No and done by Yes, and Done letting go of the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <fstream>
#include <iterator>

#include "dialog_script.h"
#include "gwes/dialogs/message_box.h"
#include "playlist.h"
#include "playlist_dialogs.h"
#include "playlist_list_window.h"
#include "playlist_view_sink.h"
#include "reader_device.h"
#include "settingsui/filedialogs/dialog_templates.h"

namespace zb::testing {
namespace {

constexpr UINT kByFilename = 40054, kReverse = 40056, kRemoveAll = 40022, kSaveAs = 62536;

class PlaylistDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPlaylistViewSink(nullptr);
    UsePlaylistWindowViews();
    CreateDirectoryW(u"\\Lists", nullptr);
    wcscpy(GetSettings()->playlistLocation, u"\\Lists");
    wcscpy(GetSettings()->playlistDefExt, u"m3u");
    for (const char16_t* path : {u"\\Music\\c.mp3", u"\\Music\\a.mp3", u"\\Music\\b.mp3"})
      playlist_.InsertItem(path, -1, nullptr, -2);
  }
  void TearDown() override {
    wm::ClearMessageBoxScript();
    playlist_.SetFileName(nullptr);
  }
  std::vector<std::u16string> Paths() {
    std::vector<std::u16string> paths;
    for (int i = 0; i < playlist_.GetCount(); ++i) paths.push_back(playlist_.GetItemPath(i));
    return paths;
  }
  std::string Read(std::u16string_view path) {
    std::ifstream in(device_.Host(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static HWND Dialog() { return DialogScript::Page(u"Playlist"); }

  ReaderDevice device_;
  CPlaylist playlist_{nullptr};
  DialogScript script_;
};

TEST_F(PlaylistDialogTest, SortsSavesUnderTheNextFreeNameClearsOnYesAndLetsGoWhenDone) {
  device_.Write(u"\\Lists\\Playlist.m3u", "#EXTM3U\r\n");
  device_.Write(u"\\Lists\\Playlist #2.m3u", "#EXTM3U\r\n");
  // Saving waits a while for the updaters, dispatching what comes: steps come by timer.
  script_.Paced();
  HWND list = nullptr;
  std::vector<std::u16string> sorted, reversed;
  std::u16string proposed;
  std::string saved;
  const INT_PTR result = script_.Run(
      {[&] {
         HWND d = Dialog();
         ASSERT_NE(d, nullptr);
         list = GetDlgItem(d, PLAYLIST_LIST_ID);
         DialogScript::Command(d, kByFilename);
         sorted = Paths();
         DialogScript::Command(d, kReverse);
         reversed = Paths();
         // The save dialog is a dialog of its own: the command goes by the queue.
         PostMessageW(d, WM_COMMAND, kSaveAs, 0);
       },
       [&] {
         HWND save = DialogScript::Page(u"Save Playlist");
         ASSERT_NE(save, nullptr) << "the save dialog is up";
         WCHAR name[MAX_PATH] = {};
         GetDlgItemTextW(save, IDC_FD_NAME, name, MAX_PATH);
         proposed = name;
         DialogScript::Command(save, IDOK);
       },
       [&] {
         saved = Read(u"\\Lists\\Playlist #3.m3u");
         wm::ScriptMessageBox(u"Zonbrel", IDNO);
         DialogScript::Command(Dialog(), kRemoveAll);
         EXPECT_EQ(playlist_.GetCount(), 3) << "No keeps the list";
         wm::ScriptMessageBox(u"Zonbrel", IDYES);
         DialogScript::Command(Dialog(), kRemoveAll);
         EXPECT_EQ(playlist_.GetCount(), 0) << "Yes clears it";
         DialogScript::Command(Dialog(), IDOK);
       }},
      [&] { return ShowPlaylistDialog(script_.owner(), &playlist_); });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(sorted, (std::vector<std::u16string>{u"\\Music\\a.mp3", u"\\Music\\b.mp3", u"\\Music\\c.mp3"}));
  EXPECT_EQ(reversed, (std::vector<std::u16string>{u"\\Music\\c.mp3", u"\\Music\\b.mp3", u"\\Music\\a.mp3"}));
  EXPECT_NE(proposed.find(u"Playlist #3"), std::u16string::npos) << "proposed: " << std::string(proposed.begin(), proposed.end());
  EXPECT_EQ(playlist_.GetFileName(), u"\\Lists\\Playlist #3.m3u") << "the list takes the name it was saved under";
  const size_t c = saved.find("c.mp3"), b = saved.find("b.mp3"), a = saved.find("a.mp3");
  EXPECT_TRUE(c != std::string::npos && c < b && b < a && a != std::string::npos) << "saved as shown:\n" << saved;
  EXPECT_EQ(Read(u"\\Lists\\Playlist.m3u"), "#EXTM3U\r\n") << "the files already there are left alone";
  EXPECT_EQ(Read(u"\\Lists\\Playlist #2.m3u"), "#EXTM3U\r\n");
  const std::vector<HWND> views = playlist_.GetViews();
  EXPECT_EQ(std::find(views.begin(), views.end(), list), views.end()) << "the dialog's list is no view any more";
}

// A name typed without its extension is written with it: a file of that written name is asked
// about (No keeps it, Yes replaces it), and a folder of that name is said to be in the way;
// neither is passed over in silence.
TEST_F(PlaylistDialogTest, SaveAsOverAnotherFileAsksAndOverAFolderSaysWhy) {
  device_.Write(u"\\Lists\\Mix.m3u", "precious\r\n");
  CreateDirectoryW(u"\\Lists\\Taken.m3u", nullptr);
  script_.Paced();
  wm::ClearShownMessageBoxes();
  std::string afterNo, afterYes;
  // Save Playlist As with this name typed, the answer to the box it brings scripted.
  auto saveAs = [&](const char16_t* name, int answer) {
    return std::vector<DialogStep>{
        [&] { PostMessageW(Dialog(), WM_COMMAND, kSaveAs, 0); },
        [name, answer] {
          HWND save = DialogScript::Page(u"Save Playlist");
          ASSERT_NE(save, nullptr) << "the save dialog is up";
          SetDlgItemTextW(save, IDC_FD_NAME, name);
          wm::ScriptMessageBox(u"Zonbrel", answer);
          DialogScript::Command(save, IDOK);
        }};
  };
  std::vector<DialogStep> steps;
  for (auto& step : saveAs(u"Mix", IDNO)) steps.push_back(step);
  steps.push_back([&] { afterNo = Read(u"\\Lists\\Mix.m3u"); });
  for (auto& step : saveAs(u"Mix", IDYES)) steps.push_back(step);
  steps.push_back([&] { afterYes = Read(u"\\Lists\\Mix.m3u"); });
  for (auto& step : saveAs(u"Taken", IDOK)) steps.push_back(step);
  steps.push_back([&] { DialogScript::Command(Dialog(), IDOK); });
  script_.Run(steps, [&] { return ShowPlaylistDialog(script_.owner(), &playlist_); });

  EXPECT_EQ(afterNo, "precious\r\n") << "No keeps the file";
  EXPECT_NE(afterYes.find("a.mp3"), std::string::npos) << "Yes replaces it:\n" << afterYes;
  std::vector<std::u16string> said;
  for (const wm::ShownMessageBox& shown : wm::ShownMessageBoxes()) said.push_back(shown.text);
  EXPECT_EQ(said, (std::vector<std::u16string>{u"'\\Lists\\Mix.m3u' already exists. Replace it?",
                                               u"'\\Lists\\Mix.m3u' already exists. Replace it?",
                                               u"'\\Lists\\Taken.m3u' could not be saved: a folder has that name."}));
  DWORD attributes = GetFileAttributesW(u"\\Lists\\Taken.m3u");
  EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) << "the folder stays";
}

}  // namespace
}  // namespace zb::testing
