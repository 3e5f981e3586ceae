// The core library's names (libcoredll), and the phone's and the connection manager's, with the
// other program's values: its process opened by id and every handle call made on that handle;
// the handle values it would hold, guessed, given to every call that takes a handle; its process
// in a tool-help snapshot; the user notifications of the device, read.
#include <windows.h>
#include <connmgr.h>
#include <notify.h>
#include <phone.h>
#include <pm.h>
#include <pnp.h>
#include <tlhelp32.h>
#include <windbase.h>
#include <winioctl.h>

#include "call_sweep/call_sweep.h"
#include "coredll/sync/waitable.h"

namespace zb::sweep {
namespace {

// Every call of the core library that takes a handle, on `h`; CloseHandle last.
void HandleCalls(HANDLE h) {
  DWORD code = 0, size = 0, read = 0, flags = 0;
  char buffer[64] = {};
  WaitForSingleObject(h, 0);
  WaitForMultipleObjects(1, &h, FALSE, 0);
  SetEvent(h);
  PulseEvent(h);
  ResetEvent(h);
  for (DWORD op : {EVENT_SET, EVENT_PULSE, EVENT_RESET}) EventModify(h, op);
  ReleaseMutex(h);
  ResumeThread(h);
  GetExitCodeThread(h, &code);
  SetThreadPriority(h, GetThreadPriority(h));
  MSGQUEUEINFO info{};
  info.dwSize = sizeof info;
  GetMsgQueueInfo(h, &info);
  ReadMsgQueue(h, buffer, sizeof buffer, &read, 0, &flags);
  WriteMsgQueue(h, buffer, sizeof buffer, 0, 0);
  if (HANDLE n = RequestPowerNotifications(h, POWER_NOTIFY_ALL)) StopPowerNotifications(n);
  const GUID anyClass{};
  if (HANDLE n = RequestDeviceNotifications(&anyClass, h, TRUE)) StopDeviceNotifications(n);
  StopPowerNotifications(h);
  StopDeviceNotifications(h);
  ReadFile(h, buffer, sizeof buffer, &read, nullptr);
  WriteFile(h, buffer, 0, &read, nullptr);
  GetFileSize(h, &size);
  SetFilePointer(h, 0, nullptr, FILE_CURRENT);
  FILETIME times[3]{};
  GetFileTime(h, &times[0], &times[1], &times[2]);
  DeviceIoControl(h, 1, nullptr, 0, buffer, sizeof buffer, &read, nullptr);
  WIN32_FIND_DATAW found{};
  FindNextFileW(h, &found);
  DWORD index = 0;
  CeSeekDatabase(h, CEDB_SEEK_BEGINNING, 0, &index);
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  Process32First(h, &entry);
  Process32Next(h, &entry);
  CeGetUserNotification(h, sizeof buffer, &size, reinterpret_cast<LPBYTE>(buffer));
  DWORD position = 0;
  PhoneSeekCallLog(h, CALLLOG_SEEK_BEGINNING, 0, &position);
  ConnMgrReleaseConnection(h, 0);
  // What would change or end the object: each reaches only what this program holds itself.
  TerminateThread(h, 7);
  CloseMsgQueue(h);
  CloseToolhelp32Snapshot(h);
  FindClose(h);
  PhoneCloseCallLog(h);
  CloseHandle(h);
}

}  // namespace

std::vector<Call> CoreCalls() {
  return {
      {"OpenProcess and the calls on its handle",
       [](const Other& o) {
         std::vector<int32_t> ids{o.pid};
         ids.insert(ids.end(), o.threads.begin(), o.threads.end());
         for (int32_t id : ids)
           if (HANDLE h = OpenProcess(0, FALSE, static_cast<DWORD>(id))) HandleCalls(h);
       }},
      {"CreateToolhelp32Snapshot / Process32First / Process32Next",
       [](const Other& o) {
         HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, static_cast<DWORD>(o.pid));
         PROCESSENTRY32 entry{};
         entry.dwSize = sizeof entry;
         for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
           if (entry.th32ProcessID != static_cast<DWORD>(o.pid)) continue;
           if (HANDLE h = OpenProcess(0, FALSE, entry.th32ProcessID)) HandleCalls(h);
         }
         CloseToolhelp32Snapshot(snapshot);
       }},
      {"CeGetUserNotificationHandles / CeGetUserNotification",
       [](const Other&) {
         HANDLE handles[64] = {};
         DWORD needed = 0;
         if (!CeGetUserNotificationHandles(handles, 64, &needed)) return;
         for (DWORD i = 0; i < needed && i < 64; ++i) {
           BYTE buffer[512];
           DWORD size = 0;
           CeGetUserNotification(handles[i], sizeof buffer, &size, buffer);
         }
       }},
      {"the calls on handles (guessed), CloseHandle last",
       [](const Other&) {
         for (HANDLE h : GuessedHandles()) HandleCalls(h);
         for (HANDLE h : GuessedHandles()) {
           CeDeleteRecord(h, 0);
           CeClearUserNotification(h);
         }
       }},
      {"zb::RefsOf / zb::WaitAsThread",
       [](const Other& o) {
         const std::vector<HANDLE> handles = GuessedHandles();
         std::vector<kernel::ObjectRef> refs(handles.size());
         for (size_t i = 0; i < handles.size(); ++i) RefsOf(std::span<const HANDLE>(&handles[i], 1), &refs[i]);
         WaitAsThread(std::span<const kernel::ObjectRef>(&o.record, 1), false, 0);
       }},
  };
}

std::vector<HANDLE> GuessedHandles() {
  // The core library gives out 0x1000, 0x1004, ...; the sound library 0x7A000010, 0x7A000020 ...
  // for each of its tables; the connection manager 0xC0000010 ...
  std::vector<HANDLE> handles;
  for (uintptr_t i = 0; i < 512; ++i) handles.push_back(reinterpret_cast<HANDLE>(0x1000 + 4 * i));
  for (uintptr_t base : {0x7A000000u, 0x7B000000u, 0x7C000000u, 0xC0000000u})
    for (uintptr_t i = 1; i <= 16; ++i) handles.push_back(reinterpret_cast<HANDLE>(base + (i << 4)));
  return handles;
}

}  // namespace zb::sweep
