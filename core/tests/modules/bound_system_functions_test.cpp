// Run-time-bound system functions: with the system libraries taken out of the device profile,
// each wrapper answers its fixed result (seen from a fresh process, where nothing was bound
// before); with them present, the wrapper passes arguments and results through.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "core/modules/bound_system_functions.h"
#include "product_device.h"

namespace zb::testing {
namespace {

// Checks the run-time-bound system wrappers in two ways. With coredll, aygshell and phone marked
// absent in the device profile, a separate probe program is run, and each "name value" pair it
// prints is compared with a fixed hex result. With the default profile, a queue is created through
// a bound wrapper, written through the direct call and read back through the wrapper. RunProbe
// returns an empty map when the probe exits non-zero, so the size check then fails before any name
// is looked up.
std::map<std::string, std::string> RunProbe() {
  const ToolRun run = RunTool({BINDING_PROBE_PATH});
  std::map<std::string, std::string> results;
  if (run.status != 0) return results;
  std::istringstream lines(run.out);
  std::string name, value;
  while (lines >> name >> value) results[name] = value;
  return results;
}

// One expected answer: the wrapper's name as the probe prints it and its result as hex text,
// compared as strings, so "0" must match the probe's spelling exactly.
struct Missing {
  const char* wrapper;
  const char* result;  // hex
};

TEST(BoundSystemFunctions, MissingLibrariesGiveTheListedResults) {
  ProductDevice device("[libraries]\ncoredll = absent\naygshell = absent\nphone = absent\n");
  const Missing cases[] = {
      {"BoundCreateMsgQueue", "0"},
      {"BoundReadMsgQueue", "0"},
      {"BoundCloseMsgQueue", "0"},
      {"BoundRequestDeviceNotifications", "0"},
      {"BoundStopDeviceNotifications", "0"},
      {"BoundSetSystemPowerState", "0"},
      {"BoundGetSystemPowerState", "0"},
      {"BoundRequestPowerNotifications", "0"},
      {"BoundStopPowerNotifications", "0"},
      {"BoundRegistryNotifyWindow", "80004001"},  // E_NOTIMPL
      {"BoundRegistryCloseNotification", "80004001"},
      {"BoundPhoneOpenCallLog", "80004005"},  // E_FAIL
      {"BoundPhoneSeekCallLog", "80004005"},
      {"BoundPhoneCloseCallLog", "80004005"},
      {"ResetShellIdleTimer", "0"},      // returns, having called nothing
      {"SetDevicePowerBound", "7e"},     // GetLastError: ERROR_MOD_NOT_FOUND
      {"GetDevicePowerBound", "7e"},
  };
  const auto results = RunProbe();
  // A matching size means one pair per case; a name printed twice would overwrite its entry and
  // shrink the map.
  ASSERT_EQ(results.size(), std::size(cases)) << "the probe did not run to its end";
  for (const Missing& c : cases) {
    auto found = results.find(c.wrapper);
    ASSERT_NE(found, results.end()) << c.wrapper;
    EXPECT_EQ(found->second, c.result) << c.wrapper;
  }
}

TEST(BoundSystemFunctions, APresentFunctionGetsTheArgumentsAndGivesItsResult) {
  ProductDevice device;
  // Size, no flags, at most 4 messages of up to 16 bytes each, opened for reading.
  MSGQUEUEOPTIONS reader = {sizeof reader, 0, 4, 16, TRUE};
  HANDLE read = BoundCreateMsgQueue(u"BoundQueue", &reader);
  ASSERT_NE(read, nullptr);
  MSGQUEUEOPTIONS writer = {sizeof writer, 0, 4, 16, FALSE};
  // The same queue name opens the other end of the queue the reader created.
  HANDLE write = CreateMsgQueue(u"BoundQueue", &writer);
  ASSERT_NE(write, nullptr);
  BYTE record[5] = {1, 2, 3, 4, 5};
  ASSERT_TRUE(WriteMsgQueue(write, record, sizeof record, 0, 0));

  BYTE buffer[16] = {};
  DWORD got = 0, flags = 0;
  EXPECT_TRUE(BoundReadMsgQueue(read, buffer, sizeof buffer, &got, 0, &flags));
  EXPECT_EQ(got, sizeof record);
  EXPECT_EQ(std::vector<BYTE>(buffer, buffer + got), std::vector<BYTE>(record, record + sizeof record));
  // The timeout is 0, so the empty queue makes the read fail at once instead of waiting.
  EXPECT_FALSE(BoundReadMsgQueue(read, buffer, sizeof buffer, &got, 0, &flags));  // empty now
  EXPECT_TRUE(BoundCloseMsgQueue(read));
  EXPECT_TRUE(CloseMsgQueue(write));
}

}  // namespace
}  // namespace zb::testing
