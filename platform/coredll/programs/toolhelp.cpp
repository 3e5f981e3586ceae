// Tool-help snapshots of the device's processes. A process's program is the host file it runs,
// named by its device path's file name; a process running a file outside the device shows the
// host file's name.
#include <tlhelp32.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "coredll/sync/kernel_object.h"
#include "device/kernel_objects.h"
#include "device/paths.h"
#include "device/text.h"

namespace {

// One process as it was when the snapshot was taken. `file` is empty when its program could not be
// found.
struct Entry {
  DWORD pid;
  std::u16string file;
};

// Holds the process list, which is fixed when the snapshot is made. `next` is the cursor that
// Process32First and Process32Next share: First sets it back to 0, and each successful call moves
// it on by one.
class Snapshot : public zb::KernelObject {
 public:
  std::vector<Entry> entries;
  size_t next = 0;
};

// Reads the /proc/<pid>/exe link and returns an empty name if the link cannot be read. A path that
// maps to a device path gives the part after its last backslash, so "\Windows\app.exe" gives
// "app.exe". Any other path gives the host file's name.
std::u16string ProgramFileOf(int32_t pid) {
  std::error_code ec;
  const std::filesystem::path exe =
      std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
  if (ec) return {};
  if (auto device = zb::device::ToDevice(exe)) {
    const size_t slash = device->find_last_of(u'\\');
    return slash == std::u16string::npos ? *device : device->substr(slash + 1);
  }
  return zb::FromUtf8(exe.filename().string());
}

BOOL Fill(HANDLE handle, LPPROCESSENTRY32 entry, bool first) {
  auto snapshot = zb::LookupHandleAs<Snapshot>(handle);
  // The caller must set dwSize to at least sizeof(PROCESSENTRY32) before the call.
  if (!snapshot || !entry || entry->dwSize < sizeof(PROCESSENTRY32)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (first) snapshot->next = 0;
  // Once the list runs out, every further Next call also fails until First starts the list again.
  if (snapshot->next >= snapshot->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  const Entry& e = snapshot->entries[snapshot->next++];
  *entry = PROCESSENTRY32{};
  entry->dwSize = sizeof(PROCESSENTRY32);
  entry->th32ProcessID = e.pid;
  entry->cntThreads = 1;
  // Keeps room for the terminator. A 300-unit name copies 259 units and then sets szExeFile[259]
  // to 0.
  const size_t n = std::min<size_t>(e.file.size(), MAX_PATH - 1);
  e.file.copy(entry->szExeFile, n);
  entry->szExeFile[n] = 0;
  return TRUE;
}

}  // namespace

// Only process snapshots are made, and the process-id argument is ignored. The list is read once
// here, so processes started later are not in it.
extern "C" HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD) {
  if (!(flags & TH32CS_SNAPPROCESS)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  auto snapshot = std::make_shared<Snapshot>();
  for (int32_t pid : zb::kernel::RunningProcesses())
    snapshot->entries.push_back({static_cast<DWORD>(pid), ProgramFileOf(pid)});
  return zb::AllocHandle(snapshot);
}

extern "C" BOOL Process32First(HANDLE snapshot, LPPROCESSENTRY32 entry) { return Fill(snapshot, entry, true); }
extern "C" BOOL Process32Next(HANDLE snapshot, LPPROCESSENTRY32 entry) { return Fill(snapshot, entry, false); }
extern "C" BOOL CloseToolhelp32Snapshot(HANDLE snapshot) { return CloseHandle(snapshot); }
