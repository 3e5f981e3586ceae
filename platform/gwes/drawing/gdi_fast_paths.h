// The drawing engine's fast paths (fills, pens and copies that store bytes in place instead of
// going through read, convert, ROP and write) can be turned off, so that tests draw the same
// cases both ways and compare the pixels.
#pragma once

namespace zb::gdi {

bool FastPathsOn();
// For tests: false sends every drawing call through the general engine.
void SetFastPaths(bool on);

}  // namespace zb::gdi
