// The zblibrary command as a person runs it on a device: the report of a new library (whose
// file, in the device's program folder, has exactly the create script's schema), of one with
// entries, of two devices' libraries, of a missing folder, and a move onto the storage card that
// the next report finds.
#include <gtest/gtest.h>

#include <cstring>

#include "library_fixture.h"

namespace {

using namespace libtest;

// Each test gets a fresh TestDevice and a "-program" folder beside the device root, named in the
// profile as the program's host folder, so a test can check that the library is made under the
// device's Program Files folder and never in that folder.
class ZbLibraryCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // For a device root of /tmp/dev1 this gives /tmp/dev1-program; it lies outside the device, so
    // fs::is_empty(program_) can show whether anything was written there.
    program_ = device_.root().parent_path() / (device_.root().filename().string() + "-program");
    fs::create_directories(program_);
    device_.WriteProfile("[program]\nhost = " + program_.string() + "\n");
  }
  void TearDown() override { fs::remove_all(program_); }

  // Runs the command (the device reaches it through ZONBREL_DEVICE); its output and exit code.
  std::string Run(const std::string& arguments, int* code) {
    // "2>&1" sends the command's standard error into the same pipe, so messages such as
    // "zblibrary: the library folder ... does not exist" are in the returned text beside the
    // report.
    const std::string command = std::string(ZBLIBRARY_PATH) + " " + arguments + " 2>&1";
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    // When popen fails, the output is empty and *code is left as it was, so a caller that set it
    // to -1 still sees -1.
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    const int status = ::pclose(pipe);
    *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
  }
  // The line must be followed by "\n" but nothing is checked before it: "present: 1" matches "
  // present: 1\n", while "entries: 1" does not match "entries: 12\n".
  static bool Says(const std::string& out, const std::string& line) { return out.find(line + "\n") != std::string::npos; }

  zb::testing::TestDevice device_;
  fs::path program_;  // the binaries' folder: the library never lands there
  // Members are initialised in declaration order, so device_ must stay declared above this line
  // for device_.Host to work here.
  fs::path database_ = device_.Host("Program Files/Zonbrel/metadata.db");
};

TEST_F(ZbLibraryCommand, InfoReportsANewLibraryMadeFromTheCreateScript) {
  int code = -1;
  // On a fresh device the first "info" makes the library file, which is why its existence is
  // asserted only after this run.
  const std::string out = Run("info", &code);
  EXPECT_EQ(code, 0) << out;
  for (const char* line : {"database: \\Program Files\\Zonbrel\\metadata.db", "open: yes", "write suspended: no",
                           "schema: 23", "data version: 7", "page size: 2048", "auto vacuum: incremental",
                           "entries: 0", "integrity: ok"}) {
    EXPECT_TRUE(Says(out, line)) << line << "\n" << out;
  }
  const fs::path db = database_;
  ASSERT_TRUE(fs::exists(db));
  EXPECT_TRUE(Says(out, "host path: " + database_.string())) << out;
  EXPECT_TRUE(fs::is_empty(program_)) << "nothing in the binaries' folder";
  // A second database is built by running schema_create.sql on its own, so the two ".schema" dumps
  // can be compared text for text.
  const fs::path fresh = device_.root() / "script.db";
  Shell(fresh, ReadScript("schema_create.sql"));
  EXPECT_EQ(Shell(db, ".schema"), Shell(fresh, ".schema"));
  EXPECT_EQ(ShellValue(db, "PRAGMA page_size;"), "2048");
  // SQLite reports incremental auto vacuum as 2, matching "auto vacuum: incremental" in the
  // report.
  EXPECT_EQ(ShellValue(db, "PRAGMA auto_vacuum;"), "2");
  EXPECT_EQ(ShellValue(db, "PRAGMA integrity_check;"), "ok");
}

TEST_F(ZbLibraryCommand, InfoCountsWhatTheLibraryHolds) {
  int code = -1;
  // This first "info" makes the library, so the inserts that follow have tables to go into.
  Run("info", &code);
  // The two media rows differ only in their third value, 1 and 0, and the report is expected to
  // count one as present and one as missing.
  Shell(database_,
        "insert into media values (NULL, '\\a.mp3', 1, 0, 0, 0, 0); insert into media values (NULL, '\\b.mp3', 0, 0, 0, 0, 0);"
        "insert into int_tags values (1, 132074, 0, 5);");
  const std::string out = Run("info", &code);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(Says(out, "entries: 2")) << out;
  EXPECT_TRUE(Says(out, "  present: 1")) << out;
  EXPECT_TRUE(Says(out, "  missing: 1")) << out;
  EXPECT_TRUE(Says(out, "integer tags: 1")) << out;
}

