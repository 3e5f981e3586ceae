// What the transport keeps while play waits for a storage card taken out: the card, the entry it
// stopped on (which must still be the current one when the card is back) and where in it to go on.
#pragma once
#include <windows.h>

#include <string>

struct CardWait {
  std::u16string card;  // "\Storage Card"; empty while nothing waits
  std::u16string path;
  int index = -1;
  LONG position = -1;     // where the entry was cut short; -1 starts it as any play would
  bool resuming = false;  // the card came back and the entry's play is under way
};
