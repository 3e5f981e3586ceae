// The control's interfaces: the item to open, transport, settings and the event connection.
#include "wmp_player.h"

#include "class_registration.h"
#include "wmp_media.h"
#include "wmp_network.h"

namespace wmpocx {
namespace {

// Turns a C++ bool into VARIANT_BOOL for the getters, giving E_POINTER on a null out pointer.
HRESULT Bool(bool value, VARIANT_BOOL* out) {
  if (!out) return E_POINTER;
  *out = value ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// Hands out the control itself as one of the interfaces it implements, with one added reference,
// so each of those getters returns the same object.
template <class Interface>
HRESULT Hand(Interface* self, Interface** out) {
  if (!out) return E_POINTER;
  self->AddRef();
  *out = self;
  return S_OK;
}

// Refuses aggregation. The new player starts with one reference. QueryInterface adds one only on
// success, so the following Release either leaves the caller's reference or deletes the object
// when the interface is not supported.
HRESULT CreatePlayer(IUnknown* outer, REFIID riid, void** object) {
  if (outer) return CLASS_E_NOAGGREGATION;
  auto* player = new CMediaPlayer;
  HRESULT hr = player->QueryInterface(riid, object);
  player->Release();
  return hr;
}

zb::ole::ClassRegistration g_registration(CLSID_WindowsMediaPlayer, CreatePlayer, u"wmpocx");

}  // namespace

CMediaPlayer::CMediaPlayer() = default;

// Stops the engine first so its thread no longer touches members, then clears the window's user
// data before destroying it, so a later message, WM_DESTROY included, finds no player pointer in
// ControlProc; last, drops the references the control holds on the sink and on each playlist item.
CMediaPlayer::~CMediaPlayer() {
  StopEngine();
  if (window_) {
    SetWindowLongW(window_, GWL_USERDATA, 0);
    DestroyWindow(window_);
  }
  if (sink_) sink_->Release();
  for (IWMPMedia* media : playlist_) media->Release();
}

// IUnknown, IDispatch, IWMPCore and IWMPPlayer all resolve to the IWMPPlayer2 pointer, which keeps
// one identity for IUnknown; on an unknown IID, *object is set to null before E_NOINTERFACE.
STDMETHODIMP CMediaPlayer::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  void* found = nullptr;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_IWMPCore) ||
      IsEqualIID(riid, IID_IWMPPlayer) || IsEqualIID(riid, IID_IWMPPlayer2))
    found = static_cast<IWMPPlayer2*>(this);
  else if (IsEqualIID(riid, IID_IWMPControls))
    found = static_cast<IWMPControls*>(this);
  else if (IsEqualIID(riid, IID_IWMPSettings) || IsEqualIID(riid, IID_IWMPSettings2))
    found = static_cast<IWMPSettings2*>(this);
  else if (IsEqualIID(riid, IID_IWMPNetwork))
    found = static_cast<IWMPNetwork*>(this);
  else if (IsEqualIID(riid, IID_IConnectionPointContainer))
    found = static_cast<IConnectionPointContainer*>(this);
  else if (IsEqualIID(riid, IID_IConnectionPoint))
    found = static_cast<IConnectionPoint*>(this);
  else if (IsEqualIID(riid, IID_IZbAxControl))
    found = static_cast<IZbAxControl*>(this);
  *object = found;
  if (!found) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

// Returns the decremented count taken from the atomic itself, so two threads releasing at once
// cannot both see zero.
STDMETHODIMP_(ULONG) CMediaPlayer::Release() {
  ULONG n = --refs_;
  if (n == 0) delete this;
  return n;
}

// Reports no type information, which matches GetTypeInfo, GetIDsOfNames and Invoke returning
// E_NOTIMPL.
STDMETHODIMP CMediaPlayer::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

// The engine is joined before the states are reset, so its thread cannot overwrite them
// afterwards; the playlist is left as it is.
STDMETHODIMP CMediaPlayer::close() {
  StopEngine();
  engine_.openState = wmposUndefined;
  engine_.playState = wmppsUndefined;
  std::lock_guard held(lock_);
  url_.clear();
  return S_OK;
}

STDMETHODIMP CMediaPlayer::get_URL(BSTR* url) {
  if (!url) return E_POINTER;
  std::lock_guard held(lock_);
  *url = SysAllocString(url_.c_str());
  return *url ? S_OK : E_OUTOFMEMORY;
}

