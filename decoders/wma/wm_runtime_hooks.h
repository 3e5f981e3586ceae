// The replacements of the runtime's coredll entries, and the entries they replaced (for the
// calls on handles that are not the module's).
#pragma once
#include <windows.h>
#include <mmsystem.h>

constexpr WPARAM kWmFormatReportCommand = 8535;

struct SavedEntries {
  decltype(&::waveOutOpen) waveOpen = nullptr;
  decltype(&::waveOutWrite) waveWrite = nullptr;
  decltype(&::waveOutClose) waveClose = nullptr;
  decltype(&::waveOutPrepareHeader) wavePrepareHeader = nullptr;
  decltype(&::waveOutUnprepareHeader) waveUnprepareHeader = nullptr;
  decltype(&::waveOutGetVolume) waveGetVolume = nullptr;
  decltype(&::waveOutSetVolume) waveSetVolume = nullptr;
  decltype(&::waveOutReset) waveReset = nullptr;
  decltype(&::waveOutGetPosition) waveGetPosition = nullptr;
  decltype(&CreateFileW) createFile = nullptr;
  decltype(&ReadFile) readFile = nullptr;
  decltype(&SetFilePointer) setFilePointer = nullptr;
  decltype(&GetFileSize) getFileSize = nullptr;
  decltype(&CloseHandle) closeHandle = nullptr;
};

const SavedEntries& Saved();

namespace wm_hooks {
MMRESULT WaveOutOpenHook(LPHWAVEOUT handle, UINT device, LPCWAVEFORMATEX format, DWORD_PTR callback,
                         DWORD_PTR instance, DWORD flags);
MMRESULT WaveOutWriteHook(HWAVEOUT handle, LPWAVEHDR header, UINT size);
MMRESULT WaveOutPrepareHeaderHook(HWAVEOUT handle, LPWAVEHDR header, UINT size);
MMRESULT WaveOutUnprepareHeaderHook(HWAVEOUT handle, LPWAVEHDR header, UINT size);
MMRESULT WaveOutCloseHook(HWAVEOUT handle);
MMRESULT WaveOutResetHook(HWAVEOUT handle);
MMRESULT WaveOutPauseHook(HWAVEOUT handle);
MMRESULT WaveOutRestartHook(HWAVEOUT handle);
MMRESULT WaveOutGetVolumeHook(HWAVEOUT handle, LPDWORD volume);
MMRESULT WaveOutSetVolumeHook(HWAVEOUT handle, DWORD volume);
MMRESULT WaveOutGetPositionHook(HWAVEOUT handle, LPMMTIME time, UINT size);
HANDLE CreateFileHook(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                      DWORD flags, HANDLE templateFile);
BOOL ReadFileHook(HANDLE file, LPVOID buffer, DWORD count, LPDWORD read, LPOVERLAPPED overlapped);
DWORD SetFilePointerHook(HANDLE file, LONG distance, PLONG high, DWORD method);
DWORD GetFileSizeHook(HANDLE file, LPDWORD high);
BOOL CloseHandleHook(HANDLE file);
int MessageBoxHook(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
}  // namespace wm_hooks

struct WmState;
// Bytes per frame of the runtime's format; 0 when it has none.
DWORD FrameBytes(const WmState& s);

// The emulated device's write path (wm_runtime_pieces.cpp): the visualisation, the sample chain
// (in pieces through a side buffer when it lengthens the samples), the prebuffer and the output.
void WriteEmulatedBuffer(char* data, DWORD length);
// Writes whole frames to the output module; with `piece` frames, each piece is processed on its
// way, in the side buffer.
void WriteToOutput(char* data, DWORD bytes, DWORD piece);
// Processes frames in place; the count they became, at most `limit`.
DWORD ProcessInPlace(char* data, DWORD frames, DWORD limit);
// What `frames` frames can become in the sample chain (never fewer).
DWORD GrownFrames(DWORD frames);

// The prebuffer (wm_runtime_prebuffer.cpp): what the runtime writes while the player is paused.
bool Prebuffering();
void StartPrebuffering();
// Keeps the frames (processed: in place before, or piece by piece in the prebuffer); false when
// the prebuffer cannot take them and they are dropped.
bool KeepInPrebuffer(const char* data, DWORD frames, DWORD piece);
void DrainPrebuffer();  // into the output, before the buffer that follows
