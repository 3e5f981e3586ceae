// Hostile skin packages: what a package may unpack to is bounded (entries, each entry, all of
// them), a package past a bound is refused with words that name the entry before anything of
// it reaches the temporary folder, and a script of any length is read line by line.
#include <algorithm>
#include <fstream>
#include <iterator>

#include "skin/elements/skin.h"
#include "skin/script/skin_choice.h"
#include "skin/script/skin_package.h"
#include "skin/script/skin_script.h"
#include "skin/script/skin_wearable.h"
#include "skin_packages.h"
#include "skin_window_support.h"

namespace zb::testing {
namespace {

// Both are powers of two, so a 1ULL << 30 byte entry is reported as 1024 MB in the refusal text.
constexpr unsigned long long kMB = 1ULL << 20;
constexpr unsigned long long kGB = 1ULL << 30;
// A single button element in script syntax. It gives the packages a script that loads and the
// element found after the comment lines.
constexpr char kButtonLine[] = "BUTTON PLAY,1,1,RECT[0;0;10;10],0,0,10,10,0,0,0,0\r\n";

class HostilePackages : public SkinWindowTest {
 protected:
  void TearDown() override {
    ForgetSkinPackageListing();
    SkinWindowTest::TearDown();
  }
  // The names in the device's temporary folder.
  static std::vector<std::u16string> TemporaryFiles() {
    WCHAR temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    std::vector<std::u16string> names;
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW((std::u16string(temp) + u"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do names.emplace_back(data.cFileName);
    while (FindNextFileW(find, &data));
    FindClose(find);
    // Sorted, so the before and after snapshots compare equal whatever order the search returns
    // names in.
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string DebugLog() const {
    // The log is read whole, in binary, from the host side of the device so that the refusal line
    // can be searched for.
    std::ifstream in(device_.Host(".zonbrel/debug.log"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The size of the package as stored on the card, not what it unpacks to.
  std::uintmax_t SizeOnCard(const std::string& name) const { return std::filesystem::file_size(device_.Host(name)); }
};

TEST_F(HostilePackages, AScriptThatUnpacksToAGigabyteIsRefusedBeforeAnythingIsUnpacked) {
  const std::vector<std::u16string> tempBefore = TemporaryFiles();
  // The gigabyte script is one comment line repeated and deflated at level 9, so the package stays
  // under the 4 MB the next assertion allows.
  const std::u16string huge = WriteSkinPackage(device_, "huge.zsz", {{"main.bmp", "BM"}},
                                               {{"script.txt", kGB, "' nothing but comments\r\n"}});
  ASSERT_LT(SizeOnCard("huge.zsz"), 4 * kMB) << "a small package on the card";

  // Starting at -1 shows that a refused listing still writes 0 to the count.
  int count = -1;
  EXPECT_FALSE(ListSkinPackage(huge.c_str(), &count));
  EXPECT_EQ(count, 0);
  // 1 GB divided by 1 MB gives the 1024 reported; one entry may hold at most 8 MB.
  const std::u16string why = u"its entry \"script.txt\" unpacks to 1024 MB, more than the 8 MB one entry may";
  EXPECT_EQ(SkinPackageRefusal(huge.c_str()), why);
  EXPECT_EQ(LoadWearableSkin(skin_.get(), huge.c_str()), u"the skin package is refused: " + why);
  EXPECT_EQ(skin_->GetElementCount(), 0);

  WCHAR path[MAX_PATH];
  // Starting TRUE shows that the refused extraction clears the flag.
  BOOL temporary = TRUE;
  EXPECT_FALSE(ExtractSkinEntry(huge.c_str(), u"script.txt", path, &temporary));
  EXPECT_FALSE(temporary);
  // The snapshot was taken before the package was written, so any unpacked file would show up as a
  // new name.
  EXPECT_EQ(TemporaryFiles(), tempBefore) << "nothing of the package reached the temporary folder";
  EXPECT_NE(DebugLog().find("Skin: \\huge.zsz is refused: its entry \"script.txt\" unpacks to 1024 MB"), std::string::npos)
      << DebugLog();
}

TEST_F(HostilePackages, AGigabytePictureIsNamedInTheRefusalAndIsNeverWritten) {
  const std::vector<std::u16string> tempBefore = TemporaryFiles();
  const std::u16string p = WriteSkinPackage(device_, "picture.zsz", {{"script.txt", kButtonLine}},
                                            {{"preview.png", kGB, std::string(4096, '\0')}});
  WCHAR image[MAX_PATH];
  BOOL temporary = TRUE;
  EXPECT_FALSE(LoadSkinPreview(p.c_str(), image, &temporary));
  EXPECT_FALSE(temporary);
  EXPECT_EQ(SkinPackageRefusal(p.c_str()),
            u"its entry \"preview.png\" unpacks to 1024 MB, more than the 8 MB one entry may");
  // A classic load fails too, and its only message is the same refusal with the prefix.
  EXPECT_FALSE(skin_->Load(p.c_str())) << "nor is it worn as a classic skin for want of its script";
  EXPECT_EQ(skin_->LoadMessages(),
            (std::vector<std::u16string>{u"the skin package is refused: its entry \"preview.png\" unpacks to 1024 MB, "
                                         u"more than the 8 MB one entry may"}));
  EXPECT_EQ(TemporaryFiles(), tempBefore);
}

struct BoundCase {
  const char* name;
  int entries;
  unsigned long long bytesEach;
  const char16_t* refusal;  // empty: the package lists
};

TEST_F(HostilePackages, TheBoundsCountEntriesAndBytesEachAndInAll) {
  // The cases straddle each bound. 64 entries list and 65 do not. Exactly 8 MB lists, while 8 MB
  // plus one byte is refused and reported as 9 MB. Four entries of 8 MB total 32 MB and list,
  // while five of 7 MB total 35 MB and are refused.
  const BoundCase cases[] = {
      {"64 entries", 64, 1, u""},
      {"65 entries", 65, 1, u"it holds 65 entries, more than the 64 a skin package may"},
      {"one entry of exactly 8 MB", 1, 8 * kMB, u""},
      {"one entry a byte past 8 MB", 1, 8 * kMB + 1,
       u"its entry \"e0.bmp\" unpacks to 9 MB, more than the 8 MB one entry may"},
      {"four entries of 8 MB, 32 MB in all", 4, 8 * kMB, u""},
      {"five entries of 7 MB, 35 MB in all", 5, 7 * kMB,
       u"it unpacks to 35 MB in all, more than the 32 MB a skin package may"},
  };
  // Each case writes its own numbered file.
  int n = 0;
  for (const BoundCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<RepeatedEntry> entries;
    for (int i = 0; i < c.entries; ++i) entries.push_back({"e" + std::to_string(i) + ".bmp", c.bytesEach, "BM"});
    const std::u16string p = WriteSkinPackage(device_, "b" + std::to_string(n++) + ".zsz", {}, entries);
    // An empty refusal string means the case must list.
    const bool lists = !*c.refusal;
    int count = -1;
    EXPECT_EQ(ListSkinPackage(p.c_str(), &count), lists ? 1 : 0);
    EXPECT_EQ(count, lists ? c.entries : 0);
    EXPECT_EQ(SkinPackageRefusal(p.c_str()), c.refusal);
    // A refused package hides even its first entry, although that entry alone is within bounds.
    EXPECT_EQ(FindSkinEntry(p.c_str(), u"e0.bmp", nullptr), lists ? 1 : 0);
  }
}

// 20,000 comment lines and an element at the end: every line is read in turn and counted.
TEST_F(HostilePackages, AScriptOfTwentyThousandCommentLinesIsReadToItsEnd) {
  std::string script;
  for (int i = 0; i < 20000; ++i) script += "' comment line " + std::to_string(i) + "\r\n";
  script += kButtonLine;
  script += "bogus\r\n";
  const std::u16string p = WriteSkinPackage(device_, "comments.zsz", {{"script.txt", script}});
  // The load still succeeds despite the unknown line, and the button before it is found.
  ASSERT_TRUE(skin_->LoadScript(p.c_str(), u"script.txt"));
  EXPECT_NE(skin_->FindElement(SKIN_KIND_BUTTON, u"PLAY"), nullptr);
  EXPECT_EQ(skin_->LoadMessages(),
            (std::vector<std::u16string>{u"unknown first token, line 20002.  Continue processing script?"}));
}

}  // namespace
}  // namespace zb::testing
