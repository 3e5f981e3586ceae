// What the player's boxes and zblibrary say of a library they could not move, open or make. Why a
// move failed comes from the error of the step that failed and from where the library was to go:
// a card taken out half way through the copy fails the step it stopped with whatever error that
// step meets (a write's general failure, a compare that cannot read back, a handle no longer
// good), and the card is the reason the user can act on. The folders read as the user wrote them.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

#include "library_room.h"
#include "testing/test_device.h"

namespace {

namespace fs = std::filesystem;

std::string Utf8(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

TEST(LibraryMoveReason, SaysWhatTheUserCanMend) {
  struct Case {
    const char* name;
    bool cardIn;
    const char16_t* to;
    DWORD error;
    const char16_t* said;
  };
  const Case cases[] = {
      {"a full card", true, u"\\Storage Card\\metadata.db", ERROR_DISK_FULL, u"there is no room left on the storage"},
      {"a full file system", true, u"\\Storage Card\\metadata.db", ERROR_HANDLE_DISK_FULL, u"there is no room left on the storage"},
      {"no folder", true, u"\\Storage Card\\Nowhere\\metadata.db", ERROR_PATH_NOT_FOUND, u"its folder does not exist"},
      {"a folder not written", true, u"\\Storage Card\\metadata.db", ERROR_ACCESS_DENIED, u"its folder cannot be written"},
      {"a card out before the move", false, u"\\Storage Card\\metadata.db", ERROR_PATH_NOT_FOUND,
       u"Storage Card is not in the device"},
      {"a card out during the copy's writes", false, u"\\Storage Card\\metadata.db", ERROR_GEN_FAILURE,
       u"Storage Card is not in the device"},
      {"a card out before the copy was compared", false, u"\\Storage Card\\Library\\metadata.db", ERROR_WRITE_FAULT,
       u"Storage Card is not in the device"},
      {"a card out under an open copy", false, u"\\Storage Card\\metadata.db", ERROR_INVALID_HANDLE,
       u"Storage Card is not in the device"},
      {"a card out while the copy was put in place", false, u"\\Storage Card\\metadata.db", ERROR_ACCESS_DENIED,
       u"Storage Card is not in the device"},
      {"a failure that tells nothing, the card in", true, u"\\Storage Card\\metadata.db", ERROR_WRITE_FAULT, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zb::testing::TestDevice device;
    if (!c.cardIn) fs::remove_all(device.card());
    EXPECT_EQ(Utf8(LibraryMoveReason(c.to, c.error)), Utf8(c.said));
  }
}

// The texts name the folders as the user wrote them, a name's own "\\" kept as its stand-in.
TEST(LibraryRoomTexts, NameTheFoldersAsTheUserWroteThem) {
  zb::testing::TestDevice device;
  EXPECT_EQ(LibraryMoveFailureText(u"\\Storage Card\\Riff\uFE61Raff\\metadata.db", ERROR_DISK_FULL,
                                   u"\\My Documents\\AC\uFE68DC \uFE56\\metadata.db"),
            u"the library could not be moved to \\Storage Card\\Riff*Raff\\metadata.db: there is no room left on the "
            u"storage; it stays at \\My Documents\\AC\uFE68DC ?\\metadata.db");
  EXPECT_EQ(LibraryUnavailableText(u"\\Storage Card\\\uFE64Lib\uFE65\\metadata.db", true),
            u"The media library could not be opened or created (\\Storage Card\\<Lib>\\metadata.db): there is no room "
            u"left on the storage");
}

}  // namespace
