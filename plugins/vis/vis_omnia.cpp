// The library's one export, by name and as ordinal 1: the header whose getter hands out the
// eleven module records.
#include <zbexports.h>

#include "plugins/vis/vis_records.h"

extern "C" __attribute__((visibility("default"))) VisLibrary* ZonbrelGetLibrary() { return VisOmniaLibrary(); }

ZB_ORDINAL_EXPORTS({1, "ZonbrelGetLibrary"});