// A null BSTR counts as an empty URL, which leaves the playlist empty; the item is opened but not
// played.
STDMETHODIMP CMediaPlayer::put_URL(BSTR url) {
  ReplacePlaylist(url ? url : u"");
  OpenItem(url ? url : u"");
  return S_OK;
}

// Joins the engine, then resets the item's state under lock_. Raising the generation makes
// FireEvent drop events still queued for the old item, because both sides compare only the low 16
// bits: 0x1FFFF becomes 0x20000, and 0 is passed from then on.
void CMediaPlayer::OpenItem(const std::u16string& url) {
  StopEngine();
  std::lock_guard held(lock_);
  url_ = url;
  ++engine_.generation;
  engine_.durationMs = 0;
  engine_.positionMs = 0;
  engine_.playState = wmppsReady;
  engine_.canPause = engine_.canSeek = true;
  engine_.bufferingPercent = 100;
  streamItem_.reset();
  details_ = MediaDetails{};
}

STDMETHODIMP CMediaPlayer::get_openState(WMPOpenState* state) {
  if (!state) return E_POINTER;
  *state = static_cast<WMPOpenState>(engine_.openState.load());
  return S_OK;
}

STDMETHODIMP CMediaPlayer::get_playState(WMPPlayState* state) {
  if (!state) return E_POINTER;
  *state = static_cast<WMPPlayState>(engine_.playState.load());
  return S_OK;
}

STDMETHODIMP CMediaPlayer::get_controls(IWMPControls** controls) { return Hand<IWMPControls>(this, controls); }
STDMETHODIMP CMediaPlayer::get_settings(IWMPSettings** settings) {
  if (!settings) return E_POINTER;
  *settings = static_cast<IWMPSettings2*>(this);
  AddRef();
  return S_OK;
}
STDMETHODIMP CMediaPlayer::get_network(IWMPNetwork** network) { return Hand<IWMPNetwork>(this, network); }
STDMETHODIMP CMediaPlayer::get_currentItem(IWMPMedia** media) { return get_currentMedia(media); }

// A network item is described from streamItem_ once the engine has recorded it, otherwise from its
// URL alone. A local item gets the duration in seconds, for example 90500 ms becomes 90.5.
STDMETHODIMP CMediaPlayer::get_currentMedia(IWMPMedia** media) {
  if (!media) return E_POINTER;
  *media = nullptr;
  std::lock_guard held(lock_);
  if (url_.empty()) return E_FAIL;
  if (IsNetworkUrl(url_)) {
    // Nothing but the URL is known of a network item until its head has come.
    StreamItemInfo unopened;
    unopened.url = url_;
    *media = NewStreamMediaItem(streamItem_ ? *streamItem_ : unopened);
    return S_OK;
  }
  *media = NewMediaItem(url_, engine_.durationMs.load() / 1000.0, details_);
  return S_OK;
}

STDMETHODIMP CMediaPlayer::get_enabled(VARIANT_BOOL* on) { return Bool(enabled_, on); }
STDMETHODIMP CMediaPlayer::put_enabled(VARIANT_BOOL on) {
  enabled_ = on != VARIANT_FALSE;
  return S_OK;
}
STDMETHODIMP CMediaPlayer::get_fullScreen(VARIANT_BOOL* on) { return Bool(fullScreen_, on); }
STDMETHODIMP CMediaPlayer::put_fullScreen(VARIANT_BOOL on) {
  const bool full = on != VARIANT_FALSE;
  // The window repaints whenever the picture goes to or comes back from full screen.
  if (full != fullScreen_ && window_) InvalidateRect(window_, nullptr, TRUE);
  fullScreen_ = full;
  return S_OK;
}
// Accepted and ignored.
STDMETHODIMP CMediaPlayer::put_uiMode(BSTR) { return S_OK; }
STDMETHODIMP CMediaPlayer::get_stretchToFit(VARIANT_BOOL* on) { return Bool(stretch_, on); }
STDMETHODIMP CMediaPlayer::put_stretchToFit(VARIANT_BOOL on) {
  stretch_ = on != VARIANT_FALSE;
  return S_OK;
}

