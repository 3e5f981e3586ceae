// The control's current playlist. Opening a URL makes it the playlist's only item; a host may
// keep the items and make one of them current again instead of opening its URL anew. The
// playlist object only points back at the control, which holds the items.
#include <algorithm>

#include "wmp_media.h"
#include "wmp_player.h"
#include "wmp_dispatch.h"

namespace wmpocx {
namespace {

std::u16string SourceOf(IWMPMedia* media) {
  BSTR url = nullptr;
  std::u16string text;
  if (media && SUCCEEDED(media->get_sourceURL(&url)) && url) text = url;
  SysFreeString(url);
  return text;
}

class CPlaylist final : public DispatchObject<IWMPPlaylist> {
 public:
  explicit CPlaylist(CMediaPlayer* player) : player_(player) { player_->AddRef(); }
  STDMETHODIMP QueryInterface(REFIID riid, void** object) override {
    return Answer(riid, object, {&IID_IDispatch, &IID_IWMPPlaylist});
  }
  STDMETHODIMP get_count(long* count) override {
    if (!count) return E_POINTER;
    *count = player_->PlaylistCount();
    return S_OK;
  }
  STDMETHODIMP get_item(long index, IWMPMedia** media) override {
    if (!media) return E_POINTER;
    *media = player_->PlaylistItem(index);
    return *media ? S_OK : E_INVALIDARG;
  }
  STDMETHODIMP removeItem(IWMPMedia* media) override { return player_->RemovePlaylistItem(media); }
  STDMETHODIMP appendItem(IWMPMedia* media) override { return player_->AppendPlaylistItem(media); }

 private:
  ~CPlaylist() override { static_cast<IWMPPlayer2*>(player_)->Release(); }
  CMediaPlayer* player_;
};

}  // namespace

STDMETHODIMP CMediaPlayer::get_currentPlaylist(IWMPPlaylist** playlist) {
  if (!playlist) return E_POINTER;
  *playlist = new CPlaylist(this);
  return S_OK;
}

STDMETHODIMP CMediaPlayer::newMedia(BSTR url, IWMPMedia** media) {
  if (!media) return E_POINTER;
  *media = nullptr;
  if (!url || !*url) return E_INVALIDARG;
  *media = NewMediaItem(url, 0);
  return S_OK;
}

// An item of the playlist becomes the one the control opens; the playlist stays as it is.
STDMETHODIMP CMediaPlayer::put_currentItem(IWMPMedia* media) {
  if (!media) return E_POINTER;
  {
    std::lock_guard held(lock_);
    if (std::find(playlist_.begin(), playlist_.end(), media) == playlist_.end()) return E_INVALIDARG;
  }
  OpenItem(SourceOf(media));
  return S_OK;
}

long CMediaPlayer::PlaylistCount() {
  std::lock_guard held(lock_);
  return static_cast<long>(playlist_.size());
}

IWMPMedia* CMediaPlayer::PlaylistItem(long index) {
  std::lock_guard held(lock_);
  if (index < 0 || static_cast<size_t>(index) >= playlist_.size()) return nullptr;
  playlist_[static_cast<size_t>(index)]->AddRef();
  return playlist_[static_cast<size_t>(index)];
}

HRESULT CMediaPlayer::RemovePlaylistItem(IWMPMedia* media) {
  if (!media) return E_POINTER;
  std::lock_guard held(lock_);
  auto found = std::find(playlist_.begin(), playlist_.end(), media);
  if (found == playlist_.end()) return E_INVALIDARG;
  (*found)->Release();
  playlist_.erase(found);
  return S_OK;
}

HRESULT CMediaPlayer::AppendPlaylistItem(IWMPMedia* media) {
  if (!media) return E_POINTER;
  std::lock_guard held(lock_);
  if (std::find(playlist_.begin(), playlist_.end(), media) != playlist_.end()) return E_INVALIDARG;
  media->AddRef();
  playlist_.push_back(media);
  return S_OK;
}

void CMediaPlayer::ReplacePlaylist(const std::u16string& url) {
  std::lock_guard held(lock_);
  for (IWMPMedia* media : playlist_) media->Release();
  playlist_.clear();
  if (!url.empty()) playlist_.push_back(NewMediaItem(url, 0));
}

}  // namespace wmpocx
