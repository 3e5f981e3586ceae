// Which critical sections a thread holds, and which threads have ever taken each. A modal loop
// runs the thread's messages, timers and other programs' sends inside itself, and a send to
// another thread's window waits for that thread: holding across either a section that the other
// thread takes is a freeze waiting for its moment (the other thread waits for the section, this
// one for the other thread); so is a wait for the other thread's end. The window manager asks
// CheckModalEntry at the start of every modal loop and CheckSendTo at the start of every send that
// waits, every wait for a thread asks CheckWaitForThread; the test build makes a report fatal.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zb::sync {

// Kept by critical_section.cpp as sections are waited for, entered, left and deleted.
void NoteTaker(LPCRITICAL_SECTION section);
void NoteEntered(LPCRITICAL_SECTION section, const void* caller, const void* callerOfCaller);
void NoteLeft(LPCRITICAL_SECTION section);
void NoteDeleted(LPCRITICAL_SECTION section);
void ClearTakers(LPCRITICAL_SECTION section);

// A section this thread holds that another thread has taken too.
struct SharedHold {
  const void* section;
  const void* enteredFrom;  // the code that took it first on this thread
  const void* enteredFromCaller;  // its caller, where known
};
std::vector<SharedHold> SharedSectionsHeld();
// A section this thread holds that thread `tid` (of this process) has taken or waited for.
std::vector<SharedHold> SectionsHeldTakenBy(int32_t tid);

// Reports a modal loop (`what`: "dialog", "message box", "popup menu") entered while this
// thread holds sections another thread takes: a debug-log line, and in the test build the
// report with the stack on stderr and the process ended. True when there was something to report.
bool CheckModalEntry(const char* what);

// The same for a send that waits for thread `receiver` of this process, reported when this thread
// holds a section that the receiver takes.
bool CheckSendTo(int32_t receiver);

// The same for a wait for the end of thread `tid` of this process.
bool CheckWaitForThread(int32_t tid);

// Reports a ring of threads waiting for each other (wait_ring.h), `ring` naming who waits for what.
void ReportRing(const std::string& ring);

// True in the build the tests run (the sanitized tree), where a report ends the process;
// ZONBREL_MODAL_LOCKS=fatal or =log chooses otherwise.
bool ModalReportsAreFatal();

}  // namespace zb::sync