TEST_F(ZbLibraryCommand, TwoDevicesOneAfterTheOtherKeepTheirOwnLibraries) {
  int code = -1;
  Run("info", &code);
  Shell(database_, "insert into media values (NULL, '\\a.mp3', 1, 0, 0, 0, 0);");
  {
    // While other exists, "info" reports other's library, which is empty. After the block it
    // reports the first device's library and its one entry again. Both profiles name program_, and
    // that folder stays empty.
    zb::testing::TestDevice other;
    other.WriteProfile("[program]\nhost = " + program_.string() + "\n");
    const std::string out = Run("info", &code);
    EXPECT_EQ(code, 0) << out;
    EXPECT_TRUE(Says(out, "host path: " + other.Host("Program Files/Zonbrel/metadata.db").string())) << out;
    EXPECT_TRUE(Says(out, "entries: 0")) << out;
  }
  const std::string out = Run("info", &code);
  EXPECT_TRUE(Says(out, "host path: " + database_.string())) << out;
  EXPECT_TRUE(Says(out, "entries: 1")) << out;
  EXPECT_TRUE(fs::is_empty(program_));
}

TEST_F(ZbLibraryCommand, AMissingLibraryFolderIsReportedNotCreated) {
  HKEY key = nullptr;
  // Writes a metadataLocation setting naming a folder on the card that is never created, before
  // any command has run.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Kestrane\\Zonbrel\\2.0", 0, nullptr, 0, 0, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const std::u16string folder = u"\\Storage Card\\Nowhere";
  RegSetValueExW(key, u"metadataLocation", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                 static_cast<DWORD>((folder.size() + 1) * 2));
  RegCloseKey(key);
  int code = -1;
  const std::string out = Run("info", &code);
  EXPECT_EQ(code, 1);
  EXPECT_TRUE(Says(out, "zblibrary: the library folder \\Storage Card\\Nowhere does not exist")) << out;
  // The card's "\Storage Card" maps to device_.card(), so this checks that the missing folder was
  // not created on the host either.
  EXPECT_FALSE(fs::exists(device_.card() / "Nowhere"));
}

TEST_F(ZbLibraryCommand, MoveTakesTheLibraryOntoTheCardAndKeepsItThere) {
  int code = -1;
  Run("info", &code);
  Shell(database_, "insert into media values (NULL, '\\a.mp3', 1, 0, 0, 0, 0);");
  // The target folder has to exist beforehand; the test that follows shows what a missing one
  // does.
  fs::create_directories(device_.card() / "Library");
  // The trailing backslash is accepted: the later report names "\Storage Card\Library\metadata.db"
  // with a single separator.
  std::string out = Run("move '\\Storage Card\\Library\\'", &code);
  EXPECT_EQ(code, 0) << out;
  EXPECT_TRUE(Says(out, "moving: 0%")) << out;
  EXPECT_TRUE(Says(out, "moving: 100%")) << out;
  // After a successful move the old file under Program Files is gone, not left as a copy.
  EXPECT_FALSE(fs::exists(database_));
  out = Run("info", &code);
  EXPECT_TRUE(Says(out, "database: \\Storage Card\\Library\\metadata.db")) << out;
  EXPECT_TRUE(Says(out, "entries: 1")) << out;
  // A second move, this time to a folder that is missing, must fail with exit code 1 and leave the
  // library on the card.
  out = Run("move '\\Storage Card\\Missing'", &code);
  EXPECT_EQ(code, 1) << out;
  EXPECT_TRUE(fs::exists(device_.card() / "Library" / "metadata.db")) << "a failed move keeps the library";
}

// A move to a folder that is not there leaves the library where it was, and the settings naming
// that folder: the next command (and the player's next start) opens it there without a question.
TEST_F(ZbLibraryCommand, AFailedMoveLeavesTheSettingsNamingTheFolderTheLibraryIsIn) {
  int code = -1;
  Run("info", &code);
  Shell(database_, "insert into media values (NULL, '\\a.mp3', 1, 0, 0, 0, 0);");
  // One target lacks only its last folder on an existing card; the other lacks its parent as well.
  for (const char* folder : {"'\\Storage Card\\Missing'", "'\\Nowhere\\Deeper'"}) {
    std::string out = Run(std::string("move ") + folder, &code);
    EXPECT_EQ(code, 1) << out;
    // substr(1, strlen - 2) drops the single quotes that were added for the shell: "'\Storage
    // Card\Missing'" has 23 characters and gives its middle 21.
    EXPECT_TRUE(Says(out, "zblibrary: the library could not be moved to " +
                              std::string(folder).substr(1, std::strlen(folder) - 2) +
                              "\\metadata.db: its folder does not exist; it stays at \\Program Files\\Zonbrel\\metadata.db"))
        << out;
    EXPECT_FALSE(Says(out, "moving: 100%")) << "a failed move is never shown as done:\n" << out;
    HKEY key = nullptr;
    // The buffer is prefilled so that a key that cannot be opened leaves "unread", which fails the
    // check. A value that is absent becomes an empty string, which passes.
    WCHAR stored[MAX_PATH] = u"unread";
    // RegQueryValueExW takes and returns the size in bytes, not characters.
    DWORD size = sizeof stored;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Kestrane\\Zonbrel\\2.0", 0, KEY_READ, &key) == ERROR_SUCCESS) {
      if (RegQueryValueExW(key, u"metadataLocation", nullptr, nullptr, reinterpret_cast<BYTE*>(stored), &size) != ERROR_SUCCESS)
        stored[0] = 0;
      RegCloseKey(key);
    }
    EXPECT_EQ(std::u16string(stored), u"") << folder << ": the program's folder, where the library still is";
    out = Run("info", &code);
    EXPECT_EQ(code, 0) << folder << "\n" << out;
    EXPECT_TRUE(Says(out, "database: \\Program Files\\Zonbrel\\metadata.db")) << out;
    EXPECT_TRUE(Says(out, "entries: 1")) << out;
  }
  EXPECT_FALSE(fs::exists(device_.card() / "Missing"));
}

