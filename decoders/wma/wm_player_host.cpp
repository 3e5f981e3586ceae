// The control's host: a child window of the player's main window that carries an "AtlAxWin"
// window holding the control, and the event sink that hands the control's events to the
// module. A control that cannot be created, attached or connected fails the item that wanted
// it; the host is then taken down again and the player goes on.
#include <atlhost.h>
#include <objbase.h>

#include "wm_decoder.h"

namespace {

// Builds and tears down the window that hosts the media player control. CreateWmpHost registers
// the host class, creates a child of the player's window, stores the CWmpHost in that window's
// user data and saves and zeroes the overlay key colour. AttachPlayer then creates the control
// inside an ATL container window and connects a CWmpEventSink to one of its event points. Only one
// host exists at a time, held in g_host, which is set only after every step has succeeded.
// HostProc ties teardown to the window: destroying it disconnects and closes the control, and
// another message restores the overlay colour.
constexpr WCHAR kHostClass[] = u"ZonbrelWmpHost";
constexpr WCHAR kPreferencesKey[] = u"SOFTWARE\\Microsoft\\MediaPlayer\\Preferences";

// Event sink whose reference count starts at 1 for its creator. It answers to the event interface
// as well as IUnknown and IDispatch, so either connection point found in AttachPlayer can accept
// it.
class CWmpEventSink final : public IDispatch {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, DIID__WMPOCXEvents)) {
      *object = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    // The result of the decrement is kept because the object may already be deleted once the count
    // reaches zero.
    ULONG n = --refs_;
    if (!n) delete this;
    return n;
  }
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    // Reports zero type infos, so callers can only dispatch to the sink by DISPID.
    if (count) *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
    if (!params) return E_POINTER;
    if (params->cNamedArgs) return HRESULT(0x80020007L);
    // Positional arguments arrive in reverse order, so argument i sits at cArgs-1-i. For example,
    // with cArgs 2, arg(0) reads rgvarg[1]. A missing argument reads as 0, and the value is always
    // taken as lVal.
    auto arg = [&](UINT i) -> long { return i < params->cArgs ? params->rgvarg[params->cArgs - 1 - i].lVal : 0; };
    // Only open-state, play-state and status events reach the module; every other DISPID is
    // ignored.
    switch (dispid) {
      case DISPID_WMPCOREEVENT_OPENSTATECHANGE: WmDecoderFns::OnOpenStateChange(arg(0)); break;
      case DISPID_WMPCOREEVENT_PLAYSTATECHANGE: WmDecoderFns::OnPlayStateChange(arg(0)); break;
      case DISPID_WMPCOREEVENT_STATUSCHANGE: WmDecoderFns::OnStatusChange(); break;
      default: break;
    }
    return DISP_E_MEMBERNOTFOUND;
  }

 private:
  // Starts at 1 for the creator. AttachPlayer drops that reference after Advise, so the connection
  // point's reference is what keeps the sink alive.
  std::atomic<ULONG> refs_{1};
};

// The single host's state: both windows, the control's player interface, the connection point and
// its cookie for Unadvise, and the overlay colour to restore.
struct CWmpHost {
  HWND window = nullptr;
  HWND axWindow = nullptr;
  IWMPPlayer* control = nullptr;
  IConnectionPoint* point = nullptr;
  DWORD cookie = 0;
  // savedOverlay is meaningful only while overlaySaved is true.
  DWORD savedOverlay = DWORD(-1);
  bool overlaySaved = false;
};

CWmpHost* g_host = nullptr;

