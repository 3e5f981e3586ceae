// The call log through phone.dll as programs reach it (LoadLibraryW and GetProcAddressW): the
// end's position is the number of calls logged, whoever logged them; seeks outside the log and
// handles that are no log's are refused.
#include <gtest/gtest.h>
#include <phone.h>
#include <windows.h>
#include <zbproc.h>

#include "testing/test_device.h"
#include "testing/test_phone.h"

namespace {

class CallLog : public ::testing::Test {
 protected:
  void SetUp() override {
    phone_ = LoadLibraryW(u"\\Windows\\phone.dll");
    ASSERT_NE(phone_, nullptr);
    open_ = ProcAs<decltype(open_)>(GetProcAddressW(phone_, u"PhoneOpenCallLog"));
    seek_ = ProcAs<decltype(seek_)>(GetProcAddressW(phone_, u"PhoneSeekCallLog"));
    close_ = ProcAs<decltype(close_)>(GetProcAddressW(phone_, u"PhoneCloseCallLog"));
    ASSERT_TRUE(open_ && seek_ && close_) << "the device's phone library has its call log";
  }
  void TearDown() override { FreeLibrary(phone_); }
  zb::testing::TestDevice device_;
  HMODULE phone_ = nullptr;
  HRESULT (*open_)(HANDLE*) = nullptr;
  HRESULT (*seek_)(HANDLE, DWORD, DWORD, LPDWORD) = nullptr;
  HRESULT (*close_)(HANDLE) = nullptr;
};

TEST_F(CallLog, TheEndIsTheNumberOfCallsLogged) {
  HANDLE log = nullptr;
  ASSERT_EQ(open_(&log), S_OK);
  DWORD at = 99;
  EXPECT_EQ(seek_(log, CALLLOG_SEEK_END, 0, &at), S_OK);
  EXPECT_EQ(at, 0u) << "an empty log";
  zb::testing::LogPhoneCall(u"555-0100");
  zb::testing::LogPhoneCall(u"555-0101");
  EXPECT_EQ(seek_(log, CALLLOG_SEEK_END, 0, &at), S_OK);
  EXPECT_EQ(at, 2u) << "the calls are seen through a handle opened before them";
  EXPECT_EQ(seek_(log, CALLLOG_SEEK_BEGINNING, 1, &at), S_OK);
  EXPECT_EQ(at, 1u);
  EXPECT_EQ(seek_(log, CALLLOG_SEEK_END, 1, &at), S_OK);
  EXPECT_EQ(at, 1u);
  EXPECT_EQ(seek_(log, CALLLOG_SEEK_BEGINNING, 3, &at), E_FAIL) << "past the end";
  EXPECT_EQ(seek_(log, 7, 0, &at), E_INVALIDARG);
  EXPECT_EQ(seek_(log, CALLLOG_SEEK_END, 0, nullptr), E_INVALIDARG);
  EXPECT_EQ(close_(log), S_OK);
  EXPECT_EQ(close_(log), E_INVALIDARG) << "closed once";
  EXPECT_EQ(seek_(log, CALLLOG_SEEK_END, 0, &at), E_INVALIDARG) << "a closed log";
  EXPECT_EQ(open_(nullptr), E_INVALIDARG);
}

}  // namespace
