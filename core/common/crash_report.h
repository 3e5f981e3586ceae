// The player's report of an exception that nothing else handles: one line with the exception,
// the registers and the last message, to the debugger output and in a box. Used as the filter
// of the guarded places (the message loop, the decode threads, the network stream and the skin
// loader). It runs on the thread that faulted, whose abandoned frames may hold the heap's or any
// other lock, so it builds the line in fixed buffers and takes neither.
#pragma once
#include <windows.h>
#include <winbase_except.h>

// `lastMessage` may be null (an empty record). Returns 1: the guarded place takes the exception.
int ShowCrashReport(const MSG* lastMessage, EXCEPTION_POINTERS* pointers);

// The line alone, into `out` (at most `capacity` characters with the terminator); its length.
int FormatCrashReport(const MSG* lastMessage, const EXCEPTION_POINTERS* pointers, WCHAR* out, int capacity);
