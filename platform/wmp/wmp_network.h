// The control's network items: "http://" URLs fetched with a plain GET of the control's own,
// whose body is a RIFF WAVE stream. A body without a stated length is a live broadcast: it can
// be neither paused nor positioned. The stream's tags come from its LIST INFO chunk; a station
// that sends no title is named by its "icy-name" header.
#pragma once
#include <windows.h>
#include <mmsystem.h>
#include <winsock2.h>
#include <wmp.h>

#include <atomic>
#include <string>

namespace wmpocx {

bool IsNetworkUrl(const std::u16string& url);

// One GET: redirects followed (a few), every wait bounded and cut short by `stop`.
class CHttpGet {
 public:
  explicit CHttpGet(const std::atomic<bool>& stop) : stop_(stop) {}
  ~CHttpGet();
  CHttpGet(const CHttpGet&) = delete;
  CHttpGet& operator=(const CHttpGet&) = delete;

  // True once a 200 answer's head is in; false on any failure (refused, silent, not 200).
  bool Open(const std::u16string& url);
  // Up to `bytes` of the body: the count, 0 at its end, -1 on a failure, a silent server or stop.
  int Read(void* buffer, int bytes);
  // Exactly `bytes`, or false.
  bool ReadExact(void* buffer, int bytes);
  bool Skip(DWORD bytes);
  // The body's stated length, -1 when the server stated none.
  long long ContentLength() const { return contentLength_; }
  // The first header of that name (without regard to case); empty when absent.
  std::string Header(const char* name) const;

  static constexpr int kConnectLimitMs = 5000;
  static constexpr int kReceiveLimitMs = 5000;
  static constexpr int kRedirectLimit = 5;

 private:
  bool Request(const std::string& url, std::string* redirect);
  bool WaitFor(bool write, int limitMs);
  void Drop();

  const std::atomic<bool>& stop_;
  SOCKET socket_ = INVALID_SOCKET;
  std::string head_;
  std::string pending_;  // body bytes that came with the head
  long long contentLength_ = -1;
  long long left_ = -1;  // body bytes still to come, -1 unknown
};

// What the head of a WAVE stream tells: its format, the stated data length (0xFFFFFFFF or 0
// when the sender did not know it) and its INFO texts.
struct WaveStreamHead {
  WAVEFORMATEX format{};
  DWORD dataBytes = 0;
  std::u16string artist, album, title;
};

// Reads from "RIFF" up to the start of the "data" chunk; false when the body is not such a stream.
bool ReadWaveStreamHead(CHttpGet& get, WaveStreamHead& head);

struct StreamItemInfo {
  std::u16string url, name, artist, album, title;
  double durationSeconds = 0;
};
IWMPMedia* NewStreamMediaItem(const StreamItemInfo& info);

}  // namespace wmpocx
