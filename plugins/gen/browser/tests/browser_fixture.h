// Test support for the Local Content browser: a test device whose card holds MP3 files made by
// lame with full tags (albums, album artists, genres, years), scanned into the library; the real
// core on a stand-in main window that carries the command message to the core as the player's
// main window does; and the browse window run modally with a script of steps that a timer plays
// into it, each step reading the list as the user sees it.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/interface/player_messages.h"
#include "core/window/control_message.h"
#include "plugins/gen/browser/browse_list.h"
#include "plugins/gen/browser/browse_window.h"
#include "plugins/gen/browser/browser_module.h"
#include "plugins/gen/browser/browser_navigation.h"
#include "plugins/gen/browser/browser_state.h"
#include "plugins/gen/player_window.h"
#include "plugins/gen/plugin_settings.h"
#include "plugins/gen/testing/gen_core_fixture.h"
#include "playlist.h"

namespace zb::testing {

struct Song {
  std::string file, title, artist, album, albumArtist, genre, year;
  int track = 1;
};

// The library of most tests: two albums of one artist's, a compilation, and a genre that holds
// a single artist.
inline const std::vector<Song>& LibrarySongs() {
  static const std::vector<Song> songs = {
      {"help.mp3", "Help", "The Beatles", "Help", "The Beatles", "Rock", "1965", 1},
      {"yesterday.mp3", "Yesterday", "The Beatles", "Help", "The Beatles", "Rock", "1965", 2},
      {"abbey.mp3", "Come Together", "The Beatles", "Abbey Road", "The Beatles", "Rock", "1969", 1},
      {"tide.mp3", "Tide", "Ocean Band", "Waves", "Ocean Band", "Ambient", "2001", 1},
      {"rain.mp3", "Rain", "Other", "Hits", "Various Artists", "Pop", "2010", 1},
      {"sun.mp3", "Sun", "Ocean Band", "Hits", "Various Artists", "Pop", "2010", 2},
  };
  return songs;
}

// `cover`: a picture on the card, embedded as the front cover.
inline bool EncodeSong(const std::filesystem::path& card, const Song& s, const std::string& cover = "") {
  const std::filesystem::path wav = card / "tone.wav";
  if (!std::filesystem::exists(wav)) Shell("sox -n -r 8000 -c 1 -b 16 '" + wav.string() + "' synth 0.4 sine 440");
  std::string command = "lame --quiet -b 32 --id3v2-only --tt '" + s.title + "' --ta '" + s.artist + "' --tl '" +
                        s.album + "' --ty '" + s.year + "' --tn " + std::to_string(s.track) + " --tg '" + s.genre +
                        "' --tv 'TPE2=" + s.albumArtist + "' --tv 'TORY=" + s.year + "'";
  if (!cover.empty()) command += " --ti '" + (card / cover).string() + "'";
  int status = 0;
  Shell(command + " '" + wav.string() + "' '" + (card / s.file).string() + "'", &status);
  return status == 0;
}

// The main window's command message carried to the core, as the player's main window does.
inline WNDPROC& StandInProcedure() {
  static WNDPROC procedure = nullptr;
  return procedure;
}
inline std::vector<std::pair<WPARAM, LPARAM>>& CommandsSeen() {
  static std::vector<std::pair<WPARAM, LPARAM>> seen;
  return seen;
}
// The start entries of the lists the browser handed to the player to play.
inline std::vector<DWORD>& PlayStartsSeen() {
  static std::vector<DWORD> seen;
  return seen;
}
inline int RecordingPlayerCallback(UINT id, void* in, UINT inSize, void* out, UINT outSize) {
  if (id == PLAYER_MSG_PLAY_MEDIA_LIST && out && outSize == sizeof(DWORD))
    PlayStartsSeen().push_back(*static_cast<DWORD*>(out));
  return PlayerCallback(id, in, inSize, out, outSize);
}
inline LRESULT CALLBACK PlayerMainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ZB_COMMAND) {
    CommandsSeen().push_back({wParam, lParam});
    return DispatchCommand(window, wParam, lParam);
  }
  return CallWindowProcW(StandInProcedure(), window, message, wParam, lParam);
}

