// The invisible worker windows of the Local Content scan and the playlist bindings: a class
// registered once per window session, and a window procedure that hands every message to the
// state object kept in the window's user data, which goes with the window.
#pragma once
#include <windows.h>

template <class State>
LRESULT CALLBACK WorkerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<State*>(GetWindowLongW(window, GWL_USERDATA));
  if (message == WM_DESTROY && state) {
    SetWindowLongW(window, GWL_USERDATA, 0);
    delete state;
    return 0;
  }
  if (!state) return DefWindowProcW(window, message, wParam, lParam);
  return state->OnMessage(message, wParam, lParam);
}

// Once per window session (a new device starts a new one).
inline bool RegisterWorkerClass(LPCWSTR name, WNDPROC procedure) {
  WNDCLASSW windowClass{};
  if (GetClassInfoW(nullptr, name, &windowClass)) return true;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = name;
  return RegisterClassW(&windowClass) != 0;
}
