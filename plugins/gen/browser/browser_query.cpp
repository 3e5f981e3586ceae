// The browser's common query preparation (see browser_query.h). "includeInferred" is read from
// the browser's settings at each query, so the browser's dialog counts from the next list on.
#include "plugins/gen/browser/browser_query.h"

#include "library/queries/querytags.h"
#include "plugins/gen/gen_plugin.h"
#include "plugins/gen/plugin_settings.h"
#include "plugins/gen/podcast/podcast_handler.h"

namespace {

constexpr LONG kValidPresent = 2;

// Podcasts share the images category because PrepareBrowserQuery then puts a not-equal operator on
// the media-type tag for that row; music falls out of the switch to the default media type.
const GUID& MediaTypeOf(BrowserRow row) {
  switch (row) {
    case BrowserRow::kVideos: return BROWSER_MEDIATYPE_VIDEOS;
    case BrowserRow::kImages:
    case BrowserRow::kPodcasts: return BROWSER_MEDIATYPE_IMAGES;
    case BrowserRow::kMusic: break;
  }
  return MEDIATYPE_FILE_DEFAULT;
}

// Overwrites the whole flags instance; AddBrowserQueryFlags reads it first to add to it.
void SetFlags(IMediaItem* query, DWORD flags) { query->SetInstance(QTAG_PARAMS, QPARAM_FLAGS, &flags, sizeof flags); }

}  // namespace

// A null query answers 0 and gets nothing written.
DWORD PrepareBrowserQuery(IMediaItem* query, BrowserRow row, DWORD extraFlags) {
  if (!query) return 0;
  query->SetGuid(TAG_SOURCE_COLLECTION, SOURCE_COLLECTION_LOCAL);
  MarkPodcastSubtype(query, row == BrowserRow::kPodcasts ? 1 : 0);
  query->SetGuid(TAG_MEDIA_TYPE, MediaTypeOf(row));
  // The not-equal operator on the media-type tag turns the images category into "any media type
  // but images" for the podcasts row.
  if (row == BrowserRow::kPodcasts) {
    const LONG notEqual = TAGOP_GUID_NOT_EQUAL;
    query->SetInstance(QTAG_OPERATOR, TAG_MEDIA_TYPE, &notEqual, sizeof notEqual);
  }
  DWORD flags = kBrowserFlagBase | extraFlags;
  // The setting is read on every call, so a change counts from the next query; only the music row
  // can get kBrowserFlagNotInferred. Example: music, setting 0, extraFlags kBrowserFlagAlbumTop
  // gives 0x10 | 0x8 | 0x1 = 0x19.
  if (row == BrowserRow::kMusic && ReadSettingNumber(GenRecordAt(kBrowserPlugin), u"includeInferred", 0) == 0)
    flags |= kBrowserFlagNotInferred;
  SetFlags(query, flags);
  const LONG validity = kValidPresent;
  query->SetInstance(QTAG_PARAMS, QPARAM_VALIDITY, &validity, sizeof validity);
  return flags;
}

DWORD AddBrowserQueryFlags(IMediaItem* query, DWORD flags) {
  if (!query) return 0;
  DWORD current = 0, size = sizeof current;
  // A failed read or a size other than a DWORD counts as no flags, so the result is `flags` alone;
  // with 0x11 stored, adding 0x20 writes and answers 0x31.
  if (FAILED(query->GetInstance(QTAG_PARAMS, QPARAM_FLAGS, &current, &size)) || size != sizeof current) current = 0;
  SetFlags(query, current | flags);
  return current | flags;
}
