// The end of a thread that the interface thread or the program's exit waits for. Every such wait
// has a bound: a thread still there after its grace is stuck where it cannot look at what asked
// it to end (a stalled read, a lock, a plug-in's call), and is ended as the last resort, so that
// nothing it does keeps a tap, a close or a signal waiting.
#pragma once
#include <windows.h>

// How long an ended thread may take to be gone: the layer ends a thread at its next wait or
// sleep. One still there after this is stuck where nothing reaches it: what it uses must stay.
constexpr DWORD kEndedThreadWaitMs = 1000;

// The longest a plain wait lasts, grace and end together. It answers nothing meanwhile, and the
// device takes a program whose windows leave a message unanswered for 4 s after a close was asked
// for stuck: a plain wait of the interface thread ends well before that. A longer grace is cut to
// fit; a wait that needs more serves sends.
constexpr DWORD kPlainEndMostMs = 3000;

enum class ThreadEndWait {
  kPlain,         // nothing is taken meanwhile; within kPlainEndMostMs
  kServingSends,  // what other threads send this one is served, for a thread that may send to it
};

// Waits up to `graceMs` for `thread`, which was already asked to end; a thread still there is
// ended ("`who`: ... is ended" in the debug output) and waited for kEndedThreadWaitMs more. True
// when the thread is gone; false when it is still there and the caller must leave alone what it
// uses. The handle stays the caller's.
bool EndThreadWithin(HANDLE thread, DWORD graceMs, const char16_t* who, ThreadEndWait how = ThreadEndWait::kPlain);
