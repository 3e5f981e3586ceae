// Reading a network stream: Read drains the ring the worker fills, waiting for data within a
// budget and resuming a body cut short with a byte range. Every wait for a new request phase has a
// time limit. A stream whose worker faulted, or a read that faults, fails the read.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "core/common/crash_report.h"
#include "core/common/crash_test_points.h"
#include "core/settings/settings.h"
#include "http_stream.h"
#include "net_input_source.h"

namespace {

void Reconnect(CHttpStream* stream) {
  if (!stream->thread_ || stream->state_ != HTTPSTREAM_ENDED || stream->contentLength_ < 1 ||
      stream->received_ >= stream->contentLength_)
    return;
  const int position = stream->readPosition_;
  // The old worker has ended; its handle goes before a new one starts.
  stream->Close();
  if (stream->ReopenAt(position) || stream->state_ == HTTPSTREAM_FAILED) return;
  stream->SetError("the server did not resume the stream where it broke off");
  stream->Close();
  stream->state_ = HTTPSTREAM_ENDED;
}

int ReadStream(InputSource* source, void* buffer, int size, int count) {
  CHttpStream* stream = NetStreamOf(source);
  if (!stream || !stream->thread_ || size <= 0 || count <= 0) return 0;
  // Items of a request past what an int holds are cut to the whole items that fit.
  int total = static_cast<int>(std::min<int64_t>(int64_t{size} * count, INT_MAX / size * size)), got = 0;
  int budget = static_cast<int>(kHttpConnectBudgetMs);
  while (budget > 0 && !stream->stop_ && stream->state_ == HTTPSTREAM_CONNECTING) {
    Sleep(200);
    budget -= 200;
  }
  switch (stream->state_) {
    case HTTPSTREAM_FAILED:
      return stream->faulted_ ? -1 : 0;
    case HTTPSTREAM_CONNECTING:
      // Abandoned (the stop already set), or the connection did not come in time.
      if (!stream->stop_) stream->SetError("the connection did not come up within 10 s");
      stream->stop_ = 1;
      return 0;
    case HTTPSTREAM_ENDED: {
      if (const int resume = stream->reconnectRequest_.exchange(0)) {
        (void)resume;
        Reconnect(stream);
      } else {
        CSettings* settings = GetSettings();
        const int attempts = settings ? static_cast<int>(settings->httpReconnectAttempts) : 1;
        if (stream->contentLength_ > 0 && stream->received_ < stream->contentLength_ &&
            stream->reconnectAttempts_ < attempts) {
          ++stream->reconnectAttempts_;
          Reconnect(stream);
        }
      }
      if (stream->state_ == HTTPSTREAM_ENDED && stream->Buffered() == 0) {
        stream->stop_ = 1;
        return 0;
      }
      break;
    }
    default:
      break;
  }
  const int threshold = std::max(1, stream->ringSize_ - 1024 <= 32768 ? stream->ringSize_ / 2 : 32768);
  if (!buffer) return 0;
  budget = std::max(budget, stream->receiveTimeout_ > 0 ? stream->receiveTimeout_ : 5000);
  // A bounded fetch takes what has come by its bound rather than wait on for playback's buffer.
  if (stream->readDeadlineSet_)
    budget = std::min(budget, std::max(0, static_cast<int>(stream->readDeadline_ - GetTickCount())));
  bool draining = false;
  char* out = static_cast<char*>(buffer);
  while (got < total) {
    if (stream->stop_ && stream->Buffered() == 0) break;
    const int available = stream->Buffered();
    const int read = stream->readIndex_;
    const int contiguous = std::min(available, stream->ringSize_ - read);
    if (available >= threshold || stream->stop_ || draining || stream->state_ != HTTPSTREAM_STREAMING) {
      const int n = std::min(contiguous, total - got);
      std::memcpy(out + got, stream->ring_ + read, static_cast<size_t>(n));
      stream->readIndex_ = (read + n) % stream->ringSize_;
      stream->MoveKeepMark();
      got += n;
      if (draining) total = got;
      stream->SetBufferingPercent(0);
      if (n == 0 && stream->state_ != HTTPSTREAM_STREAMING) break;
      continue;
    }
    stream->SetBufferingPercent(100);
    Sleep(20);
    while (budget > 0 && !stream->stop_ && stream->state_ == HTTPSTREAM_STREAMING && stream->Buffered() < threshold) {
      Sleep(100);
      budget -= 100;
      const int now = stream->Buffered();
      stream->SetBufferingPercent(now >= threshold ? 0 : (threshold - now) * 100 / threshold);
    }
    stream->SetBufferingPercent(0);
    if (budget <= 0) draining = true;
  }
  stream->SetBufferingPercent(0);
  stream->readPosition_ += got;
  // The attempts are those in a row that brought nothing: a part that came whole and ended before
  // it was looked at is progress all the same.
  if (got > 0) stream->reconnectAttempts_ = 0;
  return got / size;
}

}  // namespace

// A fault while reading is reported through the player's crash report and fails the read, so the
// decoder ends the item early instead of taking it for the stream's end.
int NetInputRead(InputSource* source, void* buffer, int size, int count) {
  int result = -1;
  GuardedRegion(
      [&] {
        CrashTestPoint(CRASH_PLACE_NETWORK_READ);
        result = ReadStream(source, buffer, size, count);
      },
      [](EXCEPTION_POINTERS* pointers) { return ShowCrashReport(nullptr, pointers); });
  return result;
}
