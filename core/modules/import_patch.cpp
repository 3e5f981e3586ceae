// The import patcher: finds a module's import slot by library and ordinal or name and writes a
// new pointer there. The slots are live while the module's own threads may already call
// through them, so they are read and written whole (atomically).
#include "core/modules/import_patch.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

bool IsOrdinal(const char* ordinalOrName) { return reinterpret_cast<uintptr_t>(ordinalOrName) < 0x10000; }

bool SameNameNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char x = *a >= 'A' && *a <= 'Z' ? *a + 32 : *a;
    char y = *b >= 'A' && *b <= 'Z' ? *b + 32 : *b;
    if (x != y) return false;
  }
  return *a == *b;
}

}  // namespace

void OpenPatchContext(PatchContext* context, HMODULE module) {
  *context = PatchContext{};
  if (!module) return;
  context->module = module;
  context->imports = ZbGetImportTable(module);
  context->fromHeaders = context->imports != nullptr;
}

int IsPatchContextValid(const PatchContext* context) { return context && context->module && context->imports ? 1 : 0; }

const ZB_IMPORT_DESCRIPTOR* FindImportDescriptor(const PatchContext* context, const char* dllName) {
  if (!IsPatchContextValid(context) || !dllName) return nullptr;
  for (const ZB_IMPORT_DESCRIPTOR* d = context->imports; d->dllName; ++d)
    if (SameNameNoCase(d->dllName, dllName)) return d;
  return nullptr;
}

void** FindImportSlot(const ZB_IMPORT_DESCRIPTOR* descriptor, const char* ordinalOrName) {
  if (!descriptor || !descriptor->names || !descriptor->slots || !ordinalOrName) return nullptr;
  const bool byOrdinal = IsOrdinal(ordinalOrName);
  const WORD ordinal = static_cast<WORD>(reinterpret_cast<uintptr_t>(ordinalOrName));
  for (size_t i = 0; descriptor->names[i].ordinal || descriptor->names[i].name; ++i) {
    const ZB_IMPORT_NAME& entry = descriptor->names[i];
    if (byOrdinal ? entry.ordinal == ordinal : !entry.ordinal && std::strcmp(entry.name, ordinalOrName) == 0)
      return &descriptor->slots[i];
  }
  return nullptr;
}

void* PatchImport(PatchContext* context, const char* dllName, const char* ordinalOrName, void* function) {
  void** slot = FindImportSlot(FindImportDescriptor(context, dllName), ordinalOrName);
  if (!slot) return nullptr;
  void* previous = __atomic_load_n(slot, __ATOMIC_ACQUIRE);
  if (!previous) {
    // An unbound slot: what the library would have reached is the real export.
    std::u16string wide(dllName, dllName + std::strlen(dllName));
    if (HMODULE target = GetModuleHandleW(wide.c_str())) {
      if (IsOrdinal(ordinalOrName)) {
        previous = reinterpret_cast<void*>(GetProcAddressW(target, reinterpret_cast<LPCWSTR>(ordinalOrName)));
      } else {
        std::u16string name(ordinalOrName, ordinalOrName + std::strlen(ordinalOrName));
        previous = reinterpret_cast<void*>(GetProcAddressW(target, name.c_str()));
      }
    }
  }
  __atomic_store_n(slot, function, __ATOMIC_RELEASE);
  return previous;
}

void ClosePatchContext(PatchContext* context) {
  if (context) *context = PatchContext{};
}
