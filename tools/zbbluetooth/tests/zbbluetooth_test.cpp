// zbbluetooth as a person runs it: a headset connected and gone through the hardware-state
// values, the route it reports, and its answers to a wrong command line.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "bluetooth/test_bluetooth.h"
#include "testing/test_device.h"

namespace {

std::string RunTool(const std::string& arguments, int* status) {
  std::string out;
  FILE* pipe = popen((std::string(ZBBLUETOOTH_PATH) + " " + arguments + " 2>&1").c_str(), "r");
  char buffer[256];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  const int code = pclose(pipe);
  *status = WIFEXITED(code) ? WEXITSTATUS(code) : -1;
  return out;
}

TEST(Zbbluetooth, ConnectsAHeadsetAndReportsTheRoute) {
  zb::testing::TestDevice device;
  int status = 0;
  RunTool("connect", &status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(zb::bluetooth::HeadsetConnected());
  zb::bluetooth::SetRoute(zb::bluetooth::Route::kHeadset);
  zb::bluetooth::AppendControl(1);
  EXPECT_EQ(RunTool("route", &status), "headset\ncode 1\n");
  RunTool("disconnect", &status);
  EXPECT_FALSE(zb::bluetooth::HeadsetConnected());
  EXPECT_EQ(RunTool("route", &status), "device\ncode 1\n") << "the link went with the headset";
  const std::string out = RunTool("press Next", &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("no media player window"), std::string::npos) << out;
  RunTool("", &status);
  EXPECT_EQ(status, 2);
  EXPECT_NE(RunTool("--help", &status).find("usage: zbbluetooth"), std::string::npos);
  EXPECT_EQ(status, 0);
}

}  // namespace
