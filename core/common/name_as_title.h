// A title made from a file or folder name shows the name as the user wrote it. The characters a
// device's names refuse (? : * and the rest) reach the device as look-alike stand-ins (the small
// question mark, colon, asterisk ...): a name copied from a computer that allows them keeps them
// so. Shown as a title, each stand-in is the character it stands for. Every name the player shows
// or writes that is made from a file's name (titles, bookmarks, list names, the FileName tag)
// comes from here; a path is cut at its last "\" or "/", which the device takes alike.
#pragma once
#include <string>
#include <string_view>

struct NameStandIn {
  char16_t standIn, named;
};
inline constexpr NameStandIn kNameStandIns[] = {
    {u'\uFE68', u'\\'}, {u'\uFE55', u':'}, {u'\uFE61', u'*'}, {u'\uFE56', u'?'},
    {u'\u02BA', u'"'},  {u'\uFE64', u'<'}, {u'\uFE65', u'>'}, {u'\u2223', u'|'},
};

inline char16_t NamedCharacter(char16_t c) {
  for (const NameStandIn& s : kNameStandIns)
    if (s.standIn == c) return s.named;
  return c;
}

// The name with each stand-in as the character it stands for.
inline std::u16string NameAsTitle(std::u16string_view name) {
  std::u16string title(name);
  for (char16_t& c : title) c = NamedCharacter(c);
  return title;
}

// A whole path as the user wrote its names. A name's small reverse solidus stays as it is: shown
// as "\" it would read as a folder, and could not come back as the name it is.
inline std::u16string PathAsTitle(std::u16string_view path) {
  std::u16string title(path);
  for (char16_t& c : title)
    if (c != u'\uFE68') c = NamedCharacter(c);
  return title;
}

// The device's spelling of a path the user wrote as PathAsTitle shows it: each character the
// device's names refuse becomes its stand-in again, the folder separators and a drive's colon
// ("C:\") aside. PathFromTitle(PathAsTitle(path)) is the path again.
inline std::u16string PathFromTitle(std::u16string_view title) {
  std::u16string path(title);
  for (size_t i = 0; i < path.size(); ++i) {
    const bool driveColon = i == 1 && path[1] == u':' && ((path[0] | 0x20) >= u'a' && (path[0] | 0x20) <= u'z');
    if (path[i] == u'\\' || path[i] == u'/' || driveColon) continue;
    for (const NameStandIn& s : kNameStandIns)
      if (s.named == path[i]) path[i] = s.standIn;
  }
  return path;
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
