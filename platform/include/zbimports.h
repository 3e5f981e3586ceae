// A library's import table. On the device every module carries the PE import directory: per
// imported library a descriptor with the library's name, a list of names or ordinals and, in
// step with it, the slots through which the module's code calls. Shared objects resolve their
// calls elsewhere, so the layer's libraries whose imports the platform lets programs rewrite
// keep the same structure by hand and call through its slots; ZbGetImportTable reads it.
// Usage, once per library:
//   static ZB_IMPORT_NAME coredllNames[] = {{168, nullptr}, {0, "CreateFileW"}, {0, nullptr}};
//   void* coredllSlots[] = {(void*)&CreateFileW, ...};
//   ZB_IMPORT_TABLE({"coredll.dll", coredllNames, coredllSlots});
#pragma once
#include "windef.h"

typedef struct ZB_IMPORT_NAME {
  WORD ordinal;      // non-zero: imported by this ordinal
  const char* name;  // otherwise: imported by this name; both 0 end the list
} ZB_IMPORT_NAME;

typedef struct ZB_IMPORT_DESCRIPTOR {
  const char* dllName;          // 0 ends the table
  const ZB_IMPORT_NAME* names;  // what each slot imports
  void** slots;                 // the module's calls go through these
} ZB_IMPORT_DESCRIPTOR;

#define ZB_IMPORT_TABLE_SYMBOL "ZbImportTable"
#define ZB_IMPORT_TABLE(...)                                                                         \
  extern "C" __attribute__((visibility("default"))) const ZB_IMPORT_DESCRIPTOR ZbImportTable[] = { \
      __VA_ARGS__, {nullptr, nullptr, nullptr}}

#ifdef __cplusplus
extern "C" {
#endif
// The import table of a loaded module, or NULL when it has none (the loader's view of the
// module's headers).
const ZB_IMPORT_DESCRIPTOR* ZbGetImportTable(HMODULE module);
#ifdef __cplusplus
}
#endif
