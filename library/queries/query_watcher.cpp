// The cancel watcher's thread: wait on the stop event with the poll interval as time-out, ask the
// callback at each time-out, raise the flag and end when it says cancel.
#include "query_watcher.h"

#include "core/common/thread_end.h"

namespace {

// The thread looks at its stop within a poll, after the callback it may be in returns.
constexpr DWORD kWatcherStopWaitMs = 2000;

}  // namespace

CQueryWatcher::Block::~Block() {
  if (stop) CloseHandle(stop);
}

CQueryWatcher::CQueryWatcher(QueryCancelCallback callback, DWORD_PTR context) : block_(std::make_shared<Block>()) {
  if (!callback) return;
  block_->callback = callback;
  block_->context = context;
  block_->stop = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!block_->stop) return;
  // The thread holds its own share of the block, so it may outlive this object safely.
  auto* share = new std::shared_ptr<Block>(block_);
  thread_ = CreateThread(nullptr, 0, Main, share, 0, nullptr);
  if (!thread_) delete share;
}

CQueryWatcher::~CQueryWatcher() {
  if (!thread_) return;
  SetEvent(block_->stop);
  // The callback reads the caller's context, which may end with the query: the thread is gone
  // before the query returns, or ended past the bound (thread_end.h). Sends to this thread are
  // served meanwhile, so a callback that asks this thread's windows something is answered.
  EndThreadWithin(thread_, kWatcherStopWaitMs, u"Query cancel watcher", ThreadEndWait::kServingSends);
  CloseHandle(thread_);
}

DWORD WINAPI CQueryWatcher::Main(LPVOID parameter) {
  std::unique_ptr<std::shared_ptr<Block>> share(static_cast<std::shared_ptr<Block>*>(parameter));
  Block& block = **share;
  while (WaitForSingleObject(block.stop, kPollMs) == WAIT_TIMEOUT) {
    DWORD answer = 0, answerSize = sizeof(answer);
    if (block.callback(1, block.context, 0, 0, &answer, &answerSize) == 0 && answer != 0) {
      block.cancelled.store(true);
      break;
    }
  }
  return 0;
}
