// A thread that owns a share of what it works on. Whoever waits for it may stop waiting (its
// bound passed, and the thread is stuck beyond reach, thread_end.h) and go, while the thread
// still holds what it uses: the last of the two to let go frees it.
#pragma once
#include <windows.h>

#include <memory>

// Runs `run`(*state) on a thread of its own that holds `state` until it ends. Null when no thread
// could be had; the handle is the caller's.
template <class State>
HANDLE CreateSharingThread(const std::shared_ptr<State>& state, void (*run)(State&)) {
  struct Start {
    std::shared_ptr<State> state;
    void (*run)(State&);
  };
  auto* start = new Start{state, run};
  const LPTHREAD_START_ROUTINE entry = [](LPVOID parameter) -> DWORD {
    const std::unique_ptr<Start> held(static_cast<Start*>(parameter));
    held->run(*held->state);
    return 0;
  };
  HANDLE thread = CreateThread(nullptr, 0, entry, start, 0, nullptr);
  if (!thread) delete start;
  return thread;
}
