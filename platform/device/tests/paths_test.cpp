// Device paths to host paths and back: case-insensitive lookup, both separators, "." and "..",
// storage cards as mounts, the program folder as the device's own with the binaries' programs
// showing through it read-only, and the state folder out of reach.
#include "device/paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <winerror.h>

#include "device/device.h"
#include "device/profile.h"
#include "device/text.h"
#include "testing/test_device.h"

namespace zb::device {
namespace {

namespace fs = std::filesystem;

// Fixture that fills a device folder with mixed-case names, one card file and a binaries folder
// next to the device root, then points the profile's program host at that binaries folder.
class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The third name is non-ASCII text written as UTF-8 bytes. kLookups matches it against a
    // UTF-16 spelling in other letter cases, so case folding must reach past ASCII.
    for (const char* file : {"Music/Album One/Track.MP3", "Docs/readme.txt", "\xC3\x9Cn\xC3\xAF" "c\xC3\xB6" "d\xC3\xA9/Stra\xC3\x9F" "e.txt"}) {
      Touch(device_.Host(file));
    }
    Touch(device_.card() / "Artist" / "song.ogg");
    // The owner run bit added on the next line is what marks zonbrel as a program. stale.db gets
    // no run bit and is not listed, so kLookups and kReverse expect it to stay hidden.
    Touch(program_ / "zonbrel");  // a program, and what else lies in the binaries' folder
    fs::permissions(program_ / "zonbrel", fs::perms::owner_exec, fs::perm_options::add);
    Touch(program_ / "stale.db");
    Touch(program_ / "picture.gif");  // a data file the build lists, without the run bit
    // The listing lets picture.gif show through although it has no run bit. other.gif is listed
    // but never created here.
    std::ofstream(program_ / ".program-files") << "picture.gif\nother.gif\n";
    // A nested folder in the binaries folder. kLookups expects its file to be not found, so
    // folders there do not show through.
    Touch(program_ / "sub" / "inner");
    // Only the program host is set, so the device's program folder stays at its default, \Program
    // Files\Zonbrel, as ProgramFolderIsTheProfilesDevicePath checks first.
    device_.WriteProfile("[program]\nhost = " + program_.string() + "\n");
  }
  // program_ lies beside the device root, not inside it, so it is removed here.
  void TearDown() override { fs::remove_all(program_); }

  // "root/...", "card/..." and "program/..." name host paths below those folders.
  fs::path Expand(const std::string& h) const {
    // Each prefix is cut by its length ("card" 4, "program" 7, "root" 4) and the rest is appended
    // to the real folder. For example, "card/Artist/song.ogg" becomes card() + "/Artist/song.ogg".
    // Any other text, such as "/etc/passwd", is returned unchanged.
    if (h.starts_with("card")) return device_.card().string() + h.substr(4);
    if (h.starts_with("program")) return program_.string() + h.substr(7);
    if (h.starts_with("root")) return device_.root().string() + h.substr(4);
    return h;
  }

  // Creates the missing parent folders, then writes one byte so the file exists and is not empty.
  static void Touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
  }

  testing::TestDevice device_;
  // This initializer uses device_, so device_ must stay declared above it. It turns a root such as
  // /tmp/d into its sibling /tmp/d-program.
  fs::path program_ = device_.root().string() + "-program";
};

// Expected host: "root/..." for the device folder, "card/..." and "program/..." for the mounts.
struct Lookup {
  const char16_t* device;
  const char* host;     // nullptr when the lookup fails
  // 0 on success; otherwise the code ToHost must report.
  uint32_t error;
};

