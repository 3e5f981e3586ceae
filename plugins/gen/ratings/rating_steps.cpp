// The rating scale of the library (0 not rated, 1 to 99) as the plug-in steps, writes and shows
// it; pure functions, so the menu, the command and the tests share one table.
#include "plugins/gen/ratings/ratings.h"

LONG NextRating(LONG rating) {
  // Each bound is where a star begins: a value between two stars moves up to the next one.
  constexpr LONG kSteps[] = {25, 50, 75, 99};
  if (rating == 0) return 1;
  for (LONG step : kSteps)
    if (rating < step) return step;
  return 0;
}

LONG RatingForCommand(UINT command) {
  if (command < kOneStarCommand || command > kFiveStarsCommand) return 0;
  const LONG rating = static_cast<LONG>(command - kOneStarCommand) * 25;
  return rating == 0 ? 1 : rating == 100 ? 99 : rating;
}

UINT CheckedRatingCommand(LONG rating) {
  if (rating <= 0) return kNotRatedCommand;
  if (rating >= 99) return kFiveStarsCommand;
  return kOneStarCommand + static_cast<UINT>(rating / 25);
}
