// The player's side of the skin host: the skin state and the element commands reach the player
// core, its settings and the main window through here. Transport goes through the command
// target, so the window's tables and the skin's drive the player the same way.
#include "core/window/skin_host_link.h"

#include <oleauto.h>

#include <algorithm>

#include "core/interface/dsp_module.h"
#include "core/player/favorites_entry.h"
#include "core/player/player_core.h"
#include "core/player/playlist_skin.h"
#include "playlist.h"
#include "core/settings/settings.h"
#include "core/window/command_target.h"
#include "core/window/control_message.h"
#include "core/transport/open_filter.h"
#include "core/transport/transport_neighbours.h"
#include "core/window/main_window_messages.h"
#include "core/window/main_window_neighbours.h"
#include "core/window/main_window_protocol.h"
#include "core/window/main_window_state.h"
#include "core/window/trusted_buffers.h"
#include "library/items/mediaitem.h"
#include "settingsui/options/options_sheet.h"
#include "skin/script/skin_package.h"

namespace {

// Message numbers used by RunMenuCommand: kMinimise is posted to the main window for id 3, and
// kClearPlaylist goes to the core's HandleMessage for id 40.
constexpr UINT kMinimise = 1236;
constexpr UINT kClearPlaylist = 4149;
// The control commands that RunMenuCommand sends for ids 22 and 23, in that order.
constexpr int kScreenOff = 10, kDisplayCommand = 17;

// Maps a skin setting to the DWORD field of the settings that holds it. Any setting not listed
// gives nullptr, so GetSetting answers 0 for it and SetSetting does nothing.
DWORD* SettingField(CSettings* s, SkinSetting which) {
  switch (which) {
    case SKIN_SETTING_SHOWING_ELAPSED: return &s->showingElapsed;
    case SKIN_SETTING_USE_GDI_FONT: return &s->useGDIFont;
    case SKIN_SETTING_PREAMP_ENABLED: return &s->preampEnabled;
    case SKIN_SETTING_AUTOLOAD_EQ: return &s->autoLoadEqEnabled;
    case SKIN_SETTING_PREAMP_VALUE: return &s->preampValue2;
    case SKIN_SETTING_DSP_ENABLED: return &s->DSPEnabled;
    case SKIN_SETTING_TASKBAR: return &s->taskbar;
    case SKIN_SETTING_AUTO_RESUME: return &s->autoResume;
    case SKIN_SETTING_AUTO_RESUME_PLAYLISTS: return &s->autoResumePlaylists;
    case SKIN_SETTING_MANUAL_ADVANCE: return &s->manualPlaylistAdvance;
    case SKIN_SETTING_GAPLESS: return &s->gaplessPlayback;
    default: return nullptr;
  }
}

// The player's single ISkinHost. Transport, volume, shuffle, repeat and equaliser calls go through
// the command target. Calls that need the core look it up each time and give an empty or neutral
// answer while there is none.
class CCoreSkinHost final : public ISkinHost {
 public:
  BOOL IsPlaying() override { return Target()->IsPlaying(); }
  int IsPaused() override { return Target()->IsPaused(); }
  int IsSeekable() override { return Target()->IsSeekable(); }
  int CanPause() override { return Target()->CanPause(); }
  void Play() override { Target()->Play(); }
  void TogglePause() override { Target()->TogglePause(); }
  void Stop() override { Target()->Stop(TRUE); }
  void PreviousItem() override { Target()->PreviousItem(); }
  void NextItem() override { Target()->NextItem(); }
  void SeekRelative(int deltaMs) override { Target()->SeekRelative(deltaMs); }
  // Goes straight to the core rather than through the command target, so nothing happens while
  // there is no core.
  void SeekTo(int value, int scale) override {
    if (CPlayerCore* core = PeekPlayerCore()) core->SeekTo(value, scale);
  }
  int GetVolume() override { return Target()->GetVolume(); }
  void SetVolume(int volume) override { Target()->SetVolume(volume); }
  // The sum is clamped to 0..255: volume 250 with delta +10 becomes 255, and volume 5 with delta
  // -10 becomes 0.
  void ChangeVolume(int delta) override { Target()->SetVolume(std::clamp(Target()->GetVolume() + delta, 0, 255)); }
  BOOL IsMuted() override { return Target()->IsMuted(); }
  void SetMute(BOOL muted) override { Target()->SetMute(muted); }
  BOOL GetShuffle() override { return Target()->GetShuffle(); }
  void SetShuffle(BOOL on) override { Target()->SetShuffle(on); }
  BOOL GetRepeat() override { return Target()->GetRepeat(); }
  void SetRepeat(BOOL on) override { Target()->SetRepeat(on); }
  // The entry the main view stands for: none of the list while a song it does not hold plays.
  int GetCurrentIndex() override {
    CPlayerCore* core = PeekPlayerCore();
    // Without a core, the command target's own index is the answer.
    return core ? NowPlayingIndex(core) : Target()->GetCurrentIndex();
  }
  int GetItemCount() override { return Target()->GetItemCount(); }

