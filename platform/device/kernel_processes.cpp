// Process records of the kernel segment: one per running process of the device, keyed by pid and
// start time so a reused pid is never mistaken for the old process. A process that ends, cleanly
// or not, has its references dropped, its mutexes abandoned and its record signalled.
#include <sys/syscall.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "device/kernel_internal.h"
#include "device/raw_syscall.h"

namespace zb::kernel {
namespace {

// What the system says of a process: fields 3 (state), 4 (parent) and 22 (start time) of
// /proc/<pid>/stat; the command name in field 2 may hold blanks and parentheses, so parsing starts
// after its last ')'.
struct Stat {
  char state = 0;
  int32_t parent = 0;
  uint64_t startTime = 0;
};

bool ReadStat(int32_t pid, Stat* stat) {
  if (pid <= 0) return false;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
  FILE* f = std::fopen(path, "re");
  if (!f) return false;
  char buf[1024];
  size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = 0;
  const char* p = std::strrchr(buf, ')');
  if (!p) return false;
  int parent = 0;
  unsigned long long start = 0;
  // After ") ": state, parent, then fields 5..21 (17 numbers), then start time.
  if (std::sscanf(p + 2, "%c %d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
                  &stat->state, &parent, &start) != 3)
    return false;
  stat->parent = parent;
  stat->startTime = start;
  return true;
}

// Whether the system confirms (pid, startTime) as this process or a child it started: the only
// records a process may make, so that no program can give another's pid a start time no process
// has and so have every sweep take it for dead.
bool MayRegister(int32_t pid, uint64_t startTime) {
  Stat stat;
  if (!ReadStat(pid, &stat) || stat.startTime != startTime) return false;
  return pid == ThisPid() || stat.parent == ThisPid();
}

}  // namespace

uint64_t ProcessStartTime(int32_t pid) {
  Stat stat;
  return ReadStat(pid, &stat) ? stat.startTime : 0;
}

bool ProcessAlive(int32_t pid, uint64_t startTime) {
  Stat stat;
  if (!ReadStat(pid, &stat)) return false;
  return stat.startTime == startTime && stat.state != 'Z' && stat.state != 'X';
}

Created RegisterProcessLocked(Segment& s, int32_t pid, uint64_t startTime) {
  for (Object& o : s.objects) {
    if (o.kind == Kind::Process && o.pid == pid && o.startTime == startTime) {
      // A process registering itself takes over the reference its launcher made for it.
      if (pid == ThisPid() && HoldsRef(s, o, pid)) return {Status::Existed, RefTo(s, o)};
      if (!AddRefLocked(s, o, ThisPid(), false)) return {Status::NoResources, {}};
      return {Status::Existed, RefTo(s, o)};
    }
  }
  Object* o = AllocObject(s, Kind::Process, {});
  if (!o) return {Status::NoResources, {}};
  o->pid = pid;
  o->startTime = startTime;
  // The process holds its own record while it runs; the caller's reference is on top of that.
  if (pid != ThisPid()) AddRefLocked(s, *o, pid, false);
  return {Status::Ok, RefTo(s, *o)};
}

Created RegisterProcess(int32_t pid, uint64_t startTime) {
  if (!MayRegister(pid, startTime)) return {Status::Invalid, {}};
  Segment& s = Current();
  Locked lock(s);
  Created made = RegisterProcessLocked(s, pid, startTime);
  if (made.status != Status::NoResources && pid != ThisPid()) made.ref.object().launcher = ThisPid();
  return made;
}

Created OpenProcessRecord(int32_t pid) {
  Segment& s = Current();
  Locked lock(s);
  SweepDeadProcesses(s);
  for (Object& o : s.objects) {
    if (o.kind == Kind::Process && o.pid == pid && !o.signalled) {
      if (!AddRefLocked(s, o, ThisPid(), false)) return {Status::NoResources, {}};
      return {Status::Ok, RefTo(s, o)};
    }
  }
  return {Status::Invalid, {}};
}

Created CreatePrimaryThreadRecord(const ObjectRef& process) {
  Segment& s = *process.segment;
  Locked lock(s);
  if (!Valid(process) || process.object().kind != Kind::Process || process.object().launcher != ThisPid())
    return {Status::Invalid, {}};
  Object* o = AllocObject(s, Kind::Thread, {});
  if (!o) return {Status::NoResources, {}};
  o->pid = o->tid = process.object().pid;  // the host's main thread id is the process id
  o->signalled = process.object().signalled;
  o->exitCode = process.object().exitCode;
  return {Status::Ok, RefTo(s, *o)};
}

void EndProcessLocked(Segment& s, int32_t pid, std::optional<uint32_t> exitCode) {
  for (Object& o : s.objects) {
    if (o.kind == Kind::Mutex && o.recursion && o.ownerPid == pid) {
      o.ownerPid = o.ownerTid = 0;
      o.recursion = 0;
      o.abandoned = 1;
    }
    if ((o.kind == Kind::Process || o.kind == Kind::Thread) && o.pid == pid && !o.signalled) {
      o.signalled = 1;
      if (exitCode) o.exitCode = *exitCode;
    }
  }
  for (WaitBlock& b : s.waiters) {
    if (b.inUse && b.pid == pid && pid != ThisPid()) b.inUse = 0;
  }
  DropAllRefsOf(s, pid);
  Rescan(s);
}

void EndProcess(Segment& s, int32_t pid, std::optional<uint32_t> exitCode) {
  Locked lock(s);
  EndProcessLocked(s, pid, exitCode);
}

void AwaitChildEnd(Segment* s, int32_t pid) {
  // The system says whether it is this process's child and when it ended, by the layer's own
  // call: a program's own waitpid could claim any process had ended.
  int status = 0;
  long waited;
  do {
    waited = device::RawSyscall(SYS_wait4, pid, reinterpret_cast<long>(&status), 0, 0);
  } while (waited == -EINTR);
  if (waited != pid || !s) return;
  std::optional<uint32_t> code;
  if (WIFEXITED(status)) code = static_cast<uint32_t>(WEXITSTATUS(status));
  EndProcess(*s, pid, code);
}

void EndDeadProcessLocked(Segment& s, Object& record) {
  // A child ended and not yet reaped is its launcher's to end, with the code only its reaping
  // gives: ending it now would keep the code from the launcher for good.
  Stat stat;
  if (record.launcher && ReadStat(record.pid, &stat) && stat.startTime == record.startTime && stat.state == 'Z' &&
      stat.parent == record.launcher)
    return;
  // Mutexes, references and waits are known by pid alone: while a running process of the pid the
  // system gave again holds a record, they may be its own, and they go when that process ends.
  for (const Object& o : s.objects) {
    if (&o != &record && o.kind == Kind::Process && o.pid == record.pid && !o.signalled &&
        o.startTime != record.startTime && ProcessAlive(o.pid, o.startTime)) {
      record.signalled = 1;
      Rescan(s);
      return;
    }
  }
  EndProcessLocked(s, record.pid, std::nullopt);
}

void SweepDeadProcesses(Segment& s) {
  for (Object& o : s.objects) {
    if (o.kind == Kind::Process && !o.signalled && o.pid != ThisPid() && !ProcessAlive(o.pid, o.startTime))
      EndDeadProcessLocked(s, o);
  }
}

void SetChannel(uint32_t slot, uint64_t value) {
  if (slot >= kChannels) return;
  Segment& s = Current();
  Locked lock(s);
  for (Object& o : s.objects) {
    if (o.kind == Kind::Process && o.pid == ThisPid() && !o.signalled) o.channel[slot] = value;
  }
}

std::optional<uint64_t> Channel(int32_t pid, uint32_t slot) {
  if (slot >= kChannels) return std::nullopt;
  Segment& s = Current();
  Locked lock(s);
  for (const Object& o : s.objects) {
    if (o.kind == Kind::Process && o.pid == pid && !o.signalled) return o.channel[slot];
  }
  return std::nullopt;
}

}  // namespace zb::kernel

namespace zb::kernel {

std::vector<int32_t> RunningProcesses() {
  Segment& s = Current();
  Locked lock(s);
  SweepDeadProcesses(s);
  std::vector<int32_t> pids;
  for (const Object& o : s.objects)
    if (o.kind == Kind::Process && !o.signalled && std::find(pids.begin(), pids.end(), o.pid) == pids.end())
      pids.push_back(o.pid);
  return pids;
}

}  // namespace zb::kernel
