// The Windows Media module's record and its entry points: start-up (loading the runtime and the
// control and rewriting the runtime's imports), the item's play, transport, position, volume and
// the control's events. Every item plays through the hosted control.
#include <cmath>
#include <cstring>
#include <objbase.h>

#include "core/common/deferred_close.h"
#include "core/interface/player_messages.h"
#include "core/settings/settings.h"
#include "core/window/main_window_messages.h"
#include "core/window/main_window_protocol.h"
#include "id3_reader.h"
#include "mediaitem.h"
#include "wm_decoder.h"
#include "wm_runtime_hooks.h"
#include "wma_decoder.h"

// Tag ids that ReadPlayingItemFormat reads as integers from the item the library says is playing.
#define TAG_BIT_RATE TAG_ID(1005, TAG_TYPE_INT)
#define TAG_SAMPLE_RATE TAG_ID(1008, TAG_TYPE_INT)
#define TAG_CHANNELS TAG_ID(1009, TAG_TYPE_INT)
#define TAG_BITS_PER_SAMPLE TAG_ID(1010, TAG_TYPE_INT)

namespace {

// GetContentType returns kAudioClass or kVideoClass as the item's class, and PlayFile sets
// classVideo by comparing against kVideoClass; kSubtype is returned for every path.
constexpr GUID kAudioClass = {0xD21EF878, 0x87BC, 0x4277, {0x92, 0xEA, 0x58, 0x5E, 0x16, 0xC7, 0xAF, 0xD9}};
constexpr GUID kVideoClass = {0x35B405E5, 0x6DB6, 0x457E, {0xB7, 0x9F, 0xBB, 0x24, 0xEE, 0xC5, 0xC9, 0xF4}};
constexpr GUID kSubtype = {0x3CB1E0FB, 0x0F0B, 0x473C, {0x84, 0x10, 0xDA, 0x25, 0x2F, 0xA4, 0x89, 0x4F}};
// Each value under this key is named by an extension without its dot, and its data is "audio" or
// "video"; BuildExtensionList enumerates the key and GetContentType queries one value from it.
constexpr WCHAR kExtensionsKey[] = u"SOFTWARE\\Microsoft\\MediaPlayer\\MLS\\Extensions";
// A sentinel for SetVolume and SetPan: instead of a new value, the player's current one is fetched
// through PlayerValue.
constexpr int kCurrentSetting = -666;
// Past this many bytes, PlayFile lengthens the watchdog: a 32 MiB file gives 33554432 / 16384 +
// 2000 = 4048 ms.
constexpr DWORD kBigFile = 0x1000000;
// ReportEndOfStream polls the output every 50 ms, so it polls at most 600 times before it posts
// the end anyway.
constexpr DWORD kDrainStepMs = 50;
constexpr DWORD kDrainLimitMs = 30000;  // an output that never drains does not hold the end forever

WmState* g_state = new WmState;  // lives as long as the program
HMODULE g_runtime = nullptr, g_controlLibrary = nullptr;
// Holds the filter text as the list, a NUL, the description and a second NUL; it is built once,
// guarded by g_extensionsBuilt, and g_videoExtensions records whether any registry value said
// "video".
WCHAR g_extensions[512];
bool g_extensionsBuilt = false, g_videoExtensions = false;

// True only when the control exists, the getter succeeded and it gave a non-null pointer; the Held
// releases that pointer when it leaves scope.
bool Controls(Held<IWMPControls>& c) {
  IWMPPlayer* player = WmControl();
  return player && SUCCEEDED(player->get_controls(c.out())) && c;
}
bool Settings(Held<IWMPSettings>& s) {
  IWMPPlayer* player = WmControl();
  return player && SUCCEEDED(player->get_settings(s.out())) && s;
}

// Returns -1 when the host has no callback, so SetVolume ignores the result; otherwise it returns
// whatever the callback wrote, or 0 if it wrote nothing.
int PlayerValue(DWORD which) {
  DecModule& host = WmHost();
  DWORD value = 0;
  if (!host.PlayerCallback) return -1;
  host.PlayerCallback(4148, &which, sizeof which, &value, sizeof value);
  return int(value);
}

// When this holds, SetVolume sends 100 and SetPan sends 0 to the control rather than the player's
// own values.
bool SystemVolumeRules() {
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof v;
  const CSettings* s = GetSettings();
  return GetVersionExW(&v) && v.dwMajorVersion >= 4 && s && s->useSystemVolume;
}

// A case-insensitive suffix test; a text shorter than the tail is never a match.
bool EndsWithNoCase(const std::u16string& text, const char16_t* tail) {
  const size_t n = std::char_traits<char16_t>::length(tail);
  return text.size() >= n && _wcsicmp(text.c_str() + text.size() - n, tail) == 0;
}

void Config(HWND) {}
void About(HWND) {}
void Init() { WmDecoderFns::Init(); }
void Quit() { WmDecoderFns::Quit(); }
void GetFileInfo(InputSource* source, LPCWSTR path, LPWSTR title, int* lengthMs);
int Play(LPCWSTR path);
void Pause();
void UnPause();
int IsPaused() { return g_state->paused ? 1 : 0; }
void Stop();
LONG ReadStreamInfo(InputSource*, LPCWSTR, IMediaItem*) {
  return static_cast<LONG>(DEC_INFO_FAILED | DEC_INFO_ID3 | DEC_INFO_ASF);
}
LONG Slot19() { return static_cast<LONG>(DEC_INFO_FAILED | DEC_INFO_ASF); }
// Answers only indexes 0 and 1, and only once a video extension was found; it copies at most
// `chars` characters and always terminates the buffer.
int GetMimeType(int index, LPWSTR buffer, int chars) {
  static const char16_t* kTypes[] = {u"video/wmv", u"video/x-wmv"};
  if (!g_videoExtensions || index < 0 || index > 1 || !buffer || chars <= 0) return 0;
  wcsncpy(buffer, kTypes[index], size_t(chars));
  buffer[chars - 1] = 0;
  return 1;
}

void Pause() {
  WmState& s = *g_state;
  const bool was = s.paused.exchange(true);
  Held<IWMPControls> c;
  if (Controls(c)) c->pause();
  if (WmHost().outModule) WmHost().outModule->Pause(1);
  if (!was) {
    WmDecoderFns::GetOutputTime();
    // Because of the exchange above, only the first of several Pause calls sets pauseStart, so
    // UnPause measures the whole paused span.
    s.pauseStart = GetTickCount();
  }
  s.resumeSeek = false;
  // The source gets the same control code with 1 here and with 0 in UnPause.
  if (InputSource* src = WmHost().source; src && src->Control) {
    DWORD on = 1;
    src->Control(src, 0x80000, &on, sizeof on, nullptr, 0);
  }
}

void UnPause() {
  WmState& s = *g_state;
  // Shifts the time of the first write by the paused span so that elapsed playback leaves it out:
  // a first write at 10000, a pause at 15000 and a resume at 18000 give 13000.
  if (s.paused && s.firstWrite) s.firstWrite = s.firstWrite + (GetTickCount() - s.pauseStart);
  s.pauseStart = 0;
  if (InputSource* src = WmHost().source; src && src->Control) {
    DWORD off = 0;
    src->Control(src, 0x80000, &off, sizeof off, nullptr, 0);
  }
  if (WmHost().outModule) WmHost().outModule->Pause(0);
  // Writes are no longer made while paused: the next one empties the prebuffer into the output.
  ClearPrebuffering();
  // Command counts format reports in pausedWrites only while it is nonzero, so resetting it stops
  // that count.
  s.pausedWrites = 0;
  Held<IWMPControls> c;
  if (Controls(c)) c->play();
  if (WmDecoderFns::VideoLayoutAllowed()) WmDecoderFns::LayoutVideo();
  // Cleared only after the output and the control resume, so until then GetOutputTime keeps
  // returning the paused position.
  s.paused = false;
  s.resumeSeek = false;
}

void Stop() {
  WmState& s = *g_state;
  // Cleared before the control is stopped: with routed false and ended true, OnPlayStateChange
  // does not restart the control, and ReportEndOfStream's exchange posts no end for this item.
  s.routed = false;
  s.ended = true;
  if (s.haveControl) {
    Held<IWMPControls> c;
    if (Controls(c)) c->stop();
    CloseAdoptedFile();
  }
  s.paused = false;
  s.resumeSeek = false;
  s.path.clear();
  s.urlStream = false;
  WmDecoderFns::StopVideo();
  // HostVisDeinit runs in both branches; when the output was routed, the output is closed first.
  if (s.routedOutput.load()) {
    CloseRoutedOutput();
    if (WmHost().HostVisDeinit) WmHost().HostVisDeinit();
  } else if (WmHost().HostVisDeinit) {
    WmHost().HostVisDeinit();
  }
  FreePrebuffer();  // and no prebuffering for the next item
  // PlayFile sets -1 while its play call runs and 1 after it; 0 means no item is playing.
  s.playCall = 0;
}

int Play(LPCWSTR path) {
  // Copies the fields the host filled in WmDecoder into the record that WmHost returns, so
  // PlayFile reads the host's source, output and callbacks through it.
  if (&WmHost() != &WmDecoder) CopyHostFields(WmHost(), WmDecoder);
  return WmDecoderFns::PlayFile(path);
}

// Builds "artist - title" from the ID3v1 tag, filling in from the ASF header while empty; with no
// path it uses the current item's length and the stream title or the stored tags; as a last resort
// it uses a ".wma" file's name, so "C:\Music\Song.wma" gives "Song".
void GetFileInfo(InputSource* source, LPCWSTR path, LPWSTR title, int* lengthMs) {
  WmState& s = *g_state;
  std::u16string text, name = path ? path : s.path;
  if (path && source && source->IsSeekable(source)) {
    WCHAR t[ID3_TITLE_CHARS] = {}, a[ID3_TITLE_CHARS] = {};
    // The single-shot flag is set only around this Open and cleared whether or not the open
    // worked.
    source->openFlags = INPUT_OPEN_SINGLE_SHOT;
    if (source->Open(source, path) >= 0) {
      ReadId3v1Tag(source, t, a);
      source->Close(source);
    }
    source->openFlags = 0;
    text = std::u16string(a) + (a[0] && t[0] ? u" - " : u"") + t;
    // The ASF header is read only when the source differs from the one the host plays through.
    if (source != WmHost().source) AddAsfFileInfo(source, path, text, lengthMs);
  } else if (!path) {
    if (lengthMs) *lengthMs = WmDecoderFns::GetLength();
    if (!WmDecoderFns::StreamTitle(text))
      text = s.artist + (!s.artist.empty() && !s.title.empty() ? u" - " : u"") + s.title;
  }
  // Needing more than four characters leaves a name to show once ".wma" is cut off.
  if (text.empty() && name.size() > 4 && EndsWithNoCase(name, u".wma")) {
    const size_t slash = name.find_last_of(u"\\/");
    text = name.substr(slash == std::u16string::npos ? 0 : slash + 1);
    text.resize(text.size() - 4);
  }
  if (title) {
    // The caller's buffer is taken to hold 260 characters; longer text is cut and terminated.
    wcsncpy(title, text.c_str(), 260);
    title[259] = 0;
  }
}

}  // namespace

