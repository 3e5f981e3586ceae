// The message machinery shared by the window calls: calling a procedure, queueing a record on
// a thread's queue, sends that cross threads and processes (answered ones wait, while the
// waiting thread keeps serving sends addressed to it), and the internal events through which
// one thread asks another to act on its own windows.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>
#include <windows.h>

#include "gwes/windows/wm_session.h"

namespace zb::wm {

// Calls the window's procedure on this thread.
LRESULT CallProc(const std::shared_ptr<Window>& window, UINT message, WPARAM wParam, LPARAM lParam);
// CallProc for a message that is no other thread's send: a call on this thread (source
// MSGSRC_UNKNOWN) or a message from the queue (MSGSRC_SOFTWARE_POST when software posted it;
// `posterPid` the process that posted it, 0 for this one).
LRESULT CallProcAsCall(const std::shared_ptr<Window>& window, UINT message, WPARAM wParam, LPARAM lParam,
                       DWORD source = MSGSRC_UNKNOWN, int32_t posterPid = 0);

// Where a window's messages go.
struct Target {
  int32_t pid = 0, tid = 0;
  uint64_t startTime = 0;
  uint32_t queue = kNone, queueGen = 0;
};
// Caller holds the segment lock.
Target TargetOf(Segment& s, const WindowSlot& w);
bool IsThisThread(const Target& t);

// Queues a record (caller holds the segment lock); false when the queue is full.
bool PushPosted(Segment& s, uint32_t q, const Posted& record, bool front = false);
uint32_t WakeBit(PostKind kind);

// Uncover: a gone program's windows covered part of the screen (aux 0, 1) over this window;
// BarGone: the device's navigation bar went with its program.
enum class Internal : uint32_t { Activate, Deactivate, Invalidate, Uncover, BarGone };

// Sends to another thread; Send and Hook wait for the answer, Notify and Internal do not.
// `data` is copied into the receiver (WM_COPYDATA, or what a system message points at, marked by
// `carried`); the receiver's answer bytes come back into `answer`. `aux` rides along unchanged.
struct Outgoing {
  SendKind kind = SendKind::Send;
  uint64_t hwnd = 0;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  uint64_t aux[4] = {0, 0, 0, 0};
  const void* data = nullptr;
  uint32_t dataSize = 0;
  bool hasData = false;
  uint32_t carried = 0;
  std::vector<uint8_t>* answer = nullptr;
  uint32_t timeoutMs = 0xFFFFFFFF;  // answered sends: how long to wait, on the device clock
};
// False (with the last error set) when the send could not be made, its target went away, or
// no answer came within the time-out (ERROR_TIMEOUT; the receiver may still run it).
bool SendTo(const Target& target, const Outgoing& out, LRESULT* result);

// Runs an internal event on this thread when the queue is ours, else hands it to that thread.
void RunOrSendInternal(uint32_t queue, uint32_t queueGen, Internal op, uint64_t hwnd, uint64_t a0 = 0,
                       uint64_t a1 = 0, uint64_t a2 = 0);
void RunInternal(Internal op, uint64_t hwnd, const uint64_t* args);
// Hands an internal event to a queue's thread from under the segment lock, which the caller
// holds; false when no send slot is free.
bool QueueInternalLocked(Segment& s, uint32_t queue, Internal op, uint64_t hwnd, const uint64_t (&args)[4]);

// Serves the sends waiting for this thread, oldest first; true when any ran. With `markSeen` (a
// look at the queue) the queue counts as seen from the moment no send is left: only what comes
// after that is new to a wait, so a send that comes in after the last one served still wakes it.
bool DispatchIncoming(ThreadQueue& q, bool markSeen = false);

uint32_t NowTick();

}  // namespace zb::wm
