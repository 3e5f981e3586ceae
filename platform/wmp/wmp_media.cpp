// The control's media item: source, name (the file name without its extension) and duration;
// for ASF items also the picture's size and the media class attribute.
#include "wmp_media.h"

#include <windows.h>

#include "wmp_dispatch.h"

namespace wmpocx {
namespace {

// Each item is a fixed snapshot: the url, duration and details are copied in at construction and
// never change, so every getter answers from these fields alone.
class CMediaItem final : public DispatchObject<IWMPMedia> {
 public:
  CMediaItem(std::u16string url, double duration, MediaDetails details)
      : url_(std::move(url)), duration_(duration), details_(std::move(details)) {}
  STDMETHODIMP QueryInterface(REFIID riid, void** object) override {
    // Only IDispatch and IWMPMedia are listed as answered; any other interface id is left to
    // Answer to refuse.
    return Answer(riid, object, {&IID_IDispatch, &IID_IWMPMedia});
  }
  STDMETHODIMP get_sourceURL(BSTR* url) override { return Give(url_, url); }
  // Worked example: "C:\music\song.live.wma" becomes "song.live.wma" after the last slash or
  // backslash, then "song.live" at the last dot.
  STDMETHODIMP get_name(BSTR* name) override {
    std::u16string n = url_;
    size_t slash = n.find_last_of(u"\\/");
    if (slash != std::u16string::npos) n.erase(0, slash + 1);
    size_t dot = n.rfind(u'.');
    // The dot > 0 test keeps a name that is only an extension: ".wma" stays ".wma" rather than
    // becoming empty.
    if (dot != std::u16string::npos && dot > 0) n.resize(dot);
    return Give(n, name);
  }
  STDMETHODIMP get_imageSourceWidth(long* width) override { return Number(details_.width, width); }
  STDMETHODIMP get_imageSourceHeight(long* height) override { return Number(details_.height, height); }
  STDMETHODIMP get_duration(double* seconds) override {
    if (!seconds) return E_POINTER;
    *seconds = duration_;
    return S_OK;
  }
  STDMETHODIMP getItemInfo(BSTR name, BSTR* value) override {
    // Only the media class attribute is known, matched without regard to case; any other name, or
    // a null one, gets an empty string and still S_OK.
    const bool mediaClass = name && _wcsicmp(name, u"WM/MediaClassPrimaryID") == 0;
    return Give(mediaClass ? details_.mediaClass : std::u16string(), value);
  }

 private:
  static HRESULT Give(const std::u16string& text, BSTR* out) {
    if (!out) return E_POINTER;
    *out = SysAllocString(text.c_str());
    // The returned BSTR belongs to the caller; a failed allocation reports E_OUTOFMEMORY and
    // leaves *out null.
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  static HRESULT Number(long value, long* out) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
  }
  std::u16string url_;
  double duration_;
  MediaDetails details_;
};

}  // namespace

// Without details the item reports a 0 by 0 picture and an empty media class.
IWMPMedia* NewMediaItem(const std::u16string& url, double durationSeconds) {
  return new CMediaItem(url, durationSeconds, MediaDetails{});
}

IWMPMedia* NewMediaItem(const std::u16string& url, double durationSeconds, const MediaDetails& details) {
  return new CMediaItem(url, durationSeconds, details);
}

}  // namespace wmpocx
