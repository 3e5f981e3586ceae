// Fetching a URL whole, for everyone who wants a document rather than a stream to play: the
// player's playlist downloads, feeds and directories, and zbfetch. It runs the network input
// source on the calling thread's behalf and hands over the body with the ICY metadata removed.
#pragma once
#include <windows.h>

#include <functional>
#include <mutex>
#include <string>

struct InputSource;

// Lets another thread give up a fetch under way: its waits and reads end at once and it fails.
// Given before the fetch reached its server, the fetch fails as soon as it starts.
class CHttpFetchAbandon {
 public:
  void Abandon();
  // The fetch's own, around the life of its source.
  void Attach(InputSource* source);
  void Detach();

 private:
  std::mutex lock_;
  InputSource* source_ = nullptr;
  bool abandoned_ = false;
};

struct HttpFetchOptions {
  DWORD connectTimeoutMs = 0;  // 0: the settings' "httpConnectTimeout"
  DWORD receiveTimeoutMs = 0;  // 0: the settings' "httpReceiveTimeout"
  DWORD maxMs = 0;             // stop after this long (a live stream never ends); 0: no limit
  long long maxBytes = 0;      // stop after this many body bytes; 0: no limit
  // A document, unlike a stream, has an end: reaching maxMs or passing maxBytes is then a
  // failure whose error names the bound, and a body of exactly maxBytes is still whole.
  bool boundsFail = false;
  std::function<void(const char* head)> onHead;       // the response head, once
  std::function<void(const char* title)> onTitle;     // each new ICY title, on the stream's thread
  std::function<bool(const char* data, int size)> onData;  // false stops the fetch
  CHttpFetchAbandon* abandon = nullptr;                    // how another thread gives it up
};

struct HttpFetchResult {
  bool complete = false;  // the whole body arrived (or a stream's limits asked to stop)
  bool cutShort = false;  // a limit or the data callback stopped the body before its end
  long long bytes = 0;    // body bytes handed over
  bool noCache = false;
  bool hasExpiry = false;
  FILETIME expiry = {};
  std::u16string finalUrl;     // after redirects
  std::string contentType;
  std::string error;           // why it failed, for people; empty on success
};

// 0 when the body was fetched whole, negative on failure (result->error says why). After its
// first CR LF a URL may carry header lines for the request ("Name: value", each ended by CR LF),
// sent in place of the standard ones; any other CR or LF, an empty line, a line that is no header
// or a control character is refused before anything is sent.
int HttpFetch(LPCWSTR url, const HttpFetchOptions& options, HttpFetchResult* result);
// What a document fetch may take: an endless or huge body, or one trickled forever, ends with an
// error that says which bound it passed.
struct HttpFetchBounds {
  long long maxBytes;
  DWORD maxMs;
};
// Feeds, directories and other documents read whole into memory.
constexpr HttpFetchBounds kDocumentFetchBounds{4 << 20, 60000};

// The body into a buffer, or appended to an open file at its position, within the bounds.
int HttpFetchToBuffer(LPCWSTR url, std::string* body, HttpFetchResult* result = nullptr,
                      const HttpFetchBounds& bounds = kDocumentFetchBounds);
int HttpFetchToFile(LPCWSTR url, HANDLE file, HttpFetchResult* result = nullptr,
                    const HttpFetchBounds& bounds = kDocumentFetchBounds, CHttpFetchAbandon* abandon = nullptr);
