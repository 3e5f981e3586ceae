// zbsettings on a test's device: the pages the sheet shows for the plug-in libraries beside the
// program (seven without any, nine with the DSP and general-purpose libraries), and a page name
// it does not know refused with status 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "product_device.h"
#include "testing/test_device.h"

namespace zb::testing {
namespace {

constexpr char kSeven[] = "General\nLibrary\nSkins\nButtons\nVis\nAssociations\nAdvanced\n";
constexpr char kNine[] = "General\nLibrary\nSkins\nButtons\nVis\nDSP\nPlugins\nAssociations\nAdvanced\n";

TEST(Zbsettings, ListsSevenPagesWithoutPluginsAndNineWithThem) {
  const std::filesystem::path binaries = std::filesystem::path(ZBSETTINGS_PATH).parent_path();
  {
    // A program folder of its own, holding the tool alone.
    TestDevice device;
    const std::filesystem::path alone = device.root().string() + "-program";
    std::filesystem::create_directories(alone);
    std::filesystem::copy_file(ZBSETTINGS_PATH, alone / "zbsettings");
    device.WriteProfile("[program]\nhost = " + alone.string() + "\n");
    const ToolRun run = RunTool({(alone / "zbsettings").string(), "--list-pages"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, kSeven);
  }
  {
    TestDevice device;  // the program folder over the binaries' folder, with the plug-ins
    const ToolRun run = RunTool({(binaries / "zbsettings").string(), "--list-pages"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, kNine);
  }
}

TEST(Zbsettings, RefusesAnUnknownPage) {
  TestDevice device;
  const ToolRun run = RunTool({ZBSETTINGS_PATH, "Colours"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("zbsettings --list-pages"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace zb::testing
