// CHttpStream's life: construction with its ring, opening and closing the worker, the connection
// manager, the state and status texts the player shows, and the title tags of the stream's item.
#include "http_stream.h"

#include <connmgr.h>
#include <zbproc.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "core/common/sharing_thread.h"
#include "core/common/thread_end.h"
#include "core/interface/player_messages.h"
#include "core/settings/settings.h"
#include "http_text.h"
#include "mediaitem.h"
#include "medialibrary.h"
#include "tagids.h"

namespace {

// Both wide buffers in FillStreamTags hold this many characters plus the terminator that Widen
// writes at the last slot.
constexpr int kLargestText = 259;
// The bound Close gives EndThreadWithin before it reports the worker as stuck.
constexpr DWORD kStopWaitMs = 2000;
// How long ConnMgrEstablishConnectionSync may block the worker while it waits for a connection.
constexpr DWORD kConnectionWaitMs = 25000;

// As a function-local static, the lock is constructed on first use, so SetHttpProxy and
// GetHttpProxy can rely on it from any thread without depending on static initialisation order.
CCriticalSection& ProxyLock() {
  static CCriticalSection lock;
  return lock;
}
char g_proxy[260] = {};

// Narrow text of the wire into wide: UTF-8 when it is, else the ANSI page.
void Widen(const char* text, LPWSTR out, int chars) {
  // Starting empty means a call that writes nothing still leaves a valid string.
  out[0] = 0;
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, out, chars);
  if (n <= 0) n = MultiByteToWideChar(CP_ACP, 0, text, -1, out, chars);
  // Both conversions return 0 when the text does not fit. The terminator at the last slot bounds
  // any partial output, and the next line then empties it, so text too long for `out` comes back
  // empty.
  out[chars - 1] = 0;
  if (n <= 0) out[0] = 0;
}

// The connection manager's calls, found in cellcore.dll each time; E_FAIL without it.
template <class Fn>
Fn ConnMgrCall(const char16_t* name) {
  // The static is per Fn instantiation, so each function type loads the library once and keeps it
  // loaded. The address lookup runs on every call, and without the library every call yields null.
  static HMODULE cellcore = LoadLibraryW(u"cellcore.dll");
  return cellcore ? ProcAs<Fn>(GetProcAddressW(cellcore, name)) : nullptr;
}

}  // namespace

void SetHttpProxy(LPCWSTR proxy) {
  CSectionLock hold(ProxyLock());
  // Clearing first means a null proxy, or a conversion that fails, leaves no proxy set.
  g_proxy[0] = 0;
  if (proxy) WideCharToMultiByte(CP_ACP, 0, proxy, -1, g_proxy, sizeof g_proxy, nullptr, nullptr);
  // WideCharToMultiByte may stop at the buffer's end without a terminator, so one is forced here.
  g_proxy[sizeof g_proxy - 1] = 0;
}

void GetHttpProxy(char* out, int size) {
  // This takes the same lock as SetHttpProxy, so a copy is never taken of half-written text.
  CSectionLock hold(ProxyLock());
  CopyTextBounded(out, g_proxy, size);
}

CHttpStream::CHttpStream(InputSource* host) : host_(host) {
  NewSocket();
  // The event is manual-reset and starts unsignalled. Open resets it for each request phase, and
  // WaitForData waits on it.
  dataEvent_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  CSettings* settings = GetSettings();
  int size = 65536;
  if (settings) {
    // The settings give seconds, and the stream keeps milliseconds.
    receiveTimeout_ = static_cast<int>(settings->httpReceiveTimeout) * 1000;
    connectTimeout_ = static_cast<int>(settings->httpConnectTimeout) * 1000;
    size = static_cast<int>(settings->httpBufferSize);
  }
  // A size under 1024, including zero or a negative setting, falls back to 64 KiB.
  if (size < 1024) size = 65536;
  // Failed allocations retry 1024 bytes smaller each time, with 64 spare bytes past ringSize_. For
  // example, a 3000 request that fails retries at 1976, which is at or below kHttpFallbackRing, so
  // the loop stops. A size already at or below 2048 skips the loop entirely.
  for (; size > kHttpFallbackRing; size -= 1024) {
    ring_ = new (std::nothrow) char[static_cast<size_t>(size) + 64];
    if (ring_) break;
  }
  if (!ring_) {
    ring_ = fallbackRing_;
    size = kHttpFallbackRing;
  }
  ringSize_ = size;
  // Starting the tick here holds back the first buffering update made within a second of
  // construction.
  lastStatusTick_ = GetTickCount();
}

