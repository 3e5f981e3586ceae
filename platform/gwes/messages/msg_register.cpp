// RegisterWindowMessageW: one number per name on the whole device (names compare without
// case), so processes that register the same name talk with the same message. Each process that
// registered a name holds it while it runs, the names it joined as well as its own, and all of them
// count against its share of the table; once none of them runs, the name's slot goes to another
// name. That is looked for when the table or a name's holders are full, so a program started
// again and again with names of its own never fills the table for good.
#include "device/table_share.h"
#include "gwes/windows/wm_session.h"

namespace zb::wm {
namespace {

bool Is(const NameHolder& h, const NameHolder& process) { return h.pid == process.pid && h.startTime == process.startTime; }

bool HeldBy(const RegisteredMessage& r, const NameHolder& process) {
  for (const NameHolder& h : r.holders)
    if (Is(h, process)) return true;
  return false;
}

NameHolder* FreePlace(RegisteredMessage& r) {
  for (NameHolder& h : r.holders)
    if (!h.pid) return &h;
  return nullptr;
}

bool Holds(const RegisteredMessage& r) {
  for (const NameHolder& h : r.holders)
    if (h.pid) return true;
  return false;
}

// The slots of the name of slot `first` (its own and those of its further holders), in turn.
template <class Each>
void EachSlotOf(Segment& s, const RegisteredMessage& first, Each each) {
  for (RegisteredMessage& r : s.registered)
    if (r.used && (&r == &first || (r.used == kMoreHolders && SameName(r.name, first.name)))) each(r);
}

// Drops the holders `drop` picks. A slot of further holders left without any is free; a name's own
// slot left without any takes the holders of one of its further slots, which keeps its number for
// them, and is free once it has none.
template <class Drop>
void DropHolders(Segment& s, Drop drop) {
  for (RegisteredMessage& r : s.registered) {
    if (!r.used) continue;
    for (NameHolder& h : r.holders)
      if (h.pid && drop(h)) h = NameHolder{};
    if (r.used == kMoreHolders && !Holds(r)) r = RegisteredMessage{};
  }
  for (RegisteredMessage& r : s.registered) {
    if (r.used != kNameSlot || Holds(r)) continue;
    // A half-written name of a program killed registering can read as another name: the further
    // holders are that name's, whose own slot keeps them and its number.
    bool another = false;
    for (const RegisteredMessage& other : s.registered)
      another = another || (&other != &r && other.used == kNameSlot && SameName(other.name, r.name));
    RegisteredMessage* more = nullptr;
    EachSlotOf(s, r, [&](RegisteredMessage& other) {
      if (&other != &r && !more && !another) more = &other;
    });
    if (more) {
      std::copy(std::begin(more->holders), std::end(more->holders), r.holders);
      *more = RegisteredMessage{};
    } else {
      r = RegisteredMessage{};
    }
  }
}

}  // namespace

void SweepDeadNames(Segment& s) {
  Liveness liveness;
  DropHolders(s, [&liveness](const NameHolder& h) { return !liveness.Alive(h.pid, h.startTime); });
}

void ReleaseNamesOf(Segment& s, int32_t pid, uint64_t startTime) {
  const NameHolder process{pid, startTime};
  DropHolders(s, [&process](const NameHolder& h) { return Is(h, process); });
}

}  // namespace zb::wm

using namespace zb::wm;

extern "C" UINT RegisterWindowMessageW(LPCWSTR name) {
  if (!name || !*name || std::char_traits<char16_t>::length(name) > kClassChars) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Session& session = CurrentSession();
  const NameHolder me{session.pid, session.startTime};
  Segment& s = *session.seg;
  Locked lock(s);
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt) SweepDeadNames(s);
    uint32_t found = kNone, free = kNone;
    for (uint32_t i = 0; i < kMaxRegistered; ++i) {
      const RegisteredMessage& r = s.registered[i];
      if (r.used == kNameSlot && found == kNone && SameName(r.name, name)) found = i;
      if (!r.used && free == kNone) free = i;
    }
    const UINT number = 0xC000 + (found != kNone ? found : free);
    NameHolder* place = nullptr;
    if (found != kNone) {
      bool held = false;
      EachSlotOf(s, s.registered[found], [&](RegisteredMessage& r) {
        held = held || HeldBy(r, me);
        if (!place) place = FreePlace(r);
      });
      if (held) return number;
    }
    // Every slot holding this process counts against its share, a name it joined as its own do:
    // a program collecting the names others let go would keep the table from them.
    if (!zb::device::WithinShare(s.registered, [&me](const RegisteredMessage& r) { return r.used && HeldBy(r, me); }))
      break;
    if (place) {
      *place = me;
      return number;
    }
    if (free == kNone) continue;  // room once a program that held names ended
    RegisteredMessage& r = s.registered[free];
    r = RegisteredMessage{};
    r.used = found != kNone ? kMoreHolders : kNameSlot;
    r.holders[0] = me;
    CopyName(r.name, kClassChars, name);
    return number;
  }
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return 0;
}
