// The window system's shared segment: one file per device holding every window of every process
// (so FindWindowW, GetWindowLongW and the tree work on another process's windows without its
// help), every thread's message queue, the sends in flight with their copied data, and the
// device-wide input state. Callers of everything here hold the segment lock unless noted.
#pragma once
#include <atomic>
#include <cstdint>
#include <pthread.h>
#include <vector>
#include <windows.h>

#include "device/shared_file.h"

namespace zb::wm {

inline constexpr char kSegmentFile[] = "gwes-v1.seg";  // in the device's state folder
inline constexpr uint32_t kMaxWindows = 1024;
inline constexpr uint32_t kMaxQueues = 128;
inline constexpr uint32_t kQueueMessages = 1024;  // posted messages waiting per thread
inline constexpr uint32_t kMaxSends = 256;
inline constexpr uint32_t kMaxHooks = 16;
inline constexpr uint32_t kMaxHotKeys = 256;  // a player maps twenty buttons and more: room for four
inline constexpr uint32_t kMaxRegistered = 256;  // RegisterWindowMessageW names
inline constexpr uint32_t kNameHolders = 16;     // processes holding one name, as one kernel object
inline constexpr uint32_t kClassChars = 64;
inline constexpr uint32_t kTitleChars = 256;
inline constexpr uint32_t kMaxExtraBytes = 256;
inline constexpr uint32_t kChunkBytes = 4096;
inline constexpr uint32_t kChunks = 256;  // copied WM_COPYDATA data in flight: 1 MB
inline constexpr uint32_t kScriptEntries = 32;
inline constexpr uint32_t kShownEntries = 32;
inline constexpr uint32_t kNone = 0xFFFFFFFF;

// What a queued record stands for; input kinds are what MsgWait's wake masks tell apart.
enum class PostKind : uint32_t { Posted, Key, MouseButton, MouseMove, HotKey };

struct Posted {
  uint64_t hwnd;
  uint32_t message;
  PostKind kind;
  uint64_t wParam;
  uint64_t lParam;
  uint32_t time;
  int32_t x, y;
  uint32_t typed = 0;  // key presses: the character a keyboard typed with it (0: the key's own)
  int32_t fromPid = 0;  // the process that posted it; 0 only for the device's input and the queue's own
};

struct WindowSlot {
  uint32_t gen;  // bumped on free, so a stale HWND never reaches a newer window
  uint32_t live;
  int32_t pid, tid;
  uint32_t queue;  // the owner thread's queue slot
  uint32_t style, exStyle;
  uint32_t shownByOther;  // visible because another program showed it: still no task list's
  uint64_t parent, owner;                              // HWND values, 0 for none
  uint32_t firstChild, lastChild, prev, next;          // slot indices, kNone for none; first = top
  RECT rect;                                           // in the parent's client area (screen for top-level)
  int64_t id, userData, wndProc, dlgResult, dlgProc, dlgUser;
  uint32_t dialog;  // DWL_ words answer at offsets 0, 4 and 8
  uint32_t extraBytes;
  uint8_t extra[kMaxExtraBytes];
  char16_t className[kClassChars + 1];
  char16_t title[kTitleChars + 1];
};

struct QueueSlot {
  uint32_t gen;
  uint32_t live;
  int32_t pid, tid;
  uint64_t startTime;           // with pid, tells a dead process from a reused pid
  uint32_t wakeIndex, wakeGen;  // the thread's anonymous auto-reset event in the kernel segment
  uint32_t head, count;
  uint32_t quit;
  int32_t quitCode;
  uint32_t changed;  // QS_ bits of what arrived since the thread last looked
  // Sends waiting for the thread, counted as they come and go, so that a look at an idle queue
  // need not walk every send slot; never fewer than there are (a look that finds none sets 0).
  uint32_t sends;
  uint64_t active, focus;
  Posted ring[kQueueMessages];
};

enum class SendKind : uint32_t { Send, Notify, Internal, Hook };
enum class SendState : uint32_t { Free, Pending, Taken, Done };

struct SendSlot {
  SendState state;
  SendKind kind;
  uint64_t seq;
  uint32_t from, fromGen;  // sender's queue (kNone for a notify)
  uint32_t to, toGen;
  int32_t fromPid;
  uint64_t hwnd;
  uint32_t message;
  uint64_t wParam, lParam;
  uint64_t aux[4];  // copied-data tag, internal arguments, hook records
  int64_t result;
  uint32_t firstChunk, chunks, dataSize;  // the data sent, then the answer's (msg_marshal.h)
  uint32_t hasData;
  uint32_t carried;  // CarriedMark: a system message's pointed-at text or record came as data
  uint32_t refused;  // the receiver refused it: not a message its window takes from the sender
};

struct HookSlot {
  uint32_t live;
  uint32_t gen;
  int32_t pid;
  uint32_t queue, queueGen;
  uint64_t seq;  // newest first
  uint64_t proc;
};

struct HotKeySlot {
  uint32_t live;
  int32_t pid;
  uint32_t queue, queueGen;
  uint64_t hwnd;
  int32_t id;
  uint32_t modifiers, vk;
};

// A registered name is held by each process that registered it, as long as it runs: its number
// stays the same for all of them, and once none of them runs the slot is free for another name.
// A name held by more processes than one slot keeps takes further slots of the same name for the
// others (kMoreHolders), each counted against the share of those it holds; the number is the
// first slot's (kNameSlot), which stays while any of them is held.
struct NameHolder {
  int32_t pid;
  uint64_t startTime;  // with pid, tells a dead process from a reused pid
};
inline constexpr uint32_t kNameSlot = 1, kMoreHolders = 2;
struct RegisteredMessage {
  uint32_t used;  // 0, kNameSlot or kMoreHolders
  NameHolder holders[kNameHolders];  // pid 0: a free place
  char16_t name[kClassChars + 1];
};

// Message boxes: answers set in advance by tests, and what was shown, each with the test it is
// for (device/test_harness.h).
struct ScriptedAnswer {
  uint32_t used;
  uint64_t seq;
  int32_t answer;
  int32_t setter;  // the process that set it
  char16_t caption[kClassChars + 1];  // empty: any caption
};
struct ShownBox {
  int32_t pid;
  int32_t harness;  // the test that started the process that showed it
  uint32_t type;
  int32_t answer;
  uint64_t seq;
  char16_t caption[kClassChars + 1];
  char16_t text[kTitleChars + 1];
};

struct Segment {
  uint32_t magic;
  uint32_t version;
  uint64_t size;
  pthread_mutex_t lock;  // process-shared and robust
  uint64_t seq;
  uint64_t foreground, capture;
  uint32_t topFirst, topLast;  // top-level windows, topmost first
  uint64_t cursor;  // SetCursor's, device-wide: the screen shows the wait cursor from here
  uint8_t keys[256];  // 0x80 down, 0x01 pressed since the last GetAsyncKeyState
  uint32_t chunkUsed[kChunks / 32];
  HookSlot hooks[kMaxHooks];
  HotKeySlot hotKeys[kMaxHotKeys];
  RegisteredMessage registered[kMaxRegistered];
  ScriptedAnswer script[kScriptEntries];
  ShownBox shown[kShownEntries];
  WindowSlot windows[kMaxWindows];
  QueueSlot queues[kMaxQueues];
  SendSlot sends[kMaxSends];
  alignas(4096) uint8_t arena[kChunkBytes * kChunks];
};

// A send no longer waiting for its receiver (taken, taken back, or its sender gone): one fewer in
// the receiving queue's count.
inline void ForgetPendingSend(Segment& s, const SendSlot& m) {
  if (m.state != SendState::Pending || m.to >= kMaxQueues) return;
  QueueSlot& q = s.queues[m.to];
  if (q.live && q.gen == m.toGen && q.sends) --q.sends;
}

// The process whose share of the sends (and of the arena, for its data) a send counts against:
// its sender's, until the sender no longer waits for a send the receiver has taken (a notify, or a
// send it gave up on). The receiver then keeps it for as long as it does not answer, and it is the
// receiver's: a program that takes sends and never answers cannot use up its senders' shares.
inline int32_t SendHolder(const Segment& s, const SendSlot& m) {
  if (m.state != SendState::Taken || m.from != kNone || m.to >= kMaxQueues) return m.fromPid;
  const QueueSlot& q = s.queues[m.to];
  return q.live && q.gen == m.toGen ? q.pid : m.fromPid;
}

// Sets every queue's count to the sends that wait for it: after a process died holding the lock,
// between a send's change and its count's, a count kept step by step would stay wrong for good.
void RecountSends(Segment& s);

// The current device's segment, mapped on first use and again after the device changes.
Segment& Current();

// Holds the segment lock; a process that died holding it leaves it to the next taker, which
// sweeps that process's windows and queues.
class Locked : public device::RobustLock {
 public:
  explicit Locked(Segment& s);
};

// HWND values: slot index and generation, low two bits clear (callers set bit 0 as a flag),
// below 2^30 so a window fits any 32-bit word the product keeps it in.
inline HWND HwndOf(uint32_t index, uint32_t gen) {
  return reinterpret_cast<HWND>(static_cast<uintptr_t>((gen & 0xFFFF) << 14 | index << 2));
}
inline uint64_t HwndValue(HWND hwnd) { return reinterpret_cast<uintptr_t>(hwnd); }
// The live slot of a window, or nullptr; SlotOrFail also sets ERROR_INVALID_WINDOW_HANDLE.
WindowSlot* Slot(Segment& s, HWND hwnd);
WindowSlot* SlotOrFail(Segment& s, HWND hwnd);
inline uint32_t IndexOf(const Segment& s, const WindowSlot& w) { return static_cast<uint32_t>(&w - s.windows); }
inline HWND HandleOf(const Segment& s, const WindowSlot& w) { return HwndOf(IndexOf(s, w), w.gen); }

// Data chunks of the arena for a send of `holder`'s; false when there is no room, or when that
// would take the process past its share of the arena (device/table_share.h).
bool AllocChunks(Segment& s, int32_t holder, uint32_t bytes, uint32_t* first, uint32_t* count);
void FreeChunks(Segment& s, uint32_t first, uint32_t count);
inline uint8_t* ChunkData(Segment& s, uint32_t first) { return s.arena + static_cast<size_t>(first) * kChunkBytes; }

// Removes what processes that no longer run left behind: windows, queues, hooks, hot keys and
// sends (a sender waiting on a dead process gets its answer of 0).
void SweepDead(Segment& s);
bool PidAlive(Segment& s, int32_t pid);

// Whether processes run, asked of the system once for each during one sweep of a table.
class Liveness {
 public:
  bool Alive(int32_t pid, uint64_t startTime);

 private:
  struct Seen {
    int32_t pid;
    uint64_t startTime;
    bool alive;
  };
  std::vector<Seen> seen_;
};

// Lets go of the names `pid` holds (RegisterWindowMessageW), freeing those nobody else holds.
void ReleaseNamesOf(Segment& s, int32_t pid, uint64_t startTime);
// Lets go of the names processes that no longer run held.
void SweepDeadNames(Segment& s);

}  // namespace zb::wm