// Existing components take the host's spelling, while a missing last component keeps the caller's
// spelling ("\MUSIC\Album One\NEW.mp3" becomes root/Music/Album One/NEW.mp3). A missing parent, or
// a file used as a folder, gives ERROR_PATH_NOT_FOUND. ".." at the root stays at the root. The
// state folder itself is denied, yet names below it report not found.
const Lookup kLookups[] = {
    {u"\\Music\\Album One\\Track.MP3", "root/Music/Album One/Track.MP3", 0},
    {u"\\music\\ALBUM ONE\\track.mp3", "root/Music/Album One/Track.MP3", 0},
    {u"/MUSIC/album one/TRACK.mp3", "root/Music/Album One/Track.MP3", 0},
    {u"\\Music/Album One\\\\track.mp3", "root/Music/Album One/Track.MP3", 0},
    {u"Music\\Album One", "root/Music/Album One", 0},
    {u"\\\u00DCN\u00CFC\u00D6D\u00C9\\stra\u00DFe.TXT", "root/\xC3\x9Cn\xC3\xAF" "c\xC3\xB6" "d\xC3\xA9/Stra\xC3\x9F" "e.txt", 0},
    {u"\\Music\\New Song.mp3", "root/Music/New Song.mp3", 0},
    {u"\\MUSIC\\Album One\\NEW.mp3", "root/Music/Album One/NEW.mp3", 0},
    {u"\\", "root", 0},
    {u"", "root", 0},
    {u"\\Music\\..\\Docs\\README.TXT", "root/Docs/readme.txt", 0},
    {u"\\..\\..\\Docs", "root/Docs", 0},
    {u"\\.\\Docs\\.\\readme.txt", "root/Docs/readme.txt", 0},
    {u"\\Missing\\file.txt", nullptr, ERROR_PATH_NOT_FOUND},
    {u"\\Music\\Missing\\Deeper\\file.txt", nullptr, ERROR_PATH_NOT_FOUND},
    {u"\\Docs\\readme.txt\\inside", nullptr, ERROR_PATH_NOT_FOUND},
    {u"\\storage card\\ARTIST\\Song.OGG", "card/Artist/song.ogg", 0},
    {u"/Storage Card", "card", 0},
    {u"\\Storage Card\\..\\Docs", "root/Docs", 0},
    {u"\\Storage Card\\new.txt", "card/new.txt", 0},
    {u"\\Storage Card\\Nope\\new.txt", nullptr, ERROR_PATH_NOT_FOUND},
    {u"\\program files\\ZONBREL\\Zonbrel", "program/zonbrel", 0},
    {u"\\Program Files\\Zonbrel", "root/Program Files/Zonbrel", 0},
    {u"\\Program Files\\Zonbrel\\stale.db", "root/Program Files/Zonbrel/stale.db", 0},  // only programs show
    {u"\\Program Files\\Zonbrel\\PICTURE.gif", "program/picture.gif", 0},  // and the listed data files
    {u"\\Program Files\\Zonbrel\\metadata.db", "root/Program Files/Zonbrel/metadata.db", 0},
    {u"\\Program Files\\Zonbrel\\sub\\inner", nullptr, ERROR_PATH_NOT_FOUND},
    {u"\\Program Files", "root/Program Files", 0},
    {u"\\.zonbrel", nullptr, ERROR_ACCESS_DENIED},
    {u"\\.ZonBrel", nullptr, ERROR_ACCESS_DENIED},
    {u"\\.zonbrel\\profile.ini", nullptr, ERROR_PATH_NOT_FOUND},
    {u"\\Docs\\..\\.ZONBREL\\profile.ini", nullptr, ERROR_PATH_NOT_FOUND},
};

TEST_F(PathsTest, DevicePathsResolveToHostPaths) {
  for (const Lookup& c : kLookups) {
    std::string name = ToUtf8(c.device);
    // The value is seeded with a number no case expects, so the loop shows ToHost writes the error
    // on success (0) as well as on failure.
    uint32_t error = 12345;
    std::optional<fs::path> host = ToHost(c.device, &error);
    if (!c.host) {
      EXPECT_FALSE(host) << name << " -> " << host->string();
      EXPECT_EQ(error, c.error) << name;
      continue;
    }
    // ASSERT ends the test here because the next line dereferences host.
    ASSERT_TRUE(host) << name << " failed with " << error;
    EXPECT_EQ(*host, Expand(c.host)) << name;
    EXPECT_EQ(error, 0u) << name;
  }
}

// When host names differ only in case, an exact spelling finds its own file. Any other spelling
// takes the first match in byte order: "ABC" sorts before "abc" because capital letters have lower
// byte values.
TEST_F(PathsTest, ExactSpellingWinsOverOtherCases) {
  Touch(device_.Host("Twins/abc"));
  Touch(device_.Host("Twins/ABC"));
  EXPECT_EQ(ToHost(u"\\Twins\\abc"), device_.Host("Twins/abc"));
  EXPECT_EQ(ToHost(u"\\Twins\\ABC"), device_.Host("Twins/ABC"));
  EXPECT_EQ(ToHost(u"\\Twins\\Abc"), device_.Host("Twins/ABC"));  // first in byte order, every time
}

// The folder key "/Apps/Player/" is normalized to \Apps\Player, and lookups under it in any case
// reach the binaries folder.
TEST_F(PathsTest, ProgramFolderIsTheProfilesDevicePath) {
  EXPECT_EQ(ProgramFolder(), u"\\Program Files\\Zonbrel");
  device_.WriteProfile("[program]\nfolder = /Apps/Player/\nhost = " + program_.string() + "\n");
  EXPECT_EQ(ProgramFolder(), u"\\Apps\\Player");
  EXPECT_EQ(ToHost(u"\\apps\\player\\zonbrel"), program_ / "zonbrel");
}

