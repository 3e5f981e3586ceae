// The WMA decoder's record and its slots other than Play and the file information: start-up with
// the extension filter and the decoder state, stop, pause, seek requests, length and position.
// While the Windows Media module plays the current file, every slot goes to it instead.
#include <cstring>
#include <new>
#include <string>

#include "decode_stop.h"
#include "wm_decoder.h"
#include "wma_decoder.h"
#include "wma_play_state.h"

namespace {

// Control code that carries the pause state to the input source.
constexpr UINT kSourcePausedControl = 0x80000;
// Returned by both tag slots whenever nothing is forwarded.
constexpr LONG kNoTagsOfOurOwn = static_cast<LONG>(DEC_INFO_FAILED | DEC_INFO_ASF);

WmaPlayState* g_state = new (std::nothrow) WmaPlayState();  // lives as long as the program
WmaDecoderState* g_decoder = nullptr;
// Holds the filter and then the description, each zero-terminated, back to back within 64
// characters.
WCHAR g_extensions[64];

// True once Play has passed the current file to the Windows Media module. Every slot below checks
// it first, and Play clears it before each file.
bool Forwarded() { return g_state->useWmRuntime != 0; }

void Config(HWND parent) { WmDecoder.Config(parent); }
void About(HWND parent) { WmDecoder.About(parent); }
int IsOurFile(LPCWSTR path) { return WmDecoder.IsOurFile(path); }

// Deletes any decoder state left from an earlier Init before making a new one. The extension list
// is built before the Windows Media module starts.
void Init() {
  ResetWmaPlayState();
  delete g_decoder;
  g_decoder = new (std::nothrow) WmaDecoderState();
  WmaDecoder.fileExtensions = BuildWmaExtensionList();
  WmDecoder.Init();
}

void Quit() {
  delete g_decoder;
  g_decoder = nullptr;
  WmDecoder.Quit();
}

// Returns -1 at once when DecodeThreadLeft reports true. The file is played natively first. Only a
// failure that did not abandon the stream switches to the Windows Media module, which gets this
// record's host fields before its own Play.
int Play(LPCWSTR path) {
  if (DecodeThreadLeft(WmaDecoder)) return -1;
  g_state->useWmRuntime = 0;
  const int played = WmaPlayFile(path);
  if (played >= 0 || g_state->streamAbandoned) return played;
  g_state->useWmRuntime = 1;
  BindWmDecoder();
  return WmDecoder.Play(path);
}

LONG SetPaused(DWORD paused) {
  InputSource* source = WmaDecoder.source;
  // Gives 0 when there is no source or the source has no Control.
  return source && source->Control ? source->Control(source, kSourcePausedControl, &paused, sizeof paused, nullptr, 0)
                                   : 0;
}

void Pause() {
  if (Forwarded()) return WmDecoder.Pause();
  // Pause stops the output before telling the source. UnPause does the reverse: it tells the
  // source first, then resumes the output.
  if (WmaDecoder.outModule) WmaDecoder.outModule->Pause(1);
  g_state->paused = true;
  SetPaused(1);
}

void UnPause() {
  if (Forwarded()) return WmDecoder.UnPause();
  SetPaused(0);
  if (WmaDecoder.outModule) WmaDecoder.outModule->Pause(0);
  g_state->paused = false;
}

int IsPaused() { return Forwarded() ? WmDecoder.IsPaused() : g_state->paused ? 1 : 0; }

void Stop() {
  if (Forwarded()) return WmDecoder.Stop();
  WmaPlayState& s = *g_state;
  // stop is raised only when there is a thread to see it. EndDecodeThread then ends the thread,
  // and its closure closes the source.
  if (s.thread) s.stop = true;
  // A thread stuck beyond reach keeps the source it reads until it is gone.
  InputSource* source = WmaDecoder.source;
  EndDecodeThread(&s.thread, source, WmaDecoder, u"WmaDecoder", [source] {
    if (source) source->Close(source);
  });
  // Reset after the thread is dealt with, so GetOutputTime no longer reports a pending target.
  s.seekTarget = -1;
  s.paused = false;
  CloseDecodedOutput(WmaDecoder);
  if (WmaDecoder.HostVisDeinit) WmaDecoder.HostVisDeinit();
}

int GetLength() { return Forwarded() ? WmDecoder.GetLength() : static_cast<int>(g_state->lengthMs); }

int GetOutputTime() {
  if (Forwarded()) return WmDecoder.GetOutputTime();
  const WmaPlayState& s = *g_state;
  if (s.rate == 0) return 0;
  // A pending seek reports its target. Otherwise the result is the decoded time less what the
  // output holds but has not played. For example, 441000 samples at 44100 Hz give 10000 ms; with
  // 10500 ms written and 10200 ms played, the result is 9700.
  if (s.seekTarget >= 0) return s.seekTarget;
  const long long position = static_cast<long long>(s.samplePosition) * 1000 / s.rate;
  OutputModule* out = WmaDecoder.outModule;
  return static_cast<int>(out ? position + out->GetOutputTime() - out->GetWrittenTime() : position);
}

void SetOutputTime(int ms) {
  if (Forwarded()) return WmDecoder.SetOutputTime(ms);
  // Negative targets become 0. The decode thread takes the target with exchange(-1) and seeks on
  // its next pass.
  g_state->seekTarget = ms < 0 ? 0 : ms;
}

void SetVolume(int volume) {
  if (Forwarded()) return WmDecoder.SetVolume(volume);
  if (WmaDecoder.outModule) WmaDecoder.outModule->SetVolume(volume);
}

void SetPan(int pan) {
  if (Forwarded()) return WmDecoder.SetPan(pan);
  if (WmaDecoder.outModule) WmaDecoder.outModule->SetPan(pan);
}

int Command(UINT id, void* a, UINT b, void* data, UINT size) {
  // Without forwarding, every command is left unhandled with -1.
  return Forwarded() ? WmDecoder.Command(id, a, b, data, size) : -1;
}

// The module reads no tags itself: the ASF reader does.
LONG ReadStreamInfo(InputSource* source, LPCWSTR path, IMediaItem* item) {
  return Forwarded() ? WmDecoder.ReadStreamInfo(source, path, item) : kNoTagsOfOurOwn;
}

LONG Slot19() { return Forwarded() ? WmDecoder.Slot19() : kNoTagsOfOurOwn; }

void GetFileInfo(InputSource* source, LPCWSTR path, LPWSTR title, int* lengthMs) {
  if (Forwarded()) return WmDecoder.GetFileInfo(source, path, title, lengthMs);
  WmaGetFileInfo(source, path, title, lengthMs);
}

}  // namespace

