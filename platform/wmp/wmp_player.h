// The media player control: one object answering for the player, its controls, settings and
// network interfaces, the connection point of its events and the window its host gives it.
// Playback runs on an engine thread of its own (wmp_engine.cpp); the events reach the sinks on
// the thread that owns the control's window, as posted messages.
#pragma once
#include <windows.h>
#include <atlhost.h>
#include <wmp.h>

#include "wmp_media.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct WmcRenderer;

namespace wmpocx {

struct StreamItemInfo;

class CMediaPlayer final : public IWMPPlayer2,
                           public IWMPControls,
                           public IWMPSettings2,
                           public IWMPNetwork,
                           public IConnectionPointContainer,
                           public IConnectionPoint,
                           public IZbAxControl {
 public:
  CMediaPlayer();

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override;
  // IDispatch: the control is driven through its interfaces only.
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
  // IWMPCore
  STDMETHODIMP close() override;
  STDMETHODIMP get_URL(BSTR* url) override;
  STDMETHODIMP put_URL(BSTR url) override;
  STDMETHODIMP get_openState(WMPOpenState* state) override;
  STDMETHODIMP get_playState(WMPPlayState* state) override;
  STDMETHODIMP get_controls(IWMPControls** controls) override;
  STDMETHODIMP get_settings(IWMPSettings** settings) override;
  STDMETHODIMP get_currentMedia(IWMPMedia** media) override;
  STDMETHODIMP get_network(IWMPNetwork** network) override;
  STDMETHODIMP get_currentPlaylist(IWMPPlaylist** playlist) override;
  STDMETHODIMP newMedia(BSTR url, IWMPMedia** media) override;
  // IWMPPlayer, IWMPPlayer2
  STDMETHODIMP get_enabled(VARIANT_BOOL* on) override;
  STDMETHODIMP put_enabled(VARIANT_BOOL on) override;
  STDMETHODIMP get_fullScreen(VARIANT_BOOL* on) override;
  STDMETHODIMP put_fullScreen(VARIANT_BOOL on) override;
  STDMETHODIMP put_uiMode(BSTR mode) override;
  STDMETHODIMP get_stretchToFit(VARIANT_BOOL* on) override;
  STDMETHODIMP put_stretchToFit(VARIANT_BOOL on) override;
  // IWMPControls
  STDMETHODIMP get_isAvailable(BSTR item, VARIANT_BOOL* available) override;
  STDMETHODIMP play() override;
  STDMETHODIMP stop() override;
  STDMETHODIMP pause() override;
  STDMETHODIMP get_currentPosition(double* seconds) override;
  STDMETHODIMP put_currentPosition(double seconds) override;
  STDMETHODIMP get_currentItem(IWMPMedia** media) override;
  STDMETHODIMP put_currentItem(IWMPMedia* media) override;
  // IWMPSettings
  STDMETHODIMP put_autoStart(VARIANT_BOOL on) override;
  STDMETHODIMP put_invokeURLs(VARIANT_BOOL on) override;
  STDMETHODIMP get_balance(long* balance) override;
  STDMETHODIMP put_balance(long balance) override;
  STDMETHODIMP get_volume(long* volume) override;
  STDMETHODIMP put_volume(long volume) override;
  STDMETHODIMP put_enableErrorDialogs(VARIANT_BOOL on) override;
  // IWMPSettings2
  STDMETHODIMP requestMediaAccessRights(BSTR access, VARIANT_BOOL* granted) override;
  // IWMPNetwork
  STDMETHODIMP get_bufferingProgress(long* percent) override;
  // IConnectionPointContainer, IConnectionPoint (the one event set, _WMPOCXEvents)
  STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
  STDMETHODIMP FindConnectionPoint(REFIID riid, IConnectionPoint** point) override;
  STDMETHODIMP GetConnectionInterface(IID* iid) override;
  STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** container) override;
  STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override;
  STDMETHODIMP Unadvise(DWORD cookie) override;
  STDMETHODIMP EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }
  // IZbAxControl
  STDMETHODIMP CreateControlWindow(HWND parent, HWND* window) override;

  // From the engine thread: an event for the sinks, delivered on the window's thread.
  void PostEvent(unsigned generation, DISPID dispid, long value);
  // On the window's thread.
  void FireEvent(unsigned generation, DISPID dispid, long value);
  void DetachWindow() { window_ = nullptr; }

  // The engine's shared state.
  struct Engine {
    std::thread thread;
    std::atomic<bool> stop{false};
    std::atomic<bool> paused{false};
    std::atomic<long> seekMs{-1};
    std::atomic<long> positionMs{0};
    std::atomic<long> durationMs{0};
    std::atomic<int> playState{wmppsUndefined};
    std::atomic<int> openState{wmposUndefined};
    std::atomic<unsigned> generation{0};
    // what the item allows, and how full a network item's buffer is (percent)
    std::atomic<bool> canPause{true}, canSeek{true};
    std::atomic<long> bufferingPercent{100};
    std::atomic<bool> openHeard{false};  // the sinks have heard that the media is open
  };
  Engine& engine() { return engine_; }
  bool errorDialogs() const { return errorDialogs_; }
  // From the engine thread, once the item is open.
  void SetDetails(MediaDetails details);
  // The control's own way out of full screen (a key on its window).
  void LeaveFullScreen() { put_fullScreen(VARIANT_FALSE); }

  // The current playlist (wmp_playlist.cpp), read and changed through IWMPPlaylist.
  long PlaylistCount();
  IWMPMedia* PlaylistItem(long index);  // a reference, or null
  HRESULT RemovePlaylistItem(IWMPMedia* media);
  HRESULT AppendPlaylistItem(IWMPMedia* media);

 private:
  ~CMediaPlayer();
  void StopEngine();
  bool HoldWhilePaused(WmcRenderer* renderer, unsigned generation);
  void RunEngine(std::u16string url, unsigned generation, long startMs);

  std::atomic<ULONG> refs_{1};
  std::mutex lock_;  // url_ and the sink
  std::u16string url_;
  IDispatch* sink_ = nullptr;
  std::atomic<HWND> window_{nullptr};
  Engine engine_;
  long volume_ = 100, balance_ = 0;
  bool enabled_ = true, fullScreen_ = false, stretch_ = false, errorDialogs_ = true;
  std::vector<IWMPMedia*> playlist_;  // under lock_; one reference each
  void ReplacePlaylist(const std::u16string& url);
  void OpenItem(const std::u16string& url);
  // network items (wmp_network_engine.cpp); the item's description is kept under lock_
  void RunNetworkEngine(std::u16string url, unsigned generation);
  std::shared_ptr<StreamItemInfo> streamItem_;
  MediaDetails details_;  // under lock_
};

}  // namespace wmpocx
