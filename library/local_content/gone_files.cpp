// The library's entries whose files are gone, looked for as a scan ends. The scan lists what is
// there; an entry of its kind under its folder that it did not list is looked at once more, and
// one whose file is not there is marked missing (kept with its plays and rating, and purged only
// after several starts without it). An entry on a card that is out stays as it is: a card out is
// not its files gone. A folder of the device's own root that went is no card: its songs are.
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/device/storage_cards.h"
#include "local_content.h"
#include "local_content_library.h"
#include "media_library.h"
#include "playlist.h"

namespace {

std::u16string Upper(std::u16string text) {
  _wcsupr(text.data());
  return text;
}

// Whether an upper-case path lies at or under the upper-case folder (the root holds everything).
bool InScannedFolder(const std::u16string& path, const std::u16string& folder) {
  if (path.compare(0, folder.size(), folder) != 0) return false;
  return path.size() == folder.size() || folder.back() == u'\\' || path[folder.size()] == u'\\';
}

// The folder at the device's root that a path lies in ("\Storage Card" of "\Storage Card\a\b.mp3");
// empty for a file at the root itself.
std::u16string RootFolderOf(const std::u16string& path) {
  const size_t second = path.find(u'\\', 1);
  return second == std::u16string::npos ? std::u16string() : path.substr(0, second);
}

// Only a file the device says is not there is gone; a file it cannot answer for now stays.
bool FileGone(const std::u16string& path) {
  if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

void MarkGoneFiles(const CPlaylist& listed, LPCWSTR folder, LPCWSTR filter) {
  ILocalContentHost* host = GetLocalContentHost();
  CMediaLibrary* library = host ? host->Library() : nullptr;
  std::vector<std::pair<std::u16string, DWORD>> present;
  if (!library || FAILED(library->PresentDeviceFiles(&present))) return;
  std::unordered_set<std::u16string> seen;
  seen.reserve(static_cast<size_t>(listed.GetCount()));
  for (int i = 0; i < listed.GetCount(); ++i) seen.insert(Upper(listed.GetItemPath(i)));
  const std::u16string scanned = Upper(folder && *folder ? folder : u"\\");
  // Asked once a root folder: whether it is a storage card that is out. Only a card's folder
  // comes back with its files; any other folder at the root that went took them along.
  std::unordered_map<std::u16string, bool> cardsOut;
  for (const auto& [source, size] : present) {
    const std::u16string key = Upper(source);
    // Only what was not listed is looked at again: an unchanged card costs no look a file.
    if (!InScannedFolder(key, scanned) || seen.count(key) || !MatchesExtensionFilter(filter, source.c_str())) continue;
    const std::u16string root = RootFolderOf(key);
    if (!root.empty()) {
      auto [known, fresh] = cardsOut.try_emplace(root, false);
      if (fresh) known->second = !GoneStorageCardOf(source).empty();
      if (known->second) continue;
    }
    if (FileGone(source)) library->MarkInvalid(source.c_str(), FALSE);
  }
}
