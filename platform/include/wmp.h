// The Windows Media Player control's interfaces and events as the player hosts the control:
// the calls it makes, in the control's own names. The control itself ("wmpocx") is a system
// library that the device profile may leave out.
#pragma once
#include "ocidl.h"
#include "oleauto.h"

// CoCreateInstance takes this class ID; QueryInterface on the object it returns is asked for the
// IID_ values below.
DEFINE_GUID(CLSID_WindowsMediaPlayer, 0x6BF52A52, 0x394A, 0x11D3, 0xB1, 0x53, 0x00, 0xC0, 0x4F, 0x79, 0xFA, 0xA6);
DEFINE_GUID(IID_IWMPCore, 0x4218F82E, 0xC3AD, 0x4F7D, 0xAB, 0x6A, 0xAC, 0x25, 0x78, 0x13, 0x56, 0xFB);
DEFINE_GUID(IID_IWMPPlayer, 0x11729820, 0xD1DF, 0x469B, 0x99, 0x08, 0xAF, 0x19, 0x6F, 0x4A, 0x83, 0xEB);
DEFINE_GUID(IID_IWMPPlayer2, 0xE66974B6, 0xEFE6, 0x4813, 0x83, 0xAF, 0x40, 0x9D, 0xAF, 0x2D, 0x78, 0xE9);
DEFINE_GUID(IID_IWMPControls, 0xC385AC7C, 0x288E, 0x49EB, 0xBD, 0x95, 0x48, 0xC9, 0x9D, 0xF2, 0x92, 0xDA);
DEFINE_GUID(IID_IWMPSettings, 0xD28E1595, 0xCA11, 0x438B, 0x90, 0x8F, 0x9F, 0x80, 0xFE, 0x79, 0xBF, 0xCD);
DEFINE_GUID(IID_IWMPMedia, 0x3B787D13, 0xA1E5, 0x43BE, 0x8C, 0x21, 0x14, 0x9E, 0x93, 0x4A, 0x92, 0x68);
DEFINE_GUID(IID_IWMPNetwork, 0x850C0FB2, 0xE802, 0x4095, 0xA0, 0x01, 0xD0, 0xEA, 0x87, 0xA9, 0x77, 0xE0);
DEFINE_GUID(IID_IWMPEvents, 0xFF600CFC, 0xCFC4, 0x46A2, 0x93, 0x9E, 0xB4, 0x76, 0x2D, 0x2E, 0xEB, 0x02);
DEFINE_GUID(IID_IWMPPlaylist, 0xD5F0F4F1, 0x130C, 0x11D3, 0xB1, 0x4E, 0x00, 0xC0, 0x4F, 0x79, 0xFA, 0xA6);
// A host finds the event sink through IConnectionPointContainer::FindConnectionPoint with this ID,
// and receives each event as IDispatch::Invoke with a DISPID_WMPCOREEVENT_ number.
DEFINE_GUID(DIID__WMPOCXEvents, 0x91A5228C, 0xC4A0, 0x4B77, 0x88, 0x29, 0xBC, 0x5C, 0xAD, 0xBA, 0x14, 0x80);

// The named states are not contiguous, so a switch over a state read from the control needs a
// default for the numbers that fall between them.
typedef enum WMPOpenState {
  wmposUndefined = 0,
  wmposPlaylistOpening = 2,
  wmposOpeningUnknownURL = 8,
  wmposMediaOpening = 12,
  wmposMediaOpen = 13,
} WMPOpenState;

typedef enum WMPPlayState {
  wmppsUndefined = 0,
  wmppsStopped = 1,
  wmppsPaused = 2,
  wmppsPlaying = 3,
  wmppsBuffering = 6,
  wmppsMediaEnded = 8,
  wmppsTransitioning = 9,
  wmppsReady = 10,
} WMPPlayState;

// Event dispids of the control's event set.
#define DISPID_WMPCOREEVENT_OPENSTATECHANGE 5001
// StatusChange and Error carry no arguments; OpenStateChange and PlayStateChange carry the new
// state as a single long, as in IWMPEvents.
#define DISPID_WMPCOREEVENT_STATUSCHANGE 5002
#define DISPID_WMPCOREEVENT_PLAYSTATECHANGE 5101
#define DISPID_WMPCOREEVENT_ERROR 5501

// These forward declarations let IWMPCore name IWMPPlaylist before it is defined further down.
interface IWMPMedia;
interface IWMPPlaylist;
interface IWMPControls;
interface IWMPSettings;
interface IWMPNetwork;

// Calls reach the control through vtable slots in declaration order, so adding, removing or
// reordering a method here changes which of the control's methods a call lands on; BSTR results
// are the caller's to free with SysFreeString.
interface IWMPMedia : public IDispatch {
  STDMETHOD(get_sourceURL)(BSTR* url) PURE;
  STDMETHOD(get_name)(BSTR* name) PURE;
  STDMETHOD(get_imageSourceWidth)(long* width) PURE;
  STDMETHOD(get_imageSourceHeight)(long* height) PURE;
  STDMETHOD(get_duration)(double* seconds) PURE;
  STDMETHOD(getItemInfo)(BSTR attribute, BSTR* value) PURE;
};

