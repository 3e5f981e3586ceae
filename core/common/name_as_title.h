// A title made from a file or folder name shows the name as the user wrote it. The characters a
// device's names refuse (? : * and the rest) reach the device as look-alike stand-ins (the small
// question mark, colon, asterisk ...): a name copied from a computer that allows them keeps them
// so. Shown as a title, each stand-in is the character it stands for.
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
