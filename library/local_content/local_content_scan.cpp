// The updater's folder stack (see local_content_scan.h). Ignored folders are neither read nor
// entered: nothing under "\Windows" is anyone's music.
#include "local_content_scan.h"

#include <algorithm>
#include <set>

#include "core/settings/settings.h"
#include "local_content.h"
#include "path_helpers.h"
#include "playlist.h"
#include "playlist_messages.h"

namespace {

constexpr DWORD kReparsePoint = 0x400;

std::u16string Join(const std::u16string& folder, LPCWSTR name) {
  std::u16string path = folder;
  if (path.empty() || path.back() != u'\\') path += u'\\';
  return path + name;
}

bool Ignored(const std::u16string& folder) {
  CSettings* settings = GetSettings();
  return settings && IsIgnoredFolder(*settings, folder.c_str());
}

// A file made while the scan ran may already stand in the list, put there by its change notice:
// the list mirrors the device, so it is listed once. The folder's earlier entries follow the
// block just added (the block goes in where the folder's entries begin).
void DropEarlierCopies(CPlaylist& playlist, const std::u16string& folder, int first, int last) {
  auto key = [](std::u16string path) {
    _wcsupr(path.data());
    return path;
  };
  std::set<std::u16string> added;
  for (int i = first; i < last; ++i) added.insert(key(playlist.GetItemPath(i)));
  const std::u16string prefix = key(Join(folder, u""));
  for (int i = last; i < playlist.GetCount();) {
    const std::u16string path = key(playlist.GetItemPath(i));
    if (path.compare(0, prefix.size(), prefix) != 0) break;
    if (added.count(path)) playlist.RemoveItem(i);
    else ++i;
  }
}

// A folder's entries, files and subfolders apart; reparse points and the dot entries are not
// entered.
void ListFolder(const std::u16string& folder, std::vector<WIN32_FIND_DATAW>* files, std::vector<std::u16string>* folders) {
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(Join(folder, u"*.*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      files->push_back(found);
      continue;
    }
    if (!folders || (found.dwFileAttributes & kReparsePoint)) continue;
    if (!wcscmp(found.cFileName, u".") || !wcscmp(found.cFileName, u"..")) continue;
    folders->push_back(found.cFileName);
  } while (FindNextFileW(find, &found));
  FindClose(find);
}

}  // namespace

int SortedInsertPosition(const CPlaylist& playlist, const std::u16string& folder) {
  // The list is kept in path order, so the first entry after the folder is found by halving.
  int low = 0, high = playlist.GetCount();
  while (low < high) {
    const int middle = (low + high) / 2;
    if (ComparePathsNoCase(playlist.GetItemPath(middle), folder) <= 0) low = middle + 1;
    else high = middle;
  }
  return low < playlist.GetCount() ? low : -1;
}

int CFolderScan::AddSearchFolder(CPlaylist& playlist, LPCWSTR folder, BOOL pending, BOOL sorted, LPCWSTR filter,
                                 BOOL skipIgnored, DWORD minimumSize) {
  if (!folder) return -1;
  SearchFolder record;
  record.active = true;
  record.sorted = sorted != FALSE;
  record.skipIgnored = skipIgnored != FALSE;
  record.minimumSize = minimumSize;
  record.filter = filter ? filter : u"";
  record.folder = folder;
  if (!pending) return AddFolderFiles(playlist, record);
  done_ = 0;
  stack_.push_back(std::move(record));
  stack_.push_back(SearchFolder{});
  return RescanSearchFolder(playlist);
}

int CFolderScan::RescanSearchFolder(CPlaylist& playlist) {
  if (stack_.empty()) {
    done_ = 0;
    return -1;
  }
  const SearchFolder record = std::move(stack_.back());
  stack_.pop_back();
  int first = -1;
  if (record.active && !record.folder.empty()) {
    const bool ignored = record.skipIgnored && Ignored(record.folder);
    if (!ignored) {
      // One listing a folder: its files go into the list, its folders onto the stack.
      std::vector<WIN32_FIND_DATAW> files;
      std::vector<std::u16string> folders;
      ListFolder(record.folder, &files, &folders);
      first = InsertListedFiles(playlist, record, std::move(files));
      // Pushed last first, so the stack hands them out in the listing's (the list's) order: a
      // folder's files then go at or near the list's end instead of shifting all that follows.
      for (auto name = folders.rbegin(); name != folders.rend(); ++name) {
        SearchFolder child = record;
        child.folder = Join(record.folder, name->c_str());
        stack_.push_back(std::move(child));
      }
    }
  }
  if (stack_.empty()) done_ = 0;
  else ++done_;
  return first;
}

int CFolderScan::AddFolderFiles(CPlaylist& playlist, const SearchFolder& record) {
  std::vector<WIN32_FIND_DATAW> files;
  ListFolder(record.folder, &files, nullptr);
  return InsertListedFiles(playlist, record, std::move(files));
}

// As the playlist adds a folder: the files of the filter's types and at least the minimum size,
// sorted by path, in one batch at the folder's place.
int CFolderScan::InsertListedFiles(CPlaylist& playlist, const SearchFolder& record, std::vector<WIN32_FIND_DATAW> files) {
  std::vector<std::pair<std::u16string, size_t>> taken;
  for (size_t i = 0; i < files.size() && !record.filter.empty(); ++i) {
    const WIN32_FIND_DATAW& found = files[i];
    if (record.minimumSize != 0 && found.nFileSizeHigh == 0 && found.nFileSizeLow < record.minimumSize) continue;
    std::u16string path = Join(record.folder, found.cFileName);
    if (MatchesExtensionFilter(record.filter.c_str(), path.c_str())) taken.emplace_back(std::move(path), i);
  }
  std::stable_sort(taken.begin(), taken.end(),
                   [](const auto& a, const auto& b) { return ComparePathsNoCase(a.first, b.first) < 0; });
  const int at = record.sorted ? SortedInsertPosition(playlist, record.folder) : -1;
  const int before = playlist.GetCount();
  int first = -1;
  playlist.Notify(PLM_BATCH, 0, 0);
  adding_ = true;
  for (size_t k = 0; k < taken.size(); ++k) {
    const int index = playlist.InsertItem(taken[k].first.c_str(), at < 0 ? -1 : at + static_cast<int>(k), nullptr, -2);
    if (first < 0) first = index;
  }
  adding_ = false;
  playlist.Notify(PLM_BATCH, 1, 0);
  if (first < 0) return -1;
  const int added = playlist.GetCount() - before;
  if (record.sorted) DropEarlierCopies(playlist, record.folder, first, first + added);
  if (listed_) {
    std::vector<WIN32_FIND_DATAW> listed;
    listed.reserve(taken.size());
    for (const auto& file : taken) listed.push_back(files[file.second]);
    listed_(playlist, first, listed);
  }
  return first;
}

int CFolderScan::GetScanProgress() const {
  const int pending = static_cast<int>(stack_.size());
  if (pending == 0) return 0;
  return std::max(1, pending * 100 / (done_ + pending));
}

std::u16string CFolderScan::GetCurrentScanFolder() const {
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
    if (it->active && !it->folder.empty()) return it->folder;
  }
  return {};
}

void CFolderScan::Clear() {
  stack_.clear();
  done_ = 0;
}
