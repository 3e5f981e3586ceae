// The Today item's images: where they are looked for and in which order, which file wins (the
// display's dpi before 96 before the plain name, .gif before .jpg before .bmp, the install folder
// before the program's, a file that does not decode passed over), a track without its slider
// dropped, and recolouring only with a shift to make, the options kept as they were.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/test_device.h"
#include "today_images.h"
#include "today_options.h"

namespace {

namespace fs = std::filesystem;

// The test pictures are told apart by width, as their names show, so the width loaded tells which
// file won.
const fs::path kImages = TODAY_TEST_IMAGES;

class TodayImagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The host is a folder that does not exist and the screen is 192 dpi, so the 192 form is
    // looked for first.
    device_.WriteProfile("[program]\nhost = /nonexistent/zonbrel-today-test\n[screen]\nwidth = 480\nheight = 640\ndpi = 192\n");
    fs::create_directories(device_.Host("Images"));
    fs::create_directories(device_.Host("Program Files/Zonbrel"));
    HKEY key = nullptr;
    // The install folder is read from this value under HKEY_LOCAL_MACHINE; the candidates test
    // shows it tried before the program's folder.
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Apps\\Kestrane Zonbrel", 0, nullptr, 0, 0, nullptr, &key, nullptr);
    const char16_t folder[] = u"\\Images\\";  // a trailing backslash is dropped
    RegSetValueExW(key, u"InstlDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder), sizeof folder);
    RegCloseKey(key);
  }
  // Frees what LoadTodayImages holds, so no image carries into the next test.
  void TearDown() override { FreeTodayImages(); }

  void Put(const char* source, const std::string& deviceName) {
    fs::copy_file(kImages / source, device_.Host(deviceName), fs::copy_options::overwrite_existing);
  }
  // The width of what LoadTodayImage finds for the buttons (0: nothing).
  int LoadedWidth() {
    // The caller owns the bitmap LoadTodayImage returns, so it is deleted once its width is read.
    HBITMAP bitmap = LoadTodayImage(kButtonsImage, nullptr);
    if (!bitmap) return 0;
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    DeleteObject(bitmap);
    return info.bmWidth;
  }

  zb::testing::TestDevice device_;
};

// Two folders by three forms by three extensions give eighteen paths, the folder changing slowest
// and the extension fastest.
TEST_F(TodayImagesTest, CandidatesGoFromTheInstallFolderToTheProgramsByDpiThenNameThenExtension) {
  std::vector<std::u16string> expected;
  for (const char16_t* folder : {u"\\Images", u"\\Program Files\\Zonbrel"})
    for (const char16_t* form : {u"zbtoday_slider192", u"zbtoday_slider96", u"zbtoday_slider"})
      for (const char16_t* extension : {u".gif", u".jpg", u".bmp"})
        expected.push_back(std::u16string(folder) + u"\\" + form + extension);
  EXPECT_EQ(ImageCandidates(kSliderImage, nullptr), expected);
}

struct WinnerCase {
  const char* name;
  std::vector<std::pair<const char*, std::string>> files;  // test picture -> device file
  int width;                                               // of the one taken
};

TEST_F(TodayImagesTest, TheFirstFileThatDecodesWins) {
  // Each case names the width of the file that should win, 0 when nothing is found.
  const WinnerCase cases[] = {
      {"192 dpi before 96 before plain",
       {{"w19.gif", "Images/zbtoday_buttons192.gif"}, {"w9.gif", "Images/zbtoday_buttons96.gif"}, {"w5.gif", "Images/zbtoday_buttons.gif"}},
       19},
      {"96 before plain", {{"w9.gif", "Images/zbtoday_buttons96.gif"}, {"w5.gif", "Images/zbtoday_buttons.gif"}}, 9},
      {"the plain name last", {{"w5.gif", "Images/zbtoday_buttons.gif"}}, 5},
      {"a .jpg of a form before its .bmp",
       {{"w23.bmp", "Images/zbtoday_buttons192.bmp"}, {"w21.jpg", "Images/zbtoday_buttons192.jpg"}}, 21},
      {"a form's .bmp before the next form", {{"w23.bmp", "Images/zbtoday_buttons192.bmp"}, {"w9.gif", "Images/zbtoday_buttons96.gif"}}, 23},
      {"the install folder before the program's",
       {{"w13.gif", "Images/zbtoday_buttons.gif"}, {"w11.gif", "Program Files/Zonbrel/zbtoday_buttons192.gif"}}, 13},
      {"the program's folder when the install folder has none", {{"w11.gif", "Program Files/Zonbrel/zbtoday_buttons96.gif"}}, 11},
      {"a file that does not decode is passed over",
       {{"broken.gif", "Images/zbtoday_buttons192.gif"}, {"w9.gif", "Images/zbtoday_buttons96.gif"}}, 9},
      {"none at all", {}, 0},
  };
  for (const WinnerCase& c : cases) {
    // Both folders are emptied before each case so one case's files cannot win the next.
    for (const char* folder : {"Images", "Program Files/Zonbrel"}) {
      for (const auto& entry : fs::directory_iterator(device_.Host(folder))) fs::remove(entry.path());
    }
    for (const auto& [source, target] : c.files) Put(source, target);
    EXPECT_EQ(LoadedWidth(), c.width) << c.name;
  }
}

