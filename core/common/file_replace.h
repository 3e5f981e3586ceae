// Replacing a file's whole contents without ever leaving it half written: the program's lists
// (bookmarks, equaliser presets, text files) go through here when they save.
#pragma once
#include <windows.h>

// Writes `size` bytes as the new contents of `path`. They go to a temporary file beside it first,
// which then takes the file's place in one step; on any failure the earlier contents stay as they
// were, the temporary file is removed and the result is FALSE (with the platform's error code).
BOOL ReplaceFileContents(const WCHAR* path, const void* data, DWORD size);

// Removes what a replacement of `path` whose program was killed before its end left beside it
// (`path` then holds the earlier contents or the new ones, whole, or is not there: nothing was
// saved); a replacement still running in any program keeps its file. The readers of files saved
// through ReplaceFileContents call it as they read.
void ForgetUnfinishedReplace(const WCHAR* path);
