// SendMessageW, SendMessageTimeoutW and SendNotifyMessageW. A send to this thread's own window is
// a call; any other goes through a send slot of the shared segment to the owner thread, which runs
// it the next time it looks at its queue. The sender waits on its own queue's wake event, serving
// sends addressed to it meanwhile, so two threads (or processes) sending to each other, or a
// receiver that answers by sending back, never deadlock. A sender with a time-out gives up when
// it passes and takes its send back (or, when the receiver has it already, leaves the slot to the
// receiver). WM_COPYDATA's data travels in the segment's arena, and so do the texts and records
// that system messages point at when they go to another process (msg_marshal.h).
#include <algorithm>
#include <kfuncs.h>
#include <cstring>
#include <optional>
#include <vector>

#include "coredll/sync/held_sections.h"
#include "coredll/sync/wait_ring.h"
#include "coredll/sync/waitable.h"
#include "device/device.h"
#include "device/table_share.h"
#include "gwes/input/input_route.h"
#include "gwes/messages/msg_core.h"
#include "gwes/messages/msg_crossing.h"
#include "gwes/messages/msg_marshal.h"
#include "gwes/windows/wm_ended.h"
#include "gwes/windows/wm_focus.h"
#include "gwes/windows/wm_links.h"
#include "gwes/windows/wm_paint.h"

namespace zb::wm {
namespace {

void FreeSend(Segment& s, SendSlot& m) {
  ForgetPendingSend(s, m);
  if (m.hasData) FreeChunks(s, m.firstChunk, m.chunks);
  m = SendSlot{};
}

// The kernel's record of a process this thread sends to, kept open so that each send can wait
// on it without looking it up again: it is signalled when that process ends.
std::optional<kernel::ObjectRef> ProcessRecord(const Target& target) {
  struct Open {
    unsigned generation;
    int32_t pid;
    uint64_t startTime;
    kernel::ObjectRef ref;
  };
  thread_local std::vector<Open> opened;
  const unsigned generation = CurrentSession().generation;
  for (const Open& o : opened) {
    if (o.generation == generation && o.pid == target.pid && o.startTime == target.startTime) return o.ref;
  }
  kernel::Created process = kernel::OpenProcessRecord(target.pid);
  if (process.status != kernel::Status::Ok) return std::nullopt;
  if (opened.size() >= 16) {
    kernel::Release(opened.front().ref);
    opened.erase(opened.begin());
  }
  opened.push_back({generation, target.pid, target.startTime, process.ref});
  return process.ref;
}

// How the message now in a window procedure of this thread arrived (ISMEX_ flags); each way in
// sets it for its call and puts the outer one back.
// The source (MSGSRC_) is known only for messages posted by software; the sending or posting
// process for sends and posts (0: this process), so that a window procedure can tell a number
// that may be one of its own pointers from another program's.
thread_local DWORD t_sendKind = ISMEX_NOSEND;
thread_local DWORD t_source = MSGSRC_UNKNOWN;
thread_local int32_t t_callerPid = 0;

class SendKindScope {
 public:
  SendKindScope(DWORD kind, DWORD source, int32_t callerPid = 0)
      : savedKind_(t_sendKind), savedSource_(t_source), savedCaller_(t_callerPid) {
    t_sendKind = kind;
    t_source = source;
    t_callerPid = callerPid;
  }
  ~SendKindScope() {
    t_sendKind = savedKind_;
    t_source = savedSource_;
    t_callerPid = savedCaller_;
  }
  SendKindScope(const SendKindScope&) = delete;
  SendKindScope& operator=(const SendKindScope&) = delete;

