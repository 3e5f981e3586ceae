// A library a test preloads into a program it starts, to hold that program still in the middle of
// a folder listing: the first time the program opens the folder ZB_PAUSE_FOLDER (a host path with
// no link in it) for reading its entries, it waits there until the test has opened the FIFO
// ZB_PAUSE_FIFO for writing and closed it again. What the test changes meanwhile, the listing
// meets as another program's change made while it ran.
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define EXPORT __attribute__((visibility("default")))

static atomic_int g_paused;

static void PauseIfChosen(const char* path) {
  const char* folder = getenv("ZB_PAUSE_FOLDER");
  const char* fifo = getenv("ZB_PAUSE_FIFO");
  char real[4096];
  if (!folder || !fifo || !path || !realpath(path, real) || strcmp(real, folder) != 0) return;
  if (atomic_exchange(&g_paused, 1)) return;
  // Blocks until the test opens the other end, then reads until the test closes it.
  const int fd = open(fifo, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  char byte;
  while (read(fd, &byte, 1) > 0) {
  }
  close(fd);
}

EXPORT DIR* opendir(const char* path) {
  PauseIfChosen(path);
  DIR* (*next)(const char*) = dlsym(RTLD_NEXT, "opendir");
  return next(path);
}

EXPORT DIR* fdopendir(int fd) {
  char link[64], path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);  // the folder's path, links resolved
  if (n > 0) {
    path[n] = '\0';
    PauseIfChosen(path);
  }
  DIR* (*next)(int) = dlsym(RTLD_NEXT, "fdopendir");
  return next(fd);
}