WmState& WmModuleState() { return *g_state; }
DecModule& WmHost() { return WmaDecoder; }

namespace WmDecoderFns {

// COM is initialised on every Init; the two libraries load once and stay loaded, and the
// redirection is installed only when both loaded and it is not already in force.
int Init() {
  CoInitializeEx(nullptr, 0);
  WmState& s = *g_state;
  {
    std::lock_guard held(s.fileLock);
    s.adopted = false;
    s.adoptedHandle = INVALID_HANDLE_VALUE;
  }
  s.ended = false;
  s.paused = false;
  s.routed = false;
  if (!g_runtime) g_runtime = LoadLibraryW(u"\\WINDOWS\\WMCORE.dll");
  if (!g_controlLibrary) g_controlLibrary = LoadLibraryW(u"\\WINDOWS\\WMPOCX.dll");
  if (g_runtime && g_controlLibrary && !RuntimeRedirected()) InstallRuntimeRedirection(g_runtime, g_controlLibrary);
  WmDecoder.fileExtensions = BuildExtensionList();
  // With a video extension present, Init returns the callback's answer to the video class;
  // otherwise it returns 0.
  if (g_videoExtensions && WmHost().PlayerCallback) {
    GUID video = kVideoClass;
    return WmHost().PlayerCallback(4126, &video, sizeof video, nullptr, 0);
  }
  return 0;
}

void Quit() {
  DestroyWmpHost();
  g_state->haveControl = false;
}

int IsOurFile(LPCWSTR path) {
  return path && (_wcsnicmp(path, u"rtsp://", 7) == 0 || _wcsnicmp(path, u"mms://", 6) == 0) ? 1 : 0;
}

// Each "audio" or "video" value that the player's callback does not mark as taken becomes "*.EXT",
// upper-cased and joined with ";", so wma=audio and wmv=video give "*.WMA;*.WMV".
LPCWSTR BuildExtensionList() {
  if (g_extensionsBuilt) return g_extensions;
  g_videoExtensions = false;
  std::u16string list;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kExtensionsKey, 0, 0, &key) == ERROR_SUCCESS) {
    for (DWORD i = 0;; ++i) {
      // The name buffer has one spare character and the data buffer two spare zero bytes beyond
      // the counts passed in, so both stay terminated.
      WCHAR name[65] = {};
      BYTE data[66] = {};
      DWORD nameChars = 64, dataBytes = 64, type = 0;
      // Any failure, including a name longer than 64 characters, ends the whole enumeration rather
      // than skipping that value.
      if (RegEnumValueW(key, i, name, &nameChars, nullptr, &type, data, &dataBytes) != ERROR_SUCCESS) break;
      const auto* value = reinterpret_cast<const WCHAR*>(data);
      const bool video = _wcsicmp(value, u"video") == 0;
      if (!video && _wcsicmp(value, u"audio") != 0) continue;
      if (video) g_videoExtensions = true;
      DWORD taken = 0;
      // Appended in place: g++ 12 misreads the bounds of a moved temporary's inline buffer.
      std::u16string dotted = u".";
      dotted += name;
      if (WmHost().PlayerCallback)
        WmHost().PlayerCallback(4127, dotted.data(), UINT((dotted.size() + 1) * sizeof(WCHAR)), &taken, sizeof taken);
      // A nonzero `taken` from the callback keeps the extension out of this list.
      if (taken) continue;
      if (!list.empty()) list += u";";
      list += u"*.";
      for (const WCHAR* c = name; *c; ++c) list += towupper(*c);
    }
    RegCloseKey(key);
  }
  if (list.empty()) list = u"*.WM";
  const std::u16string description = u"Windows Media files";
  // The two strings and their two NULs must fit 512 characters; otherwise the list falls back to
  // "*.WM", while g_videoExtensions keeps what the scan found.
  if (list.size() + description.size() + 2 > sizeof g_extensions / sizeof g_extensions[0]) list = u"*.WM";
  std::memcpy(g_extensions, list.c_str(), (list.size() + 1) * sizeof(WCHAR));
  std::memcpy(g_extensions + list.size() + 1, description.c_str(), (description.size() + 1) * sizeof(WCHAR));
  g_extensionsBuilt = true;
  return g_extensions;
}

