// Places where a test can make the player fault on purpose, to see each guarded place catch it.
// Nothing but a test sets the hook: no setting, file or command reaches it.
#pragma once
#include <windows.h>

enum CrashPlace {
  CRASH_PLACE_MESSAGE_LOOP,   // dispatching a message of the main loop
  CRASH_PLACE_DECODE_THREAD,  // a decode thread, before its first block
  CRASH_PLACE_STREAM_WORKER,  // the network stream's worker thread, before its request
  CRASH_PLACE_NETWORK_READ,   // a read of a network stream
  CRASH_PLACE_SKIN_LOADER,    // loading a skin file into a skin model
};

using CrashTestHook = void (*)(CrashPlace place);

// Tests only. Returns the hook it replaces.
CrashTestHook SetCrashTestHook(CrashTestHook hook);
void CrashTestPoint(CrashPlace place);
