// The update service the updater plug-in publishes through the event hooks (asked for with
// PLAYER_MSG_QUERY_SERVICE and this identifier). The settings' plug-ins page runs its check with
// the installation's inventory and shows the status it answers.
#pragma once
#include <oleauto.h>
#include <unknwn.h>
#include <windows.h>

// {9B353939-AFD2-4C78-839F-155BC6CFB90D}
DEFINE_GUID(SERVICE_UPDATER, 0x9B353939, 0xAFD2, 0x4C78, 0x83, 0x9F, 0x15, 0x5B, 0xC6, 0xCF, 0xB9, 0x0D);

// Status of a check: 0 error, 1 none found, 2 installed, 3 installed (restart), 4 a new player.
interface IPluginUpdater : public IUnknown {
  STDMETHOD(RunUpdateCheck)(HWND owner, int mode, BSTR inventory, int* status) PURE;
};
