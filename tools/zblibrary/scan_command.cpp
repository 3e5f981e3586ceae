// zblibrary scan (see scan_command.h). The library is made as the player core makes it, with the
// Local Content sink, and the built-in decoders read the tags.
#include "scan_command.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>

#include "core/player/media_library_link.h"
#include "core/player/player_core_neighbours.h"
#include "core/settings/settings.h"
#include "library_location.h"
#include "library_room.h"
#include "library_unavailable.h"
#include "local_content.h"
#include "media_library.h"
#include "utf8_text.h"
#include "wide_text.h"

namespace {

// The scan learns of subfolders as it goes, so its own share of work left can grow; what the
// person sees only ever moves forward.
void ShowProgress(int percent, LPCWSTR folder, void* context) {
  int& shown = *static_cast<int*>(context);
  shown = std::clamp(percent, shown, 100);
  // One line, rewritten in place; a terminal shows where the scan is. The folder is cut between
  // two characters before it becomes UTF-8, and the line filled to its width, so that nothing of
  // a longer one before stays.
  constexpr size_t kFolderWidth = 60;
  const std::u16string_view shownFolder = zblib::CutToUnits(zblib::View(folder), kFolderWidth);
  std::printf("\rscanning %3d%% %s%*s", shown, WideToUtf8(shownFolder).c_str(),
              static_cast<int>(kFolderWidth - shownFolder.size()), "");
  std::fflush(stdout);
}

// What an entry was before the scan, to tell what the scan added, updated and removed, by the
// file it stands for: a changed file may get an entry made anew, and is then one file updated,
// not one added and one removed. The date it was last seen changes with every scan that sees
// it, so it says nothing of the file.
using EntryState = std::tuple<int, int, int, int>;  // valid, size, date low, date high
using Entries = std::map<std::u16string, EntryState>;

Entries TakeEntries(CMediaLibrary* library) {
  Entries entries;
  CLibraryLock lock(library);
  CSqlDatabase* db = library->Database();
  if (!db) return entries;
  for (CSqlQuery q = db->ExecQuery(u"select source, valid, filesize, filedatelow, filedatehigh from media;"); !q.Eof();
       q.NextRow()) {
    const EntryState state{q.GetInt(1, 0), q.GetInt(2, 0), q.GetInt(3, 0), q.GetInt(4, 0)};
    // Of a file's entries, the valid one stands for it.
    auto [it, added] = entries.emplace(q.GetText(0, u""), state);
    if (!added && std::get<0>(state) > 0) it->second = state;
  }
  return entries;
}

struct Changes {
  int added = 0, updated = 0, removed = 0, present = 0;
};

Changes Compare(const Entries& before, const Entries& after) {
  Changes c;
  for (const auto& [source, state] : after) {
    const bool valid = std::get<0>(state) > 0;
    c.present += valid;
    const auto old = before.find(source);
    const bool wasValid = old != before.end() && std::get<0>(old->second) > 0;
    if (valid && old == before.end()) ++c.added;
    else if (valid && old->second != state) ++c.updated;
    else if (!valid && wasValid) ++c.removed;
  }
  for (const auto& [source, state] : before)
    if (std::get<0>(state) > 0 && !after.count(source)) ++c.removed;
  return c;
}

}  // namespace

int RunScanCommand(int argc, char** argv) {
  if (argc > 1) {
    std::fputs("usage: zblibrary scan [FOLDER]\n", stderr);
    return 2;
  }
  const std::u16string folder = argc == 1 ? Utf8ToWide(argv[0]) : u"";
  if (!folder.empty()) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      std::fprintf(stderr, "zblibrary: %s is not a folder of the device\n", argv[0]);
      return 1;
    }
  }
  CSettings* settings = GetSettings();
  if (!settings) return 1;
  RegisterBuiltInModules(GetModuleHandleW(nullptr), nullptr);
  IMediaLibraryLink* link = CreateCoreMediaLibrary(GetModuleHandleW(nullptr));
  if (!link) return 1;
  CMediaLibrary* library = link->Object();
  const std::u16string path = GetLibraryDatabasePath(*settings);
  if (FAILED(OpenLibrary(library, settings, nullptr, nullptr, 0))) {
    SayLibraryUnavailable(path, "scan again");
    link->Release();
    return 1;
  }
  const Entries before = TakeEntries(library);
  int shown = 0;
  bool stopped = false;
  const int found = RunLocalContentScan(folder.empty() ? nullptr : folder.c_str(), ShowProgress, &shown, &stopped);
  std::printf("\n");
  std::fflush(stdout);  // the progress line ends before anything is said on standard error
  const bool writesStopped = found >= 0 && library->WriteSuspended();
  int status = writesStopped ? 1 : 0;
  if (found < 0) {
    std::fputs("zblibrary: the scan could not start\n", stderr);
    status = 1;
  } else if (stopped) {
    // Asked to end (SIGINT, SIGTERM): what was stored stays, and the next scan goes on from it.
    const Changes c = Compare(before, TakeEntries(library));
    std::fprintf(stderr, "zblibrary: the scan was asked to end; the %d entries it stored are kept\n", c.added + c.updated);
    status = 1;
  } else {
    const Changes c = Compare(before, TakeEntries(library));
    std::printf("media files found: %d\nentries added: %d\nentries updated: %d\nentries removed: %d\n"
                "entries in the library: %d\n",
                found, c.added, c.updated, c.removed, c.present);
    // Local Content lists no file below the smallest size: a person who sees fewer files than the
    // folder holds learns why, and which setting says so.
    DWORD smallest = 0;
    const int small = CountSmallMediaFiles(folder.empty() ? nullptr : folder.c_str(), &smallest);
    if (smallest != 0)
      std::printf("media files smaller than %lu bytes, not counted: %d (setting \"minimumSizeAudioFile\")\n",
                  static_cast<unsigned long>(smallest), small);
  }
  if (writesStopped) {
    // A full store (or a failing one) stopped the library's writes: what it wrote before stays,
    // and the person learns why the rest is missing, last, below the counts it explains.
    std::fflush(stdout);
    if (NoRoomForLibrary(path))
      std::fprintf(stderr, "zblibrary: the library stopped writing: %s; what it stored before is kept. Free some room "
                           "and scan again to add the rest.\n", WideToUtf8(kNoRoomForLibrary).c_str());
    else
      std::fputs("zblibrary: the library stopped writing: the storage is failing; what it stored before is kept "
                 "(see the device's debug log)\n",
                 stderr);
  }
  link->Release();
  return status;
}
