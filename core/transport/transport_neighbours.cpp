// The work the transport calls in its neighbours (see transport_neighbours.h): the skin state's
// element updates.
#include "core/transport/transport_neighbours.h"

#include "core/device/display_control.h"
#include "core/device/window_chrome.h"
#include "core/player/player_core.h"
#include "file_source.h"
#include "net_input_source.h"
#include "playlist.h"
#include "playlist_dialogs.h"
#include "playlist_probe.h"
#include "settingsui/filedialogs/file_dialogs.h"
#include "skin/state/skin_state.h"

InputSource* FileReaderSource() {
  // The record the core registers (and writes its window into); readers take copies of it.
  static InputSource reader = FileReader;
  return &reader;
}

InputSource* HttpStreamSource() {
  // As the file reader: the registered record, whose copies read the streams.
  static InputSource stream = *NetInputSourceRecord();
  return &stream;
}

DecModule* PlaylistProbeRecord() { return &PlaylistProbe; }

void HoldBacklightForPlayback(bool hold) { SetBacklightTimeouts(hold ? TRUE : FALSE); }

// After a stop the display comes back on, so that the system's own idle timing takes over.
void UpdatePowerIdle() { WakeDisplay(FALSE); }

namespace {

// Null while no player core exists yet, so the skin calls below then do nothing at all.
CSkinState* CoreSkinState() {
  CPlayerCore* core = PeekPlayerCore();
  return core ? core->GetSkinState() : nullptr;
}

}  // namespace

// Looks the name up in a fixed table and calls the matching update on the core's skin state;
// REPEAT and SHUFFLE share one update, and the case-sensitive match means unknown names, a
// different case or a null name are ignored.
void RefreshSkinElements(LPCWSTR name) {
  CSkinState* state = CoreSkinState();
  if (!state || !name) return;
  static const struct {
    LPCWSTR name;
    void (CSkinState::*update)();
  } kUpdates[] = {{u"REPEAT", &CSkinState::UpdateRepeatShuffleElements},
                  {u"SHUFFLE", &CSkinState::UpdateRepeatShuffleElements},
                  {u"VOLUME", &CSkinState::UpdateVolumeElements},
                  {u"MUTE", &CSkinState::UpdateMuteElement},
                  {u"EQ", &CSkinState::UpdateEqualizerElements}};
  for (const auto& u : kUpdates)
    if (wcscmp(u.name, name) == 0) return (state->*u.update)();
}

void ResetSkinTexts(BOOL value) {
  if (CSkinState* state = CoreSkinState()) state->ShowTextElements(value);
}

std::vector<std::u16string> RunOpenFilesDialog(HWND parent, LPCWSTR filter, LPCWSTR title) {
  std::vector<std::u16string> files;
  LPWSTR list = nullptr;
  if (!OpenFilesDialog(parent, &list, title, filter)) return files;
  // The dialog's list is a run of null-terminated paths ended by an empty one, so "\a.mp3",
  // "\b.mp3" yields two entries; the list is freed here with delete[] once copied.
  for (LPCWSTR path = list; *path; path += wcslen(path) + 1) files.emplace_back(path);
  delete[] list;
  return files;
}

std::vector<std::pair<std::u16string, bool>> RunFolderChooser(HWND parent) {
  std::vector<PlaylistChoice> choices;
  std::vector<std::pair<std::u16string, bool>> folders;
  if (!ChoosePlaylistDialog(parent, 0, choices)) return folders;
  // Any nonzero flags value becomes true, meaning subfolders are included.
  for (const PlaylistChoice& choice : choices) folders.emplace_back(choice.path, choice.flags != 0);
  return folders;
}

std::u16string RunAddUrlDialog(HWND parent) {
  constexpr int kUrlChars = 4096;
  constexpr int kRecentUrls = 1;
  WCHAR url[kUrlChars];
  // The buffer is read only when the dialog reports success, so a cancel returns an empty string
  // without touching uninitialised memory.
  return ShowAddUrlDialog(parent, url, kUrlChars, kRecentUrls) ? std::u16string(url) : std::u16string();
}

void UpdateNotificationBubble(int code) {
  CPlayerCore* core = PeekPlayerCore();
  // Without a core the bubble still shows, with a null owner window.
  ShowNotificationBubble(core ? core->GetMainWindow() : nullptr, code);
}

BOOL ExpandPlaylistItem(CPlaylist* playlist, LPCWSTR path, int index, CPlayerCore* core) {
  // A null playlist answers FALSE without trying to load.
  return playlist && playlist->LoadFromPathOrUrl(path, index, core) ? TRUE : FALSE;
}

bool IsSavablePlaylistName(LPCWSTR name) {
  if (!name || name[0] != u'\\') return false;
  // Only the last dot decides, case-insensitively: "\List.PSPL" is refused, while "\list.pspl.m3u"
  // and a dotless "\list" are accepted.
  const WCHAR* dot = wcsrchr(name, u'.');
  return !dot || _wcsicmp(dot, u".pspl") != 0;
}
