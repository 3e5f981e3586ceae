// The Windows Media module's stream URLs: the final URL found through the player's own network
// stream before the control opens it, the title the player shows while a stream connects and
// buffers, the stream's tags for the item now playing, and the buffering status text. The wait
// for the network stream answers and is bounded: a server that accepts and never answers costs
// the interface thread the stream's connect time at most, and a close ends it at once.
#include <string>

#include "core/common/answering_wait.h"
#include "core/interface/player_messages.h"
#include "playing_item.h"
#include "tagids.h"
#include "wm_decoder.h"

namespace {

constexpr UINT kStreamEvent = 0x8000, kStreamState = 0x1000, kStreamFinalUrl = 0x40000;
constexpr UINT kStreamConnectTimeout = 0x800;
constexpr DWORD kStateConnecting = 1, kStateStreaming = 2;
constexpr DWORD kResolveLeastMs = 1000, kResolveMostMs = 15000;
constexpr size_t kUrlChars = 4096;
constexpr size_t kLongestScheme = 63;
constexpr size_t kSchemeOfAStream = 8;  // "rtspu://" and longer: the title of a local item

bool StartsNoCase(LPCWSTR text, const char16_t* prefix) {
  return _wcsnicmp(text, prefix, std::char_traits<char16_t>::length(prefix)) == 0;
}

std::u16string Number(long value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// The whole wait for the network stream: its own connect time-out, within sane bounds.
DWORD ResolveLimit(InputSource* stream) {
  DWORD connectMs = 0;
  if (stream->Control) stream->Control(stream, kStreamConnectTimeout, nullptr, 0, &connectMs, sizeof connectMs);
  if (!connectMs) return kResolveMostMs;
  return connectMs < kResolveLeastMs ? kResolveLeastMs : connectMs > kResolveMostMs ? kResolveMostMs : connectMs;
}

DWORD StreamState(InputSource* stream) {
  DWORD state = 0;
  if (stream->Control) stream->Control(stream, kStreamState, nullptr, 0, &state, sizeof state);
  return state;
}

// Waits on the stream's state event until it is no longer connecting, the limit has passed or the
// program is asked to close, answering meanwhile (answering_wait.h).
DWORD WaitWhileConnecting(InputSource* stream, HANDLE event) {
  const DWORD limit = ResolveLimit(stream), start = GetTickCount();
  DWORD state = StreamState(stream);
  while (state == kStateConnecting) {
    const DWORD spent = GetTickCount() - start;
    if (spent >= limit || WaitAnswering(event, limit - spent) == AnswerEnd::kClosing) break;
    state = StreamState(stream);
  }
  return state;
}

IWMPMedia* CurrentMedia() {
  IWMPPlayer* player = WmControl();
  Held<IWMPControls> c;
  IWMPMedia* media = nullptr;
  if (!player || FAILED(player->get_controls(c.out())) || !c || FAILED(c->get_currentItem(&media))) return nullptr;
  return media;
}

std::u16string MediaText(IWMPMedia* media, const char16_t* attribute) {
  std::u16string text;
  BSTR name = SysAllocString(attribute), value = nullptr;
  if (name && SUCCEEDED(media->getItemInfo(name, &value)) && value) text = value;
  SysFreeString(value);
  SysFreeString(name);
  return text;
}

bool Available(IWMPControls* c, const char16_t* what) {
  VARIANT_BOOL on = VARIANT_FALSE;
  BSTR item = SysAllocString(what);
  const bool ok = item && SUCCEEDED(c->get_isAvailable(item, &on));
  SysFreeString(item);
  return ok && on != VARIANT_FALSE;
}

long BufferingPercent() {
  if (!WmModuleState().buffering) return 100;
  IWMPPlayer* player = WmControl();
  Held<IWMPNetwork> network;
  long percent = 100;
  if (!player || FAILED(player->get_network(network.out())) || !network ||
      FAILED(network->get_bufferingProgress(&percent)))
    return 100;
  return percent;
}

}  // namespace

namespace WmDecoderFns {

bool ResolvesScheme(LPCWSTR path) {
  const WCHAR* separator = path ? wcsstr(path, u"://") : nullptr;
  if (!separator) return false;
  const size_t length = size_t(separator - path);
  if (length == 0 || length > kLongestScheme) return false;
  for (const WCHAR* c = path; c < separator; ++c)
    if (!iswalnum(*c) && *c != u'-' && *c != u'.' && *c != u'_') return false;
  return StartsNoCase(path, u"http") || (!StartsNoCase(path, u"mms") && !StartsNoCase(path, u"rtsp"));
}

bool ResolveStreamUrl(LPCWSTR url, std::u16string& resolved) {
  resolved.clear();
  DecModule& host = WmHost();
  if (!url || !host.PlayerCallback) return false;
  InputSource* stream = nullptr;
  const UINT urlBytes = UINT((wcslen(url) + 1) * sizeof(WCHAR));
  if (host.PlayerCallback(PLAYER_MSG_OPEN_URL, const_cast<LPWSTR>(url), urlBytes, &stream, sizeof stream) < 0 ||
      !stream)
    return false;
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  DWORD state = 0;
  if (event && stream->Control) {
    stream->Control(stream, kStreamEvent, &event, sizeof event, nullptr, 0);
    if (stream->Open && stream->Open(stream, url) >= 0) state = WaitWhileConnecting(stream, event);
  }
  if (state == kStateStreaming && stream->Control) {
    std::u16string final(kUrlChars, u'\0');
    stream->Control(stream, kStreamFinalUrl, nullptr, 0, final.data(), UINT(kUrlChars * sizeof(WCHAR)));
    final.resize(wcslen(final.c_str()));
    resolved = final;
  }
  // The stream's worker is stopped before its event goes: it may still be setting it.
  if (stream->Close) stream->Close(stream);
  if (event) CloseHandle(event);
  host.PlayerCallback(PLAYER_MSG_CLOSE_URL, stream, sizeof(InputSource), nullptr, 0);
  return !resolved.empty();
}

bool StreamTitle(std::u16string& text) {
  WmState& s = WmModuleState();
  InputSource* source = WmHost().source;
  const size_t separator = s.path.find(u"://");
  if (!source || source->IsSeekable(source) || separator == std::u16string::npos || separator >= kSchemeOfAStream)
    return false;
  Held<IWMPMedia> media;
  media.p = s.haveControl ? CurrentMedia() : nullptr;
  std::u16string name;
  BSTR value = nullptr;
  if (media && SUCCEEDED(media->get_name(&value)) && value) name = value;
  SysFreeString(value);
  const long percent = s.haveControl ? BufferingPercent() : 0;
  if (s.haveControl && percent != 0 && percent != 100)
    text = u"[Buffering " + Number(percent) + u"%] " + (name.empty() ? s.path : name);
  else if (s.haveControl && !name.empty())
    text = name;
  else
    text = u"[Connecting] " + s.path;
  return true;
}

void OnStreamOpened() {
  DecModule& host = WmHost();
  MergeIntoPlayingItem(host, [](IMediaItem* item) {
    Held<IWMPMedia> media;
    media.p = CurrentMedia();
    if (!media) return false;
    static const struct {
      const char16_t* attribute;
      DWORD tag;
    } kTags[] = {{u"Artist", TAG_ARTIST}, {u"Album", TAG_ALBUM}, {u"Title", TAG_SONG_TITLE}};
    bool any = false;
    for (const auto& t : kTags) {
      const std::u16string text = MediaText(media.p, t.attribute);
      if (text.empty()) continue;
      item->SetString(t.tag, text.c_str());
      any = true;
    }
    return any;
  });
  IWMPPlayer* player = WmControl();
  Held<IWMPControls> c;
  if (!player || FAILED(player->get_controls(c.out())) || !c) return;
  const bool pause = Available(c.p, u"pause"), position = Available(c.p, u"currentPosition");
  host.flags = (position ? DEC_FLAG_SEEKABLE : 0) | (!pause && !position ? DEC_FLAG_LIVE : 0);
}

void TrackStreamBuffering(long state) {
  WmState& s = WmModuleState();
  const bool was = s.buffering;
  s.buffering = s.urlStream && state == wmppsBuffering;
  if (was && !s.buffering && WmHost().PlayerCallback)
    WmHost().PlayerCallback(PLAYER_MSG_SHOW_STREAM_STATUS, nullptr, 0, nullptr, 0);
}

void OnStatusChange() {
  if (!WmModuleState().buffering || !WmHost().PlayerCallback) return;
  const std::u16string text = u"Buffering " + Number(BufferingPercent()) + u"%";
  WmHost().PlayerCallback(PLAYER_MSG_SHOW_STREAM_STATUS, const_cast<char16_t*>(text.c_str()),
                          UINT((text.size() + 1) * sizeof(WCHAR)), nullptr, 0);
}

}  // namespace WmDecoderFns