 private:
  DWORD savedKind_, savedSource_;
  int32_t savedCaller_;
};

// The answer's bytes of a carried message go back in the slot's chunks (caller holds the lock);
// an answer that finds no room comes back empty.
void StoreAnswer(Segment& s, SendSlot& m, const std::vector<uint8_t>& answer) {
  const auto size = static_cast<uint32_t>(answer.size());
  if (answer.empty() || !AllocChunks(s, SendHolder(s, m), size, &m.firstChunk, &m.chunks)) return;
  std::memcpy(ChunkData(s, m.firstChunk), answer.data(), answer.size());
  m.hasData = 1;
  m.dataSize = static_cast<uint32_t>(answer.size());
}

// Whether `pid` holds fewer sends than its share of them (SendHolder).
bool BelowSendShare(Segment& s, int32_t pid) {
  return device::WithinShare(s.sends, [&s, pid](const SendSlot& m) {
    return m.state != SendState::Free && SendHolder(s, m) == pid;
  });
}

// A free send slot within this process's share of them; kNone when there is none.
uint32_t FreeSendSlot(Segment& s) {
  if (!BelowSendShare(s, kernel::ThisPid())) return kNone;
  for (uint32_t i = 0; i < kMaxSends; ++i) {
    if (s.sends[i].state == SendState::Free) return i;
  }
  return kNone;
}

LRESULT RunIncoming(const SendSlot& m, std::vector<uint8_t>& data, std::vector<uint8_t>* answer, bool* refused) {
  switch (m.kind) {
    case SendKind::Internal:
      RunInternal(static_cast<Internal>(m.message), m.hwnd, m.aux);
      return 0;
    case SendKind::Hook:
      return RunHook(m.aux, m.wParam);
    case SendKind::Send:
    case SendKind::Notify:
      break;
  }
  auto window = LocalWindow(reinterpret_cast<HWND>(m.hwnd));
  if (!window || window->tid != MyTid()) return 0;
  LPARAM lParam = static_cast<LPARAM>(m.lParam);
  COPYDATASTRUCT copy{};
  if (m.message == WM_COPYDATA && m.aux[1]) {
    copy.dwData = m.aux[0];
    copy.cbData = m.dataSize;
    copy.lpData = data.empty() ? nullptr : data.data();
    lParam = reinterpret_cast<LPARAM>(&copy);
  }
  SendKindScope kind(m.kind == SendKind::Notify ? ISMEX_NOTIFY : ISMEX_SEND, MSGSRC_UNKNOWN, m.fromPid);
  if (m.fromPid != kernel::ThisPid()) {
    const Foreign foreign{m.message, static_cast<WPARAM>(m.wParam), static_cast<LPARAM>(m.lParam), m.fromPid};
    if (!TakesFromOtherProcess(*window, foreign)) {
      *refused = true;
      return 0;
    }
    const PointerMessage how = PointerMessageOf(m.message, window->cls ? window->cls->name.c_str() : nullptr);
    if (how.how != Carried::Value) {
      Unpacked own;
      if (!UnpackFromProcess(how, static_cast<CarriedMark>(m.carried), static_cast<WPARAM>(m.wParam), data, &own)) {
        device::DebugLog("gwes: refused a message pointing into another process\r\n");
        return 0;
      }
      const LRESULT result = CallProc(window, m.message, own.wParam, own.lParam);
      *answer = AnswerBytes(how, own, result);
      return result;
    }
  }
  return CallProc(window, m.message, static_cast<WPARAM>(m.wParam), lParam);
}

}  // namespace

LRESULT CallProcAsCall(const std::shared_ptr<Window>& window, UINT message, WPARAM wParam, LPARAM lParam,
                       DWORD source, int32_t posterPid) {
  SendKindScope kind(ISMEX_NOSEND, source, posterPid);
  return CallProc(window, message, wParam, lParam);
}

uint32_t NowTick() { return static_cast<uint32_t>(kernel::NowMs()); }

LRESULT CallProc(const std::shared_ptr<Window>& window, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc = window->proc.load();
  if (!proc) return DefWindowProcW(window->hwnd, message, wParam, lParam);
  return proc(window->hwnd, message, wParam, lParam);
}

Target TargetOf(Segment& s, const WindowSlot& w) {
  Target t;
  t.pid = w.pid;
  t.tid = w.tid;
  t.queue = w.queue;
  t.queueGen = w.queue < kMaxQueues ? s.queues[w.queue].gen : 0;
  t.startTime = w.queue < kMaxQueues ? s.queues[w.queue].startTime : 0;
  return t;
}

bool IsThisThread(const Target& t) { return t.pid == CurrentSession().pid && t.tid == MyTid(); }

bool SendTo(const Target& target, const Outgoing& out, LRESULT* result) {
  *result = 0;
  const bool answered = out.kind == SendKind::Send || out.kind == SendKind::Hook;
  // Waiting for a thread of this process while holding a section it takes is the modal loop's
  // freeze: reported by the same rule, as is a send to a thread that waits for this one. Another
  // process never takes this one's sections.
  std::optional<zb::sync::WaitingFor> waiting;
  if (answered && target.pid == CurrentSession().pid && target.tid != MyTid())
    waiting.emplace(target.tid, zb::sync::WaitKind::kSend, !zb::sync::CheckSendTo(target.tid));
  ThreadQueue* me = MyQueue();
  if (answered && !me) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  Segment& s = *CurrentSession().seg;
  uint32_t index = kNone;
  uint64_t seq = 0;
  {
    Locked lock(s);
    if (target.queue >= kMaxQueues || !s.queues[target.queue].live || s.queues[target.queue].gen != target.queueGen) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return false;
    }
    index = FreeSendSlot(s);
    if (index == kNone) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return false;
    }
    SendSlot& m = s.sends[index];
    m = SendSlot{};
    if (out.hasData && out.dataSize) {
      if (!AllocChunks(s, kernel::ThisPid(), out.dataSize, &m.firstChunk, &m.chunks)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
      }
      std::memcpy(ChunkData(s, m.firstChunk), out.data, out.dataSize);
      m.hasData = 1;
      m.dataSize = out.dataSize;
    }
    m.carried = out.carried;
    m.kind = out.kind;
    m.seq = seq = ++s.seq;
    m.from = answered ? me->index : kNone;
    m.fromGen = answered ? me->gen : 0;
    m.to = target.queue;
    m.toGen = target.queueGen;
    m.fromPid = kernel::ThisPid();
    m.hwnd = out.hwnd;
    m.message = out.message;
    m.wParam = out.wParam;
    m.lParam = static_cast<uint64_t>(out.lParam);
    std::copy_n(out.aux, 4, m.aux);
    ++s.queues[target.queue].sends;  // first: a count never falls short of the sends
    m.state = SendState::Pending;
    s.queues[target.queue].changed |= QS_SENDMESSAGE;
    WakeQueue(s, target.queue);
  }
  if (!answered) return true;

  // A process that dies before answering must not leave the sender waiting for ever.
  kernel::ObjectRef refs[2] = {me->wake, {}};
  size_t count = 1;
  if (target.pid != kernel::ThisPid()) {
    if (auto process = ProcessRecord(target)) refs[count++] = *process;
  }
  // Takes the send back: a receiver that has it already frees it when done.
  auto withdraw = [&] {
    Locked lock(s);
    SendSlot& m = s.sends[index];
    if (m.seq != seq) return;
    if (m.state == SendState::Taken) {
      m.from = kNone;
    } else {
      FreeSend(s, m);
    }
  };
  const bool timed = out.timeoutMs != INFINITE;
  const uint64_t deadline = timed ? kernel::NowMs() + out.timeoutMs : 0;
  bool answeredOk = false, cancelled = false, timedOut = false, refused = false;
  for (;;) {
    DispatchIncoming(*me);
    {
      Locked lock(s);
      SendSlot& m = s.sends[index];
      if (m.seq != seq) break;  // swept with its target
      if (m.state == SendState::Done) {
        *result = static_cast<LRESULT>(m.result);
        refused = m.refused != 0;
        answeredOk = m.from != kNone && !refused;
        if (out.answer && m.hasData) {
          const uint8_t* p = ChunkData(s, m.firstChunk);
          out.answer->assign(p, p + std::min(m.dataSize, m.chunks * kChunkBytes));
        }
        FreeSend(s, m);
        break;
      }
    }
    uint32_t wait = INFINITE;
    if (timed) {
      const uint64_t now = kernel::NowMs();
      if (now >= deadline) {
        timedOut = true;
        withdraw();
        break;
      }
      wait = static_cast<uint32_t>(std::min<uint64_t>(deadline - now, INFINITE - 1));
    }
    kernel::WaitResult w = kernel::Wait({refs, count}, false, wait, CancelMark());
    if (w.status == kernel::Status::Cancelled) {
      cancelled = true;
      withdraw();
      break;
    }
    if (w.status == kernel::Status::Timeout) continue;  // the deadline check above decides
    if (w.status == kernel::Status::Ok && w.index == 1) {
      Locked lock(s);
      SweepDead(s);
    } else if (w.status != kernel::Status::Ok) {
      break;
    }
  }
  if (cancelled) EndIfCancelled(kernel::Status::Cancelled);  // a terminated thread ends here
  if (!answeredOk) SetLastError(refused ? ERROR_ACCESS_DENIED : timedOut ? ERROR_TIMEOUT : ERROR_INVALID_WINDOW_HANDLE);
  return answeredOk;
}