  // The field is read as a DWORD and cast to int. The answer is 0 when there are no settings or
  // the setting is not mapped.
  int GetSetting(SkinSetting which) override {
    CSettings* settings = GetSettings();
    DWORD* field = settings ? SettingField(settings, which) : nullptr;
    return field ? static_cast<int>(*field) : 0;
  }
  void SetSetting(SkinSetting which, int value) override {
    CSettings* settings = GetSettings();
    if (!settings) return;
    // DSP enabled is set through SetDSPEnabled. Every other mapped setting is written straight
    // into its field.
    if (which == SKIN_SETTING_DSP_ENABLED) {
      settings->SetDSPEnabled(value);
      return;
    }
    if (DWORD* field = SettingField(settings, which)) *field = static_cast<DWORD>(value);
  }
  int GetEqValue(int code) override { return Target()->GetEqValue(code); }
  void SetEqValue(int code, int value) override { Target()->SetEqValue(code, value); }
  std::u16string GetEqName() override {
    CSettings* settings = GetSettings();
    return settings ? std::u16string(settings->eqName) : std::u16string();
  }
  std::u16string GetDspName(SkinDspState* state) override {
    *state = SKIN_DSP_NONE;
    // The state is set to none before the lookup, so the caller gets a defined state even without
    // a core or a current DSP module. A module without a description gives an empty name but still
    // reports its enabled state.
    CPlayerCore* core = PeekPlayerCore();
    DWORD enabled = 0;
    DSPModule* module = core ? core->GetCurrentDSP(&enabled) : nullptr;
    if (!module) return {};
    *state = enabled ? SKIN_DSP_ENABLED : SKIN_DSP_DISABLED;
    return module->description ? module->description : u"";
  }