TEST_F(TodayImagesTest, ATrackWithoutItsSliderIsDropped) {
  // The trackbar alone leaves the track unloaded and both of its images null while the buttons
  // still load; once the slider is there too, both load and the transparent colour stays
  // kTodayTransparent.
  Put("w19.gif", "Images/zbtoday_buttons192.gif");
  Put("w9.gif", "Images/zbtoday_trackbar96.gif");
  LoadTodayImages(nullptr);
  EXPECT_TRUE(Images().buttonsLoaded);
  EXPECT_FALSE(Images().trackLoaded);
  EXPECT_EQ(Images().trackbar, nullptr);
  EXPECT_EQ(Images().slider, nullptr);
  Put("w5.gif", "Images/zbtoday_slider.gif");
  LoadTodayImages(nullptr);
  EXPECT_TRUE(Images().trackLoaded);
  EXPECT_NE(Images().trackbar, nullptr);
  EXPECT_NE(Images().slider, nullptr);
  EXPECT_EQ(Images().transparent, kTodayTransparent);
}

// The colour of the buttons image's first pixel.
COLORREF FirstPixel() {
  // The bitmap is selected into a memory DC to read pixel (0,0), then the old object is put back
  // before the DC goes, so the buttons bitmap is not left selected.
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Images().buttons);
  const COLORREF colour = GetPixel(dc, 0, 0);
  SelectObject(dc, old);
  DeleteDC(dc);
  return colour;
}

bool HasValue(const TodayOption& option) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, TODAY_OPTIONS_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  // Null buffers make the query only ask whether the value exists.
  const bool has = RegQueryValueExW(key, option.name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(key);
  return has;
}

TEST_F(TodayImagesTest, ImagesAreRecolouredOnlyWhenAShiftIsAskedFor) {
  // Plain first, then the colour switch on with no shift, then a hue shift of -120, then the
  // switch off again, each load taken fresh.
  Put("w19.gif", "Images/zbtoday_buttons192.gif");
  LoadTodayImages(nullptr);
  const COLORREF plain = FirstPixel();
  EXPECT_GT(GetRValue(plain), 150);

  WriteTodayOption(kAdjustColors, 1);
  LoadTodayImages(nullptr);
  EXPECT_EQ(FirstPixel(), plain) << "on, but no shift";
  EXPECT_FALSE(HasValue(kHueAdj)) << "and nothing written";
  EXPECT_FALSE(HasValue(kSatAdj));

  // The negative shift is stored as its DWORD bit pattern, as the options dialog stores it.
  WriteTodayOption(kHueAdj, static_cast<DWORD>(-120));
  LoadTodayImages(nullptr);
  const COLORREF turned = FirstPixel();
  EXPECT_NE(turned, plain);
  EXPECT_GT(GetBValue(turned), GetRValue(turned)) << "red turned a third of the way round, to blue";
  EXPECT_NE(Images().transparent, kTodayTransparent) << "the transparent colour turns with the images";
  EXPECT_EQ(ReadTodayShift(kHueAdj), -120) << "the shift is written back after the recolouring";
  EXPECT_EQ(ReadTodayShift(kSatAdj), 0);

  WriteTodayOption(kAdjustColors, 0);
  LoadTodayImages(nullptr);
  EXPECT_EQ(FirstPixel(), plain) << "off: as the file has it";
}

// The pictures the build puts beside the item are plain files (a picture is no program), and the
// device's program folder still shows them, so the item finds its own.
TEST(TodayPictures, TheInstalledPicturesArePlainFilesThatTheProgramFolderShows) {
  zb::testing::TestDevice device;
  // The host here is the build's output folder, so the device's program folder shows the files put
  // there.
  device.WriteProfile("[program]\nhost = " TODAY_BIN_FOLDER "\n[screen]\nwidth = 240\nheight = 320\ndpi = 96\n");
  for (const char* name : {"zbtoday_buttons96.gif", "zbtoday_buttons192.gif", "zbtoday_trackbar96.gif",
                           "zbtoday_trackbar192.gif", "zbtoday_slider96.gif", "zbtoday_slider192.gif"}) {
    const fs::path file = fs::path(TODAY_BIN_FOLDER) / name;
    ASSERT_TRUE(fs::is_regular_file(file)) << name;
    // None of the owner, group or others execute bits may be set.
    EXPECT_EQ(fs::status(file).permissions() & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec),
              fs::perms::none)
        << name << " carries the run bit";
    // The device path is built by widening the ASCII name unit by unit.
    const std::u16string device_path = u"\\Program Files\\Zonbrel\\" + std::u16string(name, name + std::strlen(name));
    EXPECT_NE(GetFileAttributesW(device_path.c_str()), INVALID_FILE_ATTRIBUTES) << name << " not in the program folder";
  }
  // With those files in place LoadTodayImage must return a bitmap, which the test then deletes.
  HBITMAP buttons = LoadTodayImage(kButtonsImage, nullptr);
  EXPECT_NE(buttons, nullptr) << "the item finds its buttons beside it";
  if (buttons) DeleteObject(buttons);
  FreeTodayImages();
}

}  // namespace