// Positions are seconds held as doubles; get_currentItem hands back an interface pointer that the
// caller must Release.
interface IWMPControls : public IDispatch {
  STDMETHOD(get_isAvailable)(BSTR item, VARIANT_BOOL* available) PURE;
  STDMETHOD(play)() PURE;
  STDMETHOD(stop)() PURE;
  STDMETHOD(pause)() PURE;
  STDMETHOD(get_currentPosition)(double* seconds) PURE;
  STDMETHOD(put_currentPosition)(double seconds) PURE;
  STDMETHOD(get_currentItem)(IWMPMedia** media) PURE;
  STDMETHOD(put_currentItem)(IWMPMedia* media) PURE;
};

// Volume runs from 0 to 100 and balance from -100 to 100; with autoStart on, put_URL starts
// playback without a call to play.
interface IWMPSettings : public IDispatch {
  STDMETHOD(put_autoStart)(VARIANT_BOOL on) PURE;
  STDMETHOD(put_invokeURLs)(VARIANT_BOOL on) PURE;
  STDMETHOD(get_balance)(long* balance) PURE;
  STDMETHOD(put_balance)(long balance) PURE;
  STDMETHOD(get_volume)(long* volume) PURE;
  STDMETHOD(put_volume)(long volume) PURE;
  STDMETHOD(put_enableErrorDialogs)(VARIANT_BOOL on) PURE;
};

// The percentage is meaningful only while the play state is wmppsBuffering.
interface IWMPNetwork : public IDispatch {
  STDMETHOD(get_bufferingProgress)(long* percent) PURE;
};

// put_URL replaces whatever is open and reports its progress through OpenStateChange; newMedia
// makes a media object for the playlist without opening it.
interface IWMPCore : public IDispatch {
  STDMETHOD(close)() PURE;
  STDMETHOD(get_URL)(BSTR* url) PURE;
  STDMETHOD(put_URL)(BSTR url) PURE;
  STDMETHOD(get_openState)(WMPOpenState* state) PURE;
  STDMETHOD(get_playState)(WMPPlayState* state) PURE;
  STDMETHOD(get_controls)(IWMPControls** controls) PURE;
  STDMETHOD(get_settings)(IWMPSettings** settings) PURE;
  STDMETHOD(get_currentMedia)(IWMPMedia** media) PURE;
  STDMETHOD(get_network)(IWMPNetwork** network) PURE;
  STDMETHOD(get_currentPlaylist)(IWMPPlaylist** playlist) PURE;
  STDMETHOD(newMedia)(BSTR url, IWMPMedia** media) PURE;
};

// put_uiMode takes one of the control's mode names, such as "none" or "full".
interface IWMPPlayer : public IWMPCore {
  STDMETHOD(get_enabled)(VARIANT_BOOL* on) PURE;
  STDMETHOD(put_enabled)(VARIANT_BOOL on) PURE;
  STDMETHOD(get_fullScreen)(VARIANT_BOOL* on) PURE;
  STDMETHOD(put_fullScreen)(VARIANT_BOOL on) PURE;
  STDMETHOD(put_uiMode)(BSTR mode) PURE;
};

interface IWMPPlayer2 : public IWMPPlayer {
  STDMETHOD(get_stretchToFit)(VARIANT_BOOL* on) PURE;
  STDMETHOD(put_stretchToFit)(VARIANT_BOOL on) PURE;
};

// The event set as an interface; the control fires it through IDispatch on _WMPOCXEvents.
interface IWMPEvents : public IUnknown {
  STDMETHOD_(void, OpenStateChange)(long state) PURE;
  STDMETHOD_(void, StatusChange)() PURE;
  STDMETHOD_(void, PlayStateChange)(long state) PURE;
  STDMETHOD_(void, Error)() PURE;
};

// The control's current playlist: the items it holds, in order.
interface IWMPPlaylist : public IDispatch {
  STDMETHOD(get_count)(long* count) PURE;
  STDMETHOD(get_item)(long index, IWMPMedia** media) PURE;
  STDMETHOD(removeItem)(IWMPMedia* media) PURE;
  STDMETHOD(appendItem)(IWMPMedia* media) PURE;
};

// The settings' second face: the host asks it for full access to the media's attributes.
DEFINE_GUID(IID_IWMPSettings2, 0xFDA937A4, 0xEECE, 0x4DA5, 0xA0, 0xB6, 0x39, 0xBF, 0x89, 0xAD, 0xE2, 0xC2);

// access names the level asked for, such as "full", and granted says whether the control gave it.
interface IWMPSettings2 : public IWMPSettings {
  STDMETHOD(requestMediaAccessRights)(BSTR access, VARIANT_BOOL* granted) PURE;
};
