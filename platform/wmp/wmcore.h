// The Windows Media runtime as the player control uses it: media opened and read through the
// runtime's file imports, and a renderer that plays through its waveform-audio imports. Every
// call into coredll goes through the runtime's import table, so a program that rewrites those
// entries sees the runtime's file and sound traffic.
#pragma once
#include <windows.h>
#include <mmsystem.h>

struct WmcMedia;
struct WmcRenderer;

extern "C" {
// Opens a media file: E_FAIL when it cannot be opened, E_UNEXPECTED when it is not a stream the
// runtime knows (the control then reports the error to the user).
HRESULT WmcOpenMedia(LPCWSTR path, WmcMedia** media);
const WAVEFORMATEX* WmcMediaFormat(const WmcMedia* media);
DWORD WmcMediaDurationMs(const WmcMedia* media);
// Reads the next bytes of sound: the count read, 0 at the end, -1 on a read error.
LONG WmcReadSamples(WmcMedia* media, void* buffer, DWORD bytes);
HRESULT WmcSeekMedia(WmcMedia* media, DWORD ms);
void WmcCloseMedia(WmcMedia* media);

// The renderer: waveOutOpen with a callback function; the result of the open is returned.
MMRESULT WmcOpenRenderer(const WAVEFORMATEX* format, WmcRenderer** renderer);
// Queues bytes; waits (bounded) for a free buffer. MMSYSERR_ERROR when none frees up in time.
MMRESULT WmcRender(WmcRenderer* renderer, const void* data, DWORD bytes);
// Waits, at most `limitMs`, until the device has returned every buffer.
void WmcDrainRenderer(WmcRenderer* renderer, DWORD limitMs);
void WmcPauseRenderer(WmcRenderer* renderer, BOOL pause);
void WmcCloseRenderer(WmcRenderer* renderer);
}

extern "C" {
// The picture of a media with a video stream: its frame size; FALSE when it has no video.
BOOL WmcMediaVideoSize(const WmcMedia* media, LONG* width, LONG* height);
// A text attribute of the media's header ("WM/MediaClassPrimaryID"); NULL when it has none.
LPCWSTR WmcMediaAttribute(const WmcMedia* media, LPCWSTR name);
}
