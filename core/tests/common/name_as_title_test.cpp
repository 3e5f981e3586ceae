// A whole path shown as the user wrote its names and taken back from what the user wrote: the
// stand-ins the device keeps for the characters its names refuse show as those characters, and
// come back as the same stand-ins; the folder separators, a drive's colon and a name's small
// reverse solidus (which would read as a folder) stay what they are.
#include <gtest/gtest.h>

#include "core/common/name_as_title.h"

namespace {

struct PathCase {
  const char16_t* device;  // as the device holds it
  const char16_t* shown;   // as the user reads and writes it
};

constexpr PathCase kPaths[] = {
    {u"\\Storage Card\\Riff\uFE61Raff.mp3", u"\\Storage Card\\Riff*Raff.mp3"},
    {u"\\Music\\\u02BAHi\u02BA \uFE64Now\uFE65 A\u2223B\uFE56 AC\uFE55DC.mp3", u"\\Music\\\"Hi\" <Now> A|B? AC:DC.mp3"},
    {u"\\Storage Card\\\u591C\u306E\u6B4C\uFE56.mp3", u"\\Storage Card\\\u591C\u306E\u6B4C?.mp3"},
    {u"\\Music\\Back\uFE68Slash.mp3", u"\\Music\\Back\uFE68Slash.mp3"},
    {u"C:\\Music\\a.mp3", u"C:\\Music\\a.mp3"},
    {u"/Music/a\uFE55b.mp3", u"/Music/a:b.mp3"},
    {u"", u""},
};

TEST(PathAsTitle, ShowsEachStandInAsItsCharacterButANamesReverseSolidus) {
  for (const PathCase& c : kPaths) EXPECT_EQ(PathAsTitle(c.device), c.shown);
}

TEST(PathFromTitle, TakesWhatTheUserWroteBackAsTheDevicesSpelling) {
  for (const PathCase& c : kPaths) EXPECT_EQ(PathFromTitle(c.shown), c.device);
  // A colon past a drive's is a name's, and so is one after something other than a letter.
  EXPECT_EQ(PathFromTitle(u"\\a:b"), u"\\a\uFE55b");
  EXPECT_EQ(PathFromTitle(u"1:\\x"), u"1\uFE55\\x");
}

}  // namespace
