// Rewriting entries of a loaded system module's import table, so that the module's calls into
// another library reach the player's own functions instead. The previous entry is handed back,
// so a replacement can call through to it.
#pragma once
#include <windows.h>
#include <zbimports.h>

struct PatchContext {
  HMODULE module = nullptr;
  const ZB_IMPORT_DESCRIPTOR* imports = nullptr;  // the module's own import table
  bool fromHeaders = false;  // found through the module's own headers, not a copy
};

// Fills the context for a loaded module; an unknown module leaves it empty.
void OpenPatchContext(PatchContext* context, HMODULE module);
int IsPatchContextValid(const PatchContext* context);
// The descriptor of an imported library, its name compared without regard to case.
const ZB_IMPORT_DESCRIPTOR* FindImportDescriptor(const PatchContext* context, const char* dllName);
// The slot of a function imported by ordinal (MAKEINTRESOURCE-style, below 0x10000) or by name.
// An ordinal never matches an entry imported by name, nor a name one imported by ordinal.
void** FindImportSlot(const ZB_IMPORT_DESCRIPTOR* descriptor, const char* ordinalOrName);
// Writes the new function into the slot; the previous one, or 0 when the library or the
// function is not imported (nothing is written then).
void* PatchImport(PatchContext* context, const char* dllName, const char* ordinalOrName, void* function);
void ClosePatchContext(PatchContext* context);