// The registry value for the extension decides the class; failing that, ".wma" and stream URLs are
// audio and everything else is video. It always returns 1.
int GetContentType(InputSource*, LPCWSTR path, GUID* type, GUID* subtype) {
  if (subtype) *subtype = kSubtype;
  GUID found = kVideoClass;
  const WCHAR* dot = path ? wcsrchr(path, u'.') : nullptr;
  bool known = false;
  HKEY key = nullptr;
  if (dot && RegOpenKeyExW(HKEY_LOCAL_MACHINE, kExtensionsKey, 0, 0, &key) == ERROR_SUCCESS) {
    WCHAR value[33] = {};
    // Passing one character less than the buffer keeps a terminator after the longest value.
    DWORD bytes = sizeof value - sizeof(WCHAR), kind = 0;
    if (RegQueryValueExW(key, dot + 1, nullptr, &kind, reinterpret_cast<BYTE*>(value), &bytes) == ERROR_SUCCESS) {
      if (_wcsicmp(value, u"audio") == 0) found = kAudioClass, known = true;
      if (_wcsicmp(value, u"video") == 0) found = kVideoClass, known = true;
    }
    RegCloseKey(key);
  }
  if (!known) found = (dot && _wcsicmp(dot, u".wma") == 0) || IsOurFile(path) ? kAudioClass : kVideoClass;
  if (type) *type = found;
  return 1;
}

