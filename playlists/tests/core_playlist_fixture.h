// Test support for the playlist as the player runs it: a real core on the stand-in main window
// over a fresh product device, its Local Content lists scanning the device for saved playlists,
// the list window in a visible window where the stylus reaches it, and the program's own dialogs
// answered from inside their loops (dialog_script.h).
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/player/open_library.h"
#include "core/player/player_core.h"
#include "core/settings/settings.h"
#include "dialog_script.h"
#include "gwes/input/input.h"
#include "gwes/menus/menu_popup.h"
#include "gwes/dialogs/message_box.h"
#include "local_content.h"
#include "main_window_stand_in.h"
#include "playlist.h"
#include "playlist_dialogs.h"
#include "playlist_list_window.h"
#include "playlist_view_sink.h"
#include "product_device.h"
#include "testing/env_scope.h"

namespace zb::testing {

class CorePlaylistTest : public ::testing::Test {
 protected:
  // A device of another kind has its profile before any window is made: a profile written later
  // starts a new device generation, to which the windows already made no longer belong.
  explicit CorePlaylistTest(const std::string& profile = "") : device_(profile) {}
  void SetUp() override {
    SetPlaylistViewSink(nullptr);
    UsePlaylistWindowViews();
    INITCOMMONCONTROLSEX init{sizeof init, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&init);
    CreateDirectoryW(u"\\Music", nullptr);
    CreateDirectoryW(u"\\Lists", nullptr);
    for (const char16_t* song : {u"\\Music\\a.mp3", u"\\Music\\b.mp3", u"\\Music\\c.mp3"}) WriteDeviceFile(song, "song");
    wcscpy(GetSettings()->playlistLocation, u"\\Lists");
    wcscpy(GetSettings()->playlistDefExt, u"m3u");
    GetSettings()->minimumSizeAudioFile = 0;  // the test's songs are tiny
    core_ = std::make_unique<CPlayerCore>(GetModuleHandleW(nullptr), window_.Handle(), nullptr);
    // The library and the playlist's state: a first start shows the Local Content list, whose
    // scan runs from here on; these tests begin with a list of their own.
    OpenLibrary(core_.get());
    Playlist().SetFileName(nullptr);
    Playlist().Clear();
    for (const char16_t* song : {u"\\Music\\a.mp3", u"\\Music\\b.mp3", u"\\Music\\c.mp3"})
      Playlist().InsertItem(song, -1, nullptr, -2);
  }
  void TearDown() override {
    wm::ClearMessageBoxScript();
    wm::ClearPopupMenuScript();
    if (window_list_) Playlist().RemoveView(window_list_);
    if (parent_) DestroyWindow(parent_);
    Playlist().SetFileName(nullptr);
    core_.reset();
    DestroySettings();
  }

  CPlaylist& Playlist() { return *core_->GetPlaylist(); }
  std::vector<std::u16string> Paths() {
    std::vector<std::u16string> paths;
    for (int i = 0; i < Playlist().GetCount(); ++i) paths.push_back(Playlist().GetItemPath(i));
    return paths;
  }
  static bool Exists(const WCHAR* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

  // Runs this thread's messages until `done` holds or about 20 s went by.
  static bool PumpUntil(const std::function<bool()>& done) {
    for (int round = 0; round < 2000; ++round) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      if (done()) return true;
      Sleep(10);
    }
    return done();
  }
  // Until the scan of the device lists exactly these saved playlists, by name.
  static bool WaitForSaved(const std::vector<std::u16string>& names) {
    return PumpUntil([&] { return ListSavedPlaylists().names == names; });
  }

  // The core's playlist in a list window of a visible window, as the main window shows it.
  void ShowList() {
    WNDCLASSW cls{};
    cls.lpfnWndProc = DefWindowProcW;
    cls.lpszClassName = u"CorePlaylistTestParent";
    RegisterClassW(&cls);
    // In the work area, as the main window lies: the shell's navigation bar, which comes up over
    // the top strip once a full-screen dialog has been shown, never covers a row.
    RECT work{0, 0, 240, 320};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    parent_ = CreateWindowExW(0, u"CorePlaylistTestParent", u"", WS_POPUP | WS_VISIBLE, work.left, work.top, 240,
                              std::min<LONG>(320, work.bottom - work.top), nullptr, nullptr, nullptr, nullptr);
    window_list_ = CreatePlaylistListWindow(parent_, RECT{0, 0, 240, 200}, &Playlist(), FALSE);
    ASSERT_NE(window_list_, nullptr);
    Playlist().AddView(window_list_);
    list_ = GetDlgItem(window_list_, PLAYLIST_LISTVIEW_ID);
    ASSERT_NE(list_, nullptr);
  }
  std::vector<int> SelectedRows() const {
    std::vector<int> rows;
    for (int row = -1; (row = static_cast<int>(SendMessageW(list_, LVM_GETNEXTITEM, row, LVNI_SELECTED))) >= 0;)
      rows.push_back(row);
    return rows;
  }
  // Holds the stylus on the row until the hold menu has been answered with `command` (0 lets it
  // go), then lifts it; a dialog the command opens runs meanwhile. The menu as it was shown.
  wm::ShownPopupMenu HoldRow(int row, UINT command) {
    RECT r{LVIR_BOUNDS, 0, 0, 0};
    SendMessageW(list_, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r));
    // Each hold presses away from the last one's spot, which a press soon after its lift would
    // otherwise turn into a double tap (the row played instead of held).
    far_side_ = !far_side_;
    POINT at{r.left + (r.right - r.left) * (far_side_ ? 3 : 1) / 4, (r.top + r.bottom) / 2};
    ClientToScreen(list_, &at);
    wm::ClearShownPopupMenus();
    wm::ScriptPopupMenu(command);
    zb::input::Deliver({zb::input::Kind::StylusDown, at.x, at.y});
    const bool shown = PumpUntil([] { return !wm::ShownPopupMenus().empty(); });
    zb::input::Deliver({zb::input::Kind::StylusUp, at.x, at.y});
    PumpUntil([] { return true; });
    EXPECT_TRUE(shown) << "holding row " << row << " opened no menu";
    return shown ? wm::ShownPopupMenus().front() : wm::ShownPopupMenu{};
  }

  EnvScope audio_{"ZONBREL_AUDIO", "null"};
  ProductDevice device_;
  StandInWindow window_;
  std::unique_ptr<CPlayerCore> core_;
  DialogScript script_;
  HWND parent_ = nullptr;
  HWND window_list_ = nullptr;
  HWND list_ = nullptr;
  bool far_side_ = false;
};

}  // namespace zb::testing
