// A file's tags as the media library reads them, for the tools that print or format them.
#pragma once
#include <windows.h>

#include <string>

class CMediaItem;

// Reads the file at the device path into `item`: the stream information of the decoder that
// takes it, then the tag readers its answer names (every reader for a file no decoder takes).
// Empty when something was read, else why nothing was.
std::string ReadFileTags(LPCWSTR path, CMediaItem* item);