  void RunWindowCommand(int command) override {
    HWND window = Window();
    // Key-down and key-up are both sent synchronously, so the command has been handled as a full
    // press by the time this returns.
    SendMessageW(window, WM_ZB_CONTROL, static_cast<WPARAM>(command), CONTROL_KEY_DOWN);
    SendMessageW(window, WM_ZB_CONTROL, static_cast<WPARAM>(command), CONTROL_KEY_UP);
  }
  int RunNamedCommand(LPCWSTR name, UINT message) override {
    CPlayerCore* core = PeekPlayerCore();
    // Answers 0 when there is no core.
    return core ? core->RunCommandByName(name, static_cast<int>(message)) : 0;
  }
  void UpdateVisMode(int mode) override {
    if (CPlayerCore* core = PeekPlayerCore()) core->UpdateVisMode(mode);
  }
  void OpenPlaylistDialog() override { TogglePlaylistDialog(Window()); }
  void ScrollPlaylist(int absolute, int amount, int count) override {
    if (CPlayerCore* core = PeekPlayerCore()) core->ScrollPlaylist(absolute, amount, count);
  }
  // The large view is on while a visualisation module is loaded in place of the playlist
  // (message 1333).
  BOOL IsLargeView() override { return MainWindow().lastVisWParam != 0; }
  void RepaintCurrentPlaylistRow() override {
    CPlayerCore* core = PeekPlayerCore();
    CPlaylist* playlist = core ? core->GetPlaylist() : nullptr;
    // The index is -1 when there is no core, no playlist or no current entry. Only a real index is
    // notified, and it is passed as both wParam and lParam.
    const int current = playlist ? playlist->GetCurrentIndex() : -1;
    if (current >= 0) playlist->Notify(PLM_ITEMINFO, static_cast<WPARAM>(current), current);
  }
  std::u16string ShowOpenDialog(int mode) override { return ShowOpenFileDialog(mode, Window()); }
  void EnqueuePath(LPCWSTR path, BOOL addOnly) override {
    CPlayerCore* core = PeekPlayerCore();
    if (!core) return;
    // With addOnly the files under the path are added; otherwise the path is enqueued.
    if (addOnly)
      core->AddFilesFromPath(path);
    else
      core->EnqueuePath(path, TRUE);
  }
  IMediaItem* GetPlayingItem() override {
    CPlayerCore* core = PeekPlayerCore();
    // An item is returned only while the core is playing. It carries an added reference that the
    // caller must release; otherwise the answer is null.
    IMediaItem* item = core && core->IsPlaying() ? core->GetCurrentItem() : nullptr;
    if (item) item->AddRef();
    return item;
  }
  void RatePlayingItem(int rating) override {
    CPlayerCore* core = PeekPlayerCore();
    if (!core || !core->IsPlaying()) return;
    const std::u16string path = core->GetCurrentPath();
    // The rating goes to the library item of the path now playing, and the reference obtained for
    // it is released once the rating is set.
    if (IMediaItem* item = core->GetLibraryItemForSource(path.c_str())) {
      item->SetInt(TAG_RATING, rating);
      item->Release();
    }
  }
  BOOL GetPowerStatus(BYTE* line, BYTE* flag, BYTE* percent) override {
    SYSTEM_POWER_STATUS_EX status{};
    // When the status call fails, the answer is FALSE and the three outputs are left untouched.
    if (!GetSystemPowerStatusEx(&status, FALSE)) return FALSE;
    *line = status.ACLineStatus;
    *flag = status.BatteryFlag;
    *percent = status.BatteryLifePercent;
    return TRUE;
  }
  std::u16string FormatClock() override {
    // The buffer starts empty, so a failed format gives an empty string. 32 characters include the
    // terminator.
    WCHAR text[32] = u"";
    GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, nullptr, nullptr, text, 32);
    return text;
  }
  void AnnounceTitle(LPCWSTR title) override {
    HWND window = Window();
    // Sent only from the window's own thread: the core holds its user-interface lock meanwhile.
    if (!window || GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId()) return;
    // Registers the title, terminator included, for the length of the send so that the window's
    // handler accepts the lParam as a pointer. The destructor unregisters it when the method
    // returns.
    CTrustedBuffer trusted(title, wcslen(title) + 1);
    SendMessageW(window, WM_ZB_NEW_TITLE, 0, reinterpret_cast<LPARAM>(title));
  }
  void PlaylistHook(UINT message, WPARAM wParam) override {
    if (CPlayerCore* core = PeekPlayerCore()) PlaylistWindowHook(core, Window(), message, wParam, 0);
  }

  int RunMenuHooks(HMENU menu, int slot, int mode, int value) override {
    CPlayerCore* core = PeekPlayerCore();
    // Without a core, mode 0 answers -1 and any other mode hands back value unchanged.
    if (!core) return mode == 0 ? -1 : value;
    return core->RunMenuHooks(menu, slot, mode, value);
  }
  std::u16string GetBookmarkText(int index, LONG* position) override {
    CPlayerCore* core = PeekPlayerCore();
    return core ? core->GetBookmarkText(index, position) : std::u16string();
  }
  LONG GetResumePosition() override {
    CPlayerCore* core = PeekPlayerCore();
    // -1 means no resume position. Menu id 10001 checks for a value of at least 0 before seeking.
    return core ? core->GetResumePosition() : -1;
  }
  std::u16string GetLocalContentName() override { return u"Local Content"; }
  BOOL IsSmartphone() override { return IsSmartphoneDevice(); }
  void RunMenuCommand(int id) override;

