// The title's marquee (see title_scroll.h).
#include "title_scroll.h"

void ResetTitleScroll(TitleScroll& s) {
  s.scrollWidth = 0;
  s.offset = 0;
}

bool AdvanceTitleScroll(TitleScroll& s, int titleWidth, int lineWidth, int lineHeight) {
  if (s.scrollWidth == 0) {
    if (titleWidth <= lineWidth) {
      ResetTitleScroll(s);
      return false;
    }
    // Direction and rest survive a reset. A new title whose direction is still -1 first clamps to
    // offset 0 and rests there, then moves forward.
    s.scrollWidth = titleWidth + 2;
    s.offset = 0;
  }
  // Each step is half the line's height: a 16-pixel line moves 8 pixels a tick.
  s.offset += s.direction * (lineHeight / 2);
  const int end = s.scrollWidth - lineWidth;
  if (s.direction > 0 && s.offset >= end) {
    s.offset = end;
    s.direction = 0;
    s.rest = 3;
  } else if (s.direction < 0 && s.offset <= 0) {
    s.offset = 0;
    s.direction = 0;
    s.rest = 3;
  }
  // Rest is set to 3 and counted down the same tick, so the title stays put for three ticks in
  // all. The direction is then chosen by the side it rests on.
  if (s.direction == 0 && --s.rest <= 0) s.direction = s.offset != 0 ? -1 : 1;
  return true;
}
