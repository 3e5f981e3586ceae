// Path helpers: combining, canonicalising, roots and network forms, relative paths, fitting a
// path into a width, and the 260-character buffers they all share.
#include <gtest/gtest.h>

#include <string>

#include "path_helpers.h"
#include "testing/test_device.h"

namespace {

// Builds a char string only for SCOPED_TRACE messages. Each UTF-16 unit below 0x80 is kept and
// every other unit becomes '?', including each half of a surrogate pair, so a trace stays readable
// but cannot be turned back into the path.
std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// Joins `times` copies of `part`, and zero copies gives an empty string. The size tests use it to
// build paths of exact lengths: Repeat(u"\\a", 90) is 180 characters.
std::u16string Repeat(const std::u16string& part, size_t times) {
  std::u16string out;
  for (size_t i = 0; i < times; ++i) out += part;
  return out;
}

// A MAX_PATH buffer holding `text`, as callers hand paths in.
struct PathBuffer {
  // lstrcpynW copies at most MAX_PATH - 1 characters plus the terminator, so longer text is cut to
  // 259. The array is the whole 260-unit buffer the helpers write into, and the limit tests depend
  // on it being exactly MAX_PATH.
  explicit PathBuffer(const std::u16string& text = u"") { lstrcpynW(chars, text.c_str(), MAX_PATH); }
  // Reads only up to the first terminator, so anything a helper left past it is not compared.
  std::u16string str() const { return chars; }
  WCHAR chars[MAX_PATH];
};

// A null folder or relative part is passed on to CombinePath as a null argument, and a null
// expected value means CombinePath must return nullptr.
struct CombineCase {
  const char16_t* folder;
  const char16_t* relative;
  const char16_t* expected;  // null: the result does not fit
};

// Trace for the first row: "\A\B" joined with "..\x.mp3" gives "\A\B\..\x.mp3", and ".." drops B,
// leaving "\A\x.mp3". A part starting with one "\" keeps only the folder's root (drive or server
// share). A part with a drive or "\\" replaces the folder. Surplus ".." stop at the root.
const CombineCase kCombineCases[] = {
    {u"\\A\\B", u"..\\x.mp3", u"\\A\\x.mp3"},
    {u"\\A\\B", u".\\x.mp3", u"\\A\\B\\x.mp3"},
    {u"\\A\\B", u"\\C\\y", u"\\C\\y"},
    {u"\\A\\B\\", u"x.mp3", u"\\A\\B\\x.mp3"},
    {u"\\A\\B", u"..\\..\\..\\x.mp3", u"\\x.mp3"},
    {u"X:\\Music\\Rock", u"..\\..\\Pop\\a.mp3", u"X:\\Pop\\a.mp3"},
    {u"X:\\Music", u"\\Other\\a.mp3", u"X:\\Other\\a.mp3"},
    {u"X:", u"a.mp3", u"X:\\a.mp3"},
    {u"\\\\server\\share\\dir", u"\\x.mp3", u"\\\\server\\share\\x.mp3"},
    {u"\\\\server\\share\\dir", u"..\\..\\..\\x.mp3", u"\\\\server\\share\\x.mp3"},
    {u"\\A", u"\\\\srv\\s\\x.mp3", u"\\\\srv\\s\\x.mp3"},
    {u"\\A", u"Y:\\x.mp3", u"Y:\\x.mp3"},
    {nullptr, u"a\\.\\b", u"a\\b"},
    {u"", u"\\a", u"\\a"},
    {u"\\A\\B", nullptr, u"\\A\\B"},
    {u"\\A\\..", u"", u"\\"},
    {u"\\", u"..", u"\\"},
    {u"ab", u"cd", u"ab\\cd"},
    // Lists written elsewhere put "/" between names.
    {u"\\Storage Card\\Playlists", u"../Artist/Album/03 - Fiesta.wma", u"\\Storage Card\\Artist\\Album\\03 - Fiesta.wma"},
    {u"\\A\\B", u"./C/../x.mp3", u"\\A\\B\\x.mp3"},
};

TEST(PathCombine, TableOfFoldersAndRelativeParts) {
  for (const CombineCase& c : kCombineCases) {
    // The trace names the failing row, and a null argument is printed as "(null)".
    SCOPED_TRACE(Narrow(c.folder ? c.folder : u"(null)") + " + " + Narrow(c.relative ? c.relative : u"(null)"));
    PathBuffer out;
    LPWSTR result = CombinePath(out.chars, c.folder, c.relative);
    if (!c.expected) {
      EXPECT_EQ(result, nullptr);
      continue;
    }
    // The result must be the caller's buffer itself. ASSERT ends the row loop here, so a failed
    // join's buffer is never compared as text.
    ASSERT_EQ(result, out.chars);
    EXPECT_EQ(out.str(), c.expected);
  }
}

TEST(PathCombine, JoinsOfTwoHundredSixtyCharactersDoNotFit) {
  // One backslash plus 199 'f' is 200 characters.
  const std::u16string folder = u"\\" + Repeat(u"f", 199);  // 200 characters
  PathBuffer out;
  // 200 + "\" + 58 = 259 characters: the longest join a buffer holds.
  ASSERT_NE(CombinePath(out.chars, folder.c_str(), Repeat(u"r", 58).c_str()), nullptr);
  // 200 + 1 separator + 58 = 259, which fills the buffer with the terminator in the last unit.
  EXPECT_EQ(out.str().size(), 259u);
  PathBuffer untouched(u"keep");
  // 59 characters would make 260, and that needs 261 units with the terminator, so the join is
  // refused.
  EXPECT_EQ(CombinePath(untouched.chars, folder.c_str(), Repeat(u"r", 59).c_str()), nullptr);
  // Even when ".." would shorten it again, the join itself must fit.
  EXPECT_EQ(CombinePath(out.chars, folder.c_str(), (Repeat(u"r", 56) + u"\\..").c_str()), nullptr);
}

TEST(PathCombine, NullBuffersAndNullInputs) {
  // A null output buffer gives nullptr. With both inputs null, the buffer itself is returned and
  // its old text is left in place.
  EXPECT_EQ(CombinePath(nullptr, u"\\A", u"b"), nullptr);
  PathBuffer out(u"untouched");
  EXPECT_EQ(CombinePath(out.chars, nullptr, nullptr), out.chars);
  EXPECT_EQ(out.str(), u"untouched");
}

struct CanonicalCase {
  const char16_t* path;
  const char16_t* expected;
};

// "." and ".." are removed only as whole components, so "..." and "..B" stay. An empty path or "."
// becomes "\". A trailing backslash is kept. "/" separates like "\". Surplus ".." stop at a root
// and are dropped from a relative start: "a\..\..\b" gives "b".
const CanonicalCase kCanonicalCases[] = {
    {u"\\A\\.\\B\\..\\C", u"\\A\\C"},
    {u"\\..", u"\\"},
    {u"\\A\\..\\..\\B", u"\\B"},
    {u"", u"\\"},
    {u".", u"\\"},
    {u"X:", u"X:\\"},
    {u"X:\\..", u"X:\\"},
    {u"X:\\A\\..\\..", u"X:\\"},
    {u"X:\\A\\B\\..", u"X:\\A"},
    {u"\\A\\B\\", u"\\A\\B\\"},
    {u"\\A\\B\\..\\", u"\\A\\"},
    {u"\\\\server\\share\\a\\..\\..", u"\\\\server\\share"},
    {u"\\\\server\\share\\.\\x.mp3", u"\\\\server\\share\\x.mp3"},
    {u"\\\\server", u"\\\\server"},
    {u"a\\..\\..\\b", u"b"},
    {u"\\A\\...\\B", u"\\A\\...\\B"},
    {u"\\A\\..B\\.C", u"\\A\\..B\\.C"},
    {u"\\A/B/../C/./x.mp3", u"\\A\\C\\x.mp3"},
};

TEST(PathCanonicalize, TableOfDotsAndRoots) {
  for (const CanonicalCase& c : kCanonicalCases) {
    SCOPED_TRACE(Narrow(c.path));
    PathBuffer out;
    // ASSERT stops at the first refused path, so its buffer is never compared.
    ASSERT_TRUE(CanonicalizePath(out.chars, c.path));
    EXPECT_EQ(out.str(), c.expected);
  }
}

TEST(PathCanonicalize, WorksInPlace) {
  PathBuffer path(u"\\A\\B\\..\\C");
  // The same buffer is both source and destination, so the helper must work in place.
  ASSERT_TRUE(CanonicalizePath(path.chars, path.chars));
  EXPECT_EQ(path.str(), u"\\A\\C");
}

TEST(PathCanonicalize, RefusesNullArgumentsAndOverlongPaths) {
  PathBuffer out(u"before");
  // Cleared first so the following checks show CanonicalizePath set the error itself.
  SetLastError(0);
  EXPECT_FALSE(CanonicalizePath(out.chars, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(CanonicalizePath(nullptr, u"\\a"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  // 1 + 258 = 259 characters is the longest path a MAX_PATH buffer holds with its terminator.
  const std::u16string longest = u"\\" + Repeat(u"a", 258);
  ASSERT_TRUE(CanonicalizePath(out.chars, longest.c_str()));
  EXPECT_EQ(out.str(), longest);
  // A path a MAX_PATH buffer cannot hold is refused instead of being written past the buffer.
  const std::u16string overlong = longest + u"b";
  EXPECT_FALSE(CanonicalizePath(out.chars, overlong.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
}

// Each flag is the expected answer of IsRootPath, IsRelativePath, IsNetworkPath and
// IsNetworkServer, in that order.
struct KindCase {
  const char16_t* path;
  bool root, relative, network, server;
};

// "X:" is neither a root nor relative. A bare "\\" already counts as a network root. Only
// "\\server\share" counts as a server. A path below a share is network but not a root. The empty
// string counts as relative.
const KindCase kKindCases[] = {
    {u"\\", true, false, false, false},
    {u"X:\\", true, false, false, false},
    {u"X:", false, false, false, false},
    {u"X:\\A", false, false, false, false},
    {u"\\\\", true, false, true, false},
    {u"\\\\server", true, false, true, false},
    {u"\\\\server\\share", true, false, true, true},
    {u"\\\\server\\share\\dir", false, false, true, false},
    {u"\\A", false, false, false, false},
    {u"a\\b", false, true, false, false},
    {u"ab", false, true, false, false},
    {u"", false, true, false, false},
};

TEST(PathKinds, TableOfRootsRelativeAndNetworkForms) {
  for (const KindCase& c : kKindCases) {
    SCOPED_TRACE(Narrow(c.path));
    // Compared as bool, so any nonzero return counts as true.
    EXPECT_EQ(static_cast<bool>(IsRootPath(c.path)), c.root);
    EXPECT_EQ(static_cast<bool>(IsRelativePath(c.path)), c.relative);
    EXPECT_EQ(static_cast<bool>(IsNetworkPath(c.path)), c.network);
    EXPECT_EQ(static_cast<bool>(IsNetworkServer(c.path)), c.server);
  }
  // Null is treated as relative and as neither a root nor network.
  EXPECT_TRUE(IsRelativePath(nullptr));
  EXPECT_FALSE(IsRootPath(nullptr));
  EXPECT_FALSE(IsNetworkPath(nullptr));
}

// The path put in the buffer, the buffer's text after the edit, and the expected return value.
struct EditCase {
  const char16_t* path;
  const char16_t* expected;
  bool result;
};

// Absolute paths are cut to "\", "X:\" or "\\srv\share" and return true. The empty path returns
// true and stays empty. Relative paths and a bare "X:" return false and leave the buffer empty.
const EditCase kStripToRootCases[] = {
    {u"\\A\\B", u"\\", true},
    {u"\\A", u"\\", true},
    {u"X:\\A\\B", u"X:\\", true},
    {u"X:\\", u"X:\\", true},
    {u"\\\\srv\\share\\a\\b", u"\\\\srv\\share", true},
    {u"\\\\srv\\share", u"\\\\srv\\share", true},
    {u"", u"", true},
    {u"a\\b", u"", false},
    {u"X:", u"", false},
};

TEST(PathStripToRoot, TableOfPaths) {
  for (const EditCase& c : kStripToRootCases) {
    SCOPED_TRACE(Narrow(c.path));
    PathBuffer path(c.path);
    EXPECT_EQ(static_cast<bool>(StripToRoot(path.chars)), c.result);
    EXPECT_EQ(path.str(), c.expected);
  }
}

TEST(PathBackslash, AddBackslashStopsAtTheBufferLimit) {
  PathBuffer path(u"\\A");
  // The return points at the new terminator: "\A" has 2 characters, so after the backslash is
  // added it is chars + 3.
  EXPECT_EQ(AddBackslash(path.chars), path.chars + 3);
  EXPECT_EQ(path.str(), u"\\A\\");
  // A path already ending in a backslash gets no second one and the same pointer comes back.
  EXPECT_EQ(AddBackslash(path.chars), path.chars + 3);  // already there
  EXPECT_EQ(path.str(), u"\\A\\");
  PathBuffer empty;
  // An empty path becomes "\".
  EXPECT_EQ(AddBackslash(empty.chars), empty.chars + 1);
  EXPECT_EQ(empty.str(), u"\\");
  EXPECT_EQ(AddBackslash(nullptr), nullptr);

  PathBuffer fits(Repeat(u"a", 258));
  // 258 + 1 = 259 still fits, and the return points at the terminator at index 259.
  EXPECT_EQ(AddBackslash(fits.chars), fits.chars + 259);
  EXPECT_EQ(fits.str().size(), 259u);
  // 259 characters fill the buffer: one more would push the terminator past its end.
  PathBuffer full(Repeat(u"a", 259));
  EXPECT_EQ(AddBackslash(full.chars), nullptr);
  EXPECT_EQ(full.str(), Repeat(u"a", 259));
  PathBuffer fullWithSlash(Repeat(u"a", 258) + u"\\");
  // Nothing needs adding, so the full 259-character path is accepted as it is.
  EXPECT_EQ(AddBackslash(fullWithSlash.chars), fullWithSlash.chars + 259);
  const std::u16string overlong = Repeat(u"a", 260);
  std::u16string copy = overlong;
  // A 260-character string longer than any buffer is refused and left unchanged. copy.data() is
  // used because it is writable and terminated.
  EXPECT_EQ(AddBackslash(copy.data()), nullptr);
  EXPECT_EQ(copy, overlong);
}

TEST(PathBackslash, RemoveBackslashKeepsRoots) {
  // Roots ("\", "X:\", "\\srv\") keep their backslash, and every other trailing backslash is
  // removed.
  const EditCase cases[] = {
      {u"\\A\\", u"\\A", true}, {u"\\A", u"\\A", true},   {u"\\", u"\\", true},
      {u"X:\\", u"X:\\", true}, {u"\\\\srv\\", u"\\\\srv\\", true}, {u"a\\", u"a", true},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(Narrow(c.path));
    PathBuffer path(c.path);
    LPWSTR last = RemoveBackslash(path.chars);
    EXPECT_EQ(path.str(), c.expected);
    // The return points at the last character left.
    EXPECT_EQ(last, path.chars + path.str().size() - 1);
  }
  PathBuffer empty;
  // An empty path has no last character, so the start of the buffer is returned.
  EXPECT_EQ(RemoveBackslash(empty.chars), empty.chars);
  EXPECT_EQ(RemoveBackslash(nullptr), nullptr);
}

TEST(PathComponents, RemoveFileSpecAndStripQuotes) {
  // The file name and its separator are removed, but the root is removed too: "\b" becomes "", not
  // "\". A bare name also becomes "".
  const EditCase specs[] = {{u"\\A\\b.mp3", u"\\A", true}, {u"b.mp3", u"", true}, {u"\\b", u"", true}};
  for (const EditCase& c : specs) {
    PathBuffer path(c.path);
    EXPECT_TRUE(RemoveFileSpec(path.chars));
    EXPECT_EQ(path.str(), c.expected);
  }
  // Only a leading quote triggers stripping. The text up to the closing quote is kept and the rest
  // dropped. An unclosed quote is simply removed. Quotes later in the text are left alone.
  const EditCase quotes[] = {
      {u"\"\\My Music\" /more", u"\\My Music", true},
      {u"\"open", u"open", true},
      {u"\"\"", u"", true},
      {u"plain \"x\"", u"plain \"x\"", true},
  };
  for (const EditCase& c : quotes) {
    SCOPED_TRACE(Narrow(c.path));
    PathBuffer path(c.path);
    StripQuotes(path.chars);
    EXPECT_EQ(path.str(), c.expected);
  }
  // Null is passed only to show the call returns, so there is nothing to compare.
  StripQuotes(nullptr);
}

TEST(PathComponents, NextComponentAndFileName) {
  const struct {
    const char16_t* path;
    const char16_t* next;
    const char16_t* name;
  } cases[] = {
      {u"\\A\\b.mp3", u"A\\b.mp3", u"b.mp3"},
      {u"A\\B", u"B", u"B"},
      {u"\\\\srv\\x", u"srv\\x", u"x"},
      {u"X:b.mp3", u"", u"b.mp3"},
      {u"\\A\\B\\", u"A\\B\\", u"B\\"},
      {u"name", u"", u"name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.path));
    EXPECT_EQ(std::u16string(FindNextComponent(c.path)), c.next);
    EXPECT_EQ(std::u16string(FindPathFileName(c.path)), c.name);
  }
  // Empty and null input both give nullptr rather than a pointer to an empty string.
  EXPECT_EQ(FindNextComponent(u""), nullptr);
  EXPECT_EQ(FindNextComponent(nullptr), nullptr);
}

struct PrefixCase {
  const char16_t* a;
  const char16_t* b;
  const char16_t* common;
};

// Whole components are compared case-insensitively, and the output keeps the first path's casing.
// "\A\B" against "\A\BC" shares only "\A". A shared drive keeps "C:\" (3 characters), a shared
// leading "\" gives "\", and different drives or servers share "".
const PrefixCase kPrefixCases[] = {
    {u"\\A\\B\\x", u"\\A\\B\\y", u"\\A\\B"},
    {u"\\A\\B", u"\\A\\BC", u"\\A"},
    {u"\\A\\B", u"\\A\\B\\C", u"\\A\\B"},
    {u"c:\\Music\\x", u"C:\\MUSIC\\y", u"c:\\Music"},
    {u"C:\\a", u"C:\\b", u"C:\\"},
    {u"C:\\a", u"D:\\a", u""},
    {u"\\\\srv\\share\\x", u"\\\\srv\\share\\y", u"\\\\srv\\share"},
    {u"\\\\srv\\a", u"\\\\srv\\b", u"\\\\srv"},
    {u"\\\\a\\x", u"\\\\b\\x", u""},
    {u"\\\\srv\\a", u"\\srv\\a", u""},
    {u"\\A\\x", u"\\B\\x", u"\\"},
    {u"a\\b", u"c\\d", u""},
};

TEST(PathCommonPrefix, TableOfPairs) {
  for (const PrefixCase& c : kPrefixCases) {
    SCOPED_TRACE(Narrow(c.a) + " ~ " + Narrow(c.b));
    // The buffer starts as "junk" so the rows expecting "" show that the output is always
    // overwritten.
    PathBuffer out(u"junk");
    EXPECT_EQ(CommonPrefixLength(c.a, c.b, out.chars), static_cast<int>(std::u16string(c.common).size()));
    EXPECT_EQ(out.str(), c.common);
    // With the arguments swapped and no output buffer, the same length must come back: the length
    // does not depend on order and the buffer is optional.
    EXPECT_EQ(CommonPrefixLength(c.b, c.a, nullptr), static_cast<int>(std::u16string(c.common).size()));
  }
}

struct RelativeCase {
  const char16_t* from;
  DWORD attributes;
  const char16_t* to;
  const char16_t* expected;  // null: no relative path
};

// `from` is a file whose folder is the starting point, unless FILE_ATTRIBUTE_DIRECTORY marks
// `from` itself as the folder. The same folder gives ".\x.mp3". Drive letters match without regard
// to case. Different drives or servers give no result.
const RelativeCase kRelativeCases[] = {
    {u"\\A\\B\\list.asx", 0, u"\\A\\C\\x.mp3", u"..\\C\\x.mp3"},
    {u"\\A\\B\\list.asx", 0, u"\\A\\B\\x.mp3", u".\\x.mp3"},
    {u"\\A\\B\\C\\list.asx", 0, u"\\A\\x.mp3", u"..\\..\\x.mp3"},
    {u"\\A\\B", FILE_ATTRIBUTE_DIRECTORY, u"\\A\\C\\x.mp3", u"..\\C\\x.mp3"},
    {u"\\A\\list.m3u", 0, u"\\B\\x.mp3", u"..\\B\\x.mp3"},
    {u"X:\\M\\list.m3u", 0, u"x:\\x.mp3", u"..\\x.mp3"},
    {u"\\\\srv\\share\\l.m3u", 0, u"\\\\srv\\share\\d\\x.mp3", u".\\d\\x.mp3"},
    {u"X:\\l.m3u", 0, u"Y:\\x.mp3", nullptr},
    {u"\\\\one\\s\\l.m3u", 0, u"\\\\two\\s\\x.mp3", nullptr},
};

TEST(PathRelative, TableOfFromAndTo) {
  for (const RelativeCase& c : kRelativeCases) {
    SCOPED_TRACE(Narrow(c.from) + " -> " + Narrow(c.to));
    PathBuffer out(u"junk");
    EXPECT_EQ(static_cast<bool>(RelativePathTo(out.chars, c.from, c.attributes, c.to)), c.expected != nullptr);
    // Failing rows expect "", so a failure must empty the buffer.
    EXPECT_EQ(out.str(), c.expected ? c.expected : u"");
  }
}

TEST(PathRelative, ResultsOfTwoHundredSixtyCharactersFail) {
  // 90 folders deep: 90 ".." make 269 characters before the file name.
  const std::u16string deep = Repeat(u"\\a", 90) + u"\\list.m3u";
  PathBuffer out(u"junk");
  // The relative path would exceed 259 characters, so the call returns false and empties the
  // buffer.
  EXPECT_FALSE(RelativePathTo(out.chars, deep.c_str(), 0, u"\\b\\x.mp3"));
  EXPECT_EQ(out.str(), u"");
  // 80 folders: 80 ".." are 239 characters, and "\b\x.mp3" ends at 247.
  const std::u16string fits = Repeat(u"\\a", 80) + u"\\list.m3u";
  ASSERT_TRUE(RelativePathTo(out.chars, fits.c_str(), 0, u"\\b\\x.mp3"));
  // 80 × "..\" = 240 characters, followed by "b\x.mp3".
  EXPECT_EQ(out.str(), Repeat(u"..\\", 80) + u"b\\x.mp3");
}

// One unit of width per UTF-16 unit: widths in the table read as character counts.
int UnitWidth(LPCWSTR, int length) { return length; }

// The width is in UnitWidth units, one per UTF-16 unit. `fits` is the expected return: whether the
// result fits that width.
struct CompactCase {
  const char16_t* path;
  UINT width;
  const char16_t* expected;
  bool fits;
};

// The file name is kept whole and the folder part is cut from its end behind "...":
// "\Mus...\song.mp3" is 1+3+3+1+8 = 16. Any drive or "\\" prefix stays in front. When even
// "...\name" is too wide, that form is still written and false is returned. A bare name is cut
// from its end: "songt..." is 8. The clefs take 2 units each, so at width 6 one clef plus "..."
// (5) is the most that fits.
const CompactCase kCompactCases[] = {
    {u"\\A\\B\\file.mp3", 13, u"\\A\\B\\file.mp3", true},
    {u"\\Music\\Rock\\song.mp3", 16, u"\\Mus...\\song.mp3", true},
    {u"\\Music\\Rock\\song.mp3", 12, u"...\\song.mp3", true},
    {u"\\Music\\Rock\\song.mp3", 11, u"...\\song.mp3", false},
    {u"X:\\Music\\song.mp3", 15, u"X:\\...\\song.mp3", true},
    {u"\\\\srv\\share\\song.mp3", 15, u"\\\\s...\\song.mp3", true},
    {u"songtitle.mp3", 8, u"songt...", true},
    {u"abcdef", 3, u"...", true},
    {u"ab", 1, u"...", false},
    {u"\\a", 1, u"...", false},
    {u"X:", 2, u"X:", true},
    {u"\U0001D11E\U0001D11E\U0001D11E\U0001D11E", 6, u"\U0001D11E...", true},  // never half a surrogate pair
};

TEST(PathCompact, TableOfWidths) {
  for (const CompactCase& c : kCompactCases) {
    SCOPED_TRACE(Narrow(c.path) + " in " + std::to_string(c.width));
    PathBuffer path(c.path);
    // The function edits the buffer in place, so each row starts from a fresh copy.
    EXPECT_EQ(static_cast<bool>(CompactPathToMeasure(path.chars, c.width, UnitWidth)), c.fits);
    EXPECT_EQ(path.str(), c.expected);
  }
}

TEST(PathCompact, LongFileNamesStayInsideTheBuffer) {
  // "..." and a 257-character name make 260: cut to what the buffer holds, and reported as not fitting.
  PathBuffer path(u"\\d" + std::u16string(u"\\") + Repeat(u"x", 256));
  ASSERT_EQ(path.str().size(), 259u);
  EXPECT_FALSE(CompactPathToMeasure(path.chars, 10, UnitWidth));
  // "...\" + 256 × 'x' is 260 characters, so only the first 259 are kept.
  EXPECT_EQ(path.str(), (u"...\\" + Repeat(u"x", 256)).substr(0, 259));
}

TEST(PathOnDevice, DirectoriesAndDisplayNames) {
  zb::testing::TestDevice device;
  ASSERT_TRUE(CreateDirectoryW(u"\\Music", nullptr));
  HANDLE file = CreateFileW(u"\\Music\\a.mp3", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);

  // Directory lookups ignore case. A file, a missing path and null all give false.
  EXPECT_TRUE(IsDirectory(u"\\Music"));
  EXPECT_TRUE(IsDirectory(u"\\music"));
  EXPECT_FALSE(IsDirectory(u"\\Music\\a.mp3"));
  EXPECT_FALSE(IsDirectory(u"\\Missing"));
  EXPECT_FALSE(IsDirectory(nullptr));
  // Only an existing file is shown by its name alone. A missing file or a URL comes back whole.
  EXPECT_EQ(std::u16string(GetDisplayFileName(u"\\Music\\a.mp3")), u"a.mp3");
  EXPECT_EQ(std::u16string(GetDisplayFileName(u"\\Music\\gone.mp3")), u"\\Music\\gone.mp3");
  EXPECT_EQ(std::u16string(GetDisplayFileName(u"http://host/a.mp3")), u"http://host/a.mp3");
}

}  // namespace

namespace {

// Measures text in the screen DC's selected font. With a zero maximum extent and no fit outputs,
// only size.cx is read. The DC is released before returning.
LONG ScreenWidth(const std::u16string& text) {
  HDC screen = GetDC(nullptr);
  SIZE size = {0, 0};
  GetTextExtentExPointW(screen, text.c_str(), static_cast<int>(text.size()), 0, nullptr, nullptr, &size);
  ReleaseDC(nullptr, screen);
  return size.cx;
}

TEST(PathCompact, MeasuresInTheScreenFontWhenGivenNoDeviceContext) {
  zb::testing::TestDevice device;
  const std::u16string full = u"\\Storage Card\\Music\\Some Artist\\A long song title.mp3";
  const std::u16string shortened = u"\\Storage Card\\Mu...\\A long song title.mp3";
  // The two widths must differ, otherwise compacting to the shorter one would prove nothing.
  ASSERT_GT(ScreenWidth(full), ScreenWidth(shortened));

  PathBuffer path(full);
  // A null DC makes CompactPathToWidth measure in the screen font too. At exactly the full width
  // the path is left unchanged.
  EXPECT_TRUE(CompactPathToWidth(nullptr, path.chars, static_cast<UINT>(ScreenWidth(full))));
  EXPECT_EQ(path.str(), full);
  EXPECT_TRUE(CompactPathToWidth(nullptr, path.chars, static_cast<UINT>(ScreenWidth(shortened))));
  EXPECT_EQ(path.str(), shortened);

  const std::u16string least = u"...\\A long song title.mp3";
  PathBuffer narrow(full);
  // One pixel narrower than the shortest form: the call reports false but still leaves "...\name"
  // in the buffer.
  EXPECT_FALSE(CompactPathToWidth(nullptr, narrow.chars, static_cast<UINT>(ScreenWidth(least) - 1)));
  EXPECT_EQ(narrow.str(), least);
}

}  // namespace
