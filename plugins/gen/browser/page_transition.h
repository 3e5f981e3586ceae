// The page transition of the browse window: after a navigation the new list slides in from the
// side over 300 ms (from the left when going back), eased in and out. Steps that a command made
// (play, enqueue, delete, move, refresh) do not slide.
#pragma once
#include <windows.h>

// The easing of the slide: the progress in ms of a 300 ms transition at time t.
int TransitionProgress(int t);
// The list's horizontal offset at time t for a list `width` wide.
int TransitionOffset(int t, int width, bool back);

void MarkStepAsCommand();
// Copies the list's current picture before a step.
void TakeSnapshot(HWND dialog);
// After a step: slides the new list in when `allowed` (and the step was no command's).
void StartPageTransition(HWND dialog, bool allowed, bool back);
void StepPageTransition(HWND dialog);
void EndPageTransition(HWND dialog);
