// Handing an item's URL to the control. The control keeps a playlist of what it opened; an entry
// for the same URL is made current again (the control keeps what it knows of it) and every
// other entry goes, so the playlist never grows from item to item. After a video the URL is
// opened anew.
#include "wm_decoder.h"

namespace {
constexpr long kMaxSteps = 10000;  // a playlist that never shrinks does not hold the item forever

template <class Interface>
struct Ref {
  Interface* p = nullptr;
  ~Ref() {
    if (p) p->Release();
  }
};

bool SameSource(IWMPMedia* media, BSTR url) {
  BSTR source = nullptr;
  const bool same = SUCCEEDED(media->get_sourceURL(&source)) && source && _wcsicmp(source, url) == 0;
  SysFreeString(source);
  return same;
}

// Walks the playlist from its first entry; true when an entry was made current.
bool ReuseEntry(IWMPPlayer* player, BSTR url) {
  Ref<IWMPPlaylist> list;
  Ref<IWMPControls> controls;
  if (FAILED(player->get_currentPlaylist(&list.p)) || !list.p) return false;
  if (FAILED(player->get_controls(&controls.p)) || !controls.p) return false;
  bool reused = false;
  long index = 0;
  for (long step = 0; step < kMaxSteps; ++step) {
    Ref<IWMPMedia> media;
    if (FAILED(list.p->get_item(index, &media.p)) || !media.p) break;
    if (SameSource(media.p, url)) {
      if (SUCCEEDED(controls.p->put_currentItem(media.p))) reused = true;
      ++index;
    } else if (FAILED(list.p->removeItem(media.p))) {
      ++index;
    }
  }
  return reused;
}
}  // namespace

void HandUrlToControl(BSTR url) {
  IWMPPlayer* player = WmControl();
  if (!player || !url) return;
  if (!WmModuleState().videoStopped && ReuseEntry(player, url)) return;
  player->put_URL(url);
}
