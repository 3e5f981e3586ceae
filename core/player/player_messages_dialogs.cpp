// Player callback messages that open the player's dialogs for a plug-in, tell it about the menu
// bar, paint the player behind a visualisation, and open a plug-in's own settings key.
#include <cstddef>

#include "core/interface/player_messages.h"
#include "core/interface/vis_module.h"
#include "core/modules/bound_system_functions.h"
#include "core/player/player_core.h"
#include "core/player/player_message_table.h"
#include "core/settings/settings.h"
#include "core/transport/open_filter.h"
#include "core/vis/vis_host.h"
#include "playlist.h"
#include "playlist_dialogs.h"

namespace {

constexpr DWORD kLeftSoftKey = 40083, kRightSoftKey = 40086;

// The owner a plug-in names, else the main window.
HWND Owner(CPlayerCore& core, const PlayerMessage& m) {
  HWND* owner = InAs<HWND>(m);
  return owner && *owner ? *owner : core.GetMainWindow();
}

// A box's loop runs the thread's timers, a song's end and other programs' sends, which wait
// for threads that wait for the message lock: the lock guards what is read before the box and
// written after it, never the time the user looks at it.
struct BoxSubject {
  HWND owner;
  CPlaylist* playlist;
};

BoxSubject ReadBeforeBox(CPlayerCore& core, const PlayerMessage& m) {
  CSectionLock hold(core.MessageLock());
  return {Owner(core, m), core.GetPlaylist()};
}

void CopyFileNameAfterBox(CPlayerCore& core, bool chosen, const PlayerMessage& m) {
  CSectionLock hold(core.MessageLock());
  CopyText(chosen ? core.GetPlaylistFileName() : u"", m.out, m.outSize);
}

int SavePlaylistAs(CPlayerCore& core, const PlayerMessage& m) {
  const BoxSubject box = ReadBeforeBox(core, m);
  const BOOL saved = ::SavePlaylistAs(box.owner, box.playlist);
  CopyFileNameAfterBox(core, saved, m);
  return -1;
}

int AddPlaylist(CPlayerCore& core, const PlayerMessage& m) {
  const BoxSubject box = ReadBeforeBox(core, m);
  AddPlaylistDialog(box.owner, box.playlist);
  CopyFileNameAfterBox(core, true, m);
  return -1;
}

int RenamePlaylist(CPlayerCore& core, const PlayerMessage& m) {
  const BoxSubject box = ReadBeforeBox(core, m);
  std::u16string name;
  {
    CSectionLock hold(core.MessageLock());
    name = core.GetPlaylistFileName();
  }
  if (!name.empty() && !IsLocalContentKey(name.c_str()))
    ::RenamePlaylist(box.owner, box.playlist);
  else
    ShowLocalContentChooser(box.owner, box.playlist);
  CopyFileNameAfterBox(core, true, m);
  return -1;
}

// The chosen path goes to the caller's buffer: nothing of the core's is read or written.
template <int Kind>
int OpenDialog(CPlayerCore& core, const PlayerMessage& m) {
  if (!m.in || m.inSize < sizeof(DWORD)) return -1;
  const std::u16string chosen = ShowOpenFileDialog(Kind, ReadBeforeBox(core, m).owner);
  if (!chosen.empty() && CopyTextIfFits(chosen, m.out, m.outSize)) return 1;
  CopyText(u"", m.out, m.outSize);
  return 0;
}

int ShowPlaylistDialog(CPlayerCore& core, const PlayerMessage& m) {
  ::ShowPlaylistDialog(&core, Owner(core, m));
  return -1;
}

int GetMenuInfo(CPlayerCore& core, const PlayerMessage& m) {
  auto* info = static_cast<PlayerMenuInfo*>(m.out);
  if (!info || m.outSize < sizeof info->menuBar) return -1;
  info->menuBar = BoundSHFindMenuBar(core.GetMainWindow());
  if (m.outSize >= offsetof(PlayerMenuInfo, leftCommand) + sizeof(DWORD)) info->leftCommand = kLeftSoftKey;
  if (m.outSize >= offsetof(PlayerMenuInfo, rightCommand) + sizeof(DWORD)) info->rightCommand = kRightSoftKey;
  return -1;
}

// The skin behind a visualisation that lets the player paint its background, its area's top-left
// at the DC's (0, 0).
int DrawVisualization(CPlayerCore& core, const PlayerMessage& m) {
  HDC dc = nullptr;
  if (m.in && m.inSize == sizeof(VisModule))
    dc = static_cast<VisModule*>(m.in)->hdc;
  else if (m.in && m.inSize == sizeof(HDC))
    dc = *static_cast<HDC*>(m.in);
  // Not under the message lock: a module asks from inside its Render, where the host's module
  // section is already held, and the host takes that section before the skin's lock.
  if (dc)
    if (CVisHost* vis = core.GetVisHost()) vis->PaintBackground(dc);
  return -1;
}

// The plug-in's key, named after its library file: "Plugins\" + the file name without extension.
int OpenSettingsKey(CPlayerCore&, const PlayerMessage& m) {
  auto* out = OutAs<HKEY>(m);
  if (!m.in || m.inSize == 0 || !out) return -1;
  WCHAR file[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(static_cast<HMODULE>(m.in), file, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return -1;
  const std::u16string path(file, length);
  const size_t slash = path.rfind(u'\\');
  const size_t dot = path.rfind(u'.');
  if (slash == std::u16string::npos || dot == std::u16string::npos || dot < slash) return -1;
  std::u16string key(kSettingsKey);
  key = key.substr(0, key.rfind(u'\\') + 1) + u"Plugins\\" + path.substr(slash + 1, dot - slash - 1);
  // Plugins lies beside the version key: "...\Zonbrel\2.0" becomes "...\Zonbrel\Plugins\name".
  HKEY opened = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, nullptr) != ERROR_SUCCESS)
    return -1;
  *out = opened;
  return 0;
}

constexpr PlayerMessageEntry kEntries[] = {
    {PLAYER_MSG_SAVE_PLAYLIST_AS, SavePlaylistAs},
    {PLAYER_MSG_ADD_PLAYLIST, AddPlaylist},
    {PLAYER_MSG_RENAME_PLAYLIST, RenamePlaylist},
    {PLAYER_MSG_OPEN_DIALOG_KIND3, OpenDialog<3>},
    {PLAYER_MSG_OPEN_DIALOG_KIND1, OpenDialog<1>},
    {PLAYER_MSG_OPEN_DIALOG_KIND2, OpenDialog<2>},
    {PLAYER_MSG_SHOW_PLAYLIST_DIALOG, ShowPlaylistDialog},
    {PLAYER_MSG_GET_MENU_INFO, GetMenuInfo},
    {PLAYER_MSG_DRAW_VISUALIZATION, DrawVisualization},
    {PLAYER_MSG_OPEN_SETTINGS_KEY, OpenSettingsKey},
};

}  // namespace

std::span<const PlayerMessageEntry> DialogMessages() { return kEntries; }