int PlayFile(LPCWSTR path) {
  WmState& s = *g_state;
  DecModule& host = WmHost();
  InputSource* source = host.source;
  if (!path) return -1;
  const bool seekable = source && source->IsSeekable(source);
  // The decoder flags come from the source alone: seekable when it seeks, live when it says so.
  host.flags = (seekable ? DEC_FLAG_SEEKABLE : 0) | (source && (source->flags & INPUT_SOURCE_FLAG_LIVE) ? DEC_FLAG_LIVE : 0);
  s.playState = 1;
  s.paused = false;
  s.lastPosition = s.retryPosition = -1.0;
  s.watchdogTimeout = 2000;
  s.watchdogTick = 0;
  // lastWrite starts at now, and firstWrite at 0, meaning nothing has been written yet.
  s.framesWritten = 0, s.bytesQueued = 0, s.firstWrite = 0, s.lastWrite = GetTickCount();
  s.pausedWrites = 0, s.positionBase = 0;
  s.ended = false, s.endNear = false, s.unsupported = false, s.formatReported = false, s.urlStream = false;
  s.formatKnown = false, s.resumeSeek = false;
  s.title.clear(), s.artist.clear();
  GUID type{};
  GetContentType(source, path, &type, nullptr);
  s.classVideo = IsEqualGUID(type, kVideoClass);
  // The control library is what the device has loaded at start-up; a host that cannot be made
  // fails this item only.
  if (!s.haveControl && g_controlLibrary) s.haveControl = CreateWmpHost(nullptr) == 0;
  if (seekable) {
    source->openFlags = INPUT_OPEN_SINGLE_SHOT;
    const int opened = source->Open(source, path);
    source->openFlags = 0;
    if (opened < 0) return -1;
    WCHAR t[ID3_TITLE_CHARS] = {}, a[ID3_TITLE_CHARS] = {};
    ReadId3v1Tag(source, t, a);
    s.title = t, s.artist = a;
    const DWORD length = source->GetLength(source);
    // Files up to kBigFile keep the 2000 ms watchdog set above.
    if (length > kBigFile) s.watchdogTimeout = length / 16384 + 2000;
    source->Close(source);
  }
  if (!s.haveControl) return -1;
  Held<IWMPSettings> settings;
  if (Settings(settings)) {
    // With autoStart off, the URL handed over below does not start until play() is called further
    // down.
    settings->put_autoStart(VARIANT_FALSE);
    settings->put_enableErrorDialogs(VARIANT_FALSE);
    settings->put_invokeURLs(VARIANT_FALSE);
  }
  SetVolume(kCurrentSetting);
  SetPan(kCurrentSetting);
  s.path = path;
  s.bitrate = s.durationMs = 0;
  if (seekable) TakeAsfInfo(source, path);
  BSTR url = SysAllocString(path);
  if (url) {
    const CSettings* cs = GetSettings();
    s.gapless = cs && cs->gaplessPlayback;
    s.routed = true;
    // A path containing "://" is a stream; the resolved URL replaces it only when a copy of it
    // could be allocated.
    if (wcsstr(path, u"://")) {
      std::u16string resolved;
      if (ResolvesScheme(path) && ResolveStreamUrl(path, resolved)) {
        if (BSTR final = SysAllocString(resolved.c_str())) {
          SysFreeString(url);
          url = final;
        }
      }
      s.urlStream = true;
      // A close asked while the stream connected is carried out once Play is over: nothing more to start.
      if (CloseWaitsForLoop()) {
        s.routed = false;
        SysFreeString(url);
        return -1;
      }
    }
    HandUrlToControl(url);
    SysFreeString(url);
  }
  // VideoLayoutAllowed looks for 1, meaning the play call has returned.
  s.playCall = -1;
  Held<IWMPControls> c;
  if (Controls(c)) c->play();
  s.playCall = 1;
  s.playState = 2;
  // Without the redirection, no format comes from the runtime, so the report of value 2 makes
  // Command use defaults and the item's tags.
  if (!RuntimeRedirected()) PostFormatReport(2);
  return 0;
}