class BrowserTest : public GenCoreTest {
 protected:
  // Encodes and scans `songs`, then starts the core with the browser; `categories` are added to
  // the player's library first (images, videos).
  void StartBrowserWith(const std::vector<Song>& songs, std::vector<GUID> categories = {}) {
    for (const Song& s : songs)
      ASSERT_TRUE(EncodeSong(device_.card(), s, covers_[s.file])) << "lame could not encode " << s.file;
    std::filesystem::remove(device_.card() / "tone.wav");
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Kestrane\\Zonbrel\\2.0", 0, nullptr, 0, 0, nullptr, &key, nullptr);
    const DWORD any = 0;
    RegSetValueExW(key, u"minimumSizeAudioFile", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&any), sizeof any);
    RegCloseKey(key);
    if (!songs.empty()) {
      int status = 0;
      const std::string out = Library("scan", &status);
      ASSERT_EQ(status, 0) << out;
    }
    GetSettings()->minimumSizeAudioFile = 0;
    core_ = std::make_unique<CPlayerCore>(GetModuleHandleW(nullptr), window_.Handle(), nullptr);
    OpenLibrary(core_.get());
    for (GUID& category : categories) PlayerCallback(PLAYER_MSG_ADD_CATEGORY, &category, sizeof category, nullptr, 0);
    StandInProcedure() = reinterpret_cast<WNDPROC>(
        SetWindowLongW(window_.Handle(), GWL_WNDPROC, reinterpret_cast<LONG_PTR>(PlayerMainWindowProc)));
    CommandsSeen().clear();
    PlayStartsSeen().clear();
    // The browser calls the search and podcast plug-ins inside the library; they reach the
    // player through their own records, as the player fills them.
    for (int other : {kPodcastPlugin, kSearchPlugin}) {
      GenRecordAt(other).hostCallback = PlayerCallback;
      GenRecordAt(other).hDllInstance = GetModuleHandleW(nullptr);
      GenRecordAt(other).hwndParent = window_.Handle();
    }
    record_ = &GenRecordAt(kBrowserPlugin);
    record_->hostCallback = RecordingPlayerCallback;
    record_->hDllInstance = GetModuleHandleW(nullptr);
    record_->hwndParent = window_.Handle();
    record_->Init();
    index_ = kBrowserPlugin;
    // The browse window needs an entry for its context item.
    if (!songs.empty()) core_->InsertItem(-1, CardPath(songs.front().file).c_str());
  }

  void TearDown() override {
    GenCoreTest::TearDown();
    for (int other : {kPodcastPlugin, kSearchPlugin}) GenRecordAt(other).hostCallback = nullptr;
  }

  // Runs the browse window modally; each step runs once the previous one is done and the list is
  // filled. The window is closed after the last step when a step has not closed it. The result
  // of the window.
  INT_PTR RunBrowser(std::vector<std::function<void(HWND)>> steps) {
    static std::vector<std::function<void(HWND)>>* script = nullptr;
    static size_t next = 0;
    static int ticks = 0;
    static bool inStep = false;  // a step that pumps messages sees this timer again
    script = &steps;
    next = 0;
    ticks = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
      HWND dialog = Browser().dialog;
      if (!dialog || inStep || ++ticks > 3000) return;
      if (Navigation().loading < 2 || Navigation().depth < 0) return;
      if (next < script->size()) {
        inStep = true;
        (*script)[next++](dialog);
        inStep = false;
      } else if (Browser().dialog) {
        EndDialog(dialog, IDCANCEL);
      }
    });
    const INT_PTR result = ShowBrowser(window_.Handle());
    KillTimer(nullptr, timer);
    EXPECT_EQ(next, steps.size()) << "every step ran";
    return result;
  }

  // The rows as the user reads them: special rows by their drawn names.
  static std::vector<std::u16string> Rows() {
    std::vector<std::u16string> rows;
    for (int row = 0; row < RowCount(); ++row) {
      std::u16string text = RowText(row);
      if (text.empty()) {
        const LPARAM mark = RowMark(row);
        text = mark == kMarkShuffle ? u"Shuffle All" : mark == kMarkAll || mark == kMarkSingle ? u"All" : u"Unknown";
      }
      rows.push_back(text);
    }
    return rows;
  }
  static std::u16string Title(HWND dialog) {
    WCHAR text[128] = {};
    GetWindowTextW(dialog, text, 128);
    return text;
  }
  static void Act(HWND dialog, int row, int action) {
    SelectRow(row);
    SendMessageW(dialog, kNavigateMessage, 0, action);
  }
  static void Open(HWND dialog, int row) { Act(dialog, row, kActionOpen); }
  static void Open(HWND dialog, const std::u16string& text) {
    const int row = FindRow(text);
    ASSERT_GE(row, 0) << "no row " << std::string(text.begin(), text.end());
    Open(dialog, row);
  }
  static void Back(HWND dialog) { SendMessageW(dialog, WM_COMMAND, kCommandBack, 0); }

  std::vector<std::u16string> PlaylistPaths() {
    std::vector<std::u16string> paths;
    for (int i = 0; i < core_->GetPlaylist()->GetCount(); ++i) paths.push_back(core_->GetPlaylist()->GetItemPath(i));
    return paths;
  }

  // Song file to the picture on the card that StartBrowserWith embeds as its cover.
  std::map<std::string, std::string> covers_;
};

inline std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }
inline std::string Joined(const std::vector<std::u16string>& rows) {
  std::string out;
  for (const auto& r : rows) out += (out.empty() ? "" : "|") + Narrow(r);
  return out;
}

}  // namespace zb::testing
