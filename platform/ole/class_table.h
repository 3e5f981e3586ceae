// The process's class table: class objects by CLSID and context, registered by programs
// (CoRegisterClassObject) and by the layer's libraries (ClassRegistration).
#pragma once
#include <objbase.h>

#include <string_view>

namespace zb::ole {

// `systemLibrary` names the device's library that serves the class, when it is one the device
// profile may lack: the class is found only on a device that has that library.
HRESULT AddClassObject(REFCLSID clsid, IUnknown* factory, DWORD context, DWORD flags, DWORD* cookie,
                       std::u16string_view systemLibrary = {});
HRESULT RemoveClassObject(DWORD cookie);

}  // namespace zb::ole
