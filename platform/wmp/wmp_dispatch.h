// The control's item and playlist objects: dual interfaces whose IDispatch side nobody calls
// here, so it has no type information and invokes nothing.
#pragma once
#include <wmp.h>

#include "com_object.h"

namespace wmpocx {

template <class Interface>
class DispatchObject : public zb::ole::ComObject<Interface> {
 public:
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
};

}  // namespace wmpocx
