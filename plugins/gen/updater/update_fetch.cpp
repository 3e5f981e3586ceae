// The updater's transfers through the player's network source: the request (with its POST body)
// and the answer drained into a sink as it arrives. Every wait has a limit: an exchange that
// goes quiet for longer than the "UpdateTimeout" setting, or that the user cancels, is given up
// as incomplete.
#include <vector>

#include "core/interface/input_source.h"
#include "core/interface/player_messages.h"
#include "plugins/gen/plugin_settings.h"
#include "plugins/gen/updater/plugin_updater.h"

namespace {

// Control codes of the network source.
enum : UINT {
  kStateEvent = 0x8000,
  kDataEvent = 0x10000,
  kPostBody = 0x400000,
  kState = 0x1000,
  kAvailable = 0x2000,
  kNoCache = 0x20000,
};
enum : DWORD { kConnecting = 1, kStreaming = 2, kFinished = 4 };
constexpr DWORD kChunk = 4096;
constexpr int kDefaultQuietSeconds = 60;
// However busy the server keeps it, no one transfer holds the player longer than this.
constexpr DWORD kMostMs = 10 * 60 * 1000;

DWORD ReadWord(InputSource* source, UINT code) {
  DWORD value = 0;
  if (source->Control) source->Control(source, code, nullptr, 0, &value, sizeof value);
  return value;
}

bool Cancelled(HANDLE cancel) { return cancel && WaitForSingleObject(cancel, 0) == WAIT_OBJECT_0; }

// The length the answer announced; 0xFFFFFFFF while none is known.
DWORD Announced(InputSource* source) { return source->GetLength ? source->GetLength(source) : 0xFFFFFFFFu; }

// Moves what the source holds now into the sink; false when the sink refused some of it, or when
// the answer runs past its announced length or past `most`: a body that never ends is not taken
// on, and one that announces more than `most` is refused before any of it is taken, whatever
// the server claims. A server that keeps trickling never runs dry, so a cancel is heeded
// between reads.
bool Drain(InputSource* source, const FetchSink& sink, DWORD* total, HANDLE cancel, DWORD most, bool* tooLong) {
  std::vector<BYTE> buffer(kChunk);
  for (DWORD available = ReadWord(source, kAvailable); available > 0 && !Cancelled(cancel);
       available = ReadWord(source, kAvailable)) {
    const DWORD want = available < kChunk ? available : kChunk;
    const int got = source->Read ? source->Read(source, buffer.data(), 1, static_cast<int>(want)) : 0;
    if (got <= 0) return true;
    const DWORD announced = Announced(source);
    const bool told = announced != 0xFFFFFFFFu && announced != 0;
    const DWORD bound = told && announced < most ? announced : most;
    if ((told && announced > most) || static_cast<DWORD>(got) > bound - *total) {
      *tooLong = true;
      return false;
    }
    if (!sink(buffer.data(), static_cast<DWORD>(got))) return false;
    *total += static_cast<DWORD>(got);
  }
  return true;
}

}  // namespace

bool FetchUrlToSink(GenModule& record, const std::u16string& url, const std::string& body, const FetchSink& sink,
                    DWORD most, bool* complete, HANDLE cancel) {
  *complete = false;
  InputSource* source = nullptr;
  CallPlayer(record, PLAYER_MSG_OPEN_URL, const_cast<char16_t*>(url.c_str()), static_cast<UINT>((url.size() + 1) * 2),
             &source, sizeof source);
  if (!source) return false;
  const int quietSeconds = ReadSettingNumber(record, kUpdateTimeoutValue, kDefaultQuietSeconds);
  const DWORD quietMs = static_cast<DWORD>(quietSeconds > 0 ? quietSeconds : kDefaultQuietSeconds) * 1000;
  HANDLE events[3] = {CreateEventW(nullptr, FALSE, FALSE, nullptr), CreateEventW(nullptr, FALSE, FALSE, nullptr), cancel};
  const DWORD waitedOn = cancel ? 3 : 2;
  if (source->Control) {
    source->Control(source, kStateEvent, &events[0], sizeof(HANDLE), nullptr, 0);
    source->Control(source, kDataEvent, &events[1], sizeof(HANDLE), nullptr, 0);
    if (!body.empty()) source->Control(source, kPostBody, const_cast<char*>(body.data()), static_cast<UINT>(body.size()), nullptr, 0);
  }
  OutputDebugStringW((u"Opening " + url + u"\r\n").c_str());
  DWORD state = 0, total = 0;
  bool sinkFailed = false, tooLong = false;
  if (source->Open && source->Open(source, url.c_str()) >= 0) {
    const DWORD began = GetTickCount();
    for (;;) {
      const DWORD waited = WaitForMultipleObjects(waitedOn, events, FALSE, quietMs);
      // The source's events are signalled as often as data comes, and win a wait over the cancel.
      if (waited == WAIT_OBJECT_0 + 2 || Cancelled(cancel)) {
        state = 0;  // cancelled
        break;
      }
      state = ReadWord(source, kState);
      if (state == kStreaming || state == kFinished) sinkFailed = !Drain(source, sink, &total, cancel, most, &tooLong);
      if (sinkFailed || waited == WAIT_TIMEOUT || GetTickCount() - began > kMostMs) break;
      if (state != kConnecting && state != kStreaming) break;
    }
  }
  if (tooLong) OutputDebugStringW((u"Plugin Updater: the answer of " + url + u" runs past its announced length or bound; it is not taken\r\n").c_str());
  // An answer shorter than its announced length is not whole, whatever state the source ends in.
  const DWORD announced = Announced(source);
  *complete = state == kFinished && !sinkFailed && (announced == 0xFFFFFFFFu || announced == 0 || announced == total);
  ReadWord(source, kNoCache);
  if (source->Close) source->Close(source);
  CallPlayer(record, PLAYER_MSG_CLOSE_URL, source, sizeof(InputSource), nullptr, 0);
  for (int i = 0; i < 2; ++i)
    if (events[i]) CloseHandle(events[i]);
  return total > 0;
}
