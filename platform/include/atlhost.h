// The ActiveX host window of the platform's ATL: a window of class "AtlAxWin" that holds one
// control, reached through its IAxWinHostWindow.
#pragma once
#include "ocidl.h"

DEFINE_GUID(IID_IAxWinHostWindow, 0x840A95C3, 0x27B6, 0x4331, 0xA5, 0xEC, 0xBB, 0x43, 0x7B, 0x13, 0xAC, 0x8A);
// How the layer's host gives a control its window: the control makes a child of the host.
DEFINE_GUID(IID_IZbAxControl, 0x74DC9D3C, 0x3C60, 0x480A, 0x99, 0x90, 0x1D, 0xB9, 0xD1, 0x92, 0x05, 0x6C);

#define ATLAXWIN_CLASS u"AtlAxWin"

interface IAxWinHostWindow : public IUnknown {
  STDMETHOD(AttachControl)(IUnknown* control, HWND window) PURE;
  STDMETHOD(QueryControl)(REFIID riid, void** object) PURE;
};

interface IZbAxControl : public IUnknown {
  STDMETHOD(CreateControlWindow)(HWND parent, HWND* window) PURE;
};

#ifdef __cplusplus
extern "C" {
#endif
BOOL AtlAxWinInit();
HRESULT AtlAxGetHost(HWND window, IUnknown** host);
#ifdef __cplusplus
}
#endif
