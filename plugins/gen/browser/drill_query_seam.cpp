// The browser's query preparation as it stands until the common one lands (see the header).
#include "plugins/gen/browser/drill_query_seam.h"

#include "core/player/core_seam.h"
#include "library/queries/querytags.h"
#include "library/tags/tagids.h"
#include "plugins/gen/browser/browser_state.h"

void PrepareDrillQuery(IMediaItem* query, int homeRow) {
  query->SetGuid(kTagSourceCollection, kSourceCollection);
  // The podcast subtype marking is only written to the seam log here; nothing is set on the query
  // for it.
  LogSeam(u"Local Content Browser: podcast subtype marking of the query");
  const bool podcasts = homeRow == PodcastsRow();
  const bool media = podcasts || homeRow == VideosRow() || homeRow == ImagesRow();
  if (homeRow == VideosRow()) {
    query->SetGuid(kTagMediaType, kVideosCategory);
  } else if (homeRow == ImagesRow() || podcasts) {
    query->SetGuid(kTagMediaType, kImagesCategory);
    if (podcasts) {
      const DWORD differs = TAGOP_GUID_NOT_EQUAL;
      query->SetInstance(kQueryCondition, kTagMediaType, &differs, sizeof differs);
    }
  } else {
    query->SetGuid(kTagMediaType, kMusicType);
  }
  DWORD flags = QFLAG_WITH_MISSING;
  // Podcasts, videos and images rows never get QFLAG_MARKED; music rows get it while
  // "includeInferred" is 0. Only the flags option is written here, no validity.
  if (!media && !BrowserNumber(u"includeInferred", 0)) flags |= QFLAG_MARKED;
  query->SetInstance(kQueryOptions, QPARAM_FLAGS, &flags, sizeof flags);
}