TEST_F(PathsTest, TheProgramFolderIsAFolderOfTheDeviceOverTheBinariesFolder) {
  // A lookup is made before the checks, after which the device's own program folder must exist as
  // a real directory.
  ToHost(u"\\");
  EXPECT_TRUE(fs::is_directory(device_.Host("Program Files/Zonbrel")));
  // MountsInside lists only mounts directly under the given folder, in any case. The program mount
  // counts under \Program Files, while the top level holds only the card.
  auto inside = MountsInside(u"\\PROGRAM FILES");
  ASSERT_EQ(inside.size(), 1u);
  EXPECT_EQ(inside[0].device, u"\\Program Files\\Zonbrel");
  EXPECT_EQ(inside[0].host, device_.Host("Program Files/Zonbrel"));
  // host is the device's own writable folder, and image is the binaries folder that shows through
  // it.
  EXPECT_EQ(inside[0].image, program_);
  EXPECT_FALSE(inside[0].storageCard);
  auto top = MountsInside(u"\\");
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0].device, u"\\Storage Card");
  EXPECT_TRUE(top[0].storageCard);
}

TEST_F(PathsTest, TheBinariesShowThroughReadOnlyWhereTheDevicesOwnFolderLacksTheName) {
  // Only the program and the listed data file show. stale.db and the sub folder do not, and the
  // parent folder \Program Files shows nothing.
  std::vector<fs::path> shown = ImagesShownIn(u"\\program files\\zonbrel");
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (std::vector<fs::path>{program_ / "picture.gif", program_ / "zonbrel"}));
  EXPECT_EQ(ImagesShownIn(u"\\Program Files"), std::vector<fs::path>{});
  EXPECT_TRUE(IsReadOnlyHost(program_ / "zonbrel"));
  // Every path in the binaries folder reads as read-only, even one that does not exist yet.
  EXPECT_TRUE(IsReadOnlyHost(program_ / "new.dll")) << "nothing is made there either";
  EXPECT_FALSE(IsReadOnlyHost(device_.Host("Program Files/Zonbrel/metadata.db")));
  EXPECT_FALSE(IsReadOnlyHost(device_.card() / "Artist"));
  // The device's own file of that name, in any case, is the one the device sees.
  Touch(device_.Host("Program Files/Zonbrel/ZONBREL"));
  EXPECT_EQ(ToHost(u"\\Program Files\\Zonbrel\\zonbrel"), device_.Host("Program Files/Zonbrel/ZONBREL"));
  Touch(device_.Host("Program Files/Zonbrel/Picture.GIF"));
  EXPECT_EQ(ImagesShownIn(u"\\Program Files\\Zonbrel"), std::vector<fs::path>{});
}

// The binaries folder here is the parent of the device root, so the device folder lies inside it.
// Paths under the device root must stay writable, while other paths in the binaries folder stay
// read-only.
TEST_F(PathsTest, ADeviceFolderInsideTheBinariesFolderIsStillTheDevicesToWrite) {
  testing::TestDevice inner;
  const fs::path binaries = inner.root().parent_path();
  inner.WriteProfile("[program]\nhost = " + binaries.string() + "\n");
  EXPECT_FALSE(IsReadOnlyHost(inner.Host("Program Files/Zonbrel/metadata.db")));
  EXPECT_TRUE(IsReadOnlyHost(binaries / "elsewhere"));
}

TEST_F(PathsTest, MountQueries) {
  // MountAt is true only at a mount point itself, ignoring case and a trailing separator.
  EXPECT_TRUE(MountAt(u"\\storage card\\"));
  EXPECT_FALSE(MountAt(u"\\Storage Card\\Artist"));
  // MountOf finds the mount that holds a path. "\Storage Cards" only shares a prefix with the
  // card's name, so matching is by whole components.
  ASSERT_TRUE(MountOf(u"\\Storage Card\\Artist"));
  EXPECT_TRUE(MountOf(u"\\Storage Card\\Artist")->storageCard);
  EXPECT_FALSE(MountOf(u"\\Music"));
  EXPECT_FALSE(MountOf(u"\\Storage Cards"));
}

