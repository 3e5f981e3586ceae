// The Windows Media module: plays every Windows Media item through the platform's player
// control, hosted in a child window of the player. The runtime under the control reads the
// current file through the player's stream object and, with gapless playback, sends its sound
// into the player's output module (wm_runtime_*.cpp). The WMA module forwards to it.
#pragma once
#include <windows.h>
#include <mmsystem.h>
#include <wmp.h>

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "core/interface/dec_module.h"

extern DecModule WmDecoder;

namespace WmDecoderFns {
int Init();
void Quit();
int IsOurFile(LPCWSTR path);
int PlayFile(LPCWSTR path);
int GetLength();
int GetOutputTime();
void SetOutputTime(int ms);
void SetVolume(int volume);
void SetPan(int pan);
int Command(UINT id, void* arg, UINT argSize, void* data, UINT size);
int GetContentType(InputSource* source, LPCWSTR path, GUID* type, GUID* subtype);
LPCWSTR BuildExtensionList();
void OnOpenStateChange(long state);
void OnPlayStateChange(long state);
void OnStatusChange();
void CheckPlaybackEnded();
void ReportEndOfStream();
}  // namespace WmDecoderFns

// The module's state, shared by the interface thread and the runtime's threads.
struct WmState {
  // stream format, from the runtime's waveOutOpen or the item's tags
  WORD formatTag = 0, channels = 0, blockAlign = 0, bitsPerSample = 0;
  DWORD sampleRate = 0, avgBytesPerSec = 0;
  bool formatKnown = false;
  std::u16string path;
  std::u16string title, artist;
  bool haveControl = false;
  std::atomic<int> playState{0};  // 1 opening, 2 playing
  std::atomic<bool> paused{false};
  bool resumeSeek = false;
  double lastPosition = -1.0, retryPosition = -1.0;
  int positionBase = 0;
  std::atomic<uint64_t> framesWritten{0}, bytesQueued{0};
  std::atomic<DWORD> firstWrite{0}, lastWrite{0};
  DWORD pauseStart = 0;
  std::atomic<bool> ended{false};
  std::atomic<DWORD> watchdogTick{0};
  DWORD watchdogTimeout = 2000;
  std::atomic<bool> routed{false}, gapless{false}, unsupported{false}, endNear{false};
  bool urlStream = false, classVideo = false, formatReported = false;
  std::atomic<int> playCall{0};
  int volume = 255;
  int controlVolume = 100, controlBalance = 0;
  // the emulated device (wm_runtime_audio.cpp)
  std::atomic<OutputModule*> routedOutput{nullptr};
  DWORD_PTR callback = 0, instance = 0;
  DWORD earlyMargin = 0;
  std::mutex queueLock;
  std::deque<WAVEHDR*> queue;
  uint64_t returnedTotal = 0;
  std::atomic<int> pausedWrites{0};
  // the adopted file (wm_runtime_files.cpp)
  std::mutex fileLock;
  bool adopted = false;
  HANDLE adoptedHandle = INVALID_HANDLE_VALUE;
  std::map<HANDLE, std::u16string> handles;
  // from the file's ASF header (wm_asf_info.cpp)
  DWORD bitrate = 0, durationMs = 0;
  // a video item is playing; the last Stop ended one (the next item is opened by its URL)
  std::atomic<bool> videoPlaying{false};
  bool videoStopped = false;
  // a URL stream is buffering (the control said so)
  bool buffering = false;
};

WmState& WmModuleState();

// A reference to one of the control's interfaces, released when it goes out of scope.
template <class Interface>
struct Held {
  Interface* p = nullptr;
  ~Held() {
    if (p) p->Release();
  }
  Interface** out() { return &p; }
  void** raw() { return reinterpret_cast<void**>(&p); }
  Interface* operator->() { return p; }
  explicit operator bool() const { return p != nullptr; }
};
// The words the host filled: those of the WMA module's record.
DecModule& WmHost();
// The fields the host fills in a decoder record, copied into a record that plays for it.
void CopyHostFields(DecModule& to, const DecModule& from);
IWMPPlayer* WmControl();  // the hosted control, or null

// The runtime redirection: once per process; true while the rewritten entries are in force.
void InstallRuntimeRedirection(HMODULE runtime, HMODULE control);
bool RuntimeRedirected();
void ReleaseQueuedHeaders();  // every header the emulated device holds goes back
void CloseAdoptedFile();
void CloseRoutedOutput();
void PostFormatReport(DWORD value);

// The control host window (wm_player_host.cpp).
int CreateWmpHost(HANDLE event);
void DestroyWmpHost();
HWND GetHostWindow();

// Title, artist (where still empty), bit rate and duration of the item from its ASF header.
void TakeAsfInfo(InputSource* source, LPCWSTR path);
// The ASF header's author and title as the item's text when `text` is still empty, and its
// duration as the length when positive.
void AddAsfFileInfo(InputSource* source, LPCWSTR path, std::u16string& text, int* lengthMs);
// Hands the URL to the control, reusing the control's playlist entry for it when there is one.
void HandUrlToControl(BSTR url);
// The prebuffer kept while the player is paused (wm_runtime_prebuffer.cpp).
void ClearPrebuffering();
void FreePrebuffer();
// Stream URLs (wm_stream.cpp).
namespace WmDecoderFns {
// Whether PlayFile first asks the player's network stream for the URL's final form.
bool ResolvesScheme(LPCWSTR path);
// The stream's final URL through the player's network stream; false when none came in time.
bool ResolveStreamUrl(LPCWSTR url, std::u16string& resolved);
// The title of the stream now playing; false when the current item is not one.
bool StreamTitle(std::u16string& text);
void OnStreamOpened();
void TrackStreamBuffering(long state);
}  // namespace WmDecoderFns
// Video items (wm_video.cpp): the module's layout of the video from the player's settings, and
// what the module does when an item turns out to be video and when it stops.
namespace WmDecoderFns {
void LayoutVideo();
void StartVideoIfAny();      // at media open
void StopVideo();            // in Stop
bool VideoLayoutAllowed();   // a video plays, the play call has returned and no end was reported
int VideoCommand(UINT id, UINT arg, void* data, UINT size, bool* handled);
}  // namespace WmDecoderFns

// The host's video side (wm_video_host.cpp).
void ResetVideoHost();
void SetVideoModes(int stretchMode, int fullScreenMode);
int GetVideoInfo(long* width, long* height);  // 1 video, 0 not
void LayoutVideoWindow(BOOL onlyOnChange, BOOL show, const RECT* normal, BOOL fullScreen, const RECT* fullRect);
void LeaveFullScreenVideo();
void ToggleFullScreenVideo();
bool HostVideoMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);  // true when handled
bool SubclassControlWindow(HWND axWindow);
LRESULT CALLBACK ControlWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
