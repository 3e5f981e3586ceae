// The browser's use of the Local Content Search plug-in until that plug-in lands: its search
// with a cancel window and its tag table by "stagType".
#pragma once
#include <windows.h>

#include "library/items/mediaitem.h"
#include "library/queries/medialist.h"

// Runs the search into *results; true when the search should run again.
bool RunBrowserSearch(IMediaItem* query, IMediaList** results, HWND cancelWindow);
// The tag of "stagType" 1 to 18; 0 for anything else.
DWORD SearchTagId(int type);
