// CPlayerCore::DownloadToFile: a URL's content into an open file, for playlists named by URL.
// A copy in the download cache that has not expired answers first; a fresh download that may be
// cached is kept there until its expiry (or the default time to live). The download runs off the
// caller's thread within the open's bound, the window answering meanwhile (answering_open.h).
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
  HttpFetchResult result;
  const HttpFetchBounds bounds = DownloadBounds();
  CHttpFetchAbandon abandon;
  int fetched = -1;
  const auto fetch = [&] { fetched = HttpFetchToFile(url, file, &result, bounds, &abandon); };
  AnswerEnd answered;
  {
    const CListWait wait(*this);  // the caller reads the list into the playlist afterwards
    answered = RunAnswering(fetch, [&] { abandon.Abandon(); }, u"DownloadToFile", u"whole playlist");
  }
  if (answered != AnswerEnd::kSignalled) return E_FAIL;
  // Stopped by a bound or by a failed write, the file holds part of the document; the error says which.
  const bool whole = fetched == 0 && result.complete && !result.cutShort;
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
