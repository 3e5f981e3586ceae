// The open dialog's type filter and the specification built from its results (see
// open_filter.h). An omitted type is compared as a whole extension: omitting "m3u8" leaves the
// "*.m3u" entry in.
#include "core/transport/open_filter.h"

#include "core/modules/module_lists.h"
#include "core/player/player_core.h"
#include "core/settings/settings.h"
#include "core/transport/transport_neighbours.h"

namespace {

// One row of the fixed playlist list: the text shown in the dialog and the pattern it filters by.
struct FilterEntry {
  const WCHAR* description;
  const WCHAR* pattern;
};

// The rows appear in this order. Each pattern is checked against the omitted extensions on its
// own, so omitting one type removes only its row.
constexpr FilterEntry kPlaylistFormats[] = {
    {u"M3U Playlist", u"*.m3u"}, {u"M3U8 Playlist", u"*.m3u8"}, {u"PSPL Playlist", u"*.pspl"},
    {u"PLS Playlist", u"*.pls"}, {u"ASX Playlist", u"*.asx"},   {u"LST Playlist", u"*.lst"},
    {u"PLT Playlist", u"*.plt"},
};
constexpr WCHAR kSupportedTypes[] = u"All supported types";
constexpr WCHAR kPlaylistFiles[] = u"Playlist files";
constexpr WCHAR kAllFiles[] = u"All files (*.*)";
constexpr WCHAR kAllFilesPattern[] = u"*.*";
constexpr WCHAR kOpenTitle[] = u"Open file(s)";
constexpr int kBubbleOpenDialog = 130;

using Pairs = std::vector<std::pair<std::u16string, std::u16string>>;

// The entries for the flags, in their documented order, without the omitted types.
Pairs FilterPairs(std::span<DecModule* const> decoders, DWORD flags) {
  // Without settings, no type counts as omitted.
  const CSettings* settings = GetSettings();
  Pairs pairs;
  auto add = [&](std::u16string description, std::u16string pattern) {
    // Rows with an empty side are dropped. For example, the "Playlist files" row disappears when
    // every playlist type is omitted, because its joined pattern is then empty.
    if (description.empty() || pattern.empty()) return;
    if (settings && settings->IsExtensionOmitted(pattern.c_str())) return;
    pairs.emplace_back(std::move(description), std::move(pattern));
  };
  // Builds the rows for the inner flags by a recursive call and joins their patterns with ';'.
  // Omitted types are already gone. With OPEN_FILTER_PLAYLISTS and nothing omitted, the result is
  // "*.m3u;*.m3u8;*.pspl;*.pls;*.asx;*.lst;*.plt".
  auto joined = [&](DWORD innerFlags) {
    std::u16string patterns;
    for (const auto& [description, pattern] : FilterPairs(decoders, innerFlags))
      patterns += (patterns.empty() ? u"" : u";") + pattern;
    return patterns;
  };
  // The inner call visits its flags in this function's order, so the "Playlist files" row's
  // patterns come before the decoders' patterns.
  if (flags & OPEN_FILTER_SUPPORTED) add(kSupportedTypes, joined(OPEN_FILTER_MEDIA | OPEN_FILTER_PLAYLIST_ALL));
  if (flags & OPEN_FILTER_PLAYLIST_ALL) add(kPlaylistFiles, joined(OPEN_FILTER_PLAYLISTS));
  if (flags & OPEN_FILTER_PLAYLISTS)
    for (const FilterEntry& entry : kPlaylistFormats) add(entry.description, entry.pattern);
  if (flags & OPEN_FILTER_MEDIA) {
    // A record's filter is one pattern list; its record's description names it.
    for (DecModule* record : decoders)
      if (record && record->fileExtensions && record->description) add(record->description, record->fileExtensions);
  }
  if (flags & OPEN_FILTER_ALL_FILES) add(kAllFiles, kAllFilesPattern);
  return pairs;
}

}  // namespace

// Returns the count of WCHARs including the closing extra null. For one row "A" / "*.a", the
// buffer is 'A',0,'*','.','a',0,0, which is 7. Pass a null buffer first to learn the size.
size_t BuildOpenFilterFrom(std::span<DecModule* const> decoders, DWORD flags, LPWSTR buffer) {
  std::u16string filter;
  for (const auto& [description, pattern] : FilterPairs(decoders, flags)) {
    filter.append(description).push_back(0);
    filter.append(pattern).push_back(0);
  }
  // The extra null ends the list, as the common dialog's filter string requires.
  filter.push_back(0);
  // The buffer must have room for the count returned. ShowOpenFileDialog sizes it with a first
  // call that passes null.
  if (buffer) filter.copy(buffer, filter.size());
  return filter.size();
}

size_t BuildOpenFilter(DWORD flags, LPWSTR buffer) { return BuildOpenFilterFrom(DecoderList().Snapshot(), flags, buffer); }

// Walks the null-separated list and keeps only the texts that start with '*', which are the
// patterns. Descriptions such as "All files (*.*)" do not start with '*'. A null filter gives an
// empty list.
std::u16string UpperExtensionList(LPCWSTR filter) {
  std::u16string list;
  for (LPCWSTR text = filter; text && *text; text += wcslen(text) + 1) {
    if (*text != u'*') continue;
    // Appended in place: g++ 12 misreads the bounds of a moved temporary's inline buffer.
    if (!list.empty()) list += u';';
    list += text;
  }
  for (WCHAR& c : list) c = towupper(c);
  return list;
}

// Each non-empty file becomes "*file". For example, {"C:\a.mp3", "C:\b.mp3"} gives
// "*C:\a.mp3*C:\b.mp3". An empty span gives an empty spec.
std::u16string FileSpec(std::span<const std::u16string> files) {
  std::u16string spec;
  for (const std::u16string& file : files)
    if (!file.empty()) spec += u"*" + file;
  return spec;
}

std::u16string FolderSpec(std::span<const std::pair<std::u16string, bool>> folders) {
  std::u16string spec;
  for (const auto& [folder, withSubfolders] : folders)
    if (!folder.empty()) spec += (withSubfolders ? u"**" : u"*?") + folder;
  return spec;
}

std::u16string ShowOpenFileDialog(int mode, HWND parent) {
  UpdateNotificationBubble(kBubbleOpenDialog);
  if (!parent) {
    CPlayerCore* core = PeekPlayerCore();
    parent = core ? core->GetMainWindow() : nullptr;
  }
  // Mode 0 takes the folder chooser when useOpenFolder is 1 and the file dialog otherwise. Mode 3
  // asks for a URL, and any other mode gives an empty spec.
  if (mode == 0) {
    const CSettings* settings = GetSettings();
    mode = settings && settings->useOpenFolder == 1 ? 2 : 1;
  }
  switch (mode) {
    case 1: {
      const DWORD flags = OPEN_FILTER_MEDIA | OPEN_FILTER_SUPPORTED | OPEN_FILTER_PLAYLIST_ALL | OPEN_FILTER_ALL_FILES;
      // The string is sized to the full count, so the filter's own closing null lies inside it.
      std::u16string filter(BuildOpenFilter(flags, nullptr), 0);
      BuildOpenFilter(flags, filter.data());
      return FileSpec(RunOpenFilesDialog(parent, filter.c_str(), kOpenTitle));
    }
    case 2:
      return FolderSpec(RunFolderChooser(parent));
    case 3:
      return RunAddUrlDialog(parent);
    default:
      return {};
  }
}
