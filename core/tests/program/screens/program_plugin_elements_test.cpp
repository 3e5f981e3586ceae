// A plug-in in the running player asks for skin elements by name (message 4373, user-interface
// command 10), as a plug-in that drives the skin does: it gets the element itself, whole on a
// 64-bit build, and reads the element's own name through it; a name the skin lacks gives none.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "player_process.h"
#include "product_device.h"
#include "testing/env_scope.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

TEST(ProgramPluginElements, APlugInGetsTheElementOfANameWhole) {
  ProductDevice device;
  EnvScope audio{"ZONBREL_AUDIO", "null"};
  EnvScope headless{"ZONBREL_DISPLAY", "none"};
  fs::copy_file(GEN_ELEMENT_PROBE_PATH, device.ProgramFile("gen_elements.dll"));
  PlayerProcess player({});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  // The plug-in's command is the first registered one (33), run as a button runs it.
  SendMessageW(window, 1428, 33, 1);
  SendMessageW(window, 1428, 33, 2);
  std::string lines;
  for (const Deadline deadline; !deadline.Passed() && std::count(lines.begin(), lines.end(), '\n') < 2;) {
    RealSleep(50);
    std::ifstream in(device.Host("element_probe.txt"));
    lines.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  EXPECT_EQ(lines, "1 SONGTITLE\n0 none\n");
  EXPECT_EQ(player.Stop(), 0);
}

}  // namespace
}  // namespace zb::testing
