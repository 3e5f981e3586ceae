// For the fuzz targets that send the player's main window what other programs send it: the real
// window, made once on a device of the run's own, with a recording command target in place of the
// transport, so a command reaches every table of the window and nothing plays or opens.
//
// The window lives on a thread of its own, as the player's lives on its loop's thread, and each
// input runs there. A process's exit ends the exiting thread's thread-local objects before any
// static one: the fuzzing thread's handle to the window thread is one of them, so the window is
// torn down as the player tears it down at its end while the window system's state of its thread
// and everything the window uses are still there, and nothing it held is left for the leak check.
#pragma once
#include <windows.h>

#include <aygshell.h>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>  // recording_target.h takes std::exchange from it

#include "core/common/named_events.h"
#include "core/device/display_control.h"
#include "core/settings/button_table.h"
#include "core/settings/settings.h"
#include "core/window/main_window.h"
#include "core/window/main_window_messages.h"
#include "core/window/main_window_protocol.h"
#include "core/window/main_window_state.h"
#include "core/window/program_state.h"
#include "core/window/repeat_timers.h"
#include "recording_target.h"
#include "testing/fuzz_files.h"

namespace zb::testing {

struct FuzzMainWindow {
  HWND window = nullptr;
  RecordingTarget* target = nullptr;
};

// What the windows posted meanwhile is dropped: it would open the program's dialogs, whose loops
// wait for a person. The shell's file-change records are handed on, since their windows free them.
inline void DropPosted() {
  MSG msg;
  for (int n = 0; n < 4096 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++n) {
    if (msg.message == WM_FILECHANGEINFO) DispatchMessageW(&msg);
  }
}

class MainWindowThread {
 public:
  MainWindowThread() : thread_([this] { Serve(); }) {
    Run([this] { Make(); });
  }
  ~MainWindowThread() {
    Run([this] { TearDown(); });
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  // Runs the job on the window's thread and returns when it is done; what the job had the
  // windows post is dropped there.
  void Run(std::function<void()> job) {
    std::unique_lock<std::mutex> lock(mutex_);
    job_ = std::move(job);
    changed_.notify_all();
    changed_.wait(lock, [this] { return !job_; });
  }

  FuzzMainWindow& Window() { return made_; }

 private:
  void Serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return job_ || ending_; });
      if (!job_) return;
      lock.unlock();
      job_();
      DropPosted();
      lock.lock();
      job_ = nullptr;
      changed_.notify_all();
    }
  }

  void Make() {
    // The program's folder is a plain folder of the device: the plug-in libraries built beside
    // the fuzz target are the tests' fixtures, not the player's.
    FuzzDevice().WriteProfile("[program]\nhost = /nonexistent/zonbrel-fuzz-program\n");
    CreateDirectoryW(u"\\Program Files", nullptr);
    CreateDirectoryW(u"\\Program Files\\Zonbrel", nullptr);
    made_.target = new RecordingTarget;
    Program() = ProgramState{};
    Program().instance = GetModuleHandleW(nullptr);
    MainWindow() = MainWindowState{};
    if (CSettings* settings = GetSettings()) settings->setAssociations = 1;  // asked before
    RegisterMainWindowClass(Program().instance);
    CreateMainWindow(Program().instance, SW_SHOW);
    made_.window = Program().mainWindow;
  }

  // What the player does when its loop ends: the window takes the core and the settings with it.
  void TearDown() {
    if (made_.window) DestroyWindow(made_.window);
    DropPosted();
    EndDisplayControl();
    EndButtons();
    CloseEventWaiters();
    ClearRepeatTimers();
    delete made_.target;
    made_ = {};
  }

  FuzzMainWindow made_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> job_;
  bool ending_ = false;
  std::thread thread_;
};

// Made at the first call, on the fuzzing thread.
inline MainWindowThread& MainWindowForFuzzing() {
  thread_local MainWindowThread made;
  return made;
}

}  // namespace zb::testing
