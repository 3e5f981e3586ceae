// The decoders' reported time, taken from the output's played time and the lead the decode
// thread keeps, so a read never sees a write half done (output_clock.h).
#include "output_clock.h"

void OutputClock::Moved(OutputModule* out, int positionMs) {
  position_ = positionMs;
  lead_ = out ? positionMs - out->GetWrittenTime() : 0;
}

void OutputClock::Flush(OutputModule* out, int positionMs) {
  Restart(out, positionMs, [out, positionMs] {
    if (out) out->Flush(positionMs);
  });
}

int OutputClock::Time(OutputModule* out) const {
  for (;;) {
    const unsigned before = restarts_;
    if (before & 1) return restartTarget_;
    if (!out) return position_;
    const int played = out->GetOutputTime();
    const int lead = lead_;
    if (restarts_ == before) return played + lead;
  }
}
