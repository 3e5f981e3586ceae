// For the tests of what a modal loop entered holding a lock reports: a critical section that
// another thread has taken (so the layer counts it as shared), held by this thread for a scope,
// and whether the device's debug log carries the report for a loop of a kind.
#pragma once
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "device/device.h"

namespace zb::testing {

class SharedSectionHeld {
 public:
  SharedSectionHeld() {
    InitializeCriticalSection(&section_);
    std::thread([this] {
      EnterCriticalSection(&section_);
      LeaveCriticalSection(&section_);
    }).join();
    EnterCriticalSection(&section_);
  }
  ~SharedSectionHeld() {
    LeaveCriticalSection(&section_);
    DeleteCriticalSection(&section_);
  }
  SharedSectionHeld(const SharedSectionHeld&) = delete;
  SharedSectionHeld& operator=(const SharedSectionHeld&) = delete;

 private:
  CRITICAL_SECTION section_;
};

// The debug log, when it says a modal `what` ("dialog", "gesture" ...) was entered holding one;
// empty otherwise.
inline std::string ModalReport(const std::string& what) {
  std::stringstream text;
  text << std::ifstream(device::StateFolder() / "debug.log").rdbuf();
  const std::string log = text.str();
  return log.find("Modal " + what + " entered holding a critical section another thread takes") != std::string::npos
             ? log
             : std::string();
}

}  // namespace zb::testing
