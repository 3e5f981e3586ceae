// The title's marquee: a title wider than its line moves left by half the line's height each
// tick, rests three ticks at its end, moves back, rests three ticks at its start and goes on; a
// title that fits stays put.
#pragma once

struct TitleScroll {
  int scrollWidth = 0;  // the title's width + 2; 0 = not measured yet
  int offset = 0;       // pixels the title is moved left
  int direction = 1;    // +1 forward, -1 back, 0 resting
  int rest = 0;         // ticks left to rest
};

// Forgets the measured width and the offset (a new title).
void ResetTitleScroll(TitleScroll& s);

// One tick. `titleWidth` is the title's width, measured when the scroll has none; false when
// the title fits (the scroll is then reset), true when the title is to be drawn at -offset.
bool AdvanceTitleScroll(TitleScroll& s, int titleWidth, int lineWidth, int lineHeight);
