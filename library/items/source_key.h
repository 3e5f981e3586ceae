// The form the library keeps a source under (see source_key.cpp).
#pragma once
#include <string>
#include <windows.h>

// A path on the device with "\" between its names wherever "/" stood; any other source (a URL,
// a service item's name) as it stands. Empty for a null source.
std::u16string LibrarySourceKey(LPCWSTR source);
