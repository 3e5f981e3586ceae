// The media scan dialog's line while the scan goes on: the folder it lists shows its names as the
// user wrote them, the song it adds shows its title as it is.
#include <gtest/gtest.h>

#include <string>

#include "settingsui/options/scan_status.h"

namespace {

constexpr char16_t kCounts[] = u"3 items found. 1 added.";

TEST(ScanStatusLine, ShowsTheFolderListedAsTheUserWroteItAndTheSongAsItIs) {
  const struct {
    bool listing;
    const char16_t* asked;
    const char16_t* shown;
  } cases[] = {
      // 夜の歌: Riff*Raff? on the device.
      {true, u"\\Storage Card\\\u591C\u306E\u6B4C\uFE55 Riff\uFE61Raff\uFE56",
       u"\\Storage Card\\\u591C\u306E\u6B4C: Riff*Raff?"},
      {true, u"\\My Documents\\\u02BAHi\u02BA \uFE64Now\uFE65 A\u2223B", u"\\My Documents\\\"Hi\" <Now> A|B"},
      // A name's own "\" keeps its stand-in: shown as "\" it would read as one folder more.
      {true, u"\\Music\\AC\uFE68DC", u"\\Music\\AC\uFE68DC"},
      {true, u"\\Music", u"\\Music"},
      {false, u"Riff*Raff?", u"Riff*Raff?"},
  };
  for (const auto& c : cases) EXPECT_EQ(ScanStatusLine(kCounts, c.listing, c.asked, 199), kCounts + (u" " + std::u16string(c.shown)));
}

}  // namespace