// Reads the current item's duration in seconds and truncates it to ms; any failure gives 0.
int GetLength() {
  Held<IWMPControls> c;
  Held<IWMPMedia> media;
  double seconds = 0;
  if (!Controls(c) || FAILED(c->get_currentItem(media.out())) || !media || FAILED(media->get_duration(&seconds)))
    return 0;
  return int(seconds * 1000);
}

int GetOutputTime() {
  WmState& s = *g_state;
  const DWORD armed = s.watchdogTick;
  // Unsigned subtraction keeps this right across the tick counter's wrap; the check disarms the
  // watchdog and then asks whether playback has ended.
  if (armed && GetTickCount() - armed > s.watchdogTimeout) {
    s.watchdogTick = 0;
    CheckPlaybackEnded();
  }
  OutputModule* out = WmHost().outModule;
  if (s.routedOutput.load() && out) {
    // Queued bytes are turned into ms: at 44100 Hz, 16-bit stereo (frame 4), 176400 queued bytes
    // are 1000 ms, so a positionBase of 5000 with output 2000 and written 2300 gives 5700.
    const DWORD frame = DWORD(s.bitsPerSample / 8) * s.channels;
    if (!s.paused) {
      int position = s.positionBase;
      if (s.firstWrite && frame && s.sampleRate)
        position += out->GetOutputTime() - out->GetWrittenTime() +
                    int(s.bytesQueued / frame * 1000 / s.sampleRate);
      s.lastPosition = position / 1000.0;
      return position;
    }
    if (!s.firstWrite) return s.positionBase;
    // While paused: before any write it returns the seek target; after that, the last computed
    // position, else positionBase after a paused seek, else 0.
    return s.lastPosition >= 0 ? int(s.lastPosition * 1000) : s.resumeSeek ? s.positionBase : 0;
  }
  Held<IWMPControls> c;
  double seconds = 0;
  return Controls(c) && SUCCEEDED(c->get_currentPosition(&seconds)) ? int(seconds * 1000) : 0;
}

