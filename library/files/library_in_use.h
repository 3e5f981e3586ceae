// Whether another program (the player) holds the device's library: the player keeps its
// database locked for as long as it has it open, reading included, so a tool that opened it
// anyway would wait for the player to end. The tools (zblibrary, zbartwork) ask first and say so
// instead.
#pragma once
#include <windows.h>

#include <string>

// True when the database at `path` exists and stays locked for `waitMs`.
bool LibraryHeldByAnotherProgram(const std::u16string& path, DWORD waitMs);
// The tools' words for it on stderr, with the tool's name and the database's path.
void SayLibraryInUse(const char* tool, const std::u16string& path);
