// The line the media scan dialog shows while the scan goes on: its counts, then the folder it is
// listing or the song it is adding.
#pragma once
#include <cstddef>
#include <string>

// `counts` is "N items found. M added."; while `listing`, `text` is the folder listed now in the
// device's spelling, else the title of the song being added. At most `units` UTF-16 units.
std::u16string ScanStatusLine(const std::u16string& counts, bool listing, const std::u16string& text, size_t units);