void SetOutputTime(int ms) {
  WmState& s = *g_state;
  if (!s.haveControl) return;
  const uint64_t framesBefore = s.framesWritten;
  // Set ahead to the target frame (30000 ms at 44100 Hz gives 1323000) and restored when the seek
  // cannot be made or fails.
  s.framesWritten = uint64_t(ms < 0 ? 0 : ms) * s.sampleRate / 1000;
  Held<IWMPControls> c;
  WMPPlayState state = wmppsUndefined;
  if (!Controls(c) || FAILED(WmControl()->get_playState(&state))) {
    s.framesWritten = framesBefore;
    return;
  }
  if (state == wmppsStopped) state = wmppsUndefined;
  const HRESULT hr = c->put_currentPosition(ms * 0.001);
  if (SUCCEEDED(hr) || state != wmppsUndefined) {
    s.retryPosition = 0;
  } else {
    // A failed seek while the control has no state is remembered once retryPosition is not 0, and
    // OnPlayStateChange replays it when playing starts; after any success, later failures are not
    // remembered.
    s.retryPosition = s.retryPosition != 0 ? ms * 0.001 : 0;
  }
  if (VideoLayoutAllowed()) LayoutVideo();
  if (FAILED(hr)) {
    s.framesWritten = framesBefore;
    return;
  }
  // Lets paused GetOutputTime report the new position before any write.
  if (s.paused) s.resumeSeek = true;
  if (WmHost().outModule) WmHost().outModule->Flush(ms);
  // After a successful seek, the output is flushed, the queued headers go back and the timing
  // restarts from ms.
  ReleaseQueuedHeaders();
  s.ended = false;
  s.firstWrite = 0;
  s.positionBase = ms;
  s.lastWrite = GetTickCount();
  s.bytesQueued = 0;
}

