// zonbreltoday as an in-process COM server: the four server exports and the two exports by
// ordinal the Today screen binds. The server offers no classes of its own; registering it runs
// its registry script (resource REGISTRY 600) through the platform's registrar, which enters the
// library under the Today screen's items.
#include <atliface.h>
#include <objbase.h>
#include <todaycmn.h>
#include <zbexports.h>

#include "item_state.h"

namespace {

constexpr UINT kRegistryScript = 600;
HINSTANCE g_module = nullptr;

HRESULT RunScript(bool registering) {
  WCHAR path[MAX_PATH] = {};
  if (!g_module || !GetModuleFileNameW(g_module, path, MAX_PATH)) return E_UNEXPECTED;
  const HRESULT started = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  IRegistrar* registrar = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_Registrar, nullptr, CLSCTX_INPROC_SERVER, IID_IRegistrar,
                                reinterpret_cast<void**>(&registrar));
  if (SUCCEEDED(hr)) {
    hr = registrar->AddReplacement(u"MODULE", path);
    if (SUCCEEDED(hr)) {
      hr = registering ? registrar->ResourceRegister(path, kRegistryScript, u"REGISTRY")
                       : registrar->ResourceUnregister(path, kRegistryScript, u"REGISTRY");
    }
    registrar->Release();
  }
  if (SUCCEEDED(started)) CoUninitialize();
  return hr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) BOOL WINAPI DllMain(HANDLE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_module = static_cast<HINSTANCE>(instance);
  return TRUE;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID, REFIID, LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() { return Item().item ? S_FALSE : S_OK; }

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer() { return RunScript(true); }

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer() { return RunScript(false); }

ZB_ORDINAL_EXPORTS({ORDINAL_INITIALIZEITEM, "InitializeCustomItem"}, {ORDINAL_OPTIONSDIALOGPROC, "CustomItemOptionsDlgProc"});
