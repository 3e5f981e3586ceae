// The network input source's record and its slots other than reading (see net_input_source.h):
// the stream object's life per copy, its titles and tags, and the control codes through which
// the core and plug-ins reach its options and state.
#include "net_input_source.h"

#include <cstring>
#include <memory>
#include <new>

#include "http_stream.h"
#include "http_text.h"
#include "mediaitem.h"
#include "tagids.h"

namespace {

constexpr DWORD kTagStreamUrl = 0x10065;
constexpr int kLargestText = 259;
constexpr UINT kWord = sizeof(DWORD);

// Fills the record's slots that need no work and report success.
int NoOp(InputSource*) { return 0; }

// The source's state is its share of the stream; the worker holds the other.
using SharedStream = std::shared_ptr<CHttpStream>;

// On allocation failure state stays null, so NetStreamOf gives null and the slots that look the
// stream up take their failure path.
void Init(InputSource* source) {
  auto* stream = new (std::nothrow) CHttpStream(source);
  source->state = stream ? new SharedStream(stream) : nullptr;
}

// A stream whose worker could not be ended is left to it: the worker reads it to its last step,
// and the last of the two to let go frees it.
void Deinit(InputSource* source) {
  // Deleting the holder drops only this source's share; the object itself goes when the worker's
  // share is gone too.
  auto* shared = static_cast<SharedStream*>(source->state);
  if (shared && *shared) (*shared)->Leave();
  delete shared;
  source->state = nullptr;
}

int Open(InputSource* source, LPCWSTR url) {
  CHttpStream* stream = NetStreamOf(source);
  if (!stream || !url) return -1;
  source->flags = 3;
  stream->Open(url);
  return 0;
}

void Close(InputSource* source) {
  CHttpStream* stream = NetStreamOf(source);
  if (!stream) return;
  if (stream->thread_) stream->Close();
  stream->ReleaseNetwork();
  // Deinit then Init swap in a new stream object, so the next Open starts from blank fields rather
  // than those of the last stream.
  Deinit(source);
  Init(source);
}

DWORD GetLength(InputSource* source) {
  CHttpStream* stream = NetStreamOf(source);
  // A length of zero or less is reported as the all-ones DWORD.
  return stream && stream->contentLength_ > 0 ? static_cast<DWORD>(stream->contentLength_) : 0xFFFFFFFFu;
}

int Tell(InputSource* source) {
  CHttpStream* stream = NetStreamOf(source);
  return stream ? stream->readPosition_ : 0;
}

int IsSeekable(InputSource* source) {
  CHttpStream* stream = NetStreamOf(source);
  return stream && stream->CanSeek() ? 1 : 0;
}

// Strict UTF-8 first, the ANSI code page for text that is not valid UTF-8; the last character is
// forced to zero so the buffer stays terminated even when the text fills it.
void Widen(const char* text, LPWSTR out, int chars) {
  out[0] = 0;
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, out, chars) <= 0)
    MultiByteToWideChar(CP_ACP, 0, text, -1, out, chars);
  out[chars - 1] = 0;
}

// buffer is taken to hold kLargestText + 1 characters. The path, or else the stream's URL, stands
// until a title has come; then title "Song" with station "Radio" gives "Song (Radio)", and a
// station equal to the title, ignoring case, is left out. Returns a pointer to the terminator.
WCHAR* GetTitle(InputSource* source, LPCWSTR path, LPWSTR buffer) {
  CHttpStream* stream = NetStreamOf(source);
  if (!stream || !buffer) return buffer;
  CSectionLock hold(stream->lock_);
  if (path) CopyStringBounded(buffer, kLargestText + 1, path);
  else CopyStringBounded(buffer, kLargestText + 1, stream->wideUrl_);
  if (stream->title_[0]) {
    WCHAR title[kLargestText + 1], station[kLargestText + 1];
    Widen(stream->title_, title, kLargestText + 1);
    Widen(stream->station_, station, kLargestText + 1);
    lstrcpyW(buffer, title);
    if (station[0] && lstrcmpiW(station, title) != 0) {
      lstrcatW(buffer, u" (");
      lstrcatW(buffer, station);
      lstrcatW(buffer, u")");
    }
  }
  return buffer + lstrlenW(buffer);
}