void SetVolume(int v) {
  WmState& s = *g_state;
  if (WmHost().outModule) WmHost().outModule->SetVolume(v);
  if (v == kCurrentSetting) v = PlayerValue(110);
  // Values outside 0..255, including PlayerValue's -1, leave the stored volume as it was.
  if (v >= 0 && v <= 255) s.volume = v;
  if (!s.haveControl) return;
  int volume = 100;
  if (!SystemVolumeRules()) {
    // Maps 0..255 linearly to 0..100 with integer division: 255 gives 100, 128 gives x = -4980 and
    // then 50, and 0 gives 0.
    const int x = (s.volume - 255) * 10000 / 255;
    volume = (x + 10000) * 100 / 10000;
  }
  Held<IWMPSettings> settings;
  if (Settings(settings)) settings->put_volume(volume);
  s.controlVolume = volume;
}

void SetPan(int p) {
  WmState& s = *g_state;
  if (p == kCurrentSetting) p = PlayerValue(134);
  if (WmHost().outModule) WmHost().outModule->SetPan(p);
  if (!s.haveControl) return;
  // Maps pan to balance by 100/128: -128 gives -100 and 64 gives 50.
  const int balance = SystemVolumeRules() ? 0 : p * 100 / 128;
  Held<IWMPSettings> settings;
  if (Settings(settings)) settings->put_balance(balance);
  s.controlBalance = balance;
}

// What the library knows of the item now playing (message 4102): its bits per sample, bit rate,
// channels and sample rate, each where it has one.
void ReadPlayingItemFormat(WmState& s, const DecModule& host) {
  if (!host.PlayerCallback) return;
  IMediaItem* item = nullptr;
  host.PlayerCallback(PLAYER_MSG_GET_PLAYLIST_ITEM, nullptr, 0, &item, sizeof item);
  if (!item) return;
  LONG v = 0;
  // Out-of-range or missing tags leave the defaults that Command set before this call.
  if (SUCCEEDED(item->GetInt(TAG_BITS_PER_SAMPLE, &v)) && v > 0 && v <= 32) s.bitsPerSample = WORD(v);
  if (SUCCEEDED(item->GetInt(TAG_BIT_RATE, &v)) && v > 0) s.bitrate = DWORD(v);
  if (SUCCEEDED(item->GetInt(TAG_CHANNELS, &v)) && v > 0 && v <= 8) s.channels = WORD(v);
  if (SUCCEEDED(item->GetInt(TAG_SAMPLE_RATE, &v)) && v > 0) s.sampleRate = DWORD(v);
  item->Release();
}

int Command(UINT id, void*, UINT arg, void* data, UINT size) {
  WmState& s = *g_state;
  DecModule& host = WmHost();
  if (id == kWmFormatReportCommand) {
    // The report's block belongs to whoever posted it (the main window frees it).
    DWORD value = 0;
    if (data && size >= sizeof value) std::memcpy(&value, data, sizeof value);
    if (value == 1) {
      // Counts only once pausedWrites is nonzero; starting from 1, the fourth report takes it to 5
      // and pauses the control, as does each later one.
      if (s.pausedWrites && ++s.pausedWrites > 4) {
        Held<IWMPControls> c;
        if (Controls(c)) c->pause();
      }
    } else if (value == 2 && s.haveControl) {
      if (!s.formatKnown) {
        // Defaults for an item whose format never came from the runtime; for 16-bit stereo the
        // block align becomes 16 * 2 / 8 = 4.
        s.sampleRate = 8000, s.channels = 1, s.bitsPerSample = 8;
        ReadPlayingItemFormat(s, host);
        s.blockAlign = WORD(s.bitsPerSample * s.channels / 8);
      }
      if (!s.formatReported) {
        s.formatReported = true;
        // A bit rate from the tags wins; otherwise avgBytesPerSec * 8 is used, so 16000 bytes/s
        // reports 128 kbit/s. PlayFile clears formatReported, so this runs once per item.
        const int bitrate = int((s.bitrate ? s.bitrate : s.avgBytesPerSec * 8) / 1000);
        if (host.HostStatusUpdate) host.HostStatusUpdate(bitrate, int(s.sampleRate / 1000), s.channels);
        if (host.HostVisInit) host.HostVisInit(3000, int(s.sampleRate));
        if (host.HostVisSetInfo) host.HostVisSetInfo(int(s.sampleRate), s.channels);
        WCHAR line[96];
        wsprintfW(line, u"WmDecoder: %u Hz, %u channels, %d kbit/s\r\n", unsigned(s.sampleRate), unsigned(s.channels), bitrate);
        OutputDebugStringW(line);
      }
    }
    // The format report always answers -1; every other id goes to VideoCommand.
    return -1;
  }
  bool handled = false;
  const int answer = VideoCommand(id, arg, data, size, &handled);
  return handled ? answer : -1;
}

