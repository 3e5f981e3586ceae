// The library's state words the status line shows, as the Podcast Handler records them from the
// library's events; until that plug-in lands the library counts as open and writable.
#pragma once
#include <windows.h>

struct LibraryStatusWords {
  DWORD notOpen = 0;
  DWORD writeSuspended = 0;
};
LibraryStatusWords ReadLibraryStatusWords();
