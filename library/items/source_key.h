// The form the library keeps a source under. The device's paths take "\" and "/" alike between
// names, and playlists written on other systems use "/": "\Card\Artist/Album/01.mp3" is the
// scan's "\Card\Artist\Album\01.mp3". Every source that comes into the library is keyed in the one
// form, so one file has one entry, with one rating and one play count, whichever way it was
// named. URLs keep their slashes. Inline, so that the plug-ins, which reach the library through
// its interfaces alone, name files by the same rule.
#pragma once
#include <string>
#include <windows.h>

// A path on the device with "\" between its names wherever "/" stood; any other source (a URL,
// a service item's name) as it stands. Empty for a null source.
inline std::u16string LibrarySourceKey(LPCWSTR source) {
  std::u16string key = source ? source : u"";
  if (key.empty() || (key[0] != u'\\' && key[0] != u'/')) return key;
  for (char16_t& c : key) {
    if (c == u'/') c = u'\\';
  }
  return key;
}
