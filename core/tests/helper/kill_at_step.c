// A library a test preloads into a program it starts, to kill that program at one step of its
// work on a file: every call that makes, renames or removes a file whose path holds the text in
// ZB_KILL_FILE is a step, counted from 1, and the program is killed (SIGKILL, no clean-up of any
// kind) just before step ZB_KILL_STEP, or with ZB_KILL_AFTER=1 the moment that step's call
// returns. A program that ends before that step was not stopped.
#define _GNU_SOURCE
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define EXPORT __attribute__((visibility("default")))

static atomic_long g_steps;

// Whether the call on `path` is the chosen step.
static int Step(const char* path) {
  const char* marker = getenv("ZB_KILL_FILE");
  const char* at = getenv("ZB_KILL_STEP");
  if (!marker || !*marker || !at || !path || !strstr(path, marker)) return 0;
  return atomic_fetch_add(&g_steps, 1) + 1 == atol(at);
}

static int KillsAfter(void) {
  const char* after = getenv("ZB_KILL_AFTER");
  return after && !strcmp(after, "1");
}

static void KillBefore(int chosen) {
  if (chosen && !KillsAfter()) kill(getpid(), SIGKILL);
}

// Passes the call's result through, unless the program ends here.
static long KillAfter(int chosen, long result) {
  if (chosen && KillsAfter()) kill(getpid(), SIGKILL);
  return result;
}

static mode_t ModeOf(int flags, va_list args) { return (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, mode_t) : 0; }

EXPORT int rename(const char* from, const char* to) {
  const int chosen = Step(from) | Step(to);
  KillBefore(chosen);
  int (*next)(const char*, const char*) = dlsym(RTLD_NEXT, "rename");
  return (int)KillAfter(chosen, next(from, to));
}

EXPORT int renameat(int fromDir, const char* from, int toDir, const char* to) {
  const int chosen = Step(from) | Step(to);
  KillBefore(chosen);
  int (*next)(int, const char*, int, const char*) = dlsym(RTLD_NEXT, "renameat");
  return (int)KillAfter(chosen, next(fromDir, from, toDir, to));
}

EXPORT int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
  const int chosen = Step(from) | Step(to);
  KillBefore(chosen);
  int (*next)(int, const char*, int, const char*, unsigned) = dlsym(RTLD_NEXT, "renameat2");
  return (int)KillAfter(chosen, next(fromDir, from, toDir, to, flags));
}

EXPORT int unlink(const char* path) {
  const int chosen = Step(path);
  KillBefore(chosen);
  int (*next)(const char*) = dlsym(RTLD_NEXT, "unlink");
  return (int)KillAfter(chosen, next(path));
}

EXPORT int unlinkat(int dir, const char* path, int flags) {
  const int chosen = Step(path);
  KillBefore(chosen);
  int (*next)(int, const char*, int) = dlsym(RTLD_NEXT, "unlinkat");
  return (int)KillAfter(chosen, next(dir, path, flags));
}

EXPORT int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  const int chosen = (flags & O_CREAT) && Step(path);
  KillBefore(chosen);
  int (*next)(const char*, int, ...) = dlsym(RTLD_NEXT, "open");
  return (int)KillAfter(chosen, next(path, flags, mode));
}

EXPORT int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  const int chosen = (flags & O_CREAT) && Step(path);
  KillBefore(chosen);
  int (*next)(const char*, int, ...) = dlsym(RTLD_NEXT, "open64");
  return (int)KillAfter(chosen, next(path, flags, mode));
}

EXPORT int openat(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  const int chosen = (flags & O_CREAT) && Step(path);
  KillBefore(chosen);
  int (*next)(int, const char*, int, ...) = dlsym(RTLD_NEXT, "openat");
  return (int)KillAfter(chosen, next(dir, path, flags, mode));
}