CHttpStream::~CHttpStream() {
  // Leave runs first, so the status text is cleared and the library item released while host_ is
  // still known.
  Leave();
  // The last of a worker left stuck: it ended, and this runs on it.
  if (thread_) CloseHandle(thread_);
  if (socket_ != INVALID_SOCKET) closesocket(socket_);
  if (dataEvent_) CloseHandle(dataEvent_);
  // Only a heap ring is freed; fallbackRing_ is part of the object.
  if (ring_ != fallbackRing_) delete[] ring_;
  delete[] postBody_;
}

void CHttpStream::NewSocket() {
  if (socket_ != INVALID_SOCKET) closesocket(socket_);
  socket_ = socket(AF_INET, SOCK_STREAM, 0);
}

void CHttpStream::SetError(const char* text) {
  CSectionLock hold(lock_);
  CopyTextBounded(error_, text ? text : "", sizeof error_);
}

int CHttpStream::Open(LPCWSTR url) {
  // Only the first URL is kept in wide form, and it names the library item. url_ below is replaced
  // on each Open that passes a URL.
  if (!wideUrl_[0] && url) CopyStringBounded(wideUrl_, kHttpUrlBytes, url);
  // The library item is opened once, and only when the host says this source is the current one.
  if (host_ && host_->hostCallback && !libraryItem_) {
    DWORD current = 0;
    host_->hostCallback(PLAYER_MSG_IS_CURRENT_SOURCE, host_, sizeof(InputSource), &current, sizeof current);
    IMediaLibrary* library = nullptr;
    if (current == 1 &&
        host_->hostCallback(PLAYER_MSG_GET_MEDIA_LIBRARY, nullptr, 0, &library, sizeof library) >= 0 && library) {
      // Leaving the item null on failure lets a later Open try again.
      if (FAILED(library->OpenItem(wideUrl_, 1, 3, &libraryItem_))) libraryItem_ = nullptr;
      library->Release();
    }
  }
  if (url) {
    url_[0] = 0;
    // The narrow URL sent on the wire is UTF-8, and the terminator on the next line keeps it
    // terminated.
    WideCharToMultiByte(CP_UTF8, 0, url, -1, url_, kHttpUrlBytes, nullptr, nullptr);
    url_[kHttpUrlBytes - 1] = 0;
  }
  // Tag reading of a URL: the object is prepared, nothing is connected.
  if (host_ && (host_->openFlags & INPUT_OPEN_SINGLE_SHOT)) return 1;
  // A worker that could not be ended still reads this object: no second one beside it.
  if (thread_) {
    SetError("the stream's last worker could not be ended");
    SetState(HTTPSTREAM_FAILED);
    // Setting the event wakes anyone in WaitForData, so they see FAILED instead of waiting out
    // their bound.
    SetEvent(dataEvent_);
    return 1;
  }
  SetError(nullptr);
  // Resetting makes WaitForData wait for this request phase rather than a finished one.
  ResetEvent(dataEvent_);
  stop_ = 0;
  faulted_ = 0;
  SetState(HTTPSTREAM_CONNECTING);
  // A stream no one shares (a head read on its own) has no worker.
  const std::shared_ptr<CHttpStream> shared = weak_from_this().lock();
  // weak_from_this yields null when no shared_ptr owns the object, so no worker starts. The worker
  // holds its own share, which keeps the stream alive until it ends.
  thread_ = shared ? CreateSharingThread<CHttpStream>(shared, [](CHttpStream& stream) { stream.RunWorker(); }) : nullptr;
  if (!thread_) {
    SetError("the stream's thread could not be started");
    SetState(HTTPSTREAM_FAILED);
    SetEvent(dataEvent_);
  }
  // Open returns 1 in every case; callers learn of failure through the state and LastError.
  return 1;
}

