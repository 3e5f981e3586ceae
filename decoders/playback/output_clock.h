// The time a decoder reports: what the output has played plus how far the decoder's position
// runs ahead of what it has written. The decode thread moves its position and the output's
// written time in two steps, so a reader taking the three words apart can catch one moved and
// not the other, a block's time ahead or behind (the shown time flickers on a busy device).
// The decode thread keeps that lead itself, taken after each write, when the two agree; a
// write leaves the output's played time as it is, so the reader needs only the lead and that.
// A flush or a reopen moves the played time too: it is marked, and a reader meanwhile answers
// the position the output starts again at.
#pragma once
#include <atomic>
#include <utility>

#include "core/interface/output_module.h"

class OutputClock {
 public:
  // Decode thread: the position now stands at positionMs against what out has been written.
  void Moved(OutputModule* out, int positionMs);
  // Decode thread: restart(), which starts out again (a flush, a reopen), with the position at
  // positionMs; answers what restart answered.
  template <typename Step>
  auto Restart(OutputModule* out, int positionMs, Step&& restart) {
    restartTarget_ = positionMs;
    ++restarts_;
    struct Done {
      OutputClock* clock;
      OutputModule* out;
      int positionMs;
      ~Done() {
        clock->Moved(out, positionMs);
        ++clock->restarts_;
      }
    } done{this, out, positionMs};
    return std::forward<Step>(restart)();
  }
  // Decode thread: flushes out to start again at positionMs.
  void Flush(OutputModule* out, int positionMs);
  // Any thread: the time out is playing, in the decoder's position.
  int Time(OutputModule* out) const;

 private:
  std::atomic<unsigned> restarts_{0};  // odd while out is started again
  std::atomic<int> restartTarget_{0};
  std::atomic<int> lead_{0};      // the position minus the output's written time
  std::atomic<int> position_{0};  // for a decoder without an output
};
