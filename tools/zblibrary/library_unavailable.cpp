// zblibrary's word on a library it cannot open or make (see library_unavailable.h).
#include "library_unavailable.h"

#include <cstdio>

#include "library_room.h"
#include "utf8_text.h"

void SayLibraryUnavailable(const std::u16string& path, const char* retry) {
  const bool noRoom = NoRoomForLibrary(path);
  std::fflush(stdout);  // what was said before stands before the reason
  std::fprintf(stderr, "zblibrary: %s%s%s\n", WideToUtf8(LibraryUnavailableText(path, noRoom)).c_str(),
               noRoom ? "; free some room and " : " (see the device's debug log)", noRoom ? retry : "");
}
