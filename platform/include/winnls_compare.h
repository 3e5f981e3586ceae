// The locale's text order, beside winnls.h: the media library's sorted lists are its callers.
#pragma once
#include "winnls.h"

#define NORM_IGNORECASE 0x00000001
#define NORM_IGNORENONSPACE 0x00000002
#define NORM_IGNORESYMBOLS 0x00000004
#define SORT_STRINGSORT 0x00001000
#define NORM_IGNOREKANATYPE 0x00010000
#define NORM_IGNOREWIDTH 0x00020000
#define LCMAP_SORTKEY 0x00000400
#define CSTR_LESS_THAN 1
#define CSTR_EQUAL 2
#define CSTR_GREATER_THAN 3

extern "C" {

// Compares two texts (a count of -1 runs to the terminator) in the order of the user's locale,
// where accented letters sort with their base letters: CSTR_LESS_THAN, CSTR_EQUAL or
// CSTR_GREATER_THAN, 0 on failure. NORM_IGNORECASE leaves case out, NORM_IGNORENONSPACE accents.
int WINAPI CompareStringW(LCID locale, DWORD flags, LPCWSTR first, int firstCount, LPCWSTR second, int secondCount);
// With LCMAP_SORTKEY: the text's sort key, bytes up to and with a closing zero that compare (as
// unsigned bytes) as CompareStringW compares the texts with the same flags. Answers the bytes
// written (or needed, for a size of 0); 0 on failure. The size counts bytes.
int WINAPI LCMapStringW(LCID locale, DWORD flags, LPCWSTR source, int sourceCount, LPWSTR destination,
                        int destinationSize);

}  // extern "C"
