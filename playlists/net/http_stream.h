// CHttpStream: one HTTP or ICY stream. A worker thread sends the request (following redirects),
// reads the response head, then receives the body into a ring that the network input source
// drains on the decoder's thread; ICY metadata is taken out of the bytes on the way in. The
// worker holds a share of the stream: one left stuck where it cannot be ended (a host name
// lookup) frees the stream itself at its end, when the source let go of it first.
#pragma once
#include <windows.h>
#include <winsock2.h>

#include <atomic>
#include <functional>
#include <memory>

#include "core/common/critical_section.h"
#include "core/interface/input_source.h"
#include "icy_metadata.h"

struct IMediaItem;

#define HTTPSTREAM_CONNECTING 1
#define HTTPSTREAM_STREAMING 2
#define HTTPSTREAM_FAILED 3
#define HTTPSTREAM_ENDED 4

#define WM_HTTPSTREAM_STATE (WM_USER + 91)
#define WM_HTTPSTREAM_BUFFERED (WM_USER + 92)

constexpr int kHttpUrlBytes = 4096;
constexpr int kHttpHeadBytes = 16384;
constexpr int kHttpHeadLimit = 8191;      // bytes of a response head that are read at most
constexpr int kHttpRequestBytes = 2048;
constexpr int kHttpExtraHeaderBytes = 2048;
constexpr int kHttpTextBytes = 4096;
constexpr int kHttpRedirectLimit = 10;    // a longer chain is taken for a loop
constexpr int kHttpFallbackRing = 2048;
constexpr int kHttpKeepBehind = 1024;     // bytes behind the reader kept for short seeks back
constexpr DWORD kHttpConnectBudgetMs = 10000;  // how long a read or a question waits for the response head

class CHttpStream : public std::enable_shared_from_this<CHttpStream> {
 public:
  explicit CHttpStream(InputSource* host);
  ~CHttpStream();
  CHttpStream(const CHttpStream&) = delete;
  CHttpStream& operator=(const CHttpStream&) = delete;

  // Keeps the URL (null: the one kept) and starts the worker; 1.
  int Open(LPCWSTR url);
  // Stops the worker and drops the connection; FALSE when the worker could not be ended.
  BOOL Close();
  // The source lets go of the stream, the worker stopped or left stuck: what the source's owner
  // gave it (the library item, the window and events it tells) is let go of here, so that a
  // worker that comes back later reaches none of it.
  void Leave();
  int ConnectNetwork(DWORD priority);
  int ReleaseNetwork();
  // 1 when a 200 or 206 head was read and taken in; a redirect target is left in redirect_.
  int SendRequest(char* url, int getBody, int http11, const char* extraHeaders);
  int ReadResponseHead();
  // One received byte of the head into head_ (a CR is dropped): 1 while the head goes on, 0 at
  // the blank line that ends it, -1 past kHttpHeadLimit (the error set).
  int AddHeadByte(char c, int& length);
  // The head in head_ read: its icy-name becomes the station; the status code, or -1 without a
  // status line (the error set).
  int TakeResponseHead();
  // What the stream goes by from a 200 or 206 head: metadata interval, lengths, expiry, type.
  void TakeHeaders(bool rangeAsked);
  // Byte ranges (http_range.cpp). Whether the server takes them and which part an answer holds,
  // from the head in head_; `knownLength` is the whole length an earlier answer gave.
  void TakeRanges(bool rangeAsked, int knownLength);
  // Whether a range can be asked for: told by the response head, so an open stream's question
  // waits for it as a read would.
  bool CanSeek();
  // Asks again from `position` (a range past 0); true when the answer holds the part asked for.
  bool ReopenAt(int position);
  // A copy of the first header's value (caller frees with delete[]); with no name, the head itself.
  char* GetHeaderValue(const char* name);
  void SetState(int state);
  // Posts `message` to the owner's window and sets its `event`, unless the owner has left.
  void TellOwner(UINT message, WPARAM value, HANDLE CHttpStream::*event);
  void SetBufferingPercent(int missing);
  void UpdateStatusText();
  void OnTitleChanged();
  void FillStreamTags(IMediaItem* item);

