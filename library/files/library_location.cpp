// The library's files and its opening at start-up (see library_location.h).
#include "library_location.h"

#include "core/common/name_as_title.h"
#include "core/common/withdrawable_box.h"
#include "core/settings/settings.h"
#include "media_library.h"
#include "settingsui/special_folders.h"
#include "tagids.h"

namespace {

// Inputs to LibraryMemoryLimit. Below 11 MB available, the library gets what remains after leaving
// 3 MB to others, but never less than 512 KB.
constexpr DWORD kFullLimit = 0x800000;       // 8 MB
constexpr DWORD kRoomForFullLimit = 0xB00000;  // 11 MB
constexpr DWORD kLeftToOthers = 0x300000;    // 3 MB
constexpr DWORD kSmallestLimit = 0x80000;    // 512 KB

constexpr DWORD kFileLastPlayedDate = 0x000407D9;
constexpr DWORD kPlayCount = 0x80021771;
constexpr DWORD kAutoRating = 0x000203EB;
constexpr DWORD kPrivateRating = 0x000203F7;
constexpr DWORD kRating = 0x000203EA;
// Each of these tags is registered with AddKeptTag. The two rating tags in kOverridingTags are
// also registered with AddOverridingTag.
constexpr DWORD kKeptTags[] = {kFileLastPlayedDate, kPlayCount, kAutoRating, kPrivateRating, kRating};
constexpr DWORD kOverridingTags[] = {kPrivateRating, kRating};
constexpr DWORD kCoreEvents[] = {LIBEVENT_TAGS_CHANGED, LIBEVENT_SUSPENDED, LIBEVENT_CLOSED};

// The program's folder without its trailing "\".
std::u16string ProgramFolder() {
  // The buffer is zeroed so the text is empty, not garbage, if nothing is written into it.
  WCHAR folder[MAX_PATH] = {};
  GetSpecialFolderPath(kProgramFolderId, folder);
  std::u16string text(folder);
  if (!text.empty() && text.back() == u'\\') text.pop_back();
  return text;
}

std::u16string LibraryFolder(const CSettings& settings) {
  std::u16string folder(settings.metadataLocation);
  // The trailing "\" is dropped so that appending "\metadata.db" never doubles it.
  if (!folder.empty() && folder.back() == u'\\') folder.pop_back();
  return folder;
}

bool FolderExists(const std::u16string& folder) {
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// "\Storage Card" of "\Storage Card\Library": the root folder a card coming back brings.
std::u16string RootFolderOf(const std::u16string& folder) {
  // For example, "\Storage Card\Library" has its second "\" at 13, giving "\Storage Card".
  // "\Library" has no second "\" and is returned whole, as is any path not starting with "\".
  const size_t second = folder.size() > 1 && folder[0] == u'\\' ? folder.find(u'\\', 1) : std::u16string::npos;
  return second == std::u16string::npos ? folder : folder.substr(0, second);
}

// Asks whether to open the library in the program's folder instead; true for Yes.
bool AskForProgramFolder(HWND owner, const std::u16string& folder, WithdrawableBox* question) {
  const std::u16string text = u"The library cannot be opened from the specified folder (" + PathAsTitle(folder) +
                              u") and will remain unavailable until the folder comes back. Would you like to "
                              u"open the library in the Zonbrel install folder?";
  constexpr UINT kType = MB_YESNO | MB_SETFOREGROUND;
  // Any answer other than IDYES, including a failed box, counts as No.
  const int answer = question ? question->Show(owner, RootFolderOf(folder), text.c_str(), u"Library", kType)
                              : MessageBoxW(owner, text.c_str(), u"Library", kType);
  return answer == IDYES;
}

}  // namespace

std::u16string GetLibraryDatabasePath(const CSettings& settings) {
  const std::u16string folder = LibraryFolder(settings);
  // An empty setting means the program's folder. Unlike the cache path, this does not check that
  // the folder exists, so OpenLibrary can notice a missing folder and ask.
  return (folder.empty() ? ProgramFolder() : folder) + u"\\metadata.db";
}

std::u16string GetLibraryCachePath(const CSettings& settings) {
  const std::u16string folder = LibraryFolder(settings);
  // The cache falls back to the program's folder whenever the configured folder is absent.
  return (!folder.empty() && FolderExists(folder) ? folder : ProgramFolder()) + u"\\metadata2.dat";
}

std::u16string GetInfoCachePath() { return ProgramFolder() + u"\\infocache.dat"; }

DWORD LibraryMemoryLimit(DWORD availablePhysical) {
  // For example, 16 MB available gives 8 MB; 6 MB gives 3 MB; 3.2 MB leaves 0.2 MB and is raised
  // to 512 KB; under 3 MB, left is 0, which also gives 512 KB.
  if (availablePhysical >= kRoomForFullLimit) return kFullLimit;
  const DWORD left = availablePhysical > kLeftToOthers ? availablePhysical - kLeftToOthers : 0;
  return left > kSmallestLimit ? left : kSmallestLimit;
}

HRESULT OpenLibrary(CMediaLibrary* library, CSettings* settings, HWND owner, LibraryEventListener listener,
                    DWORD_PTR context, WithdrawableBox* question) {
  if (!library || !settings) return E_POINTER;
  const std::u16string cache = GetLibraryCachePath(*settings);
  // The cache files are deleted at every opening. metadata1.dat is removed from the same folder
  // that holds metadata2.dat.
  DeleteFileW(cache.c_str());
  DeleteFileW((cache.substr(0, cache.rfind(u'\\')) + u"\\metadata1.dat").c_str());
  DeleteFileW(GetInfoCachePath().c_str());

  MEMORYSTATUS memory{};
  // GlobalMemoryStatus needs dwLength set before the call.
  memory.dwLength = sizeof memory;
  GlobalMemoryStatus(&memory);
  library->SetMemoryLimit(LibraryMemoryLimit(memory.dwAvailPhys));

  library->SetCompactAtExit(settings->compactLibraryAtClose != 0);
  library->SetLogFile(settings->logfileLocation);
  for (DWORD tag : kKeptTags) library->AddKeptTag(tag);
  for (DWORD tag : kOverridingTags) library->AddOverridingTag(tag);

  std::u16string path = GetLibraryDatabasePath(*settings);
  const std::u16string folder = path.substr(0, path.rfind(u'\\'));
  // On No, path still names the missing folder and Start is called with it. On Yes, emptying
  // metadataLocation changes the caller's settings, so the program's folder is used from then on.
  if ((folder.empty() || !FolderExists(folder)) && AskForProgramFolder(owner, folder, question)) {
    settings->metadataLocation[0] = 0;
    path = GetLibraryDatabasePath(*settings);
  }

  if (listener) {
    // Each event in kCoreEvents goes to the same listener and context, and all are advised before
    // Start.
    for (DWORD event : kCoreEvents) library->Advise(event, 0, listener, context);
  }
  return library->Start(path.c_str(), kLibraryDataVersion);
}
