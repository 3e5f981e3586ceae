// Which thread each thread of the program waits for, while it waits: the answer to a send, the end
// of a thread, a critical section another thread holds. A send under a section is foretold from
// the sections' takers; a ring is seen as it closes, whoever took what before: when the thread
// waited for waits, through others, for the one about to wait, none of them goes on. A thread
// waiting for a send's answer answers sends meanwhile, so sends alone close no ring; and a ring is
// told only once it has stood a while, as a wait just over clears its word a moment late.
#pragma once
#include <cstdint>

namespace zb::sync {

enum class WaitKind : uint8_t {
  kNone,
  kSend,     // the answer to a send, answering other sends meanwhile
  kThread,   // the thread's end
  kSection,  // a critical section the thread holds
};

// Marks the calling thread, for the object's life, as waiting for thread `tid` of this process, and
// with `look` reports (held_sections.h) the ring that wait closes, if any. A section's holder is
// read before the wait and may let it go at once: with `ownerWord` (the section's owner field) the
// wait is one for whoever that word names, so a holder gone on to wait for this thread closes no
// ring, and one that took the section meanwhile is the one waited for.
class WaitingFor {
 public:
  WaitingFor(int32_t tid, WaitKind kind, bool look = true, void* const* ownerWord = nullptr);
  ~WaitingFor();
  WaitingFor(const WaitingFor&) = delete;
  WaitingFor& operator=(const WaitingFor&) = delete;

 private:
  int32_t savedTid_;
  WaitKind savedKind_;
  void* const* savedOwnerWord_;
};

// While it stands, the calling thread's waits for a thread's end answer sends meanwhile (a message
// wait that wakes for them), and count as a send's wait.
class AnsweringSends {
 public:
  explicit AnsweringSends(bool answers);
  ~AnsweringSends();
  AnsweringSends(const AnsweringSends&) = delete;
  AnsweringSends& operator=(const AnsweringSends&) = delete;

 private:
  bool saved_;
};

// How the calling thread waits for a thread's end now: kSend under AnsweringSends, else kThread.
WaitKind ThreadWaitKind();

}  // namespace zb::sync