bool DispatchIncoming(ThreadQueue& q, bool markSeen) {
  Segment& s = *CurrentSession().seg;
  bool any = false;
  for (;;) {
    SendSlot copy;
    uint32_t index = kNone;
    std::vector<uint8_t> data, answer;
    {
      Locked lock(s);
      QueueSlot& qs = s.queues[q.index];
      // A taken send its sender gives up on becomes this program's to hold: at its share, it takes
      // none of another program's more, which their senders then take back as unanswered.
      const int32_t me = qs.pid;
      const bool mayHoldMore = !qs.sends || BelowSendShare(s, me);
      for (uint32_t i = 0; qs.sends && i < kMaxSends; ++i) {
        const SendSlot& m = s.sends[i];
        if (m.state == SendState::Pending && m.to == q.index && m.toGen == q.gen && (mayHoldMore || m.fromPid == me) &&
            (index == kNone || m.seq < s.sends[index].seq))
          index = i;
      }
      if (index == kNone) {
        qs.sends = 0;
        if (markSeen) qs.changed = 0;
        break;
      }
      SendSlot& m = s.sends[index];
      ForgetPendingSend(s, m);
      m.state = SendState::Taken;
      if (m.hasData) {
        const uint8_t* p = ChunkData(s, m.firstChunk);
        data.assign(p, p + m.dataSize);
        FreeChunks(s, m.firstChunk, m.chunks);
        m.hasData = 0;
      }
      copy = m;
    }
    any = true;
    bool refused = false;
    LRESULT result = RunIncoming(copy, data, &answer, &refused);
    Locked lock(s);
    SendSlot& m = s.sends[index];
    if (m.seq != copy.seq) continue;
    bool answered = m.kind == SendKind::Send || m.kind == SendKind::Hook;
    if (answered && m.from != kNone && m.from < kMaxQueues && s.queues[m.from].live &&
        s.queues[m.from].gen == m.fromGen) {
      m.result = result;
      m.refused = refused ? 1 : 0;
      StoreAnswer(s, m, answer);
      m.state = SendState::Done;
      WakeQueue(s, m.from);
    } else {
      FreeSend(s, m);
    }
  }
  return any;
}

