// Test support for gen_omnia's plug-ins through the real player core: a fresh device whose card
// holds MP3 files tagged by lame, scanned into the media library by zblibrary, a core on the
// stand-in main window, and one plug-in's record started on the core's callback as the player
// starts it. The menu helpers drive the core's menu offers the way the player's menus do.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/interface/player_events.h"
#include "gwes/dialogs/message_box.h"
#include "core/interface/player_messages.h"
#include "core/player/open_library.h"
#include "core/player/player_core.h"
#include "core/settings/settings.h"
#include "main_window_stand_in.h"
#include "playlist.h"
#include "plugins/gen/gen_plugin.h"
#include "product_device.h"
#include "testing/env_scope.h"

extern "C" int PlayerCallback(UINT id, void* in, UINT inSize, void* out, UINT outSize);

namespace zb::testing {

struct TaggedTrack {
  std::string file;    // on the card
  std::string title, artist, genre;
};

inline std::string Shell(const std::string& command, int* status = nullptr) {
  std::string out;
  if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    const int code = pclose(pipe);
    if (status) *status = WIFEXITED(code) ? WEXITSTATUS(code) : -1;
  }
  return out;
}

// A short tone as MP3 with ID3v2 tags, encoded by lame into the card folder.
inline bool EncodeTrack(const std::filesystem::path& card, const TaggedTrack& t) {
  const std::filesystem::path wav = card / "tone.wav";
  if (!std::filesystem::exists(wav)) Shell("sox -n -r 8000 -c 1 -b 16 '" + wav.string() + "' synth 0.4 sine 440");
  std::string command = "lame --quiet -b 32 --id3v2-only --tt '" + t.title + "' --ta '" + t.artist + "' --tl 'Album'";
  if (!t.genre.empty()) command += " --tg '" + t.genre + "'";
  int status = 0;
  Shell(command + " '" + wav.string() + "' '" + (card / t.file).string() + "'", &status);
  return status == 0;
}

inline std::u16string CardPath(const std::string& file) {
  std::u16string path = u"\\Storage Card\\";
  for (char c : file) path += static_cast<char16_t>(c);
  return path;
}

// Screen settings for the device of the next fixture made, for tests that show a screen of
// another size: set by a base class constructed before GenCoreTest, taken by its device.
inline std::string& NextDeviceScreen() {
  static std::string screen;
  return screen;
}
inline std::string TakeDeviceScreen() {
  std::string screen;
  screen.swap(NextDeviceScreen());
  return screen;
}

class GenCoreTest : public ::testing::Test {
 protected:
  // Encodes the tracks, scans them into the library and starts the core with plug-in `index`.
  void StartWith(int index, const std::vector<TaggedTrack>& tracks) {
    for (const TaggedTrack& t : tracks) ASSERT_TRUE(EncodeTrack(device_.card(), t)) << "lame could not encode " << t.file;
    std::filesystem::remove(device_.card() / "tone.wav");
    if (!tracks.empty()) {
      // The tones are far smaller than the files the library lists by default.
      HKEY key = nullptr;
      RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Kestrane\\Zonbrel\\2.0", 0, nullptr, 0, 0, nullptr, &key, nullptr);
      const DWORD any = 0;
      RegSetValueExW(key, u"minimumSizeAudioFile", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&any), sizeof any);
      RegCloseKey(key);
      int status = 0;
      const std::string out = Library("scan", &status);
      ASSERT_EQ(status, 0) << out;
    }
    StartCore(index);
  }
  void StartCore(int index) {
    GetSettings()->minimumSizeAudioFile = 0;
    core_ = std::make_unique<CPlayerCore>(GetModuleHandleW(nullptr), window_.Handle(), nullptr);
    // The library does not open on this fixture's device: the player's box saying so is answered,
    // as nobody sits before it.
    zb::wm::ScriptMessageBox(u"Library", IDOK);
    OpenLibrary(core_.get());
    record_ = &GenRecordAt(index);
    record_->hostCallback = PlayerCallback;
    record_->hDllInstance = GetModuleHandleW(nullptr);
    record_->hwndParent = window_.Handle();
    record_->Init();
    index_ = index;
  }
  void StopCore() {
    if (record_) record_->Quit();
    record_ = nullptr;
    core_.reset();
    DestroySettings();
  }
  void TearDown() override { StopCore(); }

  // zblibrary run on the test's device (the core must not hold the library then).
  std::string Library(const std::string& arguments, int* status = nullptr) {
    return Shell(std::string(ZBLIBRARY_PATH) + " " + arguments, status);
  }

  // A list made by hand is the user's own: the Local Content binding that the core's start made
  // goes first, as the duplicator would drop it at the first edit.
  void AddToPlaylist(const std::vector<std::string>& files) {
    core_->SetPlaylistFileName(nullptr);
    for (const std::string& f : files) core_->InsertItem(-1, CardPath(f).c_str());
  }

  // The playlist as the player makes its Local Content list: bound to the Local Content key, it
  // fills from the scan's list, whose updater runs on this thread's messages. Waits (bounded)
  // until it holds exactly `files`, in that order; true when it does.
  bool BindLocalContent(const std::vector<std::string>& files) {
    core_->SetPlaylistFileName(u"-");
    std::vector<std::u16string> expected;
    for (const std::string& f : files) expected.push_back(CardPath(f));
    for (int round = 0; round < 3000; ++round) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      if (PlaylistPaths() == expected) return true;
      Sleep(10);
    }
    return false;
  }
  std::vector<std::u16string> PlaylistPaths() {
    std::vector<std::u16string> paths;
    CPlaylist* playlist = core_->GetPlaylist();
    for (int i = 0; i < playlist->GetCount(); ++i) paths.push_back(playlist->GetItemPath(i));
    return paths;
  }

  // The player's menu of `kind` for playlist row `row`, built as the player builds it.
  HMENU BuildMenu(int kind, int row) {
    HMENU menu = CreatePopupMenu();
    core_->RunMenuHooks(menu, kind, 0, row);
    return menu;
  }
  // The command chosen in that menu; the id the hooks leave (0 when one took it).
  int Choose(HMENU menu, int kind, int command) { return core_->RunMenuHooks(menu, kind, 1, command); }

  static std::u16string MenuText(HMENU menu, int position) {
    WCHAR text[128] = {};
    GetMenuStringW(menu, static_cast<UINT>(position), text, 128, MF_BYPOSITION);
    return text;
  }

  EnvScope audio_{"ZONBREL_AUDIO", "null"};
  ProductDevice device_{TakeDeviceScreen()};
  StandInWindow window_;
  std::unique_ptr<CPlayerCore> core_;
  GenModule* record_ = nullptr;
  int index_ = -1;
};

}  // namespace zb::testing
