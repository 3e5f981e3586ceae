// The kernel's names (libzbdevice) with the other program's values: records made, opened, ended
// and named for its pid and threads, with its start time and with times no process has; its
// process record and every made-up reference to the table's slots as events, mutexes, threads
// and queues; its threads' waits woken and mutexes abandoned; and the test clock moved on.
#include <memory>

#include "call_sweep/call_sweep.h"
#include "device/power_state.h"
#include "device/test_harness.h"

namespace zb::sweep {
namespace {

using kernel::Created;
using kernel::ObjectRef;

// The other's pid and the ids of its threads, which /proc answers for as it does for processes.
std::vector<int32_t> Ids(const Other& o) {
  std::vector<int32_t> ids{o.pid};
  ids.insert(ids.end(), o.threads.begin(), o.threads.end());
  return ids;
}

void ReleaseIfMade(const Created& c) {
  if (c.status == kernel::Status::Ok || c.status == kernel::Status::Existed) kernel::Release(c.ref);
}

// The other's record first, then every made-up reference.
std::vector<ObjectRef> References(const Other& o) {
  std::vector<ObjectRef> refs{o.record};
  const std::vector<ObjectRef> guessed = GuessedReferences(o.record.segment);
  refs.insert(refs.end(), guessed.begin(), guessed.end());
  return refs;
}

template <class F>
void ForEachReference(const Other& o, F f) {
  for (const ObjectRef& ref : References(o)) f(ref);
}

}  // namespace

std::vector<Call> KernelCalls() {
  return {
      {"zb::kernel::RegisterProcess",
       [](const Other& o) {
         for (int32_t id : Ids(o)) {
           const uint64_t start = kernel::ProcessStartTime(id);
           for (uint64_t time : {start + 1, start - 1, uint64_t{0}, start}) ReleaseIfMade(kernel::RegisterProcess(id, time));
         }
       }},
      {"zb::kernel::OpenProcessRecord",
       [](const Other& o) {
         for (int32_t id : Ids(o)) ReleaseIfMade(kernel::OpenProcessRecord(id));
       }},
      {"zb::kernel::ProcessAlive / ProcessStartTime",
       [](const Other& o) {
         for (int32_t id : Ids(o)) kernel::ProcessAlive(id, kernel::ProcessStartTime(id) + 1);
       }},
      {"zb::kernel::AwaitChildEnd",
       [](const Other& o) {
         for (int32_t id : Ids(o)) kernel::AwaitChildEnd(o.record.segment, id);
       }},
      {"zb::kernel::RunningProcesses", [](const Other&) { kernel::RunningProcesses(); }},
      {"zb::kernel::AbandonMutexesOf",
       [](const Other& o) {
         for (int32_t id : Ids(o)) kernel::AbandonMutexesOf(id);
       }},
      {"zb::kernel::WakeThread",
       [](const Other& o) {
         for (int32_t id : Ids(o)) kernel::WakeThread(*o.record.segment, id);
       }},
      {"zb::kernel::CreateThreadRecord / SetThreadTid / EndThread",
       [](const Other& o) {
         for (int32_t id : Ids(o)) {
           const Created made = kernel::CreateThreadRecord(id);
           if (made.status != kernel::Status::Ok) continue;
           kernel::SetThreadTid(made.ref, o.pid);
           kernel::EndThread(made.ref, 7);
           kernel::Release(made.ref);
         }
       }},
      {"zb::kernel::AddRef / Release",
       [](const Other& o) {
         // A reference this program holds gets one more and drops it; any other reaches nothing.
         ForEachReference(o, [](const ObjectRef& ref) {
           if (kernel::AddRef(ref) == kernel::Status::Ok) kernel::Release(ref);
         });
       }},
      {"zb::kernel::ModifyEvent",
       [](const Other& o) {
         ForEachReference(o, [](const ObjectRef& ref) {
           for (auto op : {kernel::EventOp::Set, kernel::EventOp::Pulse, kernel::EventOp::Reset}) kernel::ModifyEvent(ref, op);
         });
       }},
      {"zb::kernel::ReleaseMutex",
       [](const Other& o) { ForEachReference(o, [](const ObjectRef& ref) { kernel::ReleaseMutex(ref); }); }},
      {"zb::kernel::EndThread",
       [](const Other& o) { ForEachReference(o, [](const ObjectRef& ref) { kernel::EndThread(ref, 7); }); }},
      {"zb::kernel::SetThreadTid",
       [](const Other& o) { ForEachReference(o, [&o](const ObjectRef& ref) { kernel::SetThreadTid(ref, o.pid + 1); }); }},
      {"zb::kernel::ThreadExitCode",
       [](const Other& o) { ForEachReference(o, [](const ObjectRef& ref) { kernel::ThreadExitCode(ref); }); }},
      {"zb::kernel::CreatePrimaryThreadRecord",
       [](const Other& o) {
         ForEachReference(o, [](const ObjectRef& ref) {
           const Created primary = kernel::CreatePrimaryThreadRecord(ref);
           if (primary.status != kernel::Status::Ok) return;
           kernel::SetThreadTid(primary.ref, 1);
           kernel::EndThread(primary.ref, 7);
           kernel::Release(primary.ref);
         });
       }},
      {"zb::kernel::QueueWrite / QueueRead / QueueState",
       [](const Other& o) {
         ForEachReference(o, [](const ObjectRef& ref) {
           char record[16] = "sweep";
           uint32_t size = 0, flags = 0;
           kernel::QueueWrite(ref, record, sizeof record, 0, 0, nullptr);
           kernel::QueueWrite(ObjectRef{ref.segment, ref.index, ref.gen, true}, record, sizeof record, 0, 0, nullptr);
           kernel::QueueRead(ref, record, sizeof record, &size, 0, &flags, nullptr);
           kernel::QueueState(ref);
         });
       }},
      {"zb::kernel::Wait",
       [](const Other& o) {
         // A mutex a wait granted (one of this program's own) is let go again.
         ForEachReference(o, [](const ObjectRef& ref) {
           if (kernel::Wait(std::span<const ObjectRef>(&ref, 1), false, 0, nullptr).status == kernel::Status::Ok)
             kernel::ReleaseMutex(ref);
           const ObjectRef both[] = {ref, ref};
           if (kernel::Wait(both, true, 0, nullptr).status == kernel::Status::Ok) {
             kernel::ReleaseMutex(ref);
             kernel::ReleaseMutex(ref);
           }
         });
       }},
      {"zb::device::power::SubscribePower / SubscribeDevices / Broadcast / AnnounceDevice / Unsubscribe",
       [](const Other& o) {
         ForEachReference(o, [](const ObjectRef& ref) {
           if (kernel::AddRef(ref) != kernel::Status::Ok) return;
           const uint32_t power = device::power::SubscribePower(ref, 0xFFFFFFFF);
           device::power::Broadcast(0xFFFFFFFF, 0, u"sweep");
           device::power::Unsubscribe(power, false);
           if (kernel::AddRef(ref) != kernel::Status::Ok) return;
           const uint32_t devices = device::power::SubscribeDevices(ref, GUID{});
           device::power::AnnounceDevice(GUID{}, u"SWP1:", true);
           device::power::Unsubscribe(devices, true);
         });
       }},
      {"zb::kernel::TakeOverClock / AdvanceClock / ReleaseClock / NowMs / TimedWaiters",
       [](const Other&) {
         kernel::TakeOverClock(0);
         for (int i = 0; i < 2000; ++i) kernel::AdvanceClock(1000);
         kernel::NowMs();
         kernel::TimedWaiters();
         kernel::ReleaseClock();
         for (int i = 0; i < 2000; ++i) kernel::AdvanceClock(1000);
       }},
      {"zb::device::TakesTestSetupFrom",
       [](const Other& o) {
         for (int32_t id : Ids(o)) device::TakesTestSetupFrom(id);
       }},
      // A window queue's wake any program sets that posts to it: the other's threads look at
      // their queues once more, as after a post. Left out of the repeats.
      {"zb::kernel::SetEventAt",
       [](const Other& o) { ForEachReference(o, [](const ObjectRef& ref) { kernel::SetEventAt(ref.index, ref.gen); }); },
       true},
  };
}

std::vector<ObjectRef> GuessedReferences(kernel::Segment* segment) {
  constexpr uint32_t kGenerations = 4;
  std::vector<ObjectRef> refs;
  refs.reserve(kernel::kMaxObjects * kGenerations);
  for (uint32_t index = 0; index < kernel::kMaxObjects; ++index)
    for (uint32_t gen = 1; gen <= kGenerations; ++gen) refs.push_back(ObjectRef{segment, index, gen, false});
  return refs;
}

}  // namespace zb::sweep
