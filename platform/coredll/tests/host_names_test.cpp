// Host names with characters the device's names refuse ("AC:DC", "What?", a tab): the device
// lists each under a name with stand-ins it accepts, opens, renames and deletes it by that name,
// and a file it makes under such a name gets the host's spelling back. Two host names that come
// to one device name show once, as the one that name opens. The host's names never change.
#include <algorithm>
#include <optional>
#include <vector>

#include "device/names.h"
#include "device/paths.h"
#include "files_fixture.h"

namespace zb::files::testing {
namespace {

// UTF-8 of the stand-ins: U+FE55 small colon, U+FE56 small question mark, U+FE61 small asterisk,
// U+FE68 small reverse solidus, U+02BA modifier double prime, U+FE64 and U+FE65 small angle
// brackets, U+2223 divides, U+2409 the picture of a tab.
const struct {
  const char* host;
  const char* device;
} kNames[] = {
    {"What?.mp3", "What\xEF\xB9\x96.mp3"},
    {"a*b.mp3", "a\xEF\xB9\xA1" "b.mp3"},
    {"back\\slash.mp3", "back\xEF\xB9\xA8slash.mp3"},
    {"say \"hi\".mp3", "say \xCA\xBAhi\xCA\xBA.mp3"},
    {"<tag>.mp3", "\xEF\xB9\xA4tag\xEF\xB9\xA5.mp3"},
    {"pipe|d.mp3", "pipe\xE2\x88\xA3" "d.mp3"},
    {"tab\there.mp3", "tab\xE2\x90\x89here.mp3"},
};

class HostNamesTest : public FilesTest {
 protected:
  void SetUp() override {
    for (const auto& n : kNames) Put(Host("Music") / n.host, n.host);
    Put(Host("Band/AC:DC/Live: 1991.mp3"), "live");
  }

  static std::vector<std::string> Listed(const char16_t* pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW fd{};
    HANDLE h = FindFirstFileW(pattern, &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do names.push_back(ToUtf8(fd.cFileName));
    while (FindNextFileW(h, &fd));
    FindClose(h);
    return names;
  }

  static std::u16string DevicePath(const std::string& folder, const std::string& name) { return FromUtf8(folder + "\\" + name); }
};

TEST_F(HostNamesTest, EachHostNameIsListedAndOpenedUnderItsDeviceName) {
  std::vector<std::string> listed = Listed(u"\\Music\\*");
  std::vector<std::string> expected;
  for (const auto& n : kNames) expected.push_back(n.device);
  std::sort(listed.begin(), listed.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);
  for (const auto& n : kNames) {
    SCOPED_TRACE(n.host);
    EXPECT_EQ(device::DeviceNameOf(FromUtf8(n.host)), FromUtf8(n.device));
    EXPECT_EQ(device::HostNameOf(FromUtf8(n.device)), FromUtf8(n.host));
    const std::u16string path = DevicePath("\\Music", n.device);
    Handle file(Open(path.c_str(), GENERIC_READ));
    ASSERT_TRUE(file.valid()) << GetLastError();
    char bytes[64] = {};
    DWORD read = 0;
    ASSERT_TRUE(ReadFile(file.get(), bytes, sizeof bytes, &read, nullptr));
    EXPECT_EQ(std::string(bytes, read), n.host) << "the host's file of that name";
    // Found by a pattern of its device name and by its name in other letters too.
    EXPECT_EQ(Listed(path.c_str()), std::vector<std::string>{n.device});
    std::u16string upper = path;
    for (char16_t& c : upper) c = towupper(c);
    EXPECT_NE(GetFileAttributesW(upper.c_str()), INVALID_FILE_ATTRIBUTES);
  }
}

TEST_F(HostNamesTest, AFolderOfSuchANameLeadsOnAndHostPathsComeBackAsTheDevicesNames) {
  EXPECT_EQ(Listed(u"\\Band\\*"), std::vector<std::string>{"AC\xEF\xB9\x95" "DC"});
  const std::u16string live = FromUtf8("\\Band\\AC\xEF\xB9\x95" "DC\\Live\xEF\xB9\x95 1991.mp3");
  EXPECT_NE(GetFileAttributesW(live.c_str()), INVALID_FILE_ATTRIBUTES) << GetLastError();
  EXPECT_EQ(device::ToDevice(Host("Band/AC:DC/Live: 1991.mp3")), live);
  const std::optional<fs::path> host = device::ToHost(live);
  ASSERT_TRUE(host);
  EXPECT_TRUE(fs::equivalent(*host, Host("Band/AC:DC/Live: 1991.mp3"))) << *host;
}

TEST_F(HostNamesTest, NamesMadeOnTheDeviceTakeTheHostsSpelling) {
  const std::u16string made = DevicePath("\\Music", "New\xEF\xB9\x96.txt");
  {
    Handle file(Open(made.c_str(), GENERIC_WRITE, 0, CREATE_NEW));
    ASSERT_TRUE(file.valid()) << GetLastError();
  }
  EXPECT_TRUE(fs::exists(Host("Music/New?.txt")));
  EXPECT_FALSE(fs::exists(Host("Music/New\xEF\xB9\x96.txt")));
  const std::u16string renamed = DevicePath("\\Music", "Old\xEF\xB9\x95 new.txt");
  ASSERT_TRUE(MoveFileW(made.c_str(), renamed.c_str())) << GetLastError();
  EXPECT_TRUE(fs::exists(Host("Music/Old: new.txt")));
  const std::u16string folder = DevicePath("\\Music", "Q\xEF\xB9\x96");
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << GetLastError();
  EXPECT_TRUE(fs::is_directory(Host("Music/Q?")));
  ASSERT_TRUE(DeleteFileW(renamed.c_str())) << GetLastError();
  EXPECT_FALSE(fs::exists(Host("Music/Old: new.txt")));
  // A name with the refused character itself is still refused.
  PoisonLastError();
  EXPECT_EQ(GetFileAttributesW(u"\\Music\\What?.mp3"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
}

TEST_F(HostNamesTest, TwoHostNamesOfOneDeviceNameShowOnceAsTheOneItOpens) {
  // "What﹖.mp3" spelled out on the host beside "What?.mp3": the device name opens "What?.mp3".
  Put(Host("Music") / kNames[0].device, "spelled out");
  Put(Host("Only\xEF\xB9\x96.mp3"), "alone");
  std::vector<std::string> listed = Listed(u"\\Music\\What*");
  EXPECT_EQ(listed, std::vector<std::string>{kNames[0].device});
  WIN32_FIND_DATAW fd{};
  HANDLE h = FindFirstFileW(DevicePath("\\Music", kNames[0].device).c_str(), &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  FindClose(h);
  EXPECT_EQ(fd.nFileSizeLow, std::string("What?.mp3").size()) << "the size of the file the name opens";
  // Alone, a name spelled with a stand-in on the host is reached by that name.
  Handle alone(Open(DevicePath("", "Only\xEF\xB9\x96.mp3").c_str(), GENERIC_READ));
  EXPECT_TRUE(alone.valid()) << GetLastError();
}

}  // namespace
}  // namespace zb::files::testing