// Copies VideoOverlayKeyColor to OldVideoOverlayKeyColor, sets the original to 0 and remembers the
// value in the host. If the key cannot be opened or the value is missing or not a DWORD, nothing
// changes and overlaySaved stays false, so the restore does nothing.
void SaveOverlayColour(CWmpHost& host) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPreferencesKey, 0, 0, &key) != ERROR_SUCCESS) return;
  DWORD value = 0, type = 0, size = sizeof value;
  if (RegQueryValueExW(key, u"VideoOverlayKeyColor", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
          ERROR_SUCCESS &&
      type == REG_DWORD) {
    RegSetValueExW(key, u"OldVideoOverlayKeyColor", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), sizeof value);
    const DWORD zero = 0;
    RegSetValueExW(key, u"VideoOverlayKeyColor", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&zero), sizeof zero);
    host.savedOverlay = value;
    host.overlaySaved = true;
  }
  RegCloseKey(key);
}

// Writes back OldVideoOverlayKeyColor when it is present, otherwise the value remembered in
// memory, then deletes the copy. Clearing overlaySaved makes a second call a no-op.
void RestoreOverlayColour(CWmpHost& host) {
  if (!host.overlaySaved) return;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPreferencesKey, 0, 0, &key) != ERROR_SUCCESS) return;
  DWORD value = host.savedOverlay, type = 0, size = sizeof value;
  DWORD old = 0;
  if (RegQueryValueExW(key, u"OldVideoOverlayKeyColor", nullptr, &type, reinterpret_cast<BYTE*>(&old), &size) ==
          ERROR_SUCCESS &&
      type == REG_DWORD)
    value = old;
  RegDeleteValueW(key, u"OldVideoOverlayKeyColor");
  RegSetValueExW(key, u"VideoOverlayKeyColor", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), sizeof value);
  RegCloseKey(key);
  host.overlaySaved = false;
}

// Creates, attaches and connects the control; false when any step fails.
bool AttachPlayer(CWmpHost& host) {
  RECT r{};
  GetClientRect(host.window, &r);
  // The container fills the host's client area, and WM_SIZE keeps it matching afterwards.
  host.axWindow = CreateWindowExW(0, ATLAXWIN_CLASS, u"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, r.right,
                                  r.bottom, host.window, nullptr, nullptr, nullptr);
  if (!host.axWindow) return false;
  IUnknown* hostUnknown = nullptr;
  if (FAILED(AtlAxGetHost(host.axWindow, &hostUnknown))) return false;
  IAxWinHostWindow* axHost = nullptr;
  HRESULT hr = hostUnknown->QueryInterface(IID_IAxWinHostWindow, reinterpret_cast<void**>(&axHost));
  hostUnknown->Release();
  if (FAILED(hr)) return false;
  IUnknown* control = nullptr;
  hr = CoCreateInstance(CLSID_WindowsMediaPlayer, nullptr, 0x15, IID_IUnknown, reinterpret_cast<void**>(&control));
  if (SUCCEEDED(hr)) {
    IWMPPlayer2* player2 = nullptr;
    if (SUCCEEDED(control->QueryInterface(IID_IWMPPlayer2, reinterpret_cast<void**>(&player2)))) {
      // These are set before attaching, so the control shows its picture stretched and draws no
      // controls of its own.
      player2->put_stretchToFit(VARIANT_TRUE);
      BSTR none = SysAllocString(u"none");
      player2->put_uiMode(none);
      SysFreeString(none);
      player2->Release();
    }
    hr = axHost->AttachControl(control, host.axWindow);
    // host.control holds its own reference from QueryInterface; the creation reference is released
    // in either case.
    if (SUCCEEDED(hr)) hr = control->QueryInterface(IID_IWMPPlayer, reinterpret_cast<void**>(&host.control));
    control->Release();
  }
  axHost->Release();
  if (FAILED(hr)) return false;
  IConnectionPointContainer* container = nullptr;
  if (FAILED(host.control->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container))))
    return false;
  // The container window is subclassed before any event connection is made, and a failure here
  // aborts the attachment.
  if (!SubclassControlWindow(host.axWindow)) {
    container->Release();
    return false;
  }
  hr = container->FindConnectionPoint(IID_IWMPEvents, &host.point);
  // Falls back to the dispatch event interface when the control offers no IWMPEvents point; the
  // sink answers to both.
  if (FAILED(hr)) hr = container->FindConnectionPoint(DIID__WMPOCXEvents, &host.point);
  container->Release();
  if (FAILED(hr)) return false;
  auto* sink = new CWmpEventSink;
  hr = host.point->Advise(sink, &host.cookie);
  // After a successful Advise the connection point holds the sink, so dropping the creation
  // reference leaves the point as its only holder.
  sink->Release();
  return SUCCEEDED(hr);
}

