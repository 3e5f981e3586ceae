// The tags of a media item that say where its album art is, and the thumbnail cache's two blobs,
// as the plug-in reads and writes them (the library's tag table names them).
#pragma once
#include <windows.h>

#include "tagids.h"

constexpr DWORD TAG_ARTWORK_TYPE = 0x80021B5C;              // one instance per picture
constexpr DWORD TAG_ARTWORK_CURRENT_INSTANCE = 0x00021B5D;
constexpr DWORD TAG_ARTWORK_EMBEDDED_OFFSET = 0x80021B5E;
constexpr DWORD TAG_ARTWORK_EMBEDDED_SIZE = 0x80021B5F;
constexpr DWORD TAG_ARTWORK_EMBEDDED_HEADER = 0x80051B61;
constexpr DWORD TAG_CONTENT_ID = 0x0006138B;
constexpr DWORD TAG_COLLECTION_ID = 0x00061389;
constexpr DWORD TAG_COLLECTIONGROUP_ID = 0x0006138A;
constexpr DWORD TAG_THUMBNAIL_HEADER = 0x00054E84;
constexpr DWORD TAG_THUMBNAIL_BITS = 0x00054E85;
// Query items: the result limit is instance 4 of the options; the other tag names a tag whose
// value in the row is empty.
constexpr DWORD TAG_QUERY_OPTIONS = 0x80027531;
constexpr DWORD TAG_QUERY_OPTION_LIMIT = 4;
constexpr DWORD TAG_QUERY_EMPTY = 0x80027534;
