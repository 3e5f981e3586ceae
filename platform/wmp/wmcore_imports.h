// The runtime's calls into coredll, through the slots of its import table.
#pragma once
#include <windows.h>
#include <mmsystem.h>

namespace wmcore {

enum Import {
  kWaveOutOpen, kWaveOutGetVolume, kWaveOutSetVolume, kWaveOutClose, kWaveOutPrepareHeader,
  kWaveOutUnprepareHeader, kWaveOutWrite, kWaveOutPause, kWaveOutRestart, kWaveOutReset,
  kWaveOutGetPosition, kCreateFileW, kCloseHandle, kGetFileSize, kReadFile, kSetFilePointer,
  kSleep, kImportCount
};

void* Slot(Import which);

template <class Function>
Function* Call(Import which, Function*) {
  return reinterpret_cast<Function*>(Slot(which));
}

#define WMC_CALL(function, slot) (wmcore::Call(wmcore::slot, &::function))

}  // namespace wmcore
