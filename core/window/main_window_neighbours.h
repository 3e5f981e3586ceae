// What the main window and the command dispatcher call in work that is built elsewhere, later:
// the skin, the notification bubble, the display and backlight control, the hardware buttons'
// hold mode, the playlist view and the open dialog. Each entry that has no body to call yet logs
// that it was reached and answers as if nothing had happened.
#pragma once
#include <windows.h>

#include <string>

#include "core/device/display_control.h"

// The skin (skin_apply.cpp), each time the one choice for the screen (skin_for_screen.h).
// Applying the default skin shows it: the skin then tells the main window (message 1330) with the
// command line still to open. Applying the chosen skin reloads it when the file or the colour
// settings changed: TRUE when a new skin was applied. After a turn of the screen the choice for
// the new size is worn on the window's new size, whether or not it is the skin worn before.
BOOL ApplyDefaultSkin(HWND window, LPCWSTR commandLine);
BOOL ApplyChosenSkin();
BOOL ApplySkinToTurnedScreen();
LPCWSTR AppliedSkinPath();
// The stored skin's variant made for the screen size, written to `out` (260 characters); FALSE
// when none (skin_for_screen.cpp).
BOOL FindSkinForScreen(WCHAR* out, int width, int height);
// Stores a skin file as the chosen skin (save flag 1).
void StoreChosenSkin(LPCWSTR path);
// Whether a skin is stored for this screen size at all: without one the settings name the
// default skin, and the player wears the first skin that suits.
BOOL IsSkinChosen();

// The notification bubble (modes 0, 1, 0x20, 0x40, 0x82, 0x90).
void ShowNotificationBubble(int mode);

// The display control (display_control.h: start, end, the wake-up), the main window's display
// check (timer 3) and switching off now.
void CheckDisplayState();
void SwitchDisplayOffNow();

// The hardware buttons: presets at start-up, hold mode, mapping while the window is active.
void InitButtonPresets();
BOOL IsHoldModeOn();
void EnterHoldMode();
void LeaveHoldMode();
void MapHardwareButtons();
void UnmapHardwareButtons();
// Registers the buttons anew on the main window and maps them from the settings: always, or with
// `onlyWhenMarked` only when a key capture left them registered on its own window. TRUE when it
// did.
BOOL ReregisterHardwareButtons(BOOL onlyWhenMarked);
// The key handler of WM_KEYDOWN, WM_KEYUP and WM_HOTKEY; its answer is the message's result.
LRESULT HandleHardwareKey(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The name of the button action bound to a command number (empty: none), and running it.
std::u16string ButtonActionName(int command);
// The name of a plug-in's action into `out` (GEN_CMD_NAME_CHARS characters): non-zero when the
// core has an action of that code, else 0.
int GetActionName(int command, LPWSTR out);
int RunButtonAction(int command, int source);

// The playlist view and its dialog.
void PlaylistViewCommand(int command);
void TogglePlaylistDialog(HWND window);

// The open-file dialog: the path chosen, empty when cancelled.
std::u16string ShowOpenFileDialog(HWND window);
