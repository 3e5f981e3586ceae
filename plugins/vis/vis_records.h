// vis_omnia's module records and the three lists that the library header's getter chains: the
// album-art view, the five effects and the five examples. Each list answers a local index and
// null past its end; the records live as long as the library.
#pragma once
#include <windows.h>

#include <string>

#include "core/interface/vis_module.h"

constexpr int kVisLatencyMs = 25;

// A record as every vis_omnia module starts out: its own functions, no host field filled.
VisModule VisRecordTemplate(const WCHAR* description, WORD flags, void (*config)(VisModule*),
                            int (*init)(VisModule*), int (*render)(VisModule*), void (*quit)(VisModule*));

VisModule* GetAlbumArtModule(int index);
VisModule* GetEffectModule(int index);
VisModule* GetExampleModule(int index);
// The header's getter: the three lists one after another, so 0 is the album-art view, 1 to 5 the
// effects and 6 to 10 the examples.
VisModule* GetVisModule(int index);
VisLibrary* VisOmniaLibrary();

// The player program's folder (that of the process's main module), without a closing "\".
std::u16string VisProgramFolder();
// At most two channels of sample data exist; a record claiming none has nothing to draw.
int VisChannels(const VisModule* module);
