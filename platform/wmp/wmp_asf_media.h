// ASF media in the runtime: the header's picture size and attributes, and the WMA audio stream
// decoded to 16-bit PCM by the player's WMA library, the file read through the runtime's imports.
#pragma once
#include <windows.h>
#include <mmsystem.h>

struct WmcAsfMedia;

// Null when the file is not ASF with an audio stream the library decodes.
WmcAsfMedia* WmcAsfOpen(HANDLE file, WAVEFORMATEX* format, DWORD* durationMs);
// PCM bytes read (whole frames), 0 at the end of the stream.
LONG WmcAsfRead(WmcAsfMedia* media, void* buffer, DWORD bytes);
HRESULT WmcAsfSeek(WmcAsfMedia* media, DWORD ms);
void WmcAsfClose(WmcAsfMedia* media);
BOOL WmcAsfVideoSize(const WmcAsfMedia* media, LONG* width, LONG* height);
LPCWSTR WmcAsfAttribute(const WmcAsfMedia* media, LPCWSTR name);
