// A library a test preloads into a program it starts, to kill that program at one step of its
// work on a file: every call that makes, renames or removes a file whose path holds the text in
// ZB_KILL_FILE is a step, counted from 1, and the program is killed (SIGKILL, no clean-up of any
// kind) just before step ZB_KILL_STEP. A program that ends before that step was not stopped.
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

static void Step(const char* path) {
  const char* marker = getenv("ZB_KILL_FILE");
  const char* at = getenv("ZB_KILL_STEP");
  if (!marker || !*marker || !at || !path || !strstr(path, marker)) return;
  if (atomic_fetch_add(&g_steps, 1) + 1 == atol(at)) kill(getpid(), SIGKILL);
}

static mode_t ModeOf(int flags, va_list args) { return (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, mode_t) : 0; }

EXPORT int rename(const char* from, const char* to) {
  Step(from), Step(to);
  int (*next)(const char*, const char*) = dlsym(RTLD_NEXT, "rename");
  return next(from, to);
}

EXPORT int renameat(int fromDir, const char* from, int toDir, const char* to) {
  Step(from), Step(to);
  int (*next)(int, const char*, int, const char*) = dlsym(RTLD_NEXT, "renameat");
  return next(fromDir, from, toDir, to);
}

EXPORT int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
  Step(from), Step(to);
  int (*next)(int, const char*, int, const char*, unsigned) = dlsym(RTLD_NEXT, "renameat2");
  return next(fromDir, from, toDir, to, flags);
}

EXPORT int unlink(const char* path) {
  Step(path);
  int (*next)(const char*) = dlsym(RTLD_NEXT, "unlink");
  return next(path);
}

EXPORT int unlinkat(int dir, const char* path, int flags) {
  Step(path);
  int (*next)(int, const char*, int) = dlsym(RTLD_NEXT, "unlinkat");
  return next(dir, path, flags);
}

EXPORT int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  if (flags & O_CREAT) Step(path);
  int (*next)(const char*, int, ...) = dlsym(RTLD_NEXT, "open");
  return next(path, flags, mode);
}

EXPORT int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  if (flags & O_CREAT) Step(path);
  int (*next)(const char*, int, ...) = dlsym(RTLD_NEXT, "open64");
  return next(path, flags, mode);
}

EXPORT int openat(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  if (flags & O_CREAT) Step(path);
  int (*next)(int, const char*, int, ...) = dlsym(RTLD_NEXT, "openat");
  return next(dir, path, flags, mode);
}
