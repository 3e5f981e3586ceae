// Which critical sections a thread holds, and which of them another thread has ever taken. A
// modal loop runs the thread's messages, timers and other programs' sends inside itself: holding
// across it a section that another thread takes is a freeze waiting for its moment (the other
// thread waits for the section, the loop's work waits for the other thread). The window manager
// asks CheckModalEntry at the start of every modal loop; the test build makes a report fatal.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zb::sync {

// Kept by critical_section.cpp as sections are entered, left and deleted.
void NoteEntered(LPCRITICAL_SECTION section, const void* caller, const void* callerOfCaller);
void NoteLeft(LPCRITICAL_SECTION section);
void NoteDeleted(LPCRITICAL_SECTION section);
void ClearSharedMark(LPCRITICAL_SECTION section);

// A section this thread holds that another thread has taken too.
struct SharedHold {
  const void* section;
  const void* enteredFrom;  // the code that took it first on this thread
  const void* enteredFromCaller;  // its caller, where known
};
std::vector<SharedHold> SharedSectionsHeld();

// Reports a modal loop (`what`: "dialog", "message box", "popup menu") entered while this
// thread holds sections another thread takes: a debug-log line, and in the test build the
// report with the stack on stderr and the process ended. True when there was something to report.
bool CheckModalEntry(const char* what);

// True in the build the tests run (the sanitized tree), where a report ends the process;
// ZONBREL_MODAL_LOCKS=fatal or =log chooses otherwise.
bool ModalReportsAreFatal();

}  // namespace zb::sync
