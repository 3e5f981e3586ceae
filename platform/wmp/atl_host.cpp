// The platform's ActiveX host window, class "AtlAxWin": it holds one control, gives it a child
// window over its whole client area and keeps that child sized with itself.
#include <windows.h>
#include <windows.h>
#include <atlhost.h>

#include "com_object.h"

namespace {

class CAxHost final : public zb::ole::ComObject<IAxWinHostWindow> {
 public:
  explicit CAxHost(HWND window) : window_(window) {}
  STDMETHODIMP QueryInterface(REFIID riid, void** object) override {
    return Answer(riid, object, {&IID_IAxWinHostWindow});
  }
  STDMETHODIMP AttachControl(IUnknown* control, HWND window) override {
    if (!control) return E_POINTER;
    if (control_) return E_UNEXPECTED;
    IZbAxControl* windowed = nullptr;
    HRESULT hr = control->QueryInterface(IID_IZbAxControl, reinterpret_cast<void**>(&windowed));
    if (FAILED(hr)) return hr;
    HWND child = nullptr;
    hr = windowed->CreateControlWindow(window ? window : window_, &child);
    windowed->Release();
    if (FAILED(hr)) return hr;
    control->AddRef();
    control_ = control;
    return S_OK;
  }
  STDMETHODIMP QueryControl(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    return control_ ? control_->QueryInterface(riid, object) : E_NOINTERFACE;
  }
  void Detach() {
    if (control_) control_->Release();
    control_ = nullptr;
  }

 private:
  ~CAxHost() override { Detach(); }
  HWND window_;
  IUnknown* control_ = nullptr;
};

LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* host = reinterpret_cast<CAxHost*>(GetWindowLongW(hwnd, GWL_USERDATA));
  switch (message) {
    case WM_CREATE:
      SetWindowLongW(hwnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(new CAxHost(hwnd)));
      return 0;
    case WM_SIZE:
      if (HWND child = GetWindow(hwnd, GW_CHILD)) MoveWindow(child, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_DESTROY:
      SetWindowLongW(hwnd, GWL_USERDATA, 0);
      if (host) {
        host->Detach();
        host->Release();
      }
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

// The class belongs to the device's window system: a device started afresh has lost it, and a
// second call on the same device finds it there.
extern "C" BOOL AtlAxWinInit() {
  WNDCLASSW wc{};
  if (GetClassInfoW(nullptr, ATLAXWIN_CLASS, &wc)) return TRUE;
  wc.lpfnWndProc = HostProc;
  wc.lpszClassName = ATLAXWIN_CLASS;
  return RegisterClassW(&wc) != 0 ? TRUE : FALSE;
}

extern "C" HRESULT AtlAxGetHost(HWND window, IUnknown** host) {
  if (!host) return E_POINTER;
  *host = nullptr;
  auto* found = window ? reinterpret_cast<CAxHost*>(GetWindowLongW(window, GWL_USERDATA)) : nullptr;
  if (!found) return E_FAIL;
  found->AddRef();
  *host = found;
  return S_OK;
}