// Three entries with an artist, a rating and a date; one of them went missing.
constexpr const char* kThreeEntries =
    "insert into media values (1, '\\a.mp3', 1, 0, 0, 0, 0); insert into media values (2, '\\b.mp3', 1, 0, 0, 0, 0);"
    "insert into media values (3, '\\c.mp3', 0, 0, 0, 0, 0);"
    "insert into str_data values (1, 'The Beatles', 11, 2); insert into str_data values (2, 'Can', 3, 1);"
    "insert into str_tags values (1, 65541, 0, 1); insert into str_tags values (2, 65541, 0, 2);"
    "insert into str_tags values (3, 65541, 0, 1);"
    "insert into int_tags values (1, 132074, 0, 80); insert into int_tags values (2, 132074, 0, 20);"
    "insert into date_tags values (1, 264147, 0, '1969-01-01 00:00:00', '1969');";

TEST_F(ZbLibraryCommand, QueryPrintsTheSourcesThatMatchItsConditions) {
  int code = -1;
  Run("info", &code);
  Shell(database_, kThreeEntries);
  struct Case {
    const char* arguments;
    const char* out;
  };
  // Without --all, "\c.mp3", whose third media value is 0, is left out. Each answer ends with a
  // count line such as "2 items" or "2 values".
  const Case cases[] = {
      {"query", "\\a.mp3\n\\b.mp3\n2 items\n"},
      {"query 'artist~beatles'", "\\a.mp3\n1 items\n"},
      {"query --all 'Artist=the beatles'", "\\a.mp3\n\\c.mp3\n2 items\n"},
      {"query 'Rating>=50'", "\\a.mp3\n1 items\n"},
      {"query --invert 'Rating>=50'", "\\b.mp3\n1 items\n"},
      {"query 'Release date~1969'", "\\a.mp3\n1 items\n"},
      {"query --missing 'Release date'", "\\b.mp3\n1 items\n"},
      {"query 'Artist:3=an' 'Rating<=20'", "\\b.mp3\n1 items\n"},
      {"query --limit 1 'Artist!=x'", "\\a.mp3\n1 items\n"},
      {"query --values Artist", "Can\nThe Beatles\n2 values\n"},
  };
  for (const Case& c : cases) {
    // The whole output is compared, so any extra line printed by the command fails the case.
    EXPECT_EQ(Run(c.arguments, &code), c.out) << c.arguments;
    EXPECT_EQ(code, 0) << c.arguments;
  }
}

TEST_F(ZbLibraryCommand, QueryExplainsConditionsItCannotRun) {
  int code = -1;
  Run("info", &code);
  // A null out means only the exit code is checked, as for "--limit 0", which is a usage error (2)
  // and not a failed query (1).
  const struct {
    const char* arguments;
    const char* out;
    int code;
  } cases[] = {
      {"query Artist", "zblibrary: \"Artist\" is not a condition\n", 1},
      {"query 'Colour=red'", "zblibrary: no tag is called \"Colour\"; the tags are:\n", 1},
      {"query 'Rating~5'", "zblibrary: \"Rating~5\" has no operator for a tag of type 2\n", 1},
      {"query 'Rating=high'", "zblibrary: \"high\" is not a value of Rating\n", 1},
      {"query 'Artist:21=x'", "zblibrary: the query failed (0x80004005)\n", 1},
      {"query --limit 0", nullptr, 2},
  };
  for (const auto& c : cases) {
    const std::string out = Run(c.arguments, &code);
    // The unknown-tag message is followed by the library's tag names, so only its opening and the
    // presence of "Artist, " are checked, not the full list.
    if (c.out && out.find("the tags are:") != std::string::npos) {
      // An unknown name is followed by the names the library knows.
      EXPECT_EQ(out.substr(0, std::strlen(c.out)), c.out) << c.arguments;
      EXPECT_NE(out.find("Artist, "), std::string::npos) << out;
    } else if (c.out) {
      EXPECT_EQ(out, c.out) << c.arguments;
    }
    EXPECT_EQ(code, c.code) << c.arguments;
  }
}

TEST_F(ZbLibraryCommand, UsageIsExplained) {
  int code = -1;
  // With no arguments the command prints only the usage line and exits with 2.
  EXPECT_EQ(Run("", &code), "usage: zblibrary info | zblibrary move FOLDER | zblibrary query CONDITION... | zblibrary scan [FOLDER]\n");
  EXPECT_EQ(code, 2);
}

}  // namespace
