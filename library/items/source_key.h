// The form the library keeps a source under. The device's paths take "\" and "/" alike between
// names, and playlists written on other systems use "/": "\Card\Artist/Album/01.mp3" is the
// scan's "\Card\Artist\Album\01.mp3". Every source that comes into the library is keyed in the one
// form, so one file has one entry, with one rating and one play count, whichever way it was
// named. URLs keep their slashes. Inline, so that the plug-ins, which reach the library through
// its interfaces alone, name files by the same rule.
#pragma once
#include <string>
#include <string_view>
#include <vector>
#include <windows.h>

// A path on the device with "\" between its names wherever "/" stood, and its "." and ".."
// names resolved ("\Card\Lists\..\x.mp3" is "\Card\x.mp3"; a ".." at the root stays there);
// any other source (a URL, a service item's name) as it stands. Empty for a null source. A path
// without such names keeps the key it always had, empty names and all.
inline std::u16string LibrarySourceKey(LPCWSTR source) {
  std::u16string key = source ? source : u"";
  if (key.empty() || (key[0] != u'\\' && key[0] != u'/')) return key;
  for (char16_t& c : key) {
    if (c == u'/') c = u'\\';
  }
  if (key.find(u"\\.") == std::u16string::npos) return key;
  // The names after the leading separators ("\" or a network path's "\\").
  size_t root = 0;
  while (root < key.size() && key[root] == u'\\') ++root;
  const std::u16string_view rest = std::u16string_view(key).substr(root);
  std::vector<std::u16string_view> names;
  for (size_t start = 0; start <= rest.size();) {
    size_t end = rest.find(u'\\', start);
    if (end == std::u16string_view::npos) end = rest.size();
    const std::u16string_view name = rest.substr(start, end - start);
    if (name == u"..") {
      if (!names.empty()) names.pop_back();
    } else if (name != u".") {
      names.push_back(name);
    }
    start = end + 1;
  }
  std::u16string resolved = key.substr(0, root);
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) resolved += u'\\';
    resolved += names[i];
  }
  return resolved;
}
