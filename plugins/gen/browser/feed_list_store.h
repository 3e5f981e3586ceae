// The browser's feed lists as registry values: a little-endian count, then per feed its URL and
// its name, each a character count and the UTF-16 characters. A value the registry will not take
// in one piece is kept in numbered chunks of at most 2048 bytes (".1", ".2", ...).
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "plugins/gen/browser/browser_state.h"

constexpr DWORD kFeedChunkBytes = 2048;

std::vector<BYTE> EncodeFeedList(const std::vector<BrowserFeed>& feeds);
// The feeds the bytes hold whole; counts that claim more than the bytes hold end the reading at
// the last whole feed.
std::vector<BrowserFeed> DecodeFeedList(const std::vector<BYTE>& bytes);

// The value whole, or its chunks ".1", ".2", ... joined while they follow one another.
std::vector<BYTE> ReadSplitValue(HKEY key, LPCWSTR name);
// Writes the value whole, else in chunks; the other form's values are deleted. TRUE when stored.
BOOL WriteSplitValue(HKEY key, LPCWSTR name, const std::vector<BYTE>& bytes);

// Through the plug-in's settings key; nothing happens without one.
std::vector<BrowserFeed> LoadFeedList(LPCWSTR name);
void StoreFeedList(LPCWSTR name, const std::vector<BrowserFeed>& feeds);
