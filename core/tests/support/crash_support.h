// What the crash tests share: faults made on purpose at the guarded places (a raised exception,
// or a real invalid access where the build lets it reach the guard), the crash box answered and
// read back, and the device's debug log.
#pragma once
#include <windows.h>
#include <winbase_except.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/common/crash_test_points.h"
#include "device/text.h"
#include "gwes/dialogs/message_box.h"

namespace zb::testing {

constexpr DWORD kTestFault = 0xE0C0FFEE;

enum class Fault { kRaise, kInvalidAccess };

// Each fault with the code its report shows, for parameterised tests.
struct FaultCase {
  Fault fault;
  DWORD code;
};
inline const FaultCase kFaultCases[] = {{Fault::kRaise, kTestFault}, {Fault::kInvalidAccess, EXCEPTION_ACCESS_VIOLATION}};
template <class Info>
std::string FaultCaseName(const Info& info) {
  return info.param.fault == Fault::kRaise ? "Raised" : "InvalidAccess";
}

// Faults once at `place`, the next time it is passed.
class FaultOnce {
 public:
  FaultOnce(CrashPlace place, Fault fault) {
    Armed() = static_cast<int>(place);
    Kind() = fault;
    start_ = FiredCount().load();
    previous_ = SetCrashTestHook(Hook);
  }
  ~FaultOnce() {
    Armed() = -1;
    SetCrashTestHook(previous_);
  }
  // The faults made since this one was armed.
  int Fired() const { return FiredCount().load() - start_; }

 private:
  static std::atomic<int>& Armed() {
    static std::atomic<int> armed{-1};
    return armed;
  }
  static Fault& Kind() {
    static Fault kind = Fault::kRaise;
    return kind;
  }
  static std::atomic<int>& FiredCount() {
    static std::atomic<int> fired{0};
    return fired;
  }
  [[gnu::noinline]] static void Hook(CrashPlace place) {
    int expected = static_cast<int>(place);
    if (!Armed().compare_exchange_strong(expected, -1)) return;
    FiredCount()++;
    if (Kind() == Fault::kRaise) {
      RaiseException(kTestFault, 0, 0, nullptr);
    } else {
      // The unmapped first page: AddressSanitizer's check lets the access through to the processor.
      volatile int* nowhere = reinterpret_cast<volatile int*>(static_cast<ULONG_PTR>(0x18));
      *nowhere = 1;
    }
  }
  CrashTestHook previous_ = nullptr;
  int start_ = 0;
};

// The crash box: answered at once, and what it showed.
class CrashBoxes {
 public:
  CrashBoxes() {
    zb::wm::ClearMessageBoxScript();
    zb::wm::ClearShownMessageBoxes();
    for (int i = 0; i < 4; ++i) zb::wm::ScriptMessageBox(u"Exception", IDOK);
  }
  ~CrashBoxes() { zb::wm::ClearMessageBoxScript(); }
  std::vector<std::u16string> Texts() const {
    std::vector<std::u16string> texts;
    for (const auto& box : zb::wm::ShownMessageBoxes())
      if (box.caption == u"Exception") texts.push_back(box.text);
    return texts;
  }
};

// The lines of the device's debug log that begin with `prefix`.
inline std::vector<std::string> LogLines(const std::filesystem::path& deviceRoot, const std::string& prefix) {
  std::ifstream log(deviceRoot / ".zonbrel" / "debug.log", std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  }
  return lines;
}

inline std::string Hex(ULONG_PTR value) {
  char text[32];
  std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace zb::testing
