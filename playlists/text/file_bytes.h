// Whole files in memory: playlists, the PLT list, feed documents and the recent list are read at
// once, each up to a bound that no real list comes near.
#pragma once
#include <windows.h>

#include <vector>

// The most bytes a list file may hold: a larger one (a file that is no list, or a list no device
// could show) is not read into memory.
constexpr DWORD kMostListFileBytes = 32u << 20;

// The whole file; false when it cannot be opened, reads short or holds more than kMostListFileBytes
// (which the debug log tells).
bool ReadFileBytes(LPCWSTR path, std::vector<BYTE>& bytes);
