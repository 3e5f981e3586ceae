// The player's side of the playlist list window: playing a tapped row, the skin's playlist scroll
// bar, the core's deferred timers, favourites, the file a delete must stop first and the plug-ins'
// items on the hold menu; and the core's playlist entry points that drive the list window
// (scrolling, key commands, a row's refresh, saving, rebuilding the Local Content lists).
#include <algorithm>

#include "core/player/favorites_entry.h"
#include "core/player/player_core.h"
#include "core/settings/settings.h"
#include "playlist.h"
#include "playlist_dialogs.h"
#include "playlist_list_window.h"
#include "skin/state/skin_state.h"

namespace {

// The list window's callbacks into the player. Each one looks the core up again through
// PeekPlayerCore and does nothing, or falls back, when there is none. CorePlaylistWindowHost hands
// out one static instance.
class CCorePlaylistWindowHost : public IPlaylistWindowHost {
 public:
  HWND MainWindow() override {
    CPlayerCore* core = PeekPlayerCore();
    return core ? core->GetMainWindow() : nullptr;
  }
  void PlayIndex(CPlaylist* playlist, int index) override {
    CPlayerCore* core = PeekPlayerCore();
    // A list other than the core's only moves its current index. The core's own list stops
    // playback and plays again only when the row can be selected.
    if (!core || playlist != core->GetPlaylist()) {
      if (playlist) playlist->SetCurrentIndex(index);
      return;
    }
    core->Stop(FALSE);
    if (core->SelectItem(index)) core->Play(FALSE);
  }
  void ForwardKey(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (HWND window = MainWindow()) SendMessageW(window, message, wParam, lParam);
  }
  void ShowScroll(int top, int range) override {
    CPlayerCore* core = PeekPlayerCore();
    if (CSkinState* skin = core ? core->GetSkinState() : nullptr) skin->UpdatePlaylistScrollBar(top, range);
  }
  void ScheduleCall(HWND window, UINT id, DWORD delayMs) override {
    if (CPlayerCore* core = PeekPlayerCore()) core->ScheduleCall(window, id, delayMs);
  }
  void CancelCall(HWND window, UINT id) override {
    if (CPlayerCore* core = PeekPlayerCore()) core->CancelScheduledCall(window, id);
  }
  void AddToFavorites(LPCWSTR path) override {
    if (CPlayerCore* core = PeekPlayerCore()) ::AddToFavorites(core, path);
  }
  BOOL ReleaseFile(LPCWSTR path) override {
    CPlayerCore* core = PeekPlayerCore();
    // Playback is stopped only when it is playing the same path, compared without case. TRUE tells
    // the caller it was stopped with Stop(TRUE).
    if (!core || !core->IsPlaying() || _wcsicmp(core->GetCurrentPath().c_str(), path) != 0) return FALSE;
    core->Stop(TRUE);
    return TRUE;
  }
  BOOL EditEntry(HWND parent, std::u16string& path) override { return ShowPlaylistEntryDialog(parent, path); }
  void SaveAsNew(HWND parent, CPlaylist* playlist) override { SavePlaylistAs(parent, playlist); }
  void CopyToNew(HWND parent, CPlaylist* playlist, const std::vector<int>& rows) override {
    CopyRowsToNewPlaylist(parent, playlist, rows);
  }
  std::vector<std::u16string> SavedPlaylistNames() override { return ListSavedPlaylists().names; }
  void AppendToSaved(HWND parent, int index, CPlaylist* playlist, const std::vector<int>& rows) override {
    AppendRowsToSavedPlaylist(parent, index, playlist, rows);
  }
  int RunMenuHooks(HMENU menu, int phase, int value) override {
    CPlayerCore* core = PeekPlayerCore();
    // Without a core, phase 0 answers -1 and later phases pass the value through unchanged.
    if (!core) return phase == 0 ? -1 : value;
    return core->RunMenuHooks(menu, kPlaylistMenuKind, phase, value);
  }

 private:
  static constexpr int kPlaylistMenuKind = 1;
};

constexpr UINT kRowRefresh = 1034, kSelectFocused = 1052;

}  // namespace

IPlaylistWindowHost* CorePlaylistWindowHost() {
  static CCorePlaylistWindowHost host;
  return &host;
}

void CPlayerCore::ScrollPlaylist(int absolute, int amount, int count) {
  CSkinState* skin = GetSkinState();
  // With no absolute position and no count, the list moves by pages. For example, with 10 visible,
  // top 20 and 100 entries the last top is 90, so amount -1 gives 10 and amount 9 is clamped to
  // 90.
  if (!absolute && count == 0) {
    // Visible and last top are kept at least 1, so an empty or unmeasured list still gives a valid
    // range.
    const int visible = std::max(playlist_->GetVisibleCount(), 1);
    const int top = std::max(playlist_->GetTopIndex(), 0);
    const int most = std::max(playlist_->GetCount() - visible, 1);
    const int next = std::clamp(top + amount * visible, 0, most);
    playlist_->ScrollTo(next, most);
    if (skin) skin->UpdatePlaylistScrollBar(next, most);
  } else if (!absolute) {
    // A count without an absolute position only redraws the skin's scroll bar with that range. An
    // absolute position with count 0 does nothing.
    if (skin) skin->UpdatePlaylistScrollBar(std::max(playlist_->GetTopIndex(), 0), count);
  } else if (count) {
    playlist_->ScrollTo(amount, count);
    if (skin) skin->UpdatePlaylistScrollBar(amount, count);
  }
}

const std::u16string& CPlayerCore::GetPlaylistFileName() const { return playlist_->GetFileName(); }
void CPlayerCore::SetPlaylistFileName(LPCWSTR name) { playlist_->SetFileName(name); }

void CPlayerCore::SendPlaylistCommand(int code) { playlist_->SendCommand(code); }

void CPlayerCore::RefreshPlaylistRow(int row) {
  // Row -1 means the current entry. The row is notified with kSelectFocused set to 1 before its
  // refresh and to 0 after.
  if (row == -1) row = playlist_->GetCurrentIndex();
  playlist_->Notify(kSelectFocused, static_cast<WPARAM>(row), 1);
  playlist_->Notify(kRowRefresh, static_cast<WPARAM>(row), 0);
  playlist_->Notify(kSelectFocused, static_cast<WPARAM>(row), 0);
}

// A null file saves nothing and returns 0.
int CPlayerCore::SavePlaylist(LPCWSTR file) { return file ? playlist_->SaveFile(file) : 0; }

void CPlayerCore::ResetLocalContent() {
  // The library flush is requested before the Local Content lists reload, and only when there is a
  // library.
  if (library_) library_->RequestFlush(0, 1);
  playlist_->ReloadLocalContent();
}
