// Boxes a control command opens (the playlist dialog, the open dialog): they open once the
// command has returned, outside the control lock, and from the queue when the command came by
// a send, so the sender never waits for the user to close a box.
#pragma once
#include <windows.h>

#include <functional>

// Runs `box` after the control message now running has left its lock (at once when none runs).
void OpenBoxAfterControl(HWND window, std::function<void()> box);

// The control message's entry and exit, around its lock: boxes asked for inside run on leaving
// the outermost one.
void EnterControlCommand();
void LeaveControlCommand(HWND window);