BOOL CHttpStream::Close() {
  if (thread_) {
    stop_ = 1;
    // A worker that does not end by itself is ended, with a bound (thread_end.h). It reads this
    // object to its last step: one stuck beyond reach keeps its handle here, and its share of
    // the object.
    if (!EndThreadWithin(thread_, kStopWaitMs, u"CHttpStream")) return FALSE;
    CloseHandle(thread_);
    thread_ = nullptr;
  }
  // Emptying the ring and the keep-mark drops all buffered data.
  keepMark_ = readIndex_ = writeIndex_ = 0;
  // A fresh socket means the next Open starts unconnected.
  if (socket_ != INVALID_SOCKET) NewSocket();
  return ResetEvent(dataEvent_);
}

void CHttpStream::Leave() {
  IMediaItem* item = nullptr;
  {
    CSectionLock hold(lock_);
    // Taking the item out under the lock stops UpdateStatusText and OnTitleChanged from reaching
    // it. The host is then called and the item released outside the lock.
    std::swap(item, libraryItem_);  // the status text is shown only while there is an item
  }
  if (item) {
    // A null text clears any status text already shown.
    if (host_ && host_->hostCallback) host_->hostCallback(PLAYER_MSG_SHOW_STREAM_STATUS, nullptr, 0, nullptr, 0);
    item->Release();
  }
  // A worker still there stops, and one left stuck touches none of this once it comes back: it
  // reads them under the same lock (TellOwner).
  CSectionLock hold(lock_);
  stop_ = 1;
  host_ = nullptr;
  notifyWindow_ = nullptr;
  // INVALID_HANDLE_VALUE is the value TellOwner skips.
  stateEvent_ = receiveEvent_ = INVALID_HANDLE_VALUE;
}

// `event` picks the field, and it is read under the lock, so a Leave in between cannot hand out a
// cleared handle.
void CHttpStream::TellOwner(UINT message, WPARAM value, HANDLE CHttpStream::*event) {
  CSectionLock hold(lock_);
  // IsWindow skips a window that has been destroyed. lParam carries host_.
  if (notifyWindow_ && IsWindow(notifyWindow_))
    PostMessageW(notifyWindow_, message, value, reinterpret_cast<LPARAM>(host_));
  const HANDLE set = this->*event;
  if (set && set != INVALID_HANDLE_VALUE) SetEvent(set);
}

// This is true only when the event is signalled within `ms`; a timeout or a failed wait gives
// false.
BOOL CHttpStream::WaitForData(DWORD ms) { return WaitForSingleObject(dataEvent_, ms) == WAIT_OBJECT_0; }

// With the default 15000 ms connect and 5000 ms receive timeouts, one is 25000 and the bound is
// 75000 ms. Non-positive timeouts count as 5000 each.
DWORD CHttpStream::RequestPhaseBound() const {
  // Every redirect may take a connect and a head; the bound covers a few of them.
  const DWORD one = static_cast<DWORD>((connectTimeout_ > 0 ? connectTimeout_ : 5000) +
                                       2 * (receiveTimeout_ > 0 ? receiveTimeout_ : 5000));
  return one * 3;
}

