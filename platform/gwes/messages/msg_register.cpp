// RegisterWindowMessageW: one number per name on the whole device (names compare without
// case), so processes that register the same name talk with the same message. Each process that
// registered a name holds it while it runs; once none of them runs, the name's slot goes to
// another name. That is looked for when the table or a name's holders are full, so a program
// started again and again with names of its own never fills the table for good.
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

// Drops the holders `drop` picks; a name left without any frees its slot.
template <class Drop>
void DropHolders(Segment& s, Drop drop) {
  for (RegisteredMessage& r : s.registered) {
    if (!r.used) continue;
    bool held = false;
    for (NameHolder& h : r.holders) {
      if (h.pid && drop(h)) h = NameHolder{};
      held = held || h.pid;
    }
    if (!held) r = RegisteredMessage{};
  }
}

void DropDeadHolders(Segment& s) {
  Liveness liveness;
  DropHolders(s, [&liveness](const NameHolder& h) { return !liveness.Alive(h.pid, h.startTime); });
}

}  // namespace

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
    if (attempt) DropDeadHolders(s);
    uint32_t found = kNone, free = kNone;
    for (uint32_t i = 0; i < kMaxRegistered && found == kNone; ++i) {
      if (s.registered[i].used && SameName(s.registered[i].name, name)) found = i;
      if (!s.registered[i].used && free == kNone) free = i;
    }
    if (found != kNone && HeldBy(s.registered[found], me)) return 0xC000 + found;
    // A name another program registered takes no slot, but holding it counts against this
    // program's share as a new one does: joining cannot carry it past its share.
    if (!zb::device::WithinShare(s.registered, [&me](const RegisteredMessage& r) { return r.used && HeldBy(r, me); }))
      break;
    if (found != kNone) {
      if (NameHolder* place = FreePlace(s.registered[found])) {
        *place = me;
        return 0xC000 + found;
      }
      continue;  // held by as many processes as a name takes: room once one of them ended
    }
    if (free == kNone) continue;
    RegisteredMessage& r = s.registered[free];
    r.used = 1;
    r.holders[0] = me;
    CopyName(r.name, kClassChars, name);
    return 0xC000 + free;
  }
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return 0;
}