void OnOpenStateChange(long state) {
  WmState& s = *g_state;
  // Only the media-open state matters: video is started if the item has any, then stream handling
  // runs.
  if (state != wmposMediaOpen) return;
  StartVideoIfAny();
  if (s.urlStream) OnStreamOpened();
}

void OnPlayStateChange(long state) {
  WmState& s = *g_state;
  TrackStreamBuffering(state);
  if (state == wmppsStopped) {
    const int length = GetLength();
    // A stop counts as the end when the end was near or the frames written reach the length less 3
    // s: a 200000 ms item at 44100 Hz needs 8687700 frames.
    if (s.endNear ||
        (length > 3000 && s.framesWritten >= uint64_t(length - 3000) * s.sampleRate / 1000)) {
      ReportEndOfStream();
    } else {
      const DWORD now = GetTickCount();
      // A tick of 0 means disarmed, so a tick count of 0 is stored as 1.
      s.watchdogTick = now ? now : 1;
    }
    return;
  }
  if (!s.unsupported) s.watchdogTick = 0;
  if (state == wmppsPaused) {
    // A pause the module did not ask for, on an item still routed and not ended, is undone by
    // playing again.
    if (!s.paused && s.routed && !s.ended) {
      Held<IWMPControls> c;
      if (Controls(c)) c->play();
    } else {
      s.pausedWrites = 0;
    }
  } else if (state == wmppsPlaying && s.retryPosition > 0.0) {
    SetOutputTime(int(s.retryPosition * 1000));
  }
}

void CheckPlaybackEnded() {
  WmState& s = *g_state;
  WMPPlayState state = wmppsUndefined;
  IWMPPlayer* player = WmControl();
  if (player && SUCCEEDED(player->get_playState(&state))) {
    // Stopped counts as undefined; either one, or media ended, is reported as the end. An
    // unsupported item ends even when the state cannot be read.
    if (state == wmppsStopped) state = wmppsUndefined;
    if (state == wmppsUndefined || state == wmppsMediaEnded) return ReportEndOfStream();
  }
  if (s.unsupported) ReportEndOfStream();
}

void ReportEndOfStream() {
  WmState& s = *g_state;
  // The exchange lets at most one end be posted until PlayFile or a successful seek clears ended.
  if (s.ended.exchange(true)) return;
  if (OutputModule* out = WmHost().outModule; out && s.routedOutput.load()) {
    // The end waits for a routed output to stop playing, up to kDrainLimitMs, so the player's
    // window hears of it only after the sound has drained.
    for (DWORD waited = 0; waited < kDrainLimitMs; waited += kDrainStepMs) {
      out->CanWrite();
      if (!out->IsPlaying()) break;
      Sleep(kDrainStepMs);
    }
  }
  PostMessageW(WmHost().hwndParent, WM_ZB_STREAM_END, 0, 0);
}

}  // namespace WmDecoderFns

// clang-format off
DecModule WmDecoder = {
    DEC_MODULE_VERSION, u"Kestrane WM Decoder", nullptr, nullptr, u"*.WM", DEC_FLAG_SEEKABLE,
    Config, About, Init, Quit, WmDecoderFns::IsOurFile, GetFileInfo, Play, Pause, UnPause, IsPaused, Stop,
    WmDecoderFns::GetLength, WmDecoderFns::GetOutputTime, WmDecoderFns::SetOutputTime, WmDecoderFns::SetVolume,
    WmDecoderFns::SetPan, nullptr, WmDecoderFns::Command, ReadStreamInfo, Slot19, WmDecoderFns::GetContentType,
    GetMimeType, {}, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr};
// clang-format on
