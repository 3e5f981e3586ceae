// The player's own command target: each command goes to the player core object (nothing happens
// while there is none).
#include "core/window/command_target.h"

#include <functional>

#include "core/player/player_core.h"
#include "core/vis/vis_host.h"
#include "playlist.h"

namespace {

// Each method looks up the core again on every call, so calls made before the core exists or after
// it is gone return fixed defaults instead of touching it.
class CCoreCommandTarget final : public ICommandTarget {
 public:
  BOOL IsPlaying() override { return Ask(&CPlayerCore::IsPlaying, FALSE); }
  // With no core, this reports paused, so FlashCommandButtons lights "PLAY" for "PLAY|PAUSE".
  int IsPaused() override { return Ask(&CPlayerCore::IsPaused, 1); }
  int IsSeekable() override { return Ask(&CPlayerCore::IsSeekable, 0); }
  int CanPause() override { return Ask(&CPlayerCore::CanPause, 0); }
  void Play() override { Tell([](CPlayerCore* core) { core->Play(FALSE); }); }
  void TogglePause() override { Tell([](CPlayerCore* core) { core->TogglePause(); }); }
  void Stop(BOOL userStop) override { Tell([userStop](CPlayerCore* core) { core->Stop(userStop); }); }
  void NextItem() override { Tell([](CPlayerCore* core) { core->NextItem(TRUE); }); }
  void PreviousItem() override { Tell([](CPlayerCore* core) { core->PreviousItem(); }); }
  void OnStreamEnded(int kind) override { Tell([kind](CPlayerCore* core) { core->OnStreamEnded(kind); }); }
  int SeekTo(int ms) override { return Ask([ms](CPlayerCore* core) { return core->SeekTo(ms, 0); }, 0); }
  int SeekRelative(int deltaMs) override {
    return Ask([deltaMs](CPlayerCore* core) { return core->SeekRelative(deltaMs); }, 0);
  }
  int GetOutputTime() override { return Ask(&CPlayerCore::GetOutputTime, 0); }
  // Reports -1 whenever nothing plays, not only when there is no core, which keeps the header's
  // rule that -1 means nothing is open.
  int GetLength() override {
    return Ask([](CPlayerCore* core) { return core->IsPlaying() ? core->GetLength() : -1; }, -1);
  }

  int GetVolume() override { return Ask(&CPlayerCore::GetVolume, 0); }
  void SetVolume(int volume) override { Tell([volume](CPlayerCore* core) { core->SetVolume(volume); }); }
  BOOL IsMuted() override { return Ask(&CPlayerCore::IsMuted, FALSE); }
  void SetMute(BOOL muted) override { Tell([muted](CPlayerCore* core) { core->SetMute(muted); }); }
  void SetPan(int pan) override { Tell([pan](CPlayerCore* core) { core->SetPan(pan); }); }

  BOOL GetRepeat() override { return Ask(&CPlayerCore::GetRepeat, FALSE); }
  void SetRepeat(BOOL on) override { Tell([on](CPlayerCore* core) { core->SetRepeat(on); }); }
  BOOL GetShuffle() override { return Ask(&CPlayerCore::GetShuffle, FALSE); }
  void SetShuffle(BOOL on) override { Tell([on](CPlayerCore* core) { core->SetShuffle(on); }); }

  int GetEqValue(int index) override {
    return Ask([index](CPlayerCore* core) { return core->GetEqValue(index); }, 0);
  }
  void SetEqValue(int code, int value) override {
    Tell([code, value](CPlayerCore* core) { core->SetEqValue(code, value); });
  }

