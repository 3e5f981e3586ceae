// What every zblibrary command says when the library cannot be opened or made: the player's
// words, with a full store named as the reason, so a person is not sent to a log that the full
// store could not take either.
#pragma once
#include <string>

// Says so on standard error; `retry` is what to do once there is room ("scan again").
void SayLibraryUnavailable(const std::u16string& path, const char* retry);