int GetStationName(InputSource* source, LPCWSTR, LPWSTR buffer) {
  CHttpStream* stream = NetStreamOf(source);
  if (!stream || !buffer) return 0;
  CSectionLock hold(stream->lock_);
  if (!stream->station_[0]) return 0;
  Widen(stream->station_, buffer, kLargestText + 1);
  // The length in characters; 0 while no station name has come.
  return lstrlenW(buffer);
}

HRESULT ReadInfo(InputSource* source, LPCWSTR url, IMediaItem* item) {
  if (!source || !url || !item) return E_FAIL;
  item->SetString(kTagStreamUrl, url);
  LONG length = 0;
  // A length already on the item is kept; -1 only fills a missing one.
  if (FAILED(item->GetInt(TAG_LENGTH, &length))) item->SetInt(TAG_LENGTH, -1);
  CHttpStream* stream = NetStreamOf(source);
  if (!stream) return E_FAIL;
  // A URL set by an earlier open is kept rather than replaced.
  if (!stream->wideUrl_[0]) CopyStringBounded(stream->wideUrl_, kHttpUrlBytes, url);
  if (!stream->libraryItem_) {
    // Finds the library item as an open does, without connecting anything.
    const DWORD flags = source->openFlags;
    // The single-shot flag holds only for this Open; the caller's flags are restored right after.
    source->openFlags |= INPUT_OPEN_SINGLE_SHOT;
    stream->Open(nullptr);
    source->openFlags = flags;
  }
  stream->FillStreamTags(item);
  return S_OK;
}

// changed is set when the item lacks the display title or the stream URL tag; the path and find
// data are not looked at.
HRESULT CheckItem(InputSource* source, LPCWSTR path, int, const WIN32_FIND_DATAW*, IMediaItem* item, BOOL* changed) {
  if (!source || !path || !item || !changed) return E_FAIL;
  *changed = FALSE;
  BSTR text = nullptr;
  for (DWORD tag : {static_cast<DWORD>(TAG_DISPLAY_TITLE), kTagStreamUrl}) {
    if (FAILED(item->GetString(tag, &text))) *changed = TRUE;
    if (text) SysFreeString(text);
    text = nullptr;
  }
  return S_OK;
}

void StartUp() {
  WSADATA data;
  // Winsock version 1.1 is asked for; the result is not checked.
  WSAStartup(MAKEWORD(1, 1), &data);
  SetHttpProxy(nullptr);
}

void CleanUp() { WSACleanup(); }

// A copy of wide text of the wire cut to an out buffer of `size` bytes.
void WidenInto(const char* text, void* out, UINT size) {
  // size is in bytes; a buffer smaller than one WCHAR is left as it is.
  const int chars = static_cast<int>(size / sizeof(WCHAR));
  if (chars < 1) return;
  Widen(text, static_cast<LPWSTR>(out), chars);
}

