// The runtime's file access, redirected: its reads of the item being played go through the
// player's stream object (read-ahead, network sources); other files pass through. The stream
// object stands as the runtime's handle for a file opened through it; a file the runtime had
// opened itself is adopted at its first read and closed with the runtime's close.
#include "core/modules/import_patch.h"
#include "wm_decoder.h"
#include "wm_runtime_hooks.h"

namespace {

// Replaces the runtime's file calls so that reads of the item being played go through the player's
// InputSource. Creating the current path while routed opens the source and returns its pointer as
// the handle; other creates pass through and their paths are recorded in handles. If the runtime
// opened the file itself, its first read of that handle adopts it: the source opens the path and
// seeks to the handle's position. Reads, seeks, sizes and closes on either handle then go to the
// source under fileLock.
HANDLE StreamHandle() { return reinterpret_cast<HANDLE>(WmHost().source); }

bool IsCurrentPath(const WmState& s, LPCWSTR path) {
  // A case-insensitive match against the item's path; empty paths never match.
  return path && *path && !s.path.empty() && _wcsicmp(path, s.path.c_str()) == 0;
}

bool IsOurs(const WmState& s, HANDLE file) {
  // A handle is ours when it is the source pointer or the adopted runtime handle.
  return file && file != INVALID_HANDLE_VALUE &&
         (file == StreamHandle() || (s.adoptedHandle != INVALID_HANDLE_VALUE && file == s.adoptedHandle));
}

void RefreshFlags() {
  InputSource* source = WmHost().source;
  // Recomputed from the source's current state on every read of our handle.
  WmHost().flags = (source->IsSeekable(source) ? DEC_FLAG_SEEKABLE : 0) |
                   ((source->flags & INPUT_SOURCE_FLAG_LIVE) ? DEC_FLAG_LIVE : 0);
}

}  // namespace

// Called with fileLock held.
static void CloseAdoptedLocked(WmState& s) {
  // Closes the source only once; later calls return here.
  if (!s.adopted) return;
  InputSource* source = WmHost().source;
  if (source) source->Close(source);
  s.adopted = false;
  if (s.adoptedHandle != INVALID_HANDLE_VALUE) {
    // The runtime's own handle of the file goes too: it was never passed on to the system.
    s.handles.erase(s.adoptedHandle);
    Saved().closeHandle(s.adoptedHandle);
    s.adoptedHandle = INVALID_HANDLE_VALUE;
  }
}

void CloseAdoptedFile() {
  WmState& s = WmModuleState();
  std::lock_guard held(s.fileLock);
  CloseAdoptedLocked(s);
}

namespace wm_hooks {

HANDLE CreateFileHook(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                      DWORD flags, HANDLE templateFile) {
  WmState& s = WmModuleState();
  InputSource* source = WmHost().source;
  {
    std::lock_guard held(s.fileLock);
    // Only an OPEN_EXISTING create of the current item is taken over, and only while nothing is
    // adopted. A failing source Open fails the create.
    if (!s.adopted && s.routed && disposition == OPEN_EXISTING && source && IsCurrentPath(s, path)) {
      if (source->Open(source, path) < 0) return INVALID_HANDLE_VALUE;
      s.adopted = true;
      source->GetLength(source);
      return StreamHandle();
    }
  }
  HANDLE file = Saved().createFile(path, access, share, security, disposition, flags, templateFile);
  if (file != INVALID_HANDLE_VALUE && path) {
    std::lock_guard held(s.fileLock);
    // Records the path so that a later read of this handle can be adopted.
    s.handles[file] = path;
  }
  return file;
}

BOOL ReadFileHook(HANDLE file, LPVOID buffer, DWORD count, LPDWORD read, LPOVERLAPPED overlapped) {
  WmState& s = WmModuleState();
  InputSource* source = WmHost().source;
  std::unique_lock held(s.fileLock);
  // Adoption happens only when nothing has been adopted yet.
  if (source && file != StreamHandle() && s.adoptedHandle == INVALID_HANDLE_VALUE && !s.adopted && s.routed) {
    auto found = s.handles.find(file);
    if (found != s.handles.end() && IsCurrentPath(s, found->second.c_str()) &&
        source->Open(source, found->second.c_str()) >= 0) {
      s.adopted = true;
      s.adoptedHandle = file;
      // The runtime's position in its own handle becomes the source's position, so reads continue
      // from where they were.
      const DWORD at = Saved().setFilePointer(file, 0, nullptr, FILE_CURRENT);
      source->Seek(source, INPUT_SEEK_SET, int(at));
    }
  }
  if (source && IsOurs(s, file)) {
    RefreshFlags();
    const int n = source->Read(source, buffer, 1, int(count));
    // A negative count reports 0 bytes read and returns FALSE.
    if (read) *read = n > 0 ? DWORD(n) : 0;
    return n >= 0;
  }
  // The lock is released before the real read, so the other hooks are not held up by it.
  held.unlock();
  return Saved().readFile(file, buffer, count, read, overlapped);
}

DWORD SetFilePointerHook(HANDLE file, LONG distance, PLONG high, DWORD method) {
  WmState& s = WmModuleState();
  InputSource* source = WmHost().source;
  {
    std::lock_guard held(s.fileLock);
    if (source && IsOurs(s, file)) {
      // A zero move from the current position only queries the position and does not seek.
      if (distance != 0 || method != FILE_CURRENT) source->Seek(source, int(method), int(distance));
      return DWORD(source->Tell(source));
    }
  }
  return Saved().setFilePointer(file, distance, high, method);
}

DWORD GetFileSizeHook(HANDLE file, LPDWORD high) {
  WmState& s = WmModuleState();
  InputSource* source = WmHost().source;
  {
    std::lock_guard held(s.fileLock);
    if (source && IsOurs(s, file)) return source->GetLength(source);
  }
  return Saved().getFileSize(file, high);
}

BOOL CloseHandleHook(HANDLE file) {
  WmState& s = WmModuleState();
  // Null and invalid handles succeed without any call.
  if (!file || file == INVALID_HANDLE_VALUE) return TRUE;
  {
    std::lock_guard held(s.fileLock);
    if (IsOurs(s, file)) {
      // Closing either handle of an adopted file closes both the source and the runtime's own
      // handle.
      CloseAdoptedLocked(s);
      return TRUE;
    }
    s.handles.erase(file);
  }
  return Saved().closeHandle(file);
}

int MessageBoxHook(HWND, LPCWSTR, LPCWSTR, UINT) {
  // Every message box from the control is answered with 0 and, unless playback is paused, ends the
  // item.
  if (!WmModuleState().paused) WmDecoderFns::ReportEndOfStream();
  return 0;
}

}  // namespace wm_hooks

