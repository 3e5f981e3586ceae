// Finding the loaded visualisation libraries: only those already loaded count, so that a page
// never loads a library the player did not take.
#include "settingsui/options/vis_libraries.h"

#include <zbproc.h>

std::u16string ProgramFolderPath() {
  WCHAR path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (WCHAR* slash = wcsrchr(path, u'\\')) *slash = 0;
  return path;
}

std::vector<LoadedVisLibrary> LoadedVisLibraries() {
  std::vector<LoadedVisLibrary> found;
  const std::u16string folder = ProgramFolderPath();
  WIN32_FIND_DATAW data{};
  HANDLE search = FindFirstFileW((folder + u"\\vis_*.dll").c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return found;
  do {
    HMODULE module = GetModuleHandleW((folder + u"\\" + data.cFileName).c_str());
    if (!module) continue;
    auto get = ProcAs<ZonbrelGetLibraryFn>(GetProcAddressW(module, u"ZonbrelGetLibrary"));
    VisLibrary* header = get ? get() : nullptr;
    if (!header || (header->version != 2 && header->version != 3)) continue;
    found.push_back({data.cFileName, module, header});
  } while (FindNextFileW(search, &data));
  FindClose(search);
  return found;
}