int Control(InputSource* source, UINT id, void* in, UINT inSize, void* out, UINT outSize) {
  CHttpStream* stream = NetStreamOf(source);
  if (!stream) return -1;
  // A value in or out is used only when its size is exactly a DWORD; any other size is ignored and
  // the call still returns 0.
  const bool wordIn = in && inSize == kWord, wordOut = out && outSize == kWord;
  const DWORD value = wordIn ? *static_cast<DWORD*>(in) : 0;
  auto put = [&](DWORD v) { *static_cast<DWORD*>(out) = v; };
  switch (id) {
    case 0x100: if (wordIn) stream->receiveTimeout_ = static_cast<int>(value); return 0;
    case 0x200: if (wordOut) put(static_cast<DWORD>(stream->receiveTimeout_)); return 0;
    case 0x400: if (wordIn) stream->connectTimeout_ = static_cast<int>(value); return 0;
    case 0x800: if (wordOut) put(static_cast<DWORD>(stream->connectTimeout_)); return 0;
    case 0x1000: if (wordOut) put(static_cast<DWORD>(stream->state_.load())); return 0;
    case 0x2000: if (wordOut) put(static_cast<DWORD>(stream->Buffered())); return 0;
    case 0x4000: if (wordIn) stream->notifyWindow_ = reinterpret_cast<HWND>(static_cast<UINT_PTR>(value)); return 0;
    case 0x8000:
      if (in && inSize == sizeof(HANDLE)) stream->stateEvent_ = *static_cast<HANDLE*>(in);
      return 0;
    case 0x10000:
      if (in && inSize == sizeof(HANDLE)) stream->receiveEvent_ = *static_cast<HANDLE*>(in);
      return 0;
    case 0x20000: if (wordOut) put(static_cast<DWORD>(stream->noCache_)); return 0;
    case 0x40000: {
      if (!out || !outSize) return 0;
      char narrow[kHttpUrlBytes];
      // Used only when url_ is empty; once RequestPhase has run, url_ holds the URL after any
      // redirects.
      WideCharToMultiByte(CP_UTF8, 0, stream->wideUrl_, -1, narrow, sizeof narrow, nullptr, nullptr);
      narrow[sizeof narrow - 1] = 0;
      WidenInto(stream->url_[0] ? stream->url_ : narrow, out, outSize);
      return 0;
    }
    case 0x80000:
      if (!wordIn) return 0;
      // Leaving a pause records the read position; ReadStream takes it with exchange(0) once the
      // stream has ended and calls Reconnect.
      if (stream->paused_ && !value) stream->reconnectRequest_ = stream->readPosition_;
      stream->paused_ = value ? 1 : 0;
      return 0;
    case 0x100000: {
      if (!wordOut) return 0;
      // Without a DWORD in, the wait has no time limit; the out word is 1 when WaitForData reports
      // true.
      put(stream->WaitForData(wordIn ? value : INFINITE) ? 1 : 0);
      return 0;
    }
    case 0x200000:
      // Returns 1 only when room for a whole FILETIME is given and expiryValid_ is set.
      if (!out || outSize != sizeof(FILETIME) || !stream->expiryValid_) return 0;
      std::memcpy(out, &stream->expiry_, sizeof(FILETIME));
      return 1;
    case 0x400000: {
      // Any earlier body is dropped first, so a call with no input clears the body and returns 0.
      delete[] stream->postBody_;
      stream->postBody_ = nullptr;
      stream->postLength_ = 0;
      if (!in || !inSize) return 0;
      // One byte more than the body for a terminator; postLength_ counts only the body.
      stream->postBody_ = new (std::nothrow) char[inSize + 1];
      if (!stream->postBody_) return 0;
      std::memcpy(stream->postBody_, in, inSize);
      stream->postBody_[inSize] = 0;
      stream->postLength_ = static_cast<int>(inSize);
      return 1;
    }
    case 0x800000: if (out && outSize) WidenInto(stream->contentType_, out, outSize); return 0;
    case 0x1000000: if (wordIn) stream->keepPostOnRedirect_ = static_cast<int>(value); return 0;
    case 0x2000000:
      if (in && inSize) {
        // Clipped to leave room for the terminator, then cut at the first CR or LF so the value
        // stays on one header line.
        const UINT n = inSize < sizeof stream->postContentType_ ? inSize : sizeof stream->postContentType_ - 1;
        std::memcpy(stream->postContentType_, in, n);
        stream->postContentType_[n] = 0;
        stream->postContentType_[std::strcspn(stream->postContentType_, "\r\n")] = 0;
      }
      return 0;
    case INPUT_CONTROL_ABANDON:
      // Only the flag the worker's waits and the reads look at, and the wake of a question that
      // waits for the response head: the stream stays whole.
      stream->stop_ = 1;
      if (stream->dataEvent_) SetEvent(stream->dataEvent_);
      return 0;
    case 0x10000000: if (wordIn) stream->spareOption_ = value; return 0;
    case 0x20000000: if (wordIn) stream->priority_ = value; return 0;
    case 0x30000000: if (wordIn) stream->http11_ = static_cast<int>(value); return 0;
    case 0x40000000: if (wordIn) stream->urlEncode_ = static_cast<int>(value); return 0;
    default: return 0;
  }
}

InputSource g_netSource = {3, 3, u"", nullptr, nullptr, 0, NoOp, NoOp, Init, Deinit, Open, Close,
                           NetInputRead, NetInputSeek, GetLength, Tell, IsSeekable, GetTitle, GetStationName,
                           nullptr, ReadInfo, Control, nullptr, StartUp, CleanUp, CheckItem, nullptr, {}};

}  // namespace

InputSource* NetInputSourceRecord() { return &g_netSource; }

CHttpStream* NetStreamOf(InputSource* source) {
  if (!source || !source->state) return nullptr;
  CHttpStream* stream = static_cast<SharedStream*>(source->state)->get();
  // Gives null for a missing state, a failed Init, or a stream whose host_ is another source
  // record.
  return stream && stream->host_ == source ? stream : nullptr;
}