 private:
  static ICommandTarget* Target() { return GetCommandTarget(); }
  // Null while there is no core.
  static HWND Window() {
    CPlayerCore* core = PeekPlayerCore();
    return core ? core->GetMainWindow() : nullptr;
  }
};

// Id ranges are checked before single ids, and nothing happens without a core. The window may
// still be null here.
void CCoreSkinHost::RunMenuCommand(int id) {
  CPlayerCore* core = PeekPlayerCore();
  HWND window = Window();
  if (!core) return;
  // The index is id minus 30: id 33 gives code 6 and id 34 gives code 4.
  static constexpr int kReorderCodes[] = {1, 2, 3, 6, 4, 5, 7, 8};  // ids 30-37
  if (id >= 30 && id <= 37) return core->ReorderPlaylist(kReorderCodes[id - 30]);
  if (id >= 1001 && id <= 1999) {
    LONG position = 0;
    // The bookmark index is id minus 1001, so id 1003 uses bookmark 2. An empty path ends the
    // command.
    const std::u16string path = core->GetBookmarkText(id - 1001, &position);
    if (path.empty()) return;
    // The path is compared without regard to case. It is added or selected only when nothing plays
    // or a different path plays. The seek below runs only for a position above 0.
    if (!core->IsPlaying() || _wcsicmp(path.c_str(), core->GetCurrentPath().c_str()) != 0)
      core->AddPathOrSelect(path.c_str(), TRUE);
    if (position > 0) core->SeekTo(position, 0);
    return;
  }
  // The index is id minus 2001, so id 2005 deletes bookmark 4.
  if (id >= 2001 && id <= 2999) return core->DeleteBookmark(id - 2001);
  switch (id) {
    case 3:
      PostMessageW(window, kMinimise, 0, 0);
      return;
    case 4:
      // Toggles the taskbar flag. The bubble is shown even when there are no settings.
      if (CSettings* settings = GetSettings()) settings->taskbar = !settings->taskbar;
      ShowNotificationBubble(1);
      return;
    case 22:
    case 23: {
      const WPARAM command = id == 22 ? kScreenOff : kDisplayCommand;
      // Sends a quiet key-down and an alt key-up, unlike the plain pair sent by RunWindowCommand.
      SendMessageW(window, WM_ZB_CONTROL, command, CONTROL_KEY_DOWN_QUIET);
      SendMessageW(window, WM_ZB_CONTROL, command, CONTROL_KEY_UP_ALT);
      return;
    }
    case 40:
      core->HandleMessage(kClearPlaylist, nullptr, 0, nullptr, 0);
      return;
    case 99:
      // Posted with wParam 1, so the close runs only after this method has returned.
      PostMessageW(window, WM_CLOSE, 1, 0);
      return;
    case 100:
      return core->AddBookmarkForCurrent();
    case 200:
      return core->ReplaceBookmarkForCurrent();
    case 3000:
      // The wait cursor stays up while PruneBookmarks(TRUE) runs and is cleared afterwards.
      SetCursor(LoadCursorW(nullptr, IDC_WAIT));
      core->PruneBookmarks(TRUE);
      SetCursor(nullptr);
      return;
    case 3001:
      return core->PruneBookmarks(FALSE);
    case 10001:
      // Seeks only when a resume position is known (0 or more).
      if (core->GetResumePosition() >= 0) core->SeekTo(core->GetResumePosition(), 0);
      return;
    case 10002:
      return core->ForgetResumePosition();
    case 1:
      return ShowOptionsSheet(window);
    case 2:
      return ShowAboutSheet(window);
    case 5:
      AddToFavorites(core, nullptr);
      return;
    case 10:
    {
      std::u16string key;
      // The local content key is filled in, then set as the playlist's file name.
      GetLocalContentKey(key);
      core->SetPlaylistFileName(key.c_str());
      return;
    }
    // Any other id is ignored.
    default:
      return;
  }
}

}  // namespace

// A function-local static: one host, built on the first call, with the same pointer returned on
// every call.
ISkinHost* PlayerSkinHost() {
  static CCoreSkinHost host;
  return &host;
}
