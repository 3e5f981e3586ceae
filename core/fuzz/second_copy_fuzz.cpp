// Fuzz target: what a second copy of the player and other programs hand the running one. The
// first byte picks the command line, read as the second copy reads it and then sent as its
// WM_COPYDATA record, or another record (its code from the input, its bytes the rest, any size,
// with or without a terminator). The switches must take only what the line holds; the window
// reads nothing past the record (the sanitizers watch) and keeps no client event it handed out.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/common/named_events.h"
#include "core/window/command_line_switches.h"
#include "main_window_fuzz.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

void CheckSwitches(const std::u16string& line) {
  const CommandLineRequest request = ParseCommandLine(line);
  Require(request.path.size() <= line.size());
  Require(line.compare(line.size() - request.path.size(), request.path.size(), request.path) == 0);
  if (request.hasVolume) Require(line.rfind(u"/VOLUME=", 0) == 0);
  if (request.kind == CommandLineRequest::kWakeUp || request.kind == CommandLineRequest::kSilent)
    Require(request.path.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  zb::testing::MainWindowThread& thread = zb::testing::MainWindowForFuzzing();
  const bool commandLine = data[0] % 2 == 0;
  ++data;
  --size;
  ULONG_PTR code = COPYDATA_COMMAND_LINE;
  if (!commandLine && size >= 4) {
    DWORD word = 0;
    std::memcpy(&word, data, 4);
    // Mostly the codes the window knows, with their argument words; now and then any.
    code = (word & 0x80000000) ? word : (COPYDATA_SET_STREAM_PATH + (word & 0xFF) % 14) | (word & 0x7FFF0000);
    data += 4;
    size -= 4;
  }
  std::vector<uint8_t> bytes(data, data + size);
  if (commandLine) {
    std::u16string line(bytes.size() / 2, u'\0');
    if (!line.empty()) std::memcpy(line.data(), bytes.data(), line.size() * 2);
    line = line.substr(0, line.find(u'\0'));
    CheckSwitches(line);
  }
  COPYDATASTRUCT record{code, static_cast<DWORD>(bytes.size()), bytes.empty() ? nullptr : bytes.data()};
  thread.Run([&] {
    zb::testing::FuzzMainWindow& main = thread.Window();
    main.target->Take();
    const LRESULT answer = SendMessageW(main.window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record));
    if (code == COPYDATA_REGISTER_EVENT && answer > 1) UnregisterEventWaiter(static_cast<DWORD>(answer));
  });
  return 0;
}
