// The browser's hidden window of class "ZonbrelBrowser", through which components in the player's
// process change the web guide's entries and icons with registered window messages.
#pragma once
#include <windows.h>

void CreateGuideWindow(HINSTANCE instance);
void DestroyGuideWindow();

// The registered messages, registered when the library loads.
struct GuideMessages {
  UINT add, remove, update, reload, setMainIcon, setFolderIcon;
};
const GuideMessages& GetGuideMessages();

// Texts that registered messages point to are read only up to this many characters.
constexpr size_t kGuideTextLimit = 4096;
