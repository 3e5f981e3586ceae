// The GDI handle table and the calls that work on any GDI object: DeleteObject, GetObjectW and
// GetObjectType.
#include "gwes/drawing/gdi_object.h"

#include <deque>
#include <vector>

namespace zb::gdi {
namespace {

// A handle is its slot's index and the slot's generation, above a base of their own so that GDI
// and kernel handles are told apart, and below 2^31 for callers that keep handles in 32 bits.
// A slot freed gets its next generation; freed slots are taken again oldest first, and only once
// kReuseAfter of them wait, so a handle's value comes back only after millions of others.
constexpr uintptr_t kBase = 0x00D00000;
constexpr int kIndexBits = 16;
constexpr uint32_t kSlots = 1u << kIndexBits;
constexpr uint32_t kGenerations = 1u << 12;
constexpr size_t kReuseAfter = 1024;

struct Slot {
  std::shared_ptr<GdiObject> object;
  uint32_t generation = 0;
};

struct Table {
  std::vector<Slot> slots;
  std::deque<uint32_t> freed;
};

Table& Objects() {
  static Table* table = new Table;  // outlives static destructors elsewhere
  return *table;
}

HGDIOBJ HandleOf(uint32_t index, uint32_t generation) {
  return reinterpret_cast<HGDIOBJ>(kBase + ((static_cast<uintptr_t>(generation) << kIndexBits | index) << 2));
}

// The slot a handle names while its object lives, or null; called with the lock held.
Slot* SlotOf(Table& t, HGDIOBJ handle) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(handle);
  if (value < kBase || (value & 3) != 0) return nullptr;
  const uintptr_t n = (value - kBase) >> 2;
  const uint32_t index = static_cast<uint32_t>(n & (kSlots - 1));
  if (n >> kIndexBits >= kGenerations || index >= t.slots.size()) return nullptr;
  Slot& slot = t.slots[index];
  return slot.object && slot.generation == n >> kIndexBits ? &slot : nullptr;
}

}  // namespace

constinit std::mutex g_lock;
__thread int t_depth = 0;

HGDIOBJ AddObject(std::shared_ptr<GdiObject> object) {
  if (!object) return nullptr;
  ZB_GDI_LOCK;
  Table& t = Objects();
  uint32_t index;
  if (t.freed.size() >= kReuseAfter || (t.slots.size() == kSlots && !t.freed.empty())) {
    index = t.freed.front();
    t.freed.pop_front();
  } else if (t.slots.size() < kSlots) {
    index = static_cast<uint32_t>(t.slots.size());
    t.slots.emplace_back();
  } else {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);  // every slot holds a live object
    return nullptr;
  }
  Slot& slot = t.slots[index];
  HGDIOBJ handle = HandleOf(index, slot.generation);
  object->handle = handle;
  slot.object = std::move(object);
  return handle;
}

std::shared_ptr<GdiObject> FindObject(HGDIOBJ handle) {
  ZB_GDI_LOCK;
  const Slot* slot = SlotOf(Objects(), handle);
  return slot ? slot->object : nullptr;
}

GdiObject* HeldObject(HGDIOBJ handle) {
  const Slot* slot = SlotOf(Objects(), handle);
  return slot ? slot->object.get() : nullptr;
}

bool RemoveObject(HGDIOBJ handle) {
  std::shared_ptr<GdiObject> doomed;  // destroyed after the slot is free
  ZB_GDI_LOCK;
  Table& t = Objects();
  Slot* slot = SlotOf(t, handle);
  if (!slot) return false;
  doomed = std::move(slot->object);
  slot->generation = (slot->generation + 1) % kGenerations;
  t.freed.push_back(static_cast<uint32_t>(slot - t.slots.data()));
  return true;
}

}  // namespace zb::gdi

using namespace zb::gdi;

extern "C" BOOL DeleteObject(HGDIOBJ object) {
  ZB_GDI_LOCK;
  auto found = FindObject(object);
  if (!found) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (found->stock) return TRUE;
  if (found->Type() == 0 || found->Type() == OBJ_DC || found->Type() == OBJ_MEMDC) {
    SetLastError(ERROR_INVALID_HANDLE);  // DCs go through DeleteDC or ReleaseDC, icons DestroyIcon
    return FALSE;
  }
  if (!found->CanDelete()) {
    SetLastError(ERROR_BUSY);
    return FALSE;
  }
  RemoveObject(object);
  return TRUE;
}

extern "C" int GetObjectW(HGDIOBJ object, int size, LPVOID buffer) {
  ZB_GDI_LOCK;
  auto found = FindObject(object);
  if (!found || size < 0) {
    SetLastError(found ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return 0;
  }
  return found->Describe(buffer ? size : 0, buffer);
}

extern "C" DWORD GetObjectType(HGDIOBJ object) {
  auto found = FindObject(object);
  if (!found) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return found->Type();
}