int CHttpStream::ConnectNetwork(DWORD priority) {
  connection_ = nullptr;
  using MapFn = HRESULT (*)(LPCWSTR, GUID*, DWORD*);
  using EstablishFn = HRESULT (*)(CONNMGR_CONNECTIONINFO*, HANDLE*, DWORD, DWORD*);
  using ProviderFn = HRESULT (*)(HANDLE, const GUID*, DWORD*, DWORD, DWORD, PBYTE, ULONG);
  using ReleaseFn = HRESULT (*)(HANDLE, LONG);
  const char* host = url_;
  if (const char* scheme = std::strstr(host, "://")) host = scheme + 3;
  const char* slash = std::strchr(host, '/');
  const char* at = std::strchr(host, '@');
  if (at && (!slash || at < slash)) host = at + 1;
  static WCHAR mapped[kHttpUrlBytes];
  Widen(host, mapped, kHttpUrlBytes);
  auto map = ConnMgrCall<MapFn>(u"ConnMgrMapURL");
  GUID destination = {};
  DWORD index = 0;
  // With no map function or a failed mapping, this returns 0 and connection_ stays null, so
  // ReleaseNetwork does nothing.
  if (!map || FAILED(map(mapped, &destination, &index))) return 0;
  CONNMGR_CONNECTIONINFO info = {};
  info.cbSize = sizeof info;
  info.dwParams = CONNMGR_PARAM_GUIDDESTNET;
  info.dwFlags = CONNMGR_FLAG_PROXY_HTTP;
  info.dwPriority = priority;
  info.guidDestNet = destination;
  auto establish = ConnMgrCall<EstablishFn>(u"ConnMgrEstablishConnectionSync");
  HANDLE handle = nullptr;
  DWORD status = 0;
  if (!establish || FAILED(establish(&info, &handle, kConnectionWaitMs, &status))) return 0;
  // A handle that did not reach the connected state is released at once; only a connected handle
  // is kept.
  if (status != CONNMGR_STATUS_CONNECTED) {
    if (auto release = ConnMgrCall<ReleaseFn>(u"ConnMgrReleaseConnection")) release(handle, 1);
    return 0;
  }
  connection_ = handle;
  PROXY_CONFIG config = {};
  auto provider = ConnMgrCall<ProviderFn>(u"ConnMgrProviderMessage");
  const HRESULT asked = provider ? provider(handle, &IID_ConnPrv_IPv4Proxy, nullptr, 0, 0,
                                           reinterpret_cast<PBYTE>(&config), sizeof config)
                                 : E_FAIL;
  // On E_NOINTERFACE the config stays zeroed, so the proxy is cleared. Any other failure leaves
  // the proxy as it was.
  if (asked == S_OK || asked == E_NOINTERFACE) SetHttpProxy(config.szProxyServer);
  return 1;
}

int CHttpStream::ReleaseNetwork() {
  if (connection_) {
    using ReleaseFn = HRESULT (*)(HANDLE, LONG);
    if (auto release = ConnMgrCall<ReleaseFn>(u"ConnMgrReleaseConnection")) release(connection_, 1);
  }
  connection_ = nullptr;
  return 1;
}

int CHttpStream::Buffered() const {
  // The indices wrap, so a negative difference adds the ring size. For example, with a 65536 ring,
  // write 100 and read 65000 give 636.
  const int n = writeIndex_ - readIndex_;
  return n < 0 ? n + ringSize_ : n;
}

int CHttpStream::KeptBehind() const {
  const int n = readIndex_ - keepMark_;
  return n < 0 ? n + ringSize_ : n;
}

void CHttpStream::MoveKeepMark() {
  // While fewer bytes than kHttpKeepBehind sit behind the reader, the mark stays put.
  if (KeptBehind() < kHttpKeepBehind) return;
  // The mark trails the reader by kHttpKeepBehind. For example, read 500 in a 65536 ring gives a
  // mark of 65012.
  const int mark = readIndex_ - kHttpKeepBehind;
  keepMark_ = mark < 0 ? mark + ringSize_ : mark;
}

void CHttpStream::SetState(int state) {
  // state_ is stored before the owner is told, so a handler that reads it sees the new state.
  state_ = state;
  TellOwner(WM_HTTPSTREAM_STATE, static_cast<WPARAM>(state), &CHttpStream::stateEvent_);
  UpdateStatusText();
}

