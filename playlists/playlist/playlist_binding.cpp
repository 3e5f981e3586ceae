// What a playlist is bound to: a playlist file its saver writes it back to, the Local Content key
// (a duplicator pair keeps it a copy of the Local Content list), or nothing; and the names around
// it. Changes not yet written also go to the file when the playlist leaves it.
#include <string>
#include <string_view>

#include "core/common/name_as_title.h"
#include "playlist.h"
#include "playlist_file_writer.h"
#include "playlist_neighbours.h"
#include "settingsui/special_folders.h"

namespace {

constexpr char16_t kLocalContentKey[] = u"-";
constexpr char16_t kLocalContentName[] = u"Local Content";
constexpr DWORD kSaverKind = 0x10000, kDuplicatorKind = 0x40000;

// The title a name gives: its file name without the extension, or the name itself.
std::u16string TitleFor(const std::u16string& name) {
  if (IsLocalContentKey(name.c_str())) return kLocalContentName;
  if (name.find_first_of(u"\\/") == std::u16string::npos) return name;
  return FileTitleOf(name);
}

}  // namespace

void GetLocalContentKey(std::u16string& out) { out.assign(1, kLocalContentKey[0]); }

bool IsLocalContentKey(LPCWSTR name) { return name && name[0] == kLocalContentKey[0]; }

std::u16string GetSpecialPlaylistName(LPCWSTR name) { return IsLocalContentKey(name) ? kLocalContentName : u""; }

bool IsSavablePlaylistPath(LPCWSTR name) {
  if (!name || name[0] != u'\\') return false;
  const WCHAR* dot = wcsrchr(name, u'.');
  return !dot || _wcsicmp(dot, u".pspl") != 0;
}

std::u16string ProgramFilePath(LPCWSTR name) {
  WCHAR folder[MAX_PATH] = {};
  GetSpecialFolderPath(kProgramFolderId, folder);  // ends in "\"
  return std::u16string(folder) + name;
}

void CPlaylist::SaveBoundFile() {
  if (!boundChanged_ || !IsSavablePlaylistPath(fileName_.c_str())) return;
  if (SaveFile(fileName_.c_str())) boundChanged_ = false;
}

void CPlaylist::SetFileName(LPCWSTR name) {
  const std::u16string next = name ? name : u"";
  if (next.empty()) SetTitle(nullptr);
  if (_wcsicmp(next.c_str(), fileName_.c_str()) == 0) return;
  const bool wasLocal = IsLocalContentKey(fileName_.c_str());
  const bool wasSavable = IsSavablePlaylistPath(fileName_.c_str());
  const bool isLocal = IsLocalContentKey(next.c_str());
  const bool isSavable = IsSavablePlaylistPath(next.c_str());
  // Changes not yet in the file that is being left go there first.
  SaveBoundFile();
  fileName_ = next;
  boundChanged_ = false;
  if (wasSavable && !isSavable) CloseBindingWorkers(this, kSaverKind);
  if (wasLocal && !isLocal) CloseBindingWorkers(this, kDuplicatorKind);
  if (isLocal && !wasLocal) {
    Clear();
    CreateLocalContentLists();
    CreatePlaylistDuplicator(GetLocalContentPlaylist(), this);
  } else if (isSavable && !wasSavable) {
    SetTitle(next.c_str());
    CreatePlaylistSaver(this, next.c_str(), 0);
  }
  Notify(PLM_FILENAME, 0, 0);
  SetTitle(TitleFor(next).c_str());
}

void CPlaylist::ReloadLocalContent() {
  const bool bound = IsLocalContentKey(fileName_.c_str());
  if (bound) SetFileName(nullptr);
  DestroyLocalContentLists();
  CreateLocalContentLists();
  if (bound) {
    std::u16string key;
    GetLocalContentKey(key);
    SetFileName(key.c_str());
  }
}
