// The phone's call log (phone.dll): opened, walked by position and closed. The player only
// counts it, to tell when a call has ended on systems that send no message for that.
#pragma once
#include "windef.h"

#define CALLLOG_SEEK_BEGINNING 2
#define CALLLOG_SEEK_END 4

extern "C" {

HRESULT PhoneOpenCallLog(HANDLE* log);
HRESULT PhoneCloseCallLog(HANDLE log);
// The position after the seek: `record` from the start, or from the end backwards (so the end
// with 0 is the number of entries).
HRESULT PhoneSeekCallLog(HANDLE log, DWORD seek, DWORD record, LPDWORD position);

}  // extern "C"
