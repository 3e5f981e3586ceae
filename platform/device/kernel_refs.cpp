// Which processes hold an object. An object's slot keeps the references of a few processes;
// further ones take slots of further references chained to it, each counted against the share
// of the processes it holds (device/table_share.h), so no crowd of programs holding a name the
// player opens can shut the player out of it while the table has room.
#include <algorithm>
#include <cstring>

#include "device/kernel_internal.h"
#include "device/table_share.h"

namespace zb::kernel {
namespace {

Ref* RefHere(Object& slot, int32_t pid) {
  for (Ref& r : slot.refs)
    if (r.count && r.pid == pid) return &r;
  return nullptr;
}

// The reference of `pid` to the object, in whichever of its slots it is.
Ref* RefOf(Segment& s, Object& o, int32_t pid, Object** where = nullptr) {
  Ref* found = nullptr;
  AnyRefSlot(s, IndexOf(s, o), [&](Object& slot) {
    found = RefHere(slot, pid);
    if (found && where) *where = &slot;
    return found != nullptr;
  });
  return found;
}

bool HoldsAny(const Object& slot) {
  return std::any_of(std::begin(slot.refs), std::end(slot.refs), [](const Ref& r) { return r.count != 0; });
}

void FreeSlot(Segment& s, Object& slot) {
  if (slot.kind != Kind::Free && s.liveObjects) --s.liveObjects;
  const uint32_t gen = slot.gen + 1;
  std::memset(static_cast<void*>(&slot), 0, sizeof slot);
  slot.gen = gen;
}

// A slot of further references of the object `head`, after `last`, its end until now.
Ref* NewRefSlot(Segment& s, uint32_t head, Object& last) {
  for (Object& slot : s.objects) {
    if (slot.kind != Kind::Free) continue;
    const uint32_t gen = slot.gen + 1;
    std::memset(static_cast<void*>(&slot), 0, sizeof slot);
    slot.gen = gen;
    slot.kind = Kind::Refs;
    slot.refsOf = head + 1;
    ++s.liveObjects;
    last.moreRefs = IndexOf(s, slot) + 1;
    return &slot.refs[0];
  }
  return nullptr;
}

}  // namespace

bool HoldsRefHere(const Object& slot, int32_t pid) {
  if (slot.kind == Kind::Free) return false;
  return std::any_of(std::begin(slot.refs), std::end(slot.refs), [pid](const Ref& r) { return r.count && r.pid == pid; });
}

bool HoldsRef(const Segment& s, const Object& o, int32_t pid) {
  if (o.kind == Kind::Free || o.kind == Kind::Refs) return false;
  return AnyRefSlot(s, IndexOf(s, o), [pid](const Object& slot) { return HoldsRefHere(slot, pid); });
}

// A reference a process adds to an object it does not hold yet counts as one slot, so objects
// that others made and let go of cannot carry a program past its share; so does each slot of
// further references it is in.
bool MayHoldAnother(const Segment& s, int32_t pid) {
  if (s.liveObjects < device::ShareOf(kMaxObjects)) return true;
  return device::WithinShare(s.objects, [pid](const Object& slot) { return HoldsRefHere(slot, pid); });
}

bool AddRefLocked(Segment& s, Object& o, int32_t pid, bool writer) {
  if (Ref* mine = RefOf(s, o, pid)) {
    if (mine->count == UINT16_MAX) return false;
    ++mine->count;
    mine->writers += writer;
    return true;
  }
  const uint32_t head = IndexOf(s, o);
  Ref* spare = nullptr;
  Object* last = &o;
  AnyRefSlot(s, head, [&](Object& slot) {
    last = &slot;
    for (Ref& r : slot.refs)
      if (!r.count && !spare) spare = &r;
    return false;
  });
  // Joining an object another made takes it as this program's own, its queue buffer with it.
  if (!MayHoldAnother(s, pid) || (o.kind == Kind::Queue && !MayHoldChunks(s, pid, o.chunks))) return false;
  if (!spare) spare = NewRefSlot(s, head, *last);
  if (!spare) return false;
  *spare = Ref{pid, 1, static_cast<uint16_t>(writer)};
  return true;
}

void DropRefLocked(Segment& s, Object& o, int32_t pid, bool writer) {
  Object* where = nullptr;
  if (Ref* r = RefOf(s, o, pid, &where)) {
    --r->count;
    if (writer && r->writers) --r->writers;
    if (!r->count) *r = Ref{};
  }
  bool others = false;  // references in the object's other slots
  Object* before = nullptr;
  Object* previous = nullptr;
  AnyRefSlot(s, IndexOf(s, o), [&](Object& slot) {
    if (&slot == where) {
      before = previous;
    } else {
      others = others || HoldsAny(slot);
    }
    previous = &slot;
    return false;
  });
  const bool whereHolds = where && HoldsAny(*where);
  if (!others && !whereHolds) {
    FreeObject(s, o);
    return;
  }
  if (where && where != &o && !whereHolds && before) {
    before->moreRefs = where->moreRefs;  // an emptied slot of further references goes
    FreeSlot(s, *where);
  }
  if (o.kind == Kind::Queue) Rescan(s);  // a queue that lost its last peer may wake waiters on its other end
}

void DropAllRefsOf(Segment& s, int32_t pid) {
  for (Object& o : s.objects) {
    if (o.kind == Kind::Free || o.kind == Kind::Refs) continue;
    if (Ref* r = RefOf(s, o, pid)) {
      r->count = 1;
      DropRefLocked(s, o, pid, r->writers != 0);
    }
  }
}

void FreeObject(Segment& s, Object& o) {
  if (o.kind == Kind::Queue) QueueFreeChunks(s, o);
  AnyRefSlot(s, IndexOf(s, o), [&s](Object& slot) {
    FreeSlot(s, slot);
    return false;
  });
}

void FreeLooseRefSlots(Segment& s) {
  for (Object& slot : s.objects) {
    if (slot.kind != Kind::Refs) continue;
    const uint32_t head = slot.refsOf - 1;
    const bool reached = head < kMaxObjects && s.objects[head].kind != Kind::Free &&
                         s.objects[head].kind != Kind::Refs &&
                         AnyRefSlot(s, head, [&slot](const Object& o) { return &o == &slot; });
    if (!reached) FreeSlot(s, slot);
  }
}

}  // namespace zb::kernel