  // The request and receive phases of the worker (http_worker.cpp).
  void RunWorker();
  // Waits for the end of the request phase, at most `ms` (INFINITE allowed); 1 when it ended.
  BOOL WaitForData(DWORD ms);
  // The wait a reconnect or seek allows the request phase: both timeouts and some slack.
  DWORD RequestPhaseBound() const;
  // Why the stream failed or ended early, for people: empty when nothing went wrong.
  const char* LastError() const { return error_; }
  void SetError(const char* text);

  // Ring bookkeeping shared with the reader (net_input_read.cpp).
  int Buffered() const;      // bytes between the read and the write index
  int KeptBehind() const;    // bytes between the keep-mark and the read index
  void MoveKeepMark();

  // ---- Fields (in the order of their documentation) ----
  IMediaItem* libraryItem_ = nullptr;
  InputSource* host_;
  int standardHeaders_ = 1;
  int urlEncode_ = 0;
  int http11_ = 0;
  DWORD priority_ = 0x8000;
  DWORD spareOption_ = 0;
  char url_[kHttpUrlBytes] = {};
  WCHAR wideUrl_[kHttpUrlBytes] = {};
  int contentLength_ = 0;
  int rangeStart_ = 0;
  bool rangesDeclined_ = false;  // the server said "Accept-Ranges: none" and has kept no range since
  bool rangesRefused_ = false;   // it answered a range with another part: no range is asked of it again
  bool rangeKept_ = false;       // the last answer holds the part from rangeStart_ on
  int noCache_ = 0;
  char contentType_[100] = {};
  char* postBody_ = nullptr;
  int postLength_ = 0;
  int keepPostOnRedirect_ = 1;
  char postContentType_[100] = "application/x-www-form-urlencoded";
  int expiryValid_ = 0;
  FILETIME expiry_ = {};
  HANDLE thread_ = nullptr;
  std::atomic<int> stop_{0};
  std::atomic<int> faulted_{0};  // the worker faulted: reads fail
  HANDLE connection_ = nullptr;
  std::atomic<int> paused_{0};
  int reconnectAttempts_ = 0;
  HWND notifyWindow_ = nullptr;
  HANDLE stateEvent_ = INVALID_HANDLE_VALUE;
  HANDLE receiveEvent_ = INVALID_HANDLE_VALUE;
  HANDLE dataEvent_ = nullptr;
  SOCKET socket_ = INVALID_SOCKET;
  std::atomic<int> state_{0};
  std::atomic<int> bufferingMissing_{0};
  DWORD lastStatusTick_ = 0;
  int lastShownPercent_ = 0;
  int receiveTimeout_ = 5000;
  int connectTimeout_ = 15000;
  // A fetch's time bound (GetTickCount value) that no read waits past, when readDeadlineSet_.
  DWORD readDeadline_ = 0;
  bool readDeadlineSet_ = false;
  char* ring_ = nullptr;
  int ringSize_ = 0;
  char fallbackRing_[kHttpFallbackRing] = {};
  std::atomic<int> keepMark_{0};
  std::atomic<int> readIndex_{0};
  std::atomic<int> writeIndex_{0};
  std::atomic<int> received_{0};
  int readPosition_ = 0;
  CIcyMetadata icy_;
  std::atomic<int> reconnectRequest_{0};
  char head_[kHttpHeadBytes] = {};
  char redirect_[kHttpUrlBytes] = {};
  char title_[kHttpTextBytes] = {};
  char station_[kHttpTextBytes] = {};
  int spinner_ = 0;
  char extraHeaders_[kHttpExtraHeaderBytes] = {};
  CCriticalSection lock_;
  char error_[160] = {};
  // Hears every new title on the worker thread, under the lock (the fetch call's listeners).
  std::function<void(const char*)> titleListener_;

 private:
  void NewSocket();
  void RequestPhase();
  void ReceivePhase();

 public:
  void StoreTitle(const char* title);
};

// The process-wide HTTP proxy, "host" or "host:port"; null or empty: none.
void SetHttpProxy(LPCWSTR proxy);
// A copy of the proxy text as it stands.
void GetHttpProxy(char* out, int size);