void RunOrSendInternal(uint32_t queue, uint32_t queueGen, Internal op, uint64_t hwnd, uint64_t a0, uint64_t a1,
                       uint64_t a2) {
  uint64_t args[4] = {a0, a1, a2, 0};
  ThreadQueue* me = MyQueueIfAny();
  if (me && me->index == queue && me->gen == queueGen) {
    RunInternal(op, hwnd, args);
    return;
  }
  Target t;
  t.queue = queue;
  t.queueGen = queueGen;
  Outgoing out;
  out.kind = SendKind::Internal;
  out.hwnd = hwnd;
  out.message = static_cast<UINT>(op);
  std::copy_n(args, 4, out.aux);
  LRESULT ignored;
  SendTo(t, out, &ignored);
}

bool QueueInternalLocked(Segment& s, uint32_t queue, Internal op, uint64_t hwnd, const uint64_t (&args)[4]) {
  if (queue >= kMaxQueues || !s.queues[queue].live) return false;
  const uint32_t index = FreeSendSlot(s);
  if (index == kNone) return false;
  SendSlot& m = s.sends[index];
  m = SendSlot{};
  m.kind = SendKind::Internal;
  m.seq = ++s.seq;
  m.from = kNone;
  m.to = queue;
  m.toGen = s.queues[queue].gen;
  m.fromPid = kernel::ThisPid();
  m.hwnd = hwnd;
  m.message = static_cast<uint32_t>(op);
  std::copy_n(args, 4, m.aux);
  ++s.queues[queue].sends;
  m.state = SendState::Pending;
  s.queues[queue].changed |= QS_SENDMESSAGE;
  WakeQueue(s, queue);
  return true;
}

