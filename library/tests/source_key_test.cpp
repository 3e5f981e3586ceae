// The key the library keeps a source under: one file has one key whichever way a path names it,
// with "/" or "\", with "." and ".." or without; keys of paths without such names stay as they
// always were, so libraries kept before find their entries.
#include <gtest/gtest.h>

#include <string>

#include "library/items/source_key.h"

namespace {

TEST(LibrarySourceKey, OneKeyForEveryWayAPathNamesAFile) {
  const struct {
    const char16_t* source;
    const char16_t* key;
  } kCases[] = {
      {u"\\Storage Card\\Artist\\Album\\03 - Fiesta.wma", u"\\Storage Card\\Artist\\Album\\03 - Fiesta.wma"},
      {u"/Storage Card/Artist/Album/03 - Fiesta.wma", u"\\Storage Card\\Artist\\Album\\03 - Fiesta.wma"},
      {u"\\Storage Card\\Playlists\\..\\Artist\\Album\\03 - Fiesta.wma", u"\\Storage Card\\Artist\\Album\\03 - Fiesta.wma"},
      {u"\\Storage Card\\Playlists\\../Artist/./Album/03 - Fiesta.wma", u"\\Storage Card\\Artist\\Album\\03 - Fiesta.wma"},
      {u"\\a\\b\\..\\..\\..\\x.mp3", u"\\x.mp3"},  // never above the root
      {u"\\a\\b\\..", u"\\a"},
      {u"\\a\\.", u"\\a"},
      {u"\\..", u"\\"},
      // Names that only start with dots are names; keys without "." or ".." names are as before.
      {u"\\a\\.hidden\\...\\..x\\x.mp3", u"\\a\\.hidden\\...\\..x\\x.mp3"},
      {u"\\a\\\\b\\", u"\\a\\\\b\\"},
      {u"\\\\server\\share\\x.mp3", u"\\\\server\\share\\x.mp3"},
      // Not a device path: as it stands.
      {u"http://host/a/../b.mp3", u"http://host/a/../b.mp3"},
      {u"Artist/../x.mp3", u"Artist/../x.mp3"},
      {u"", u""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.source, c.source + std::char_traits<char16_t>::length(c.source)));
    EXPECT_EQ(LibrarySourceKey(c.source), std::u16string(c.key));
  }
  EXPECT_EQ(LibrarySourceKey(nullptr), u"");
}

}  // namespace