namespace {
SavedEntries g_saved;
bool g_redirected = false;

// An ordinal travels as a pointer-sized integer in the name argument.
const char* Ordinal(WORD n) { return reinterpret_cast<const char*>(static_cast<uintptr_t>(n)); }

template <class Function>
void Patch(PatchContext& context, WORD ordinal, Function hook, Function* saved) {
  void* previous = PatchImport(&context, "coredll.dll", Ordinal(ordinal), reinterpret_cast<void*>(hook));
  // The replaced entry is kept for pass-through calls; the pause and restart hooks pass null
  // because they never forward.
  if (saved) *saved = reinterpret_cast<Function>(previous);
}
}  // namespace

const SavedEntries& Saved() { return g_saved; }
bool RuntimeRedirected() { return g_redirected; }

void InstallRuntimeRedirection(HMODULE runtime, HMODULE control) {
  using namespace wm_hooks;
  // Once redirection has succeeded further calls do nothing; a failed attempt leaves g_redirected
  // false, so it can be tried again.
  if (g_redirected) return;
  PatchContext context;
  OpenPatchContext(&context, runtime);
  if (IsPatchContextValid(&context)) {
    SavedEntries& s = g_saved;
    Patch(context, 399, &WaveOutOpenHook, &s.waveOpen);
    Patch(context, 381, &WaveOutGetVolumeHook, &s.waveGetVolume);
    Patch(context, 382, &WaveOutSetVolumeHook, &s.waveSetVolume);
    Patch(context, 384, &WaveOutCloseHook, &s.waveClose);
    Patch(context, 385, &WaveOutPrepareHeaderHook, &s.wavePrepareHeader);
    Patch(context, 386, &WaveOutUnprepareHeaderHook, &s.waveUnprepareHeader);
    Patch(context, 387, &WaveOutWriteHook, &s.waveWrite);
    Patch<decltype(&WaveOutPauseHook)>(context, 388, &WaveOutPauseHook, nullptr);
    Patch<decltype(&WaveOutRestartHook)>(context, 389, &WaveOutRestartHook, nullptr);
    Patch(context, 390, &WaveOutResetHook, &s.waveReset);
    Patch(context, 392, &WaveOutGetPositionHook, &s.waveGetPosition);
    // The file hooks are installed only when context.fromHeaders is set; otherwise only the wave
    // entries are replaced.
    if (context.fromHeaders) {
      Patch(context, 168, &CreateFileHook, &s.createFile);
      Patch(context, 553, &CloseHandleHook, &s.closeHandle);
      Patch(context, 172, &GetFileSizeHook, &s.getFileSize);
      Patch(context, 170, &ReadFileHook, &s.readFile);
      Patch(context, 173, &SetFilePointerHook, &s.setFilePointer);
    }
    // Redirection counts as done only when the write entry was replaced.
    g_redirected = s.waveWrite != nullptr;
  }
  ClosePatchContext(&context);
  OpenPatchContext(&context, control);
  // The control module's entry is patched whether or not the runtime's entries were.
  if (IsPatchContextValid(&context)) Patch<decltype(&MessageBoxHook)>(context, 858, &MessageBoxHook, nullptr);
  ClosePatchContext(&context);
}
