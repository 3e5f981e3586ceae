// Play stopped by a storage card taken out. An entry that fails to open, or ends early, because
// its card is out is no bad entry: stepping on would fail on every entry of the card, one after
// another. Play stops on it with its place kept, the user is told once, and the card's return
// plays it again (from where it was cut short, when its decoder could seek) and takes the box
// that says the card is out away.
#include <string>

#include "core/device/storage_cards.h"
#include "core/player/player_core.h"
#include "playlist.h"

bool CPlayerCore::HoldForGoneCard(int kind, const std::u16string& path) {
  if (kind != STREAM_ENDED_EARLY && kind != STREAM_ENDED_PLAY_FAILED) return false;
  const std::u16string card = GoneStorageCardOf(path);
  if (card.empty()) return false;
  LONG position = -1;
  if (kind == STREAM_ENDED_EARLY && IsSeekable()) {
    position = CurrentPosition();
  } else if (kind == STREAM_ENDED_PLAY_FAILED && cardWait_.path == path) {
    position = cardWait_.position;  // the card went again before the entry could go on
  }
  cardWait_ = CardWait{card, path, playlist_->GetCurrentIndex(), position, false};
  return true;
}

void CPlayerCore::SayCardGone() {
  const std::u16string title = playlist_->GetItemDisplayName(cardWait_.index);
  OutputDebugStringW((u"Stopped: the storage card \"" + cardWait_.card + u"\" is out\r\n").c_str());
  const std::u16string text = cardWait_.card.substr(1) + u" is not in the device, so \"" + title +
                              u"\" cannot play. It plays on when the card is back.";
  cardBox_.Show(window_, cardWait_.card, text.c_str(), u"Zonbrel", MB_OK | MB_ICONWARNING);
}

void CPlayerCore::OnStorageCardArrived(const std::u16string& card) {
  if (card.empty()) return;
  // Whatever plays now, the boxes that say this card is out say so no longer.
  cardBox_.Withdraw(card);
  libraryQuestion_.Withdraw(card);
  if (_wcsicmp(card.c_str(), cardWait_.card.c_str()) != 0 || IsPlayingOrOpening()) return;
  // Only the entry play stopped on: the user may have chosen another since.
  const int index = playlist_->GetCurrentIndex();
  if (index != cardWait_.index || playlist_->GetItemPath(index) != cardWait_.path) return;
  cardWait_.resuming = true;
  Play(FALSE);
}

LONG CPlayerCore::TakeCardWaitPosition(const std::u16string& path) {
  if (!cardWait_.resuming || cardWait_.path != path) return -1;
  cardWait_.resuming = false;
  return cardWait_.position;
}
