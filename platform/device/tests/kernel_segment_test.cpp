// The kernel segment itself: one per device, its lock recovered from a process that died holding
// it, the references and waits of dead processes reclaimed by the sweep, and a record ended only
// by the end of the launcher's own child.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "device/device.h"
#include "device/kernel_objects.h"
#include "device/shared_file.h"
#include "testing/table_by_hand.h"
#include "testing/test_device.h"

namespace zb::kernel {
namespace {

TEST(KernelSegment, EachDeviceHasItsOwnSegment) {
  testing::TestDevice a;
  Created e = CreateEvent(u"Only/Here", {});
  ASSERT_EQ(e.status, Status::Ok);
  Created again = CreateEvent(u"", {});
  EXPECT_EQ(again.ref.segment, e.ref.segment);
  Release(again.ref);
  testing::TestDevice b;
  Created other = CreateEvent(u"", {});
  EXPECT_NE(other.ref.segment, e.ref.segment);
  EXPECT_EQ(OpenNamed(Kind::Event, u"Only/Here").status, Status::Invalid);
  Release(other.ref);
  Release(e.ref);
}

TEST(KernelSegment, LockHeldByADeadProcessIsRecovered) {
  testing::TestDevice device;
  Created e = CreateEvent(u"Recovered", {true, false});
  pid_t child = fork();
  if (child == 0) {
    // Dies holding the lock, in the middle of nothing in particular.
    ::pthread_mutex_lock(&e.ref.segment->lock);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Would hang without robust recovery; a bounded wait keeps the test from hanging instead.
  EXPECT_EQ(ModifyEvent(e.ref, EventOp::Set), Status::Ok);
  const ObjectRef refs[] = {e.ref};
  EXPECT_EQ(Wait(refs, false, 0).status, Status::Ok);
  Release(e.ref);
}

TEST(KernelSegment, ReferencesOfADeadProcessAreSweptAway) {
  testing::TestDevice device;
  Release(CreateEvent(u"", {}).ref);
  pid_t child = fork();
  if (child == 0) {
    // A second process (own pid) that makes a named event and dies without closing it.
    RegisterProcess(ThisPid(), ProcessStartTime(ThisPid()));
    CreateEvent(u"Left/Behind", {});
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  Created again = CreateEvent(u"Left/Behind", {});
  EXPECT_EQ(again.status, Status::Ok) << "the dead process's name should be gone";
  Release(again.ref);
}

// A process killed as it makes a queue, its buffer marked in the arena and not yet named in the
// queue, the lock held: round after round, more than the arena holds, and a queue made then still
// finds its buffer.
TEST(KernelSegment, AQueueBufferLeftHalfMadeByADeadProcessGoesBackToTheArena) {
  testing::TestDevice device;
  Release(CreateEvent(u"", {}).ref);  // the device's segment is made
  constexpr uint32_t kBuffer = 64 * 1024 / kChunkBytes;
  for (uint32_t round = 0; round < kChunks / kBuffer + 2; ++round) {
    pid_t child = fork();
    if (child == 0) {
      testing::TableByHand<Segment> table(kSegmentFile);
      table.Lock();
      uint32_t first = 0;
      device::AllocChunkRun(table->chunkUsed, kChunks, kBuffer, &first);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    Created queue = CreateQueue(u"", {0, 4096, false, false});
    EXPECT_EQ(queue.status, Status::Ok) << "round " << round;
    Release(queue.ref);
  }
}

TEST(KernelSegment, UnusableSegmentFileFallsBackToAPrivateSegment) {
  testing::TestDevice device;
  std::filesystem::create_directories(device::StateFolder() / "kernel-v1.seg");  // in the way
  Created e = CreateEvent(u"Still/Works", {true, true});
  ASSERT_EQ(e.status, Status::Ok);
  const ObjectRef refs[] = {e.ref};
  EXPECT_EQ(Wait(refs, false, 0).status, Status::Ok);
  Release(e.ref);
  std::ifstream log(device::StateFolder() / "debug.log");
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("objects stay in this process"), std::string::npos);
}

// A process's record is ended by its launcher only, when the system says its child ended: a
// running process that is not this one's child (this one itself) keeps its record, and a child's
// ends with its code.
TEST(KernelSegment, OnlyAChildsEndEndsItsRecord) {
  testing::TestDevice device;
  Created other = OpenProcessRecord(ThisPid());
  ASSERT_EQ(other.status, Status::Ok);
  AwaitChildEnd(other.ref.segment, ThisPid());
  EXPECT_EQ(ThreadExitCode(other.ref), std::nullopt) << "a running process that is not a child";

  pid_t child = fork();
  if (child == 0) _exit(7);
  Created mine = RegisterProcess(child, ProcessStartTime(child));
  ASSERT_NE(mine.status, Status::NoResources);
  AwaitChildEnd(mine.ref.segment, child);
  EXPECT_EQ(ThreadExitCode(mine.ref), 7u) << "the child's end, with its code";
  Release(mine.ref);
  Release(other.ref);
}

// A child of this process that runs until it is told to end, with the code it is given.
class RunningChild {
 public:
  RunningChild() {
    if (::pipe(fds_) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      unsigned char code = 0;
      ::close(fds_[1]);
      _exit(::read(fds_[0], &code, 1) == 1 ? code : 99);
    }
    ::close(fds_[0]);
  }
  ~RunningChild() {
    End(0);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  int32_t pid() const { return pid_; }
  void End(unsigned char code) {
    if (fds_[1] < 0) return;
    (void)!::write(fds_[1], &code, 1);
    ::close(fds_[1]);
    fds_[1] = -1;
  }
  // Reaps it, as a launcher does, and marks its record ended.
  void Reap(Segment* segment) {
    End(0);
    if (pid_ > 0) AwaitChildEnd(segment, pid_);
    pid_ = -1;
  }

 private:
  int fds_[2] = {-1, -1};
  int32_t pid_ = -1;
};

bool Running(int32_t pid) {
  const std::vector<int32_t> running = RunningProcesses();
  return std::find(running.begin(), running.end(), pid) != running.end();
}

// A record is made only for this process or a child it started, at the start time the system
// gives: one for any other process, or at a time no process has, would be taken by the next sweep
// for a dead process's, which ends every record of that pid while the process runs.
TEST(KernelSegment, ARecordIsMadeOnlyForThisProcessOrItsChildAtItsStartTime) {
  testing::TestDevice device;
  RunningChild child;
  ASSERT_GT(child.pid(), 0);
  const int32_t parent = ::getppid();
  const uint64_t mine = ProcessStartTime(ThisPid()), its = ProcessStartTime(child.pid());
  struct Case {
    const char* what;
    int32_t pid;
    uint64_t startTime;
    Status made;
  };
  const Case cases[] = {
      {"this process at its start time", ThisPid(), mine, Status::Existed},
      {"this process at a time no process has", ThisPid(), mine + 1, Status::Invalid},
      {"its child at its start time", child.pid(), its, Status::Ok},
      {"its child again", child.pid(), its, Status::Existed},
      {"its child at a later time", child.pid(), its + 1, Status::Invalid},
      {"its child at no time", child.pid(), 0, Status::Invalid},
      {"a process it did not start", parent, ProcessStartTime(parent), Status::Invalid},
      {"no process", -1, 0, Status::Invalid},
  };
  std::vector<ObjectRef> made;
  for (const Case& c : cases) {
    const Created record = RegisterProcess(c.pid, c.startTime);
    EXPECT_EQ(record.status, c.made) << c.what;
    // This process's own record is its own to keep: registering itself adds no reference.
    if ((record.status == Status::Ok || record.status == Status::Existed) && c.pid != ThisPid())
      made.push_back(record.ref);
  }
  EXPECT_TRUE(Running(ThisPid())) << "a sweep takes this process for a running one";
  EXPECT_TRUE(Running(child.pid())) << "and its child";
  const Created opened = OpenProcessRecord(child.pid());
  ASSERT_EQ(opened.status, Status::Ok);
  EXPECT_EQ(ThreadExitCode(opened.ref), std::nullopt) << "the child's record is not ended";
  Release(opened.ref);
  for (const ObjectRef& ref : made) Release(ref);
}

// Only a thread of this process is ended through its record: a process's record (this one's or a
// child's) is no thread to end, the record of a child's first thread ends with the child, and
// only the launcher that registered a child makes a first-thread record for it.
TEST(KernelSegment, EndThreadReachesOnlyAThreadOfThisProcess) {
  testing::TestDevice device;
  RunningChild child;
  ASSERT_GT(child.pid(), 0);
  const Created process = RegisterProcess(child.pid(), ProcessStartTime(child.pid()));
  ASSERT_EQ(process.status, Status::Ok);
  const Created primary = CreatePrimaryThreadRecord(process.ref);
  ASSERT_EQ(primary.status, Status::Ok);
  const Created own = OpenProcessRecord(ThisPid());
  ASSERT_EQ(own.status, Status::Ok);
  EXPECT_EQ(CreatePrimaryThreadRecord(own.ref).status, Status::Invalid) << "a process it did not start";
  const Created thread = CreateThreadRecord(ThisTid());
  ASSERT_EQ(thread.status, Status::Ok);
  struct Case {
    const char* what;
    ObjectRef ref;
    bool ends;
  };
  const Case cases[] = {
      {"this process's record", own.ref, false},
      {"its child's record", process.ref, false},
      {"its child's first thread", primary.ref, false},
      {"a thread of this process", thread.ref, true},
  };
  for (const Case& c : cases) {
    EndThread(c.ref, 7);
    EXPECT_EQ(ThreadExitCode(c.ref).has_value(), c.ends) << c.what;
  }
  EXPECT_TRUE(Running(ThisPid()));
  EXPECT_TRUE(Running(child.pid()));
  child.End(3);
  child.Reap(process.ref.segment);
  EXPECT_EQ(ThreadExitCode(primary.ref), 3u) << "the child's first thread ended with it";
  for (const Created* c : {&process, &primary, &own, &thread}) Release(c->ref);
}

// Writes by hand the record an earlier process of `pid` left when it died unannounced (the system
// gave its pid again since), with a reference of this process's to it, as a launcher keeps.
ObjectRef LeftByAnEarlierProcessOf(Segment* segment, int32_t pid, uint64_t startTime) {
  testing::TableByHand<Segment> table(kSegmentFile);
  if (!table.Mapped()) return {};
  table.Lock();
  for (uint32_t i = 0; i < kMaxObjects; ++i) {
    Object& o = table->objects[i];
    if (o.kind != Kind::Free) continue;
    const uint32_t gen = o.gen;
    o = Object{};
    o.gen = gen;
    o.kind = Kind::Process;
    o.pid = pid;
    o.startTime = startTime;
    o.refs[0] = Ref{ThisPid(), 1, 0};
    return ObjectRef{segment, i, gen, false};
  }
  return {};
}

// A record left by a process that died unannounced, whose pid now runs another process, ends when
// a sweep or a look at it finds it dead: the running process of that pid keeps its own.
TEST(KernelSegment, AnEarlierProcessOfAReusedPidEndsAloneWhenFoundDead) {
  struct Case {
    const char* what;
    void (*find)(const ObjectRef& left);
  };
  const Case cases[] = {
      {"a sweep of the running processes", [](const ObjectRef&) { RunningProcesses(); }},
      {"a look at its record", [](const ObjectRef& left) { Wait(std::span(&left, 1), false, 0); }},
  };
  for (const Case& c : cases) {
    testing::TestDevice device;
    RunningChild child;
    ASSERT_GT(child.pid(), 0);
    const uint64_t its = ProcessStartTime(child.pid());
    const Created record = RegisterProcess(child.pid(), its);
    ASSERT_EQ(record.status, Status::Ok) << c.what;
    const ObjectRef left = LeftByAnEarlierProcessOf(record.ref.segment, child.pid(), its - 1);
    ASSERT_NE(left.segment, nullptr) << c.what;
    c.find(left);
    EXPECT_TRUE(ThreadExitCode(left).has_value()) << c.what << ": the earlier process has ended";
    EXPECT_EQ(ThreadExitCode(record.ref), std::nullopt) << c.what << ": the running process's record";
    EXPECT_TRUE(Running(child.pid())) << c.what;
    Release(left);
    Release(record.ref);
  }
}

// A child ended and not yet reaped by its launcher is the launcher's to announce, with its code:
// a look at its process in between (from any program) does not end its record without one.
TEST(KernelSegment, AChildsEndLookedAtBeforeItsLauncherReapsItKeepsItsCode) {
  testing::TestDevice device;
  RunningChild child;
  ASSERT_GT(child.pid(), 0);
  const Created record = RegisterProcess(child.pid(), ProcessStartTime(child.pid()));
  ASSERT_EQ(record.status, Status::Ok);
  child.End(7);
  siginfo_t info{};
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child.pid()), &info, WEXITED | WNOWAIT), 0) << "ended, not reaped";
  Wait(std::span(&record.ref, 1), false, 0);
  RunningProcesses();
  child.Reap(record.ref.segment);
  EXPECT_EQ(ThreadExitCode(record.ref), 7u);
  Release(record.ref);
}

TEST(KernelSegment, ProcessLivenessKnowsReusedPidsByStartTime) {
  EXPECT_TRUE(ProcessAlive(ThisPid(), ProcessStartTime(ThisPid())));
  EXPECT_FALSE(ProcessAlive(ThisPid(), ProcessStartTime(ThisPid()) + 1));
  EXPECT_FALSE(ProcessAlive(0, 0));
}

}  // namespace
}  // namespace zb::kernel