void CHttpStream::SetBufferingPercent(int missing) {
  if (missing == bufferingMissing_) return;
  bufferingMissing_ = missing;
  const DWORD now = GetTickCount();
  // The text is redrawn at most about once a second. The exception is a drop to 0 after a nonzero
  // shown value, which is drawn at once so the buffering text clears. The unsigned subtraction
  // survives tick wrap-around.
  if (now - lastStatusTick_ < 1001 && !(missing == 0 && lastShownPercent_ != 0)) return;
  lastShownPercent_ = missing;
  lastStatusTick_ = now;
  UpdateStatusText();
}

void CHttpStream::UpdateStatusText() {
  CSectionLock hold(lock_);
  if (!libraryItem_ || !host_ || !host_->hostCallback) return;
  WCHAR text[64] = {};
  const int missing = bufferingMissing_;
  switch (state_) {
    case HTTPSTREAM_CONNECTING:
      // Each call advances the spinner one character.
      wsprintfW(text, u"Connecting...%c", u"|/-\\"[spinner_++ % 4]);
      break;
    case HTTPSTREAM_FAILED:
      // The choice between the two texts rests on whether the response head contains "Server
      // Full".
      lstrcpyW(text, std::strstr(head_, "Server Full") ? u"Server Full" : u"Connection Failed");
      break;
    case HTTPSTREAM_STREAMING:
      if (missing >= 100) lstrcpyW(text, u"Buffering...");
      else if (missing >= 1) wsprintfW(text, u"Buffering %d%%", 100 - missing);
      break;
    default:
      break;
  }
  const UINT bytes = static_cast<UINT>((lstrlenW(text) + 1) * sizeof(WCHAR));
  // Empty text, as in other states or at 0 missing, is passed as null, which clears the status.
  host_->hostCallback(PLAYER_MSG_SHOW_STREAM_STATUS, text[0] ? text : nullptr, text[0] ? bytes : 0, nullptr, 0);
}

void CHttpStream::StoreTitle(const char* title) {
  {
    CSectionLock hold(lock_);
    CopyTextBounded(title_, title, sizeof title_);
    // The listener runs on the calling thread under the lock. OnTitleChanged is called after the
    // lock is dropped.
    if (titleListener_) titleListener_(title_);
  }
  OnTitleChanged();
}

void CHttpStream::OnTitleChanged() {
  CSectionLock hold(lock_);
  if (libraryItem_) FillStreamTags(libraryItem_);
  OutputDebugStringW(u"FMC EVENT\n");
}

void CHttpStream::FillStreamTags(IMediaItem* item) {
  if (!item) return;
  CSectionLock hold(lock_);
  WCHAR station[kLargestText + 1], title[kLargestText + 1];
  Widen(station_, station, kLargestText + 1);
  Widen(title_, title, kLargestText + 1);
  if (station[0]) item->SetString(TAG_STATION_ID, station);
  // The subtitle is set only when it differs from the station.
  if (title[0] && lstrcmpW(title, station) != 0) item->SetString(TAG_SUBTITLE, title);
  if (!station[0] && !title[0]) return;
  IMediaItem* direct = nullptr;
  BSTR formatted = nullptr;
  CSettings* settings = GetSettings();
  LONG missing = 0;
  bool set = false;
  if (settings && SUCCEEDED(item->QueryInterface(IID_IMediaItemDirect, reinterpret_cast<void**>(&direct))) && direct) {
    // The display title comes from the settings' format applied through the item's direct
    // interface. The returned BSTR is freed even when empty.
    if (SUCCEEDED(direct->FormatTitle(1, 1024, settings->streamTitleFormat, &formatted, &missing)) && formatted &&
        formatted[0]) {
      item->SetString(TAG_DISPLAY_TITLE, formatted);
      set = true;
    }
    if (formatted) SysFreeString(formatted);
    direct->Release();
  }
  // The raw title is the fallback when formatting failed or gave empty text. A station with no
  // title leaves the display title as it was.
  if (!set && title[0]) item->SetString(TAG_DISPLAY_TITLE, title);
}
