// Seeking a network stream: inside the ring when the bytes are there, to the end without asking,
// and otherwise by asking again with a byte range. A seek that the server does not answer with the
// part asked for fails, and the stream goes on where it was: no jump is shown that was not made.
#include "http_stream.h"
#include "net_input_source.h"

namespace {

constexpr int kPassOverPiece = 4096;

void MoveWithin(CHttpStream* stream, int delta) {
  int index = stream->readIndex_ + delta;
  if (index < 0) index += stream->ringSize_;
  stream->readIndex_ = index % stream->ringSize_;
  stream->MoveKeepMark();
  stream->readPosition_ += delta;
}

// The place a refused seek left is taken up again: the body asked for again from its start, and
// the bytes before `position` passed over. False when the stream could not get there.
bool TakeUpAgain(InputSource* source, CHttpStream* stream, int position) {
  stream->Close();
  if (!stream->ReopenAt(0)) return false;
  char piece[kPassOverPiece];
  while (stream->readPosition_ < position) {
    const int want = position - stream->readPosition_ < kPassOverPiece ? position - stream->readPosition_ : kPassOverPiece;
    if (NetInputRead(source, piece, 1, want) <= 0) return false;
  }
  return true;
}

}  // namespace

int NetInputSeek(InputSource* source, int origin, int offset) {
  CHttpStream* stream = NetStreamOf(source);
  if (!stream || stream->contentLength_ <= 0) return -1;
  const int position = stream->readPosition_;
  long long target = offset;
  if (origin == INPUT_SEEK_CUR) target = static_cast<long long>(position) + offset;
  else if (origin == INPUT_SEEK_END) target = static_cast<long long>(stream->contentLength_) + offset;
  if (target < 0 || target > stream->contentLength_) return -1;
  const int to = static_cast<int>(target);
  if (to == position) return 0;
  if ((to < position && stream->KeptBehind() >= position - to) || (to > position && stream->Buffered() >= to - position)) {
    MoveWithin(stream, to - position);
    return 0;
  }
  if (!stream->CanSeek()) return -1;
  stream->Close();
  if (to == stream->contentLength_) {
    // The end holds no bytes to ask for (a range there is unsatisfiable): reads find nothing.
    stream->received_ = stream->readPosition_ = to;
    stream->state_ = HTTPSTREAM_ENDED;
    return 0;
  }
  if (stream->ReopenAt(to)) return 0;
  if (!TakeUpAgain(source, stream, position)) {
    stream->SetError("a seek was answered with another part, and the stream could not go on where it was");
    stream->Close();
    stream->state_ = HTTPSTREAM_ENDED;
  }
  return -1;
}
