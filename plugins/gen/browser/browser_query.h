// The part of a library query that the browser's drill-down gives every home row, and the
// content search its queries: Local Content only, podcasts kept to the podcasts row, the row's
// media type, and the query options (validity 2, flags).
#pragma once
#include <windows.h>

#include "library/items/mediaitem.h"

// The media-type categories of the "Images" and "Videos" rows; music is MEDIATYPE_FILE_DEFAULT.
DEFINE_GUID(BROWSER_MEDIATYPE_IMAGES, 0x5BB20836, 0xDC29, 0x4391, 0xB0, 0x36, 0x41, 0x7F, 0x56, 0xD7, 0xF3, 0xC7);
DEFINE_GUID(BROWSER_MEDIATYPE_VIDEOS, 0x35B405E5, 0x6DB6, 0x457E, 0xB7, 0x9F, 0xBB, 0x24, 0xEE, 0xC5, 0xC9, 0xF4);

// Which kind of home row a query is for: "All Music" and the tag rows are music rows.
enum class BrowserRow { kMusic, kPodcasts, kVideos, kImages };

// Query-option flags (instance 2 of 0x80027531) that the browser writes.
constexpr DWORD kBrowserFlagBase = 0x10;          // always
constexpr DWORD kBrowserFlagNotInferred = 0x1;    // music rows, unless "includeInferred" is set
constexpr DWORD kBrowserFlagAlbumTop = 0x8;       // depth 0 under an Album first level
constexpr DWORD kBrowserFlagMediaQuery = 0x20;    // a query of media with result columns
constexpr DWORD kBrowserFlagReleaseDate = 0x40;   // a Release-date level

// Writes onto `query`:
// - Source collection = Local Content {BE5187BB-35EE-493A-925A-ED78F24CC36F};
// - MarkPodcastSubtype with flag 1 on the podcasts row (podcasts only), 0 elsewhere (no podcasts);
// - Media type = videos, images, or music by row; the podcasts row asks for images with the
//   condition 0x3E (any media type but images);
// - option instance 3 = 2 and instance 2 = kBrowserFlagBase | kBrowserFlagNotInferred (music rows
//   only, while the browser's setting "includeInferred" is 0) | `extraFlags`.
// Answers the flags written. A later level rewrites them with AddBrowserQueryFlags.
DWORD PrepareBrowserQuery(IMediaItem* query, BrowserRow row, DWORD extraFlags = 0);

// Or-s `flags` into the query's flags (instance 2 of 0x80027531) and answers the result.
DWORD AddBrowserQueryFlags(IMediaItem* query, DWORD flags);