// Unadvises only with a nonzero cookie, then closes and releases the control. Every field is
// cleared, so a second call does nothing.
void Disconnect(CWmpHost& host) {
  if (host.point) {
    if (host.cookie) host.point->Unadvise(host.cookie);
    host.point->Release();
    host.point = nullptr;
    host.cookie = 0;
  }
  if (host.control) {
    host.control->close();
    host.control->Release();
    host.control = nullptr;
  }
}

LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The pointer is null until CreateWmpHost stores it, so messages sent during CreateWindowExW
  // take the default paths.
  auto* host = reinterpret_cast<CWmpHost*>(GetWindowLongW(hwnd, GWL_USERDATA));
  // Video messages go to HostVideoMessage first and are consumed whenever it returns true.
  if (host && HostVideoMessage(hwnd, message, wParam, lParam)) return 0;
  switch (message) {
    case WM_DESTROY:
      if (host) Disconnect(*host);
      return 0;
    // This message restores the overlay colour that was saved at creation.
    case 0x0082:
      if (host) RestoreOverlayColour(*host);
      return 0;
    case WM_SIZE:
      if (host && host->axWindow) MoveWindow(host->axWindow, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_ERASEBKGND:
      // Returning 1 marks the background as erased and leaves the area to the control's window.
      return 1;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// Classes belong to the device's window system, not to this module's lifetime: a device that
// started afresh no longer has the class, so it is looked for each time.
bool RegisterHostClass() {
  WNDCLASSW wc{};
  if (GetClassInfoW(nullptr, kHostClass, &wc)) return true;
  wc.lpfnWndProc = HostProc;
  wc.lpszClassName = kHostClass;
  return RegisterClassW(&wc) != 0;
}

}  // namespace

int CreateWmpHost(HANDLE event) {
  // A second call while a host exists does nothing and reports success.
  if (g_host) return 0;
  if (!RegisterHostClass() || !AtlAxWinInit()) return -1;
  auto* host = new CWmpHost;
  host->window = CreateWindowExW(8, kHostClass, u"Zonbrel WMP Host", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                 WmHost().hwndParent, nullptr, nullptr, nullptr);
  if (!host->window) {
    delete host;
    return -1;
  }
  // Stored before AttachPlayer, so the DestroyWindow on its failure path reaches Disconnect
  // through WM_DESTROY and releases whatever was attached.
  SetWindowLongW(host->window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(host));
  ResetVideoHost();
  SaveOverlayColour(*host);
  if (!AttachPlayer(*host)) {
    DestroyWindow(host->window);
    delete host;
    return -1;
  }
  ShowWindow(host->window, SW_SHOWNORMAL);
  // Published only after attachment, so WmControl never returns a half-built control.
  g_host = host;
  // The event is signalled only on success; every failure returns before this point.
  if (event) EventModify(event, EVENT_SET);
  return 0;
}

void DestroyWmpHost() {
  // g_host is cleared first, so GetHostWindow and WmControl return null while the window is being
  // destroyed.
  CWmpHost* host = g_host;
  g_host = nullptr;
  if (!host) return;
  DestroyWindow(host->window);
  delete host;
}

HWND GetHostWindow() { return g_host ? g_host->window : nullptr; }
IWMPPlayer* WmControl() { return g_host ? g_host->control : nullptr; }