void RunInternal(Internal op, uint64_t hwnd, const uint64_t* args) {
  HWND window = reinterpret_cast<HWND>(hwnd);
  switch (op) {
    case Internal::Activate:
      ActivateHere(window);
      break;
    case Internal::Deactivate:
      DeactivateHere(window);
      break;
    case Internal::Invalidate: {
      RECT r{static_cast<LONG>(args[0] & 0xFFFFFFFF), static_cast<LONG>(args[0] >> 32),
             static_cast<LONG>(args[1] & 0xFFFFFFFF), static_cast<LONG>(args[1] >> 32)};
      InvalidateRect(window, args[2] & 2 ? nullptr : &r, (args[2] & 1) != 0);
      break;
    }
    case Internal::Uncover:
      InvalidateTreeArea(window, RECT{static_cast<LONG>(args[0] & 0xFFFFFFFF), static_cast<LONG>(args[0] >> 32),
                                      static_cast<LONG>(args[1] & 0xFFFFFFFF), static_cast<LONG>(args[1] >> 32)});
      break;
    case Internal::BarGone:
      RemakeNavigationBar();
      break;
  }
}

}  // namespace zb::wm

using namespace zb::wm;

namespace {

// A send on its way: where it goes and what goes with it.
struct Prepared {
  Target target;
  Outgoing out;
  PointerMessage how{};
  Packed packed;
  std::vector<uint8_t> answer;
};

// Resolves the window and, for another process's window, carries what the message points at;
// false (last error set) when the window is gone or the message cannot go there.
bool Prepare(SendKind kind, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, Prepared* p) {
  Segment& s = *CurrentSession().seg;
  std::u16string className;
  {
    Locked lock(s);
    WindowSlot* w = SlotOrFail(s, hwnd);
    if (!w) return false;
    p->target = TargetOf(s, *w);
    className = w->className;
  }
  Outgoing& out = p->out;
  out.kind = kind;
  out.hwnd = HwndValue(hwnd);
  out.message = message;
  out.wParam = wParam;
  out.lParam = lParam;
  if (message == WM_COPYDATA && lParam) {
    // The data is copied, so the receiver never reads the sender's memory.
    const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (copy->cbData && !copy->lpData) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    out.aux[0] = copy->dwData;
    out.aux[1] = 1;  // a record came with it
    out.data = copy->lpData;
    out.dataSize = copy->lpData ? copy->cbData : 0;
    out.hasData = true;
    out.lParam = 0;
    return true;
  }
  if (p->target.pid == zb::kernel::ThisPid()) return true;  // one address space: pointers hold
  p->how = PointerMessageOf(message, className.c_str());
  if (p->how.how == Carried::Value) return true;
  DWORD error = ERROR_INVALID_PARAMETER;
  // A notification has no answer to bring a written buffer back in.
  const bool writes = p->how.how == Carried::TextOut || (p->how.how == Carried::Record && p->how.out);
  if (kind == SendKind::Notify && writes) {
    SetLastError(ERROR_MESSAGE_SYNC_ONLY);
    return false;
  }
  if (!PackForProcess(p->how, wParam, lParam, &p->packed, &error)) {
    SetLastError(error);
    return false;
  }
  out.lParam = 0;
  out.carried = static_cast<uint32_t>(p->packed.mark);
  out.data = p->packed.bytes.data();
  out.dataSize = static_cast<uint32_t>(p->packed.bytes.size());
  out.hasData = !p->packed.bytes.empty();
  if (writes) out.answer = &p->answer;
  return true;
}

// The answer of a carried message into the sender's own buffer.
bool Finish(Prepared& p, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (!p.out.answer) return true;
  if (TakeAnswer(p.how, wParam, lParam, p.answer, result)) return true;
  *result = 0;
  SetLastError(ERROR_NOACCESS);
  return false;
}

}  // namespace

