// The player program started by a benchmark: a device that has started it once, and the program
// run with a few environment entries of the benchmark's choosing over the benchmark's own.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

// Answers the first-run questions in the current device's settings, so a start plays at once.
void AnsweredOnce();

// Starts the player with `args`, its environment the benchmark's with `entries` ("NAME=value",
// or "NAME" alone to leave NAME out) in place of the same names. -1 when it could not start.
pid_t SpawnPlayer(const std::vector<std::string>& args, const std::vector<std::string>& entries);

// Ends the player as the system would (SIGTERM, then SIGKILL after 20 s) and reaps it.
void EndPlayer(pid_t pid);