// Local files can pause and seek; a network item as its engine found it (a live one neither).
STDMETHODIMP CMediaPlayer::get_isAvailable(BSTR item, VARIANT_BOOL* available) {
  // Names are compared without regard to case; a null or any other name reports true.
  if (item && !_wcsicmp(item, u"pause")) return Bool(engine_.canPause, available);
  if (item && !_wcsicmp(item, u"currentPosition")) return Bool(engine_.canSeek, available);
  return Bool(true, available);
}

// There are three cases. A paused running engine just resumes. A running engine that has not
// stopped or ended is left alone. Otherwise the finished thread is joined and a fresh one is
// started.
STDMETHODIMP CMediaPlayer::play() {
  if (engine_.thread.joinable() && engine_.paused) {
    engine_.paused = false;
    return S_OK;
  }
  if (engine_.thread.joinable() && !engine_.stop && engine_.playState != wmppsStopped &&
      engine_.playState != wmppsMediaEnded)
    return S_OK;
  StopEngine();
  std::u16string url;
  {
    std::lock_guard held(lock_);
    url = url_;
  }
  if (url.empty()) return E_FAIL;
  // A seek requested before play is taken as the start position and cleared in one step, so the
  // next play starts at 0 unless a new seek arrives.
  const long start = engine_.seekMs.exchange(-1);
  engine_.stop = false;
  engine_.paused = false;
  engine_.playState = wmppsTransitioning;
  // The generation is masked to 16 bits because PostEvent packs it into the high half of wParam.
  engine_.thread = std::thread(&CMediaPlayer::RunEngine, this, std::move(url), engine_.generation.load() & 0xFFFF,
                               start < 0 ? 0 : start);
  return S_OK;
}

STDMETHODIMP CMediaPlayer::stop() {
  const bool wasRunning = engine_.thread.joinable();
  StopEngine();
  engine_.playState = wmppsStopped;
  engine_.positionMs = 0;
  // Only a control that had an engine thread tells its sink, so stop on an idle control raises no
  // event.
  if (wasRunning) PostEvent(engine_.generation & 0xFFFF, DISPID_WMPCOREEVENT_PLAYSTATECHANGE, wmppsStopped);
  return S_OK;
}

STDMETHODIMP CMediaPlayer::pause() {
  // Only sets the flag that the engine thread reads; without a thread there is nothing to pause.
  if (!engine_.thread.joinable()) return E_FAIL;
  engine_.paused = true;
  return S_OK;
}

STDMETHODIMP CMediaPlayer::get_currentPosition(double* seconds) {
  if (!seconds) return E_POINTER;
  *seconds = engine_.positionMs.load() / 1000.0;
  return S_OK;
}

// A seek needs an open item: before the engine has one it fails, as on a stopped control.
STDMETHODIMP CMediaPlayer::put_currentPosition(double seconds) {
  if (seconds < 0) return E_INVALIDARG;
  if (!engine_.thread.joinable() || engine_.openState != wmposMediaOpen || !engine_.canSeek) return E_FAIL;
  // Stored in milliseconds, truncating, so 12.3456 s becomes 12345; the running engine or the next
  // play() takes it from seekMs.
  engine_.seekMs = static_cast<long>(seconds * 1000);
  return S_OK;
}

STDMETHODIMP CMediaPlayer::put_autoStart(VARIANT_BOOL) { return S_OK; }
STDMETHODIMP CMediaPlayer::put_invokeURLs(VARIANT_BOOL) { return S_OK; }
STDMETHODIMP CMediaPlayer::get_balance(long* balance) {
  if (!balance) return E_POINTER;
  *balance = balance_;
  return S_OK;
}
STDMETHODIMP CMediaPlayer::put_balance(long balance) {
  // Stored only; the range is checked, and the values are not applied here.
  if (balance < -100 || balance > 100) return E_INVALIDARG;
  balance_ = balance;
  return S_OK;
}
STDMETHODIMP CMediaPlayer::get_volume(long* volume) {
  if (!volume) return E_POINTER;
  *volume = volume_;
  return S_OK;
}
STDMETHODIMP CMediaPlayer::put_volume(long volume) {
  if (volume < 0 || volume > 100) return E_INVALIDARG;
  volume_ = volume;
  return S_OK;
}
STDMETHODIMP CMediaPlayer::put_enableErrorDialogs(VARIANT_BOOL on) {
  errorDialogs_ = on != VARIANT_FALSE;
  return S_OK;
}

