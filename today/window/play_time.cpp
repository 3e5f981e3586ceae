// The time line's text (see play_time.h).
#include "play_time.h"

void FormatPlayTime(LRESULT positionMs, LRESULT lengthMs, bool remaining, WCHAR* out, size_t chars) {
  if (!out || chars == 0) return;
  out[0] = 0;
  if (positionMs < 0 || lengthMs < 0) return;
  // The time left is used only when the length is nonzero. A length of 200000 and a position of
  // 65000 give 135000, shown as "02:15".
  const LRESULT shown = remaining && lengthMs != 0 ? lengthMs - positionMs : positionMs;
  if (shown < 0) return;
  swprintf(out, chars, u"%02d:%02d", static_cast<int>(shown / 60000), static_cast<int>((shown % 60000) / 1000));
}
