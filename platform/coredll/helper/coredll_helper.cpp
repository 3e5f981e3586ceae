// A second process for coredll's cross-process tests and benchmark. Each command does one thing
// on the device named by ZONBREL_DEVICE and answers through its exit code (0 = as expected).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>
#include <windows.h>

#include "device/kernel_objects.h"
#include "device/kernel_segment.h"
#include "device/text.h"

namespace {

std::u16string Wide(const char* s) { return zb::FromUtf8(s); }

int WaitEvent(char** argv) {  // NAME MS: 0 woken, 1 timed out
  HANDLE h = CreateEventW(nullptr, FALSE, FALSE, Wide(argv[0]).c_str());
  DWORD r = WaitForSingleObject(h, static_cast<DWORD>(std::atol(argv[1])));
  return r == WAIT_OBJECT_0 ? 0 : r == WAIT_TIMEOUT ? 1 : 2;
}

int CreateEvent(char** argv) {  // NAME: 0 when the name existed already, 1 when made anew
  HANDLE h = CreateEventW(nullptr, TRUE, FALSE, Wide(argv[0]).c_str());
  if (!h) return 2;
  return GetLastError() == ERROR_ALREADY_EXISTS ? 0 : 1;
}

int HoldMutexAndDie(char** argv) {  // NAME: owns the mutex, says so, and dies holding it
  HANDLE m = CreateMutexW(nullptr, TRUE, Wide(argv[0]).c_str());
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, (Wide(argv[0]) + u"/ready").c_str());
  if (!m || !ready) return 2;
  SetEvent(ready);
  Sleep(INFINITE);
  return 3;
}

int WriteQueue(int argc, char** argv) {  // NAME SIZE...: one record per size, byte i = i + size
  MSGQUEUEOPTIONS options{sizeof options, 0, 0, 256, FALSE};
  HANDLE q = CreateMsgQueue(Wide(argv[0]).c_str(), &options);
  if (!q) return 2;
  for (int i = 1; i < argc; ++i) {
    int size = std::atoi(argv[i]);
    std::vector<unsigned char> record(size);
    for (int b = 0; b < size; ++b) record[b] = static_cast<unsigned char>(b + size);
    if (!WriteMsgQueue(q, record.data(), size, 10000, 0)) return 3;
  }
  return 0;
}

int PulseEcho(char** argv) {  // PING PONG N: answers each ping with a pong, N times (benchmark)
  HANDLE ping = CreateEventW(nullptr, FALSE, FALSE, Wide(argv[0]).c_str());
  HANDLE pong = CreateEventW(nullptr, FALSE, FALSE, Wide(argv[1]).c_str());
  long n = std::atol(argv[2]);
  for (long i = 0; i < n; ++i) {
    if (WaitForSingleObject(ping, 20000) != WAIT_OBJECT_0) return 1;
    SetEvent(pong);
  }
  return 0;
}

// The file commands change the device through the platform, as another program would: 0 done.
// A scratch file is made as temporary, and left for the program's end to decide.
int MakeFileCommand(char** argv, DWORD attributes) {  // PATH
  HANDLE file = CreateFileW(Wide(argv[0]).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 2;
  DWORD written = 0;
  const BOOL ok = WriteFile(file, "made", 4, &written, nullptr);
  CloseHandle(file);
  return ok && written == 4 ? 0 : 3;
}

int MoveFileCommand(char** argv) {  // FROM TO
  return MoveFileW(Wide(argv[0]).c_str(), Wide(argv[1]).c_str()) ? 0 : 2;
}

int DeleteFileCommand(char** argv) {  // PATH
  return DeleteFileW(Wide(argv[0]).c_str()) ? 0 : 2;
}

int ListCommand(char** argv) {  // PATTERN HOST-FILE: the names found, one a line, into the file
  FILE* out = std::fopen(argv[1], "w");
  if (!out) return 2;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(Wide(argv[0]).c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do std::fprintf(out, "%s\n", zb::ToUtf8(found.cFileName).c_str());
    while (FindNextFileW(find, &found));
    FindClose(find);
  }
  return std::fclose(out) == 0 ? 0 : 3;
}

// Reaches for every object of the device through references it makes up, each slot of the
// kernel's table at each of its first generations, by the names the layer exports: sets it as an
// event, waits on it (which takes a mutex) and ends it as a thread.
int ForgeReferences(char** argv) {  // GENERATIONS
  namespace kernel = zb::kernel;
  const kernel::Created own = kernel::CreateEvent(u"", kernel::EventSpec{});
  if (own.status != kernel::Status::Ok) return 2;
  const auto generations = static_cast<uint32_t>(std::strtoul(argv[0], nullptr, 10));
  for (uint32_t index = 0; index < kernel::kMaxObjects; ++index) {
    if (index == own.ref.index) continue;
    for (uint32_t gen = 1; gen <= generations; ++gen) {
      kernel::SetEventAt(index, gen);
      const kernel::ObjectRef made{own.ref.segment, index, gen, false};
      kernel::ModifyEvent(made, kernel::EventOp::Set);
      kernel::Wait(std::span<const kernel::ObjectRef>(&made, 1), false, 0, nullptr);
      kernel::EndThread(made, 7);
    }
  }
  return 0;
}

// Takes the device's test clock over, moves it on N times by a second and lets it go, as a test
// would: 0 once done, whatever came of it.
int MoveClock(char** argv) {  // N
  namespace kernel = zb::kernel;
  kernel::TakeOverClock(5);
  for (long i = std::atol(argv[0]); i > 0; --i) kernel::AdvanceClock(1000);
  kernel::ReleaseClock();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 100;
  std::string_view command = argv[1];
  if (command == "wait-event" && argc >= 4) return WaitEvent(argv + 2);
  if (command == "create-event") return CreateEvent(argv + 2);
  if (command == "hold-mutex") return HoldMutexAndDie(argv + 2);
  if (command == "write-queue") return WriteQueue(argc - 2, argv + 2);
  if (command == "pulse-echo" && argc >= 5) return PulseEcho(argv + 2);
  if (command == "make-file") return MakeFileCommand(argv + 2, FILE_ATTRIBUTE_NORMAL);
  if (command == "make-scratch") return MakeFileCommand(argv + 2, FILE_ATTRIBUTE_TEMPORARY);
  if (command == "move-file" && argc >= 4) return MoveFileCommand(argv + 2);
  if (command == "delete-file") return DeleteFileCommand(argv + 2);
  if (command == "list" && argc >= 4) return ListCommand(argv + 2);
  if (command == "forge-refs") return ForgeReferences(argv + 2);
  if (command == "move-clock") return MoveClock(argv + 2);
  return 100;
}
