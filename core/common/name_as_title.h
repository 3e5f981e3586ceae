// A title made from a file or folder name shows the name as the user wrote it. The characters a
// device's names refuse (? : * and the rest) reach the device as look-alike stand-ins (the small
// question mark, colon, asterisk ...): a name copied from a computer that allows them keeps them
// so. Shown as a title, each stand-in is the character it stands for. Every name the player shows
// or writes that is made from a file's name (titles, bookmarks, list names, the FileName tag)
// comes from here; a path is cut at its last "\" or "/", which the device takes alike.
#pragma once
#include <string>
#include <string_view>

inline char16_t NamedCharacter(char16_t c) {
  constexpr struct {
    char16_t standIn, named;
  } kStandIns[] = {
      {u'\uFE68', u'\\'}, {u'\uFE55', u':'}, {u'\uFE61', u'*'}, {u'\uFE56', u'?'},
      {u'\u02BA', u'"'},  {u'\uFE64', u'<'}, {u'\uFE65', u'>'}, {u'\u2223', u'|'},
  };
  for (const auto& s : kStandIns)
    if (s.standIn == c) return s.named;
  return c;
}

// The name with each stand-in as the character it stands for.
inline std::u16string NameAsTitle(std::u16string_view name) {
  std::u16string title(name);
  for (char16_t& c : title) c = NamedCharacter(c);
  return title;
}

// Where a path's last name starts: after its last "\" or "/".
inline size_t LastNameStart(std::u16string_view path) {
  const size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string_view::npos ? 0 : slash + 1;
}

// The last name of a path, as a title.
inline std::u16string FileNameAsTitle(std::u16string_view path) { return NameAsTitle(path.substr(LastNameStart(path))); }

// The last name of a path without its extension (a leading dot starts no extension), as a title.
inline std::u16string FileTitleOf(std::u16string_view path) {
  std::u16string_view name = path.substr(LastNameStart(path));
  const size_t dot = name.rfind(u'.');
  if (dot != std::u16string_view::npos && dot > 0) name = name.substr(0, dot);
  return NameAsTitle(name);
}
