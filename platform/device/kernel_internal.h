// Helpers shared by the kernel segment's own files; callers hold the segment lock.
#pragma once
#include <string_view>

#include "device/kernel_objects.h"

namespace zb::kernel {

// A free object slot, initialised to `kind` with one reference of this process; nullptr when the
// table is full or this process holds its share of it (device/table_share.h).
Object* AllocObject(Segment& s, Kind kind, std::u16string_view name);
// Finds the named object or makes it (init fills a new one, and may free it to give up).
Created CreateNamedObject(Kind kind, std::u16string_view name, bool writeEnd,
                          void (*init)(Segment&, Object&, const void*), const void* arg);
Object* FindNamed(Segment& s, Kind kind, std::u16string_view name, bool* wrongKind);
// Another reference of `pid`; false when the object's references are full, or when it would be
// one more object held by a process that holds its share of the table (or, for a queue, its
// buffer more than its share of the buffers).
bool AddRefLocked(Segment& s, Object& o, int32_t pid, bool writer);
bool HoldsRef(const Object& o, int32_t pid);
// Drops one reference of `pid`; the object is freed with its last reference in every process.
void DropRefLocked(Segment& s, Object& o, int32_t pid, bool writer);
void DropAllRefsOf(Segment& s, int32_t pid);
void FreeObject(Segment& s, Object& o);
// Counts the objects in use again (after a process died holding the lock).
void CountLiveObjects(Segment& s);
// A live object of the reference's generation, which the calling process holds a reference to.
bool Valid(const ObjectRef& ref);
inline ObjectRef RefTo(Segment& s, Object& o, bool writeEnd = false) {
  return ObjectRef{&s, static_cast<uint32_t>(&o - s.objects), o.gen, writeEnd};
}
Created RegisterProcessLocked(Segment& s, int32_t pid, uint64_t startTime);
void EndProcessLocked(Segment& s, int32_t pid, std::optional<uint32_t> exitCode);
void EndProcess(Segment& s, int32_t pid, std::optional<uint32_t> exitCode);
// Ends the record of a process the system says no longer runs; what is known by its pid alone
// ends with it unless another running process of that pid holds a record.
void EndDeadProcessLocked(Segment& s, Object& record);
uint64_t ClockNow(Segment& s, bool* test);
void QueueFreeChunks(Segment& s, Object& o);
// Whether `pid` may hold `chunks` more of the queue buffers, counting the buffers of every queue
// it holds a reference to (device/table_share.h).
bool MayHoldChunks(const Segment& s, int32_t pid, uint32_t chunks);
// Whether one wait entry would be granted now, and the grant itself.
bool Ready(const Object& o, bool writeEnd, int32_t pid, int32_t tid);

}  // namespace zb::kernel