extern "C" LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // This thread's own window: a call.
  if (auto window = LocalWindow(hwnd); window && window->tid == MyTid())
    return CallProcAsCall(window, message, wParam, lParam);
  Prepared p;
  if (!Prepare(SendKind::Send, hwnd, message, wParam, lParam, &p)) return 0;
  LRESULT result = 0;
  if (SendTo(p.target, p.out, &result)) Finish(p, wParam, lParam, &result);
  return result;
}

extern "C" LRESULT SendMessageTimeoutW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                                       UINT timeout, PDWORD_PTR result) {
  if (result) *result = 0;
  // This thread's own window: a call, which no time-out can cut short.
  if (auto window = LocalWindow(hwnd); window && window->tid == MyTid()) {
    const LRESULT answer = CallProcAsCall(window, message, wParam, lParam);
    if (result) *result = static_cast<DWORD_PTR>(answer);
    return TRUE;
  }
  Prepared p;
  if (!Prepare(SendKind::Send, hwnd, message, wParam, lParam, &p)) return FALSE;
  p.out.timeoutMs = timeout == INFINITE ? INFINITE - 1 : timeout;
  LRESULT answer = 0;
  if (!SendTo(p.target, p.out, &answer) || !Finish(p, wParam, lParam, &answer)) return FALSE;
  if (result) *result = static_cast<DWORD_PTR>(answer);
  return TRUE;
}

extern "C" BOOL SendNotifyMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Prepared p;
  if (!Prepare(SendKind::Notify, hwnd, message, wParam, lParam, &p)) return FALSE;
  if (IsThisThread(p.target)) {
    SendMessageW(hwnd, message, wParam, lParam);
    return TRUE;
  }
  LRESULT ignored;
  return SendTo(p.target, p.out, &ignored) ? TRUE : FALSE;
}

extern "C" DWORD InSendMessageEx(LPVOID) { return zb::wm::t_sendKind; }

extern "C" BOOL InSendMessage() { return (zb::wm::t_sendKind & ISMEX_SEND) ? TRUE : FALSE; }

extern "C" DWORD GetMessageSource() { return zb::wm::t_source; }

extern "C" DWORD GetCallerVMProcessId() {
  return static_cast<DWORD>(zb::wm::t_callerPid ? zb::wm::t_callerPid : zb::kernel::ThisPid());
}
