// The content search: one library query with the keywords on the chosen tag, or four on the
// common tags whose lists are united (an item once, however many of the tags it matches), all
// with the browser's query preparation, then sorted by album artist, album and track number.
#include "plugins/gen/search/content_search.h"

#include <cwctype>

#include "core/common/thread_end.h"
#include "core/interface/player_messages.h"
#include "library/queries/medialist.h"
#include "library/queries/querytags.h"
#include "plugins/gen/browser/browser_query.h"
#include "plugins/gen/plugin_settings.h"

namespace {

constexpr DWORD kMatchChars = 260;
constexpr DWORD kCommonTags[] = {TAG_ARTIST, TAG_ALBUM, TAG_SONG_TITLE, TAG_ALBUM_ARTIST};

// The keywords as last read: lower case from init, as stored from each search on.
WCHAR g_searchText[kMatchChars] = {};

struct QueryJob {
  GenModule* record;
  IMediaItem* query;
  IMediaList* list;
};

DWORD WINAPI RunQueryJob(LPVOID parameter) {
  auto* job = static_cast<QueryJob*>(parameter);
  CallPlayer(*job->record, PLAYER_MSG_QUERY_MEDIA, job->query, sizeof job->query, &job->list, sizeof job->list);
  return 0;
}

// The matching items, or null. With a cancel window the query runs on a thread of its own, so
// that this thread can see keys arrive for the window while it lasts; a key already waiting, or
// a search already cancelled, runs no query at all. A query that a key or a close cancelled and
// that does not end within the wait's bound is ended (thread_end.h); one stuck beyond reach keeps its job.
IMediaList* QueryMedia(GenModule& record, IMediaItem* query, HWND cancelWindow) {
  if (!cancelWindow) {
    QueryJob job{&record, query, nullptr};
    RunQueryJob(&job);
    return job.list;
  }
  DWORD answer = 0, size = sizeof answer;
  if (LastSearchCancelled() || SearchCancelTest(1, reinterpret_cast<DWORD_PTR>(cancelWindow), 0, 0, &answer, &size) == 0)
    return nullptr;
  auto* job = new QueryJob{&record, query, nullptr};
  query->AddRef();
  HANDLE thread = CreateThread(nullptr, 0, RunQueryJob, job, 0, nullptr);
  if (!thread) RunQueryJob(job);
  if (thread && !WaitWatchingKeys(thread, cancelWindow) &&
      !EndThreadWithin(thread, 0, u"Search", ThreadEndWait::kServingSends)) {
    CloseHandle(thread);
    return nullptr;
  }
  if (thread) CloseHandle(thread);
  IMediaList* list = job->list;
  query->Release();
  delete job;
  return list;
}

// The query with `tag` holding the keywords as a search expression (condition word 9).
IMediaList* QueryTag(GenModule& record, IMediaItem* query, DWORD tag, HWND cancelWindow) {
  const LONG search = TAGOP_STR_SEARCH;
  query->SetString(tag, g_searchText);
  query->SetInstance(QTAG_OPERATOR, tag, &search, sizeof search);
  return QueryMedia(record, query, cancelWindow);
}

// The four common tags one after another on the same query, each taken off again with its own
// condition word only, so the prepared conditions (no podcasts) hold for every one of them.
IMediaList* QueryCommonTags(GenModule& record, IMediaItem* query, HWND cancelWindow) {
  IMediaList* list = nullptr;
  bool first = true;
  for (DWORD tag : kCommonTags) {
    IMediaList* found = QueryTag(record, query, tag, cancelWindow);
    query->RemoveTag(tag);
    query->RemoveInstance(QTAG_OPERATOR, tag);
    if (first) {
      list = found;
    } else if (found) {
      // Without a first list there is nothing to hand out; the later lists still go. A song
      // that matches in several tags is listed, and played, once.
      if (list) list->AppendList(found, FALSE);
      found->Release();
    }
    first = false;
  }
  return list;
}

}  // namespace

const DWORD kSearchTags[kSearchTagCount] = {
    TAG_ARTIST, TAG_ALBUM,  TAG_SONG_TITLE, TAG_ALBUM_ARTIST, TAG_GENRE,  TAG_SONG_TITLE, TAG_DISPLAY_TITLE,
    TAG_RELEASE_DATE, 0x00010021, 0x00010015, 0x00010016, 0x00010014, 0x0001001D, TAG_FILE, TAG_FILE_EXTENSION,
    0x00010010, 0x00010013, 0x0001001E,
};

DWORD SearchTagOf(int stagType) {
  // Anything beyond the table can only come from an edited registry: the common tags then.
  return stagType >= 1 && stagType <= kSearchTagCount ? kSearchTags[stagType - 1] : 0;
}

int RunContentSearch(IMediaItem*, IMediaList** out, HWND cancelWindow) {
  if (!out) return 0;
  *out = nullptr;
  GenModule& record = GenRecordAt(kSearchPlugin);
  ReadSettingString(record, u"smatch", g_searchText, sizeof g_searchText);
  IMediaItem* query = nullptr;
  if (CallPlayer(record, PLAYER_MSG_CREATE_QUERY_ITEM, nullptr, 0, &query, sizeof query) < 0 || !query) return 0;
  const HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  if (cancelWindow) {
    SetQueryCallback(query, QTAG_CANCEL_CALLBACK, 1, SearchCancelTest);
    SetQueryPointer(query, QTAG_CANCEL_CONTEXT, 1, cancelWindow);
  }
  ResetSearchCancel();
  PrepareBrowserQuery(query, BrowserRow::kMusic);
  const DWORD tag = SearchTagOf(ReadSettingNumber(record, u"stagType", 0));
  IMediaList* list = tag ? QueryTag(record, query, tag, cancelWindow) : QueryCommonTags(record, query, cancelWindow);
  SetCursor(previous);
  if (list) {
    const DWORD keys[] = {TAG_ALBUM_ARTIST, TAG_ALBUM, TAG_TRACK_NUMBER};
    const DWORD ascending[] = {1, 1, 1};
    list->Sort(keys, ascending, 3);
  }
  *out = list;
  query->Release();
  return 0;
}

void StartSearch(GenModule& record) {
  WCHAR text[kMatchChars] = {};
  if (!ReadSettingString(record, u"smatch", text, sizeof text)) {
    wcscpy(text, u"Search value");
    WriteSettingString(record, u"smatch", text);
  }
  for (WCHAR* c = text; *c; ++c) *c = static_cast<WCHAR>(towlower(*c));
  wcscpy(g_searchText, text);
}

void StopSearch(GenModule&) {}

void SearchAbout(HWND parent) {
  MessageBoxW(parent, u"This plugin searches your Local Content by keywords. e.g. term1 term2 or term3 -term4 \"term5 term6\"",
              u"Kestrane", 0);
}
