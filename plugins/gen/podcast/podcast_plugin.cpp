// The Podcast Handler on the player: its hook answers the player's questions about the item that
// plays (resume it, keep its bookmark, go on after it, skip it while shuffling), and its library
// listener marks each stored podcast and keeps the library's status for the browser.
#include <atomic>

#include "core/interface/player_events.h"
#include "core/interface/player_messages.h"
#include "library/object/medialibrary.h"
#include "plugins/gen/player_window.h"
#include "plugins/gen/plugin_settings.h"
#include "plugins/gen/podcast/podcast_handler.h"

namespace {

constexpr DWORD kLibraryEvents[] = {LIBEVENT_ITEM_ADDED, LIBEVENT_OPENED, LIBEVENT_SUSPENDED, LIBEVENT_CLOSED};

// Bound at the player's start, released at quit; the listener runs on the library's threads.
IMediaLibrary* g_library = nullptr;
std::atomic<DWORD> g_notOpen{0};
std::atomic<DWORD> g_writeSuspended{0};

void RefreshStatus() {
  MEDIALIBRARYSTATUS status{sizeof status, 0, 0, 0};
  if (!g_library || FAILED(g_library->GetStatus(&status))) return;
  g_notOpen = status.open ? 0 : 1;
  g_writeSuspended = status.suspended;
}

// A stored item that is a podcast gets the podcast subtype, unless it has a subtype of its own.
void MarkStoredItem(LPCWSTR source, const LIBEVENTINFO* info) {
  if (!g_library || !source || !*source || !info || info->size < sizeof(LIBEVENTINFO) || !info->item) return;
  GUID subtype{};
  if (SUCCEEDED(info->item->GetGuid(TAG_MEDIA_SUBTYPE, &subtype)) && subtype != MEDIASUBTYPE_DEFAULT) return;
  if (!IsPodcastItem(info->item)) return;
  IMediaItem* stored = nullptr;
  if (FAILED(g_library->OpenItem(source, LIBITEM_BOUND, LIBOPEN_OPEN_EXISTING, &stored)) || !stored) return;
  stored->SetGuid(TAG_MEDIA_SUBTYPE, MEDIASUBTYPE_PODCAST);
  stored->Release();
}

void OnLibraryEvent(DWORD event, DWORD_PTR, LPCWSTR text, const LIBEVENTINFO* info) {
  if (event == LIBEVENT_ITEM_ADDED)
    MarkStoredItem(text, info);
  else
    RefreshStatus();
}

void UnbindLibrary(GenModule& record) {
  if (!g_library) return;
  for (DWORD event : kLibraryEvents)
    g_library->Unadvise(event, 0, OnLibraryEvent, reinterpret_cast<DWORD_PTR>(&record));
  g_library->Release();
  g_library = nullptr;
}

bool CurrentIsPodcast(GenModule& record, DWORD* index = nullptr) {
  IMediaItem* item = nullptr;
  CallPlayer(record, PLAYER_MSG_GET_PLAYLIST_ITEM, index, index ? sizeof *index : 0, &item, sizeof item);
  if (!item) return false;
  const bool podcast = IsPodcastItem(item);
  item->Release();
  return podcast;
}

// Events 9, 10 and 12: a 4-byte out word that gets `value` when the switch is on and the item
// that plays is a podcast. Without such a word the event is left to other hooks.
int AnswerForPodcast(GenModule& record, LPCWSTR name, int fallback, DWORD value, void* out, UINT* outSize) {
  if (!out || !outSize || *outSize != sizeof(DWORD)) return E_FAIL;
  if (ReadSettingNumber(record, name, fallback) != 1 || !CurrentIsPodcast(record)) return E_FAIL;
  *static_cast<DWORD*>(out) = value;
  return S_OK;
}

int OnResume(GenModule& record, void*, UINT, void* out, UINT* outSize) {
  return AnswerForPodcast(record, u"podcast_autoResume", 1, 1, out, outSize);
}

int OnForgetResume(GenModule& record, void*, UINT, void* out, UINT* outSize) {
  return AnswerForPodcast(record, u"podcast_autoResume", 1, 0, out, outSize);
}

int OnStreamEnd(GenModule& record, void*, UINT, void* out, UINT* outSize) {
  return AnswerForPodcast(record, u"podcast_noAdvance", 0, 0, out, outSize);
}

int OnSkipItem(GenModule& record, void*, UINT, void*, UINT*) {
  if (ReadSettingNumber(record, u"podcast_skipWhenShuffling", 1) != 1) return E_FAIL;
  if (SendMessageW(record.hwndParent, WM_ZB_COMMAND, ZB_API_GET_SHUFFLE, ZB_CMDSRC_API) == 0) return E_FAIL;
  const LRESULT candidate = SendMessageW(record.hwndParent, WM_ZB_COMMAND, ZB_API_CANDIDATE_INDEX, ZB_CMDSRC_API);
  // No candidate is no podcast: index -1 would ask for the playing item instead.
  if (candidate < 0) return E_FAIL;
  DWORD index = static_cast<DWORD>(candidate);
  return CurrentIsPodcast(record, &index) ? S_OK : E_FAIL;
}

}  // namespace

const GenEventHandler kPodcastEvents[4] = {
    {PLAYER_EVENT_SKIP_ITEM, OnSkipItem},
    {PLAYER_EVENT_END_OF_STREAM, OnStreamEnd},
    {PLAYER_EVENT_RESUME_MODE, OnResume},
    {PLAYER_EVENT_FORGET_RESUME, OnForgetResume},
};

PodcastLibraryStatus GetPodcastLibraryStatus() { return {g_notOpen.load(), g_writeSuspended.load()}; }

void StartPodcast(GenModule&) {}

void StopPodcast(GenModule& record) { UnbindLibrary(record); }

void PodcastPlayerStarted(GenModule& record) {
  UnbindLibrary(record);
  IMediaLibrary* library = nullptr;
  if (CallPlayer(record, PLAYER_MSG_GET_MEDIA_LIBRARY, nullptr, 0, &library, sizeof library) < 0 || !library) return;
  g_library = library;
  for (DWORD event : kLibraryEvents) g_library->Advise(event, 0, OnLibraryEvent, reinterpret_cast<DWORD_PTR>(&record));
  RefreshStatus();
}

void PodcastConfig(HWND parent) { ShowPodcastDialog(GenRecordAt(kPodcastPlugin), parent); }

void PodcastAbout(HWND parent) {
  MessageBoxW(parent,
              u"This plugin force-enables bookmark Auto-resume functionality for podcasts, and skips podcasts when "
              u"shuffling songs.",
              u"Kestrane", 0);
}