// Any non-null request is granted.
STDMETHODIMP CMediaPlayer::requestMediaAccessRights(BSTR access, VARIANT_BOOL* granted) {
  if (!access || !granted) return E_POINTER;
  *granted = VARIANT_TRUE;
  return S_OK;
}

void CMediaPlayer::SetDetails(MediaDetails details) {
  std::lock_guard held(lock_);
  details_ = std::move(details);
}

STDMETHODIMP CMediaPlayer::get_bufferingProgress(long* percent) {
  if (!percent) return E_POINTER;
  *percent = engine_.bufferingPercent;
  return S_OK;
}

STDMETHODIMP CMediaPlayer::FindConnectionPoint(REFIID riid, IConnectionPoint** point) {
  if (!point) return E_POINTER;
  *point = nullptr;
  // The control is its own and only connection point, for _WMPOCXEvents.
  if (!IsEqualIID(riid, DIID__WMPOCXEvents)) return CONNECT_E_NOCONNECTION;
  return Hand<IConnectionPoint>(this, point);
}

STDMETHODIMP CMediaPlayer::GetConnectionInterface(IID* iid) {
  if (!iid) return E_POINTER;
  *iid = DIID__WMPOCXEvents;
  return S_OK;
}

STDMETHODIMP CMediaPlayer::GetConnectionPointContainer(IConnectionPointContainer** container) {
  return Hand<IConnectionPointContainer>(this, container);
}

// One sink at a time, reached through IDispatch.
STDMETHODIMP CMediaPlayer::Advise(IUnknown* sink, DWORD* cookie) {
  if (!sink || !cookie) return E_POINTER;
  IDispatch* dispatch = nullptr;
  // The IDispatch query runs before lock_ is taken; a second sink has its new reference released
  // and is refused, and the cookie is always 1.
  if (FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))))
    return CONNECT_E_CANNOTCONNECT;
  std::lock_guard held(lock_);
  if (sink_) {
    dispatch->Release();
    return CONNECT_E_ADVISELIMIT;
  }
  sink_ = dispatch;
  *cookie = 1;
  return S_OK;
}

STDMETHODIMP CMediaPlayer::Unadvise(DWORD cookie) {
  std::lock_guard held(lock_);
  // Only cookie 1 with a sink attached can be unadvised.
  if (cookie != 1 || !sink_) return CONNECT_E_NOCONNECTION;
  sink_->Release();
  sink_ = nullptr;
  return S_OK;
}

void CMediaPlayer::StopEngine() {
  if (!engine_.thread.joinable()) return;
  // Clearing paused lets a paused engine see stop and exit; join blocks the caller until the
  // thread ends.
  engine_.stop = true;
  engine_.paused = false;
  engine_.thread.join();
}

void CMediaPlayer::FireEvent(unsigned generation, DISPID dispid, long value) {
  // Drops events posted for an item that has since been replaced.
  if (generation != (engine_.generation & 0xFFFF)) return;  // an event of an item since replaced
  IDispatch* sink = nullptr;
  {
    std::lock_guard held(lock_);
    sink = sink_;
    // The sink is referenced under lock_ and invoked outside it, so a sink that calls back into a
    // method taking lock_, such as Unadvise, does not block on the non-recursive mutex.
    if (sink) sink->AddRef();
  }
  // The engine waits for a picture's open to be heard before it opens the sound.
  const bool opened = dispid == DISPID_WMPCOREEVENT_OPENSTATECHANGE && value == wmposMediaOpen;
  if (!sink) {
    if (opened) engine_.openHeard = true;
    return;
  }
  VARIANTARG arg;
  VariantInit(&arg);
  arg.vt = VT_I4;
  arg.lVal = value;
  // A status change is invoked with no argument; any other event passes its value as one VT_I4
  // argument with no named arguments.
  DISPPARAMS params{&arg, nullptr, dispid == DISPID_WMPCOREEVENT_STATUSCHANGE ? 0u : 1u, 0};
  sink->Invoke(dispid, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
  sink->Release();
  // openHeard is set only after Invoke returns, so the engine waits until the sink has handled the
  // open; with no sink it is set at once.
  if (opened) engine_.openHeard = true;
}

}  // namespace wmpocx
