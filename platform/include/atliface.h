// The registrar of the platform's ATL: a COM class, created in-process with CoCreateInstance,
// that carries out registry scripts (a library's "REGISTRY" resources) to register and
// unregister it. Replacements ("%MODULE%") are filled in before the script's texts are used.
#pragma once
#include "objbase.h"

DEFINE_GUID(CLSID_Registrar, 0x44EC053A, 0x400F, 0x11D0, 0x9D, 0xCD, 0x00, 0xA0, 0xC9, 0x03, 0x91, 0xD3);
DEFINE_GUID(IID_IRegistrar, 0x44EC053B, 0x400F, 0x11D0, 0x9D, 0xCD, 0x00, 0xA0, 0xC9, 0x03, 0x91, 0xD3);

interface IRegistrar : public IUnknown {
  STDMETHOD(AddReplacement)(LPCOLESTR key, LPCOLESTR item) PURE;
  STDMETHOD(ClearReplacements)() PURE;
  // The script in resource (id, type) of the module file `resFileName` (a device path).
  STDMETHOD(ResourceRegisterSz)(LPCOLESTR resFileName, LPCOLESTR id, LPCOLESTR type) PURE;
  STDMETHOD(ResourceUnregisterSz)(LPCOLESTR resFileName, LPCOLESTR id, LPCOLESTR type) PURE;
  STDMETHOD(StringRegister)(LPCOLESTR script) PURE;
  STDMETHOD(StringUnregister)(LPCOLESTR script) PURE;
  STDMETHOD(ResourceRegister)(LPCOLESTR resFileName, UINT id, LPCOLESTR type) PURE;
  STDMETHOD(ResourceUnregister)(LPCOLESTR resFileName, UINT id, LPCOLESTR type) PURE;
};
