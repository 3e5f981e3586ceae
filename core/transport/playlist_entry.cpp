// Filling the core's playlist from a path, a folder or an open-dialog specification, and the thin
// wrappers over the playlist that the main window and the plug-ins use. A specification is a
// plain path (a folder's stands for its files and its subfolders'), a folder behind the main
// window's mark "--" (the same), or entries that each begin with '*': "*file", "**folder" (with
// its subfolders), "*?folder" (without).
#include <string>
#include <string_view>

#include "core/settings/bookmark_list.h"
#include "core/player/player_core.h"
#include "core/settings/settings.h"
#include "playlist.h"

namespace {

constexpr WCHAR kLocalContentKey = u'-';
// The main window marks a folder it was given so; the mark begins as the Local Content key does.
constexpr std::u16string_view kFolderMark = u"--";

// The open dialog's entry for a folder and its subfolders.
std::u16string FolderEntry(std::u16string_view folder) {
  while (folder.size() > 1 && folder.back() == u'\\') folder.remove_suffix(1);
  return u"**" + std::u16string(folder);
}

// A folder, given with the main window's mark or as a plain path from any other caller, as the
// open dialog's entry for it: its files are added, never the folder as one entry that cannot
// play. Any other entry stays as it is.
std::u16string WithoutFolderMark(LPCWSTR spec) {
  const std::u16string_view text = spec ? spec : u"";
  if (text.starts_with(kFolderMark) && text.size() > kFolderMark.size()) return FolderEntry(text.substr(kFolderMark.size()));
  if (text.empty() || text[0] == u'*' || text[0] == kLocalContentKey) return std::u16string(text);
  const DWORD attributes = GetFileAttributesW(std::u16string(text).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return FolderEntry(text);
  return std::u16string(text);
}

bool InRange(CPlaylist* playlist, int index) { return index >= 0 && index < playlist->GetCount(); }

// A plain path, or a single "*" entry naming one file: the name the playlist was read from.
bool NamesOnePath(const std::u16string& spec, std::u16string* path) {
  if (spec.empty()) return false;
  if (spec[0] != u'*') {
    *path = spec;
    return true;
  }
  if (spec.size() < 2 || spec[1] == u'*' || spec[1] == u'?' || spec.find(u'*', 1) != std::u16string::npos) return false;
  *path = spec.substr(1);
  return true;
}

}  // namespace

int CPlayerCore::GetCurrentIndex() { return playlist_->GetCurrentIndex(); }
int CPlayerCore::GetItemCount() { return playlist_->GetCount(); }
std::u16string CPlayerCore::GetItemPath(int index) { return playlist_->GetItemPath(index); }
std::u16string CPlayerCore::GetItemDisplayName(int index) { return playlist_->GetItemDisplayName(index); }

// The edits below are held while a wait's caller holds the list (CListWait) and answered as the
// list stands when they are asked, which is the list they then run against.
int CPlayerCore::RemoveItem(int index) {
  if (!InRange(playlist_.get(), index)) return 0;
  if (!HoldListEdit([this, index] { playlist_->RemoveItem(index); })) playlist_->RemoveItem(index);
  return 1;
}

int CPlayerCore::RefreshItemInfo(int index) {
  if (!InRange(playlist_.get(), index)) return 0;
  playlist_->RequestItemInfo(index, 0);
  return 1;
}

int CPlayerCore::ClearItemInfo(int index, LPCWSTR path) {
  if (!InRange(playlist_.get(), index)) return 0;
  playlist_->SetItemInfo(index, path, nullptr, -2);
  return 1;
}

int CPlayerCore::InsertItem(int index, LPCWSTR path) {
  const int at = static_cast<SHORT>(index);
  if (!path || !*path) return -1;
  const std::u16string kept = path;
  if (!HoldListEdit([this, at, kept] { playlist_->InsertItem(kept.c_str(), at, nullptr, -2); }))
    return playlist_->InsertItem(path, at, nullptr, -2);
  const int count = playlist_->GetCount();
  return at == -1 || static_cast<unsigned>(at) > static_cast<unsigned>(count) ? count : at;
}

void CPlayerCore::ReorderPlaylist(int mode) {
  if (!HoldListEdit([this, mode] { playlist_->Reorder(mode, 0, -1); })) playlist_->Reorder(mode, 0, -1);
}

int CPlayerCore::AddFilesFromPath(LPCWSTR spec) {
  if (!spec) return -1;
  // Whatever it adds is appended.
  if (HoldListEdit([this, kept = std::u16string(spec)] { AddFilesFromPath(kept.c_str()); }))
    return playlist_->GetCount();
  const std::u16string text = WithoutFolderMark(spec);
  if (text.empty() || text[0] != u'*') return playlist_->AddPath(text.c_str());
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  int result = -1;
  for (size_t start = 0; start < text.size();) {
    // An entry runs from its '*' to the next '*' that starts another entry.
    const bool folder = start + 1 < text.size() && (text[start + 1] == u'*' || text[start + 1] == u'?');
    const size_t body = start + (folder ? 2 : 1);
    size_t end = text.find(u'*', body);
    if (end == std::u16string::npos) end = text.size();
    const std::u16string entry = text.substr(body, end - body);
    if (!entry.empty()) {
      result = folder ? playlist_->AddFolder(entry.c_str(), text[start + 1] == u'*' ? 1 : 0, -1, nullptr, 0)
                      : playlist_->AddPath(entry.c_str());
    }
    start = end;
  }
  SetCursor(nullptr);
  return result;
}

void CPlayerCore::EnqueuePath(LPCWSTR spec, BOOL play) {
  if (HoldListEdit([this, kept = std::u16string(spec ? spec : u""), play] { EnqueuePath(kept.c_str(), play); })) return;
  Stop(FALSE);
  SetPlaylistFileName(nullptr);
  playlist_->Clear();
  const std::u16string text = WithoutFolderMark(spec);
  if (!text.empty() && text[0] == kLocalContentKey) {
    SetPlaylistFileName(text.c_str());
    OpenItem(nullptr, nullptr);
    return;
  }
  int result = AddFilesFromPath(text.c_str());
  std::u16string named;
  if (result >= 0 && playlist_->GetCount() > 1 && NamesOnePath(text, &named)) {
    SetPlaylistFileName(named.c_str());
    CSettings* settings = GetSettings();
    const LONG stored = bookmarks_->GetPosition(named.c_str());
    if (settings && settings->autoResumePlaylists && stored >= 0 && !GetShuffle()) result = stored;
  }
  if (result < 0) {
    OpenItem(nullptr, nullptr);
    return;
  }
  if (result == 0 && GetShuffle()) {
    if (play) Play(FALSE);
    return;
  }
  playlist_->SetCurrentIndex(result);
  if (playlist_->GetCurrentIndex() == result) OpenCurrentPlaylistItem();
  if (play) Play(FALSE);
}

void CPlayerCore::AddPathOrSelect(LPCWSTR path, BOOL play) {
  if (!path || _wcsicmp(path, GetCurrentPath().c_str()) == 0) return;
  for (int index = 0; index < playlist_->GetCount(); ++index) {
    if (_wcsicmp(playlist_->GetItemPath(index).c_str(), path) != 0) continue;
    SelectItem(index);
    if (play) {
      Stop(FALSE);
      Play(FALSE);
    }
    return;
  }
  EnqueuePath(path, play);
}
