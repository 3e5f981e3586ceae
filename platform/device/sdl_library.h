// The host's SDL2, loaded when a process first shows the screen or plays sound. Linked into the
// layer, SDL2 and the fifty libraries it brings were mapped and relocated by every program of the
// device at every start, though most never open a window or a sound device.
#pragma once
#include <SDL.h>

#include <string>

// SDL_syswm.h brings Xlib and its macros: only the presenter's X file includes it.
struct SDL_SysWMinfo;

namespace zb::sdl {

// The calls the layer makes, with SDL's own names and types.
struct Library {
  decltype(&SDL_InitSubSystem) InitSubSystem;
  decltype(&SDL_QuitSubSystem) QuitSubSystem;
  decltype(&SDL_WasInit) WasInit;
  decltype(&SDL_Quit) Quit;
  decltype(&SDL_GetError) GetError;
  decltype(&SDL_SetError) SetError;
  decltype(&SDL_SetHint) SetHint;
  decltype(&SDL_GetTicks) GetTicks;
  decltype(&SDL_GetCurrentVideoDriver) GetCurrentVideoDriver;
  decltype(&SDL_CreateWindow) MakeWindow;  // SDL_CreateWindow: the device headers take CreateWindow
  decltype(&SDL_DestroyWindow) DestroyWindow;
  decltype(&SDL_SetWindowSize) SetWindowSize;
  decltype(&SDL_GetWindowSurface) GetWindowSurface;
  decltype(&SDL_UpdateWindowSurfaceRects) UpdateWindowSurfaceRects;
  SDL_bool (*GetWindowWMInfo)(SDL_Window*, SDL_SysWMinfo*);
  decltype(&SDL_LockSurface) LockSurface;
  decltype(&SDL_UnlockSurface) UnlockSurface;
  decltype(&SDL_ConvertPixels) ConvertPixels;
  decltype(&SDL_WaitEventTimeout) WaitEventTimeout;
  decltype(&SDL_PollEvent) PollEvent;
  decltype(&SDL_StartTextInput) StartTextInput;
  decltype(&SDL_GetCurrentAudioDriver) GetCurrentAudioDriver;
  decltype(&SDL_GetNumAudioDevices) GetNumAudioDevices;
  decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
  decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
  decltype(&SDL_CloseAudioDevice) CloseAudioDevice;
};

// SDL2, loaded on the first call and kept for the process's life (its threads may outlive any
// user). Null when the host has no SDL2 or lacks a call; `why` then says what is missing.
const Library* Load(std::string* why = nullptr);

}  // namespace zb::sdl
