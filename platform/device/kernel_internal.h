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
// Whether `pid` may hold one more slot of the table (device/table_share.h).
bool MayHoldAnother(const Segment& s, int32_t pid);
// Another reference of `pid`; false when the table has no slot for it, or when it would be one
// more slot held by a process that holds its share of the table (or, for a queue, its buffer more
// than its share of the buffers).
bool AddRefLocked(Segment& s, Object& o, int32_t pid, bool writer);
// Whether `pid` holds a reference to the object, in its own slot or a slot of further references.
bool HoldsRef(const Segment& s, const Object& o, int32_t pid);
// Whether this slot itself holds a reference of `pid`: what counts against the process's share.
bool HoldsRefHere(const Object& slot, int32_t pid);
// Drops one reference of `pid`; the object is freed with its last reference in every process.
void DropRefLocked(Segment& s, Object& o, int32_t pid, bool writer);
void DropAllRefsOf(Segment& s, int32_t pid);
// Frees the object's slot and its slots of further references.
void FreeObject(Segment& s, Object& o);
// Frees slots of further references no object reaches (a process died between taking and linking one).
void FreeLooseRefSlots(Segment& s);
inline uint32_t IndexOf(const Segment& s, const Object& o) { return static_cast<uint32_t>(&o - s.objects); }

// Calls `each` on the object's own slot, then on its slots of further references, until it
// returns true (and so does this). `each` may free the slot it is given.
template <class Seg, class Each>
bool AnyRefSlot(Seg& s, uint32_t head, Each each) {
  uint32_t i = head;
  for (uint32_t n = 0; n < kMaxObjects && i < kMaxObjects; ++n) {
    auto& slot = s.objects[i];
    const uint32_t next = slot.moreRefs ? slot.moreRefs - 1 : kMaxObjects;
    if (each(slot)) return true;
    if (next >= kMaxObjects || s.objects[next].kind != Kind::Refs || s.objects[next].refsOf != head + 1) return false;
    i = next;
  }
  return false;
}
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
