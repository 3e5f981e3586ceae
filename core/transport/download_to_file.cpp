// CPlayerCore::DownloadToFile: a URL's content into an open file, for playlists named by URL.
// A copy in the download cache that has not expired answers first; a fresh download that may be
// cached is kept there until its expiry (or the default time to live). The download runs off the
// caller's thread within the open's bound, the window answering meanwhile (answering_open.h), into
// memory its thread shares and written to the caller's file once it is gone, so a download stuck
// beyond reach writes nothing into a file its caller has closed.
#include <memory>
#include <string>

#include "cache_file_set.h"
#include "core/common/answering_open.h"
#include "core/player/player_core.h"
#include "core/settings/settings.h"
#include "http_fetch.h"

namespace {

constexpr ULONGLONG kTicksPerMinute = 600000000ULL;
// A playlist document is small: its whole download may take twice the connect and receive
// time-outs together, so a server that trickles forever cannot hold the player.
constexpr DWORD kLimitFactor = 2;
constexpr DWORD kDefaultConnectSeconds = 15, kDefaultReceiveSeconds = 5;
// Lists of a couple of hundred thousand entries still fit; an endless body does not fill the card.
constexpr long long kDownloadMaxBytes = 32LL << 20;

HttpFetchBounds DownloadBounds() {
  const CSettings* settings = GetSettings();
  const DWORD connect = settings ? settings->httpConnectTimeout : kDefaultConnectSeconds;
  const DWORD receive = settings ? settings->httpReceiveTimeout : kDefaultReceiveSeconds;
  return HttpFetchBounds{kDownloadMaxBytes, (connect + receive) * kLimitFactor * 1000};
}

LONGLONG FilePosition(HANDLE file) {
  LONG high = 0;
  const DWORD low = SetFilePointer(file, 0, &high, FILE_CURRENT);
  return (static_cast<LONGLONG>(high) << 32) | low;
}

void SetPosition(HANDLE file, LONGLONG position) {
  LONG high = static_cast<LONG>(position >> 32);
  SetFilePointer(file, static_cast<LONG>(position & 0xFFFFFFFF), &high, FILE_BEGIN);
}

}  // namespace

int CPlayerCore::DownloadToFile(LPCWSTR url, HANDLE file) {
  if (!url || !*url || !file || file == INVALID_HANDLE_VALUE) return E_FAIL;
  const LONGLONG start = FilePosition(file);
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  CCacheFileSet* cache = GetCacheFileSet();
  if (cache && cache->IsCached(url, &now)) {
    if (cache->CopyTo(url, file)) return 0;
    SetPosition(file, start);
    SetEndOfFile(file);
  }
  // What the download's thread uses, kept by that thread as long as it lives.
  struct Download {
    std::u16string url;
    HttpFetchOptions options;
    CHttpFetchAbandon abandon;
    HttpFetchResult result;
    std::string body;
    int fetched = -1;
  };
  const auto download = std::make_shared<Download>();
  download->url = url;
  const HttpFetchBounds bounds = DownloadBounds();
  download->options.maxBytes = bounds.maxBytes;
  download->options.maxMs = bounds.maxMs;
  download->options.boundsFail = true;
  download->options.abandon = &download->abandon;
  download->options.onData = [body = &download->body](const char* data, int size) {
    body->append(data, static_cast<size_t>(size));
    return true;
  };
  const auto fetch = [download] { download->fetched = HttpFetch(download->url.c_str(), download->options, &download->result); };
  AnswerEnd answered;
  HANDLE left = nullptr;
  {
    const CListWait wait(*this);  // the caller reads the list into the playlist afterwards
    answered = RunAnswering(fetch, [download] { download->abandon.Abandon(); }, u"DownloadToFile", u"whole playlist", &left);
  }
  if (left) {
    CloseHandle(left);  // what it received stays the stuck download's: it shares it
    return E_FAIL;
  }
  // What arrived goes to the file, whole or not, as it arrived; only a whole document succeeds.
  DWORD wrote = 0;
  const DWORD received = static_cast<DWORD>(download->body.size());
  const bool written = WriteFile(file, download->body.data(), received, &wrote, nullptr) && wrote == received;
  if (answered != AnswerEnd::kSignalled) return E_FAIL;
  HttpFetchResult& result = download->result;
  const bool whole = written && download->fetched == 0 && result.complete && !result.cutShort;
  if (!written) result.error = "the file could not be written";
  // Stopped by a bound, the download holds part of the document; the error says which.
  if (!whole && result.error.empty()) result.error = "the download was cut short";
  if (!result.error.empty()) {
    const std::u16string why = u"DownloadToFile: " + std::u16string(result.error.begin(), result.error.end()) + u"\r\n";
    OutputDebugStringW(why.c_str());
  }
  const LONGLONG end = FilePosition(file);
  const DWORD size = static_cast<DWORD>(end - start);
  if (whole && !result.noCache && cache && size && cache->CanStore(url, size)) {
    FILETIME expiry = result.expiry;
    if (!result.hasExpiry) {
      CSettings* settings = GetSettings();
      ULARGE_INTEGER t;
      t.LowPart = now.dwLowDateTime;
      t.HighPart = now.dwHighDateTime;
      t.QuadPart += (settings ? settings->httpCacheDefaultTTL : 180) * kTicksPerMinute;
      expiry.dwLowDateTime = t.LowPart;
      expiry.dwHighDateTime = t.HighPart;
    }
    SetPosition(file, start);
    cache->Store(url, file, size, &expiry);
    SetPosition(file, end);
  }
  return whole && size ? 0 : E_FAIL;
}