  int GetCurrentIndex() override { return Ask(&CPlayerCore::GetCurrentIndex, -1); }
  int GetItemCount() override { return Ask(&CPlayerCore::GetItemCount, 0); }
  int SelectItem(int index) override { return Ask([index](CPlayerCore* core) { return core->SelectItem(index); }, 0); }
  int RemoveItem(int index) override { return Ask([index](CPlayerCore* core) { return core->RemoveItem(index); }, 0); }
  int RefreshItemInfo(int index) override {
    return Ask([index](CPlayerCore* core) { return core->RefreshItemInfo(index); }, 0);
  }
  std::u16string GetItemPath(int index) override {
    return Ask([index](CPlayerCore* core) { return core->GetItemPath(index); }, std::u16string());
  }
  std::u16string GetItemDisplayName(int index) override {
    return Ask([index](CPlayerCore* core) { return core->GetItemDisplayName(index); }, std::u16string());
  }
  int SetItemTitle(int index, LPCWSTR title) override {
    return Ask(
        [index, title](CPlayerCore* core) {
          CPlaylist* playlist = core->GetPlaylist();
          // The title and index are checked against the playlist's count before writing; the
          // item's path is written back with the new title.
          if (!title || index < 0 || index >= playlist->GetCount()) return 0;
          playlist->SetItemInfo(index, playlist->GetItemPath(index).c_str(), title, -2);
          return 1;
        },
        0);
  }
  int InsertItem(int index, LPCWSTR path) override {
    // Insertions and additions report -1 without a core, unlike most other playlist calls, which
    // report 0.
    return Ask([index, path](CPlayerCore* core) { return core->InsertItem(index, path); }, -1);
  }
  int AddFilesFromPath(LPCWSTR path) override {
    return Ask([path](CPlayerCore* core) { return core->AddFilesFromPath(path); }, -1);
  }
  void EnqueuePath(LPCWSTR path, BOOL play) override {
    Tell([path, play](CPlayerCore* core) { core->EnqueuePath(path, play); });
  }
  int SavePlaylist(LPCWSTR file) override {
    return Ask([file](CPlayerCore* core) { return core->SavePlaylist(file); }, 0);
  }

  void StoreBookmark() override { Tell([](CPlayerCore* core) { core->ReplaceBookmarkForCurrent(); }); }
  void ResumeFromBookmark() override {
    Tell([](CPlayerCore* core) {
      // The numbered bookmark of the item that plays, if it has one.
      const std::u16string current = core->GetCurrentPath();
      // Walks the bookmarks from index 0 until an empty path ends the list, and seeks to the first
      // one whose path matches the playing item ignoring case.
      for (int i = 0;; ++i) {
        LONG position = -1;
        const std::u16string path = core->GetBookmarkText(i, &position);
        if (path.empty()) return;
        if (_wcsicmp(path.c_str(), current.c_str()) == 0) {
          core->SeekTo(position, 0);
          return;
        }
      }
    });
  }
  void SetVisMode(int mode) override { Tell([mode](CPlayerCore* core) { core->SetVisMode(mode); }); }
  void LeaveFullscreenVis() override { Tell([](CPlayerCore* core) { core->GetVisHost()->LeaveFullscreen(); }); }
  int GetVisValue(int which) override {
    return Ask([which](CPlayerCore* core) { return core->GetVisHost()->GetValue(which); }, 0);
  }
  void SwitchVisPlugin() override { Tell([](CPlayerCore* core) { core->GetVisHost()->SwitchPlugin(); }); }

 private:
  // The core's answer, or `none` while there is no core.
  template <class Call, class T>
  static T Ask(Call call, T none) {
    // std::invoke accepts both member-function pointers and lambdas, and the cast converts the
    // core's answer to the type of `none`.
    CPlayerCore* core = PeekPlayerCore();
    return core ? static_cast<T>(std::invoke(call, core)) : none;
  }
  template <class Call>
  static void Tell(Call call) {
    // The same lookup as Ask; without a core the call is dropped.
    if (CPlayerCore* core = PeekPlayerCore()) call(core);
  }
};

CCoreCommandTarget g_coreTarget;
// Null selects the core's own target; SetCommandTarget replaces it, for example with a recording
// one.
ICommandTarget* g_target = nullptr;

}  // namespace

ICommandTarget* GetCommandTarget() { return g_target ? g_target : &g_coreTarget; }

void SetCommandTarget(ICommandTarget* target) { g_target = target; }
