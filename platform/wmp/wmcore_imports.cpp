// The runtime's import table: what it takes from coredll, by the ordinals the device's coredll
// exports them under (Sleep by name). Its code calls only through these slots.
#include "wmcore_imports.h"

#include <zbimports.h>

namespace {

const ZB_IMPORT_NAME kCoredllNames[] = {
    {399, nullptr}, {381, nullptr}, {382, nullptr}, {384, nullptr}, {385, nullptr}, {386, nullptr},
    {387, nullptr}, {388, nullptr}, {389, nullptr}, {390, nullptr}, {392, nullptr}, {168, nullptr},
    {553, nullptr}, {172, nullptr}, {170, nullptr}, {173, nullptr}, {0, "Sleep"},   {0, nullptr}};

void* g_coredllSlots[] = {
    reinterpret_cast<void*>(&waveOutOpen),          reinterpret_cast<void*>(&waveOutGetVolume),
    reinterpret_cast<void*>(&waveOutSetVolume),     reinterpret_cast<void*>(&waveOutClose),
    reinterpret_cast<void*>(&waveOutPrepareHeader), reinterpret_cast<void*>(&waveOutUnprepareHeader),
    reinterpret_cast<void*>(&waveOutWrite),         reinterpret_cast<void*>(&waveOutPause),
    reinterpret_cast<void*>(&waveOutRestart),       reinterpret_cast<void*>(&waveOutReset),
    reinterpret_cast<void*>(&waveOutGetPosition),   reinterpret_cast<void*>(&CreateFileW),
    reinterpret_cast<void*>(&CloseHandle),          reinterpret_cast<void*>(&GetFileSize),
    reinterpret_cast<void*>(&ReadFile),             reinterpret_cast<void*>(&SetFilePointer),
    reinterpret_cast<void*>(&Sleep),
};
static_assert(sizeof g_coredllSlots / sizeof g_coredllSlots[0] == wmcore::kImportCount);

}  // namespace

ZB_IMPORT_TABLE({"coredll.dll", kCoredllNames, g_coredllSlots});

namespace wmcore {

void* Slot(Import which) { return __atomic_load_n(&g_coredllSlots[which], __ATOMIC_ACQUIRE); }

}  // namespace wmcore
