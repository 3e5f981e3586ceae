// The open in progress: a decoder's Play may wait seconds for a stream's first frame, answering
// the messages other programs send meanwhile. A command that comes then runs neither inside that
// Play (its own play would be dropped as a play inside a play, its stop would close the source
// under the read of the decoder's thread) nor after a wait for the server: it ends the open and
// is carried out once the decoder's Play has returned. A close of the program ends the open too.
// An edit of the list that comes during a wait whose caller holds the list (that open, or the
// download of a list behind a URL) is held until the wait is over, so the caller's entry stays
// where it left it.
#include "core/common/deferred_close.h"
#include "core/interface/input_source.h"
#include "core/player/player_core.h"

namespace {

// Each round carries out a command that came during the open before it; a caller that keeps
// sending still gets its last command carried out within a few rounds.
constexpr int kMostRounds = 8;

}  // namespace

bool CPlayerCore::DeferUntilOpened(int step, LPCWSTR path, LPCWSTR title) {
  if (!opening_.load()) return false;
  // A stop forgets a play asked before it, and a play a stop: the last word counts.
  const int dropped = step == kAfterOpenStop ? kAfterOpenPlay | kAfterOpenPaused
                      : (step & kAfterOpenPlay) ? kAfterOpenStop | kAfterOpenPaused
                                                : 0;
  int old = afterOpen_.load();
  while (!afterOpen_.compare_exchange_weak(old, (old & ~dropped) | step)) {
  }
  if (step == kAfterOpenItem) {
    afterOpenPathGiven_ = path != nullptr;
    afterOpenPath_ = path ? path : u"";
    afterOpenTitle_ = title ? title : u"";
  }
  // The reads give up as at a close, but the source stays whole: the decoder's thread reads it.
  if (InputSource* source = boundSource_.get(); source && source->Control)
    source->Control(source, INPUT_CONTROL_ABANDON, nullptr, 0, nullptr, 0);
  return true;
}

bool CPlayerCore::NoteCommandsDuring(const std::function<void()>& work) {
  afterOpen_ = 0;
  opening_ = true;
  work();
  opening_ = false;
  // A close asked meanwhile ended the open's waits: it is the last word, as a stop would be.
  if (CloseWaitsForLoop()) afterOpen_ = kAfterOpenStop;
  return afterOpen_.load() != 0;
}

bool CPlayerCore::OpenAndNoteCommands(DecModule* decoder, LPCWSTR path, int* result) {
  *result = -1;
  const bool noted = NoteCommandsDuring([&] {
    const CListWait wait(*this);
    if (decoder && decoder->Play) *result = decoder->Play(path);
  });
  if (!noted) return false;
  // What opened all the same is not played: the command says what plays now.
  if (*result >= 0 && decoder->Stop) decoder->Stop();
  RequestLibraryFlush(0, 1);
  AddStateBits(CORE_STATE_STOPPED, CORE_STATE_OPENING | CORE_STATE_OPEN);
  return true;
}

CPlayerCore::CListWait::CListWait(CPlayerCore& core) : core_(core) { ++core_.listWaits_; }

CPlayerCore::CListWait::~CListWait() {
  if (--core_.listWaits_ > 0) return;
  // Still inside the open in progress, so a play or a stop an edit makes is noted as one sent.
  std::vector<std::function<void()>> edits;
  edits.swap(core_.heldEdits_);
  for (const std::function<void()>& edit : edits) edit();
}

bool CPlayerCore::HoldListEdit(std::function<void()> edit) {
  if (listWaits_ == 0) return false;
  heldEdits_.push_back(std::move(edit));
  return true;
}

void CPlayerCore::CarryOutAfterOpen() {
  for (int round = 0; round < kMostRounds; ++round) {
    const int after = afterOpen_.exchange(0);
    if (!after) return;
    if (after & kAfterOpenPlay) {
      OpenAndPlay((after & kAfterOpenPaused) ? TRUE : FALSE);
      continue;
    }
    if (after & kAfterOpenItem) {
      const std::u16string path = afterOpenPath_, title = afterOpenTitle_;
      OpenItem(afterOpenPathGiven_ ? path.c_str() : nullptr, afterOpenPathGiven_ || !title.empty() ? title.c_str() : nullptr);
    }
    RefreshNowPlaying();
  }
}