WmaPlayState& WmaState() { return *g_state; }
WmaDecoderState* WmaDecoderBlock() { return g_decoder; }

// Clears the per-file state. A seekTarget of -1 means no seek is pending, as the decode thread's
// Seek expects.
void ResetWmaPlayState() {
  WmaPlayState& s = *g_state;
  s.useWmRuntime = 0;
  s.streamAbandoned = false;
  s.thread = nullptr;
  s.stop = false;
  s.paused = false;
  s.seekTarget = -1;
  s.samplePosition = 0;
  s.path[0] = s.title[0] = s.artist[0] = 0;
  s.lengthMs = s.rate = s.channels = 0;
  s.pending = s.chunk = 0;
  std::memset(s.description, 0, sizeof s.description);
}

// Starts with *.WMA and appends the extension registered for the WMA content type when it is a
// string and not .wma itself.
LPCWSTR BuildWmaExtensionList() {
  std::u16string filter = u"*.WMA";
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, u"MIME\\Database\\Content Type\\audio/x-ms-wma", 0, 0, &key) == ERROR_SUCCESS) {
    WCHAR extension[16] = {};
    // Reads one character less than the buffer holds, so the zeroed last character always ends the
    // value.
    DWORD type = 0, bytes = sizeof extension - sizeof(WCHAR);
    if (RegQueryValueExW(key, u"Extension", nullptr, &type, reinterpret_cast<BYTE*>(extension), &bytes) ==
            ERROR_SUCCESS &&
        type == REG_SZ && extension[0] && _wcsicmp(extension, u".wma") != 0)
      filter += u";*" + std::u16string(extension);
    RegCloseKey(key);
  }
  const std::u16string description = u"Windows Media Audio";
  const size_t room = sizeof g_extensions / sizeof g_extensions[0];
  // When the filter, description and their terminators do not fit the 64 characters, the filter
  // falls back to *.WMA alone.
  if (filter.size() + description.size() + 2 > room) filter = u"*.WMA";
  std::memcpy(g_extensions, filter.c_str(), (filter.size() + 1) * sizeof(WCHAR));
  std::memcpy(g_extensions + filter.size() + 1, description.c_str(), (description.size() + 1) * sizeof(WCHAR));
  return g_extensions;
}

// Copies the host-supplied window, callbacks, source and output. Identity fields and slot
// functions are left as they are.
void CopyHostFields(DecModule& to, const DecModule& from) {
  to.hwndParent = from.hwndParent;
  std::memcpy(to.hostReserved, from.hostReserved, sizeof to.hostReserved);
  to.HostDecoderStatus = from.HostDecoderStatus;
  to.startPosition = from.startPosition;
  to.PlayerCallback = from.PlayerCallback;
  to.HostSetThreadPriority = from.HostSetThreadPriority;
  to.HostVisInit = from.HostVisInit;
  to.HostVisDeinit = from.HostVisDeinit;
  to.HostVisAddPCM = from.HostVisAddPCM;
  to.HostVisSetInfo = from.HostVisSetInfo;
  to.HostVisNoop = from.HostVisNoop;
  to.HostDSPAdjust = from.HostDSPAdjust;
  to.HostProcessSamples = from.HostProcessSamples;
  to.HostStatusUpdate = from.HostStatusUpdate;
  to.source = from.source;
  to.outModule = from.outModule;
}

// Play runs this before each forwarded play, so the Windows Media module uses the same output,
// source and host callbacks as this record.
void BindWmDecoder() {
  CopyHostFields(WmDecoder, WmaDecoder);
  WmDecoder.hDllInstance = WmaDecoder.hDllInstance;
  WmDecoder.playFlags = WmaDecoder.playFlags;
}

// clang-format off
DecModule WmaDecoder = {
    DEC_MODULE_VERSION, u"Kestrane WMA Decoder", nullptr, nullptr, u"*.WMA", DEC_FLAG_SEEKABLE,
    Config, About, Init, Quit, IsOurFile, GetFileInfo, Play, Pause, UnPause, IsPaused, Stop, GetLength,
    GetOutputTime, SetOutputTime, SetVolume, SetPan, nullptr, Command, ReadStreamInfo, Slot19, nullptr, nullptr,
    {}, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr};
// clang-format on
