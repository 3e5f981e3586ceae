// The common preparation of the browser's library queries until the podcast and search plug-ins
// bring theirs: the source collection, the podcast subtype marking, the media type and the base
// flags (instance 2 of the query options) for a home row.
#pragma once
#include <windows.h>

#include "library/items/mediaitem.h"

void PrepareDrillQuery(IMediaItem* query, int homeRow);