// The card's host folder is renamed away and back while the profile is left unchanged. So whether
// the card is present is judged at lookup time: missing gives ERROR_PATH_NOT_FOUND and no mount,
// and restored gives the file again.
TEST_F(PathsTest, CardWhoseHostFolderIsGoneIsTakenOut) {
  fs::rename(device_.card(), device_.card().string() + "-out");
  uint32_t error = 0;
  EXPECT_FALSE(ToHost(u"\\Storage Card\\Artist\\song.ogg", &error));
  EXPECT_EQ(error, ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(MountAt(u"\\Storage Card"));
  fs::rename(device_.card().string() + "-out", device_.card());
  EXPECT_EQ(ToHost(u"\\Storage Card\\Artist\\song.ogg"), device_.card() / "Artist" / "song.ogg");
}

// An empty [storage cards] section removes the default card. Its name then resolves as a plain
// name inside the device folder, so that folder can be created.
TEST_F(PathsTest, NoCardInTheProfileMeansNoCard) {
  device_.WriteProfile("[storage cards]\n");
  EXPECT_FALSE(MountAt(u"\\Storage Card"));
  EXPECT_EQ(ToHost(u"\\Storage Card"), device_.Host("Storage Card"));  // just a name, for creation
}

TEST_F(PathsTest, CardMountedOnTheDeviceFolderStillHidesTheStateFolder) {
  // The card named Loop is mounted on the device root, which opens a second route to the state
  // folder.
  device_.WriteProfile("[storage cards]\nLoop = " + device_.root().string() + "\n");
  uint32_t error = 0;
  // Through the card, a path below the state folder is denied outright rather than reported as not
  // found.
  EXPECT_FALSE(ToHost(u"\\Loop\\.zonbrel\\profile.ini", &error));
  EXPECT_EQ(error, ERROR_ACCESS_DENIED);
  EXPECT_FALSE(ToHost(u"\\Loop\\.zonbrel", &error));
  EXPECT_EQ(ToHost(u"\\Loop\\Docs\\readme.txt"), device_.Host("Docs/readme.txt"));
}

struct Reverse {
  const char* host;  // "root/...", "card/...", "program/..." or an absolute host path
  const char16_t* device;  // nullptr: outside the device
};

// The device path keeps the host's spelling. "..", "." and a trailing separator are normalized
// away. Hidden binaries, the state folder and anything outside the device have no device path.
const Reverse kReverse[] = {
    {"root/Music/Album One/Track.MP3", u"\\Music\\Album One\\Track.MP3"},
    {"root", u"\\"},
    {"root/\xC3\x9Cn\xC3\xAF" "c\xC3\xB6" "d\xC3\xA9", u"\\\u00DCn\u00EFc\u00F6d\u00E9"},
    {"root/Docs/../Music/", u"\\Music"},
    {"card/Artist/song.ogg", u"\\Storage Card\\Artist\\song.ogg"},
    {"card", u"\\Storage Card"},
    {"program/zonbrel", u"\\Program Files\\Zonbrel\\zonbrel"},
    {"program/stale.db", nullptr},  // the binaries' folder shows only its programs
    {"program/picture.gif", u"\\Program Files\\Zonbrel\\picture.gif"},  // and its listed data files
    {"root/.zonbrel/profile.ini", nullptr},
    {"root/.zonbrel", nullptr},
    {"/etc/passwd", nullptr},
    {"/", nullptr},
};

TEST_F(PathsTest, HostPathsMapBackToDevicePaths) {
  for (const Reverse& c : kReverse) {
    std::string h = c.host;
    std::optional<std::u16string> device = ToDevice(Expand(h));
    if (!c.device) {
      EXPECT_FALSE(device) << h;
      continue;
    }
    ASSERT_TRUE(device) << h;
    EXPECT_EQ(*device, c.device) << h;
  }
}

// Host paths from the device folder, the card and the binaries folder must each map to a device
// path and back to the same host path.
TEST_F(PathsTest, HostPathsRoundTrip) {
  for (fs::path host : {device_.Host("Music/Album One/Track.MP3"), device_.card() / "Artist", program_ / "zonbrel"}) {
    std::optional<std::u16string> device = ToDevice(host);
    ASSERT_TRUE(device) << host;
    EXPECT_EQ(ToHost(*device), host);
  }
}

TEST(NormalizePathTest, PlainForms) {
  // An empty path becomes "\". Either separator is accepted and runs of them collapse, and a
  // trailing separator is dropped. "." is removed, ".." drops the previous name but never climbs
  // above the root, and inner blanks and case are kept.
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"", u"\\"}, {u"\\", u"\\"}, {u"//a//b/", u"\\a\\b"}, {u"a\\.\\b\\..\\c", u"\\a\\c"},
      {u"\\..\\x", u"\\x"}, {u"\\A b\\C", u"\\A b\\C"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(NormalizePath(in), out) << ToUtf8(in);
}

}  // namespace
}  // namespace zb::device
