// The album-art web lookup (see art_lookup.h): the request from the item's tags, the stream's
// states polled once a second, the XML answer read for the image address, and the one cached cover.
#include "plugins/vis/albumart/art_lookup.h"

#include <cstring>
#include <optional>

#include <kfuncs.h>

#include "core/common/critical_section.h"
#include "core/interface/player_messages.h"
#include "mediaitem.h"
#include "plugins/vis/albumart/art_request.h"

namespace {

constexpr DWORD kTagFilledFromOther = 0x80027533;
constexpr UINT kStreamOption = 0x20000000;
constexpr UINT kStreamState = 0x1000;
constexpr UINT kStreamAvailable = 0x2000;
// The stream states Poll switches on; any other value, including 0 when the stream has no Control,
// ends the lookup without failure.
enum : DWORD { kStateWorking = 1, kStateData = 2, kStateFailed = 3, kStateDone = 4 };

// The tag as text, unless the player filled it in from another tag.
std::optional<std::u16string> TagText(IMediaItem* item, DWORD tag) {
  BOOL filled = FALSE;
  // Tags the player filled in from another tag are left out of the request, as if absent.
  if (SUCCEEDED(item->HasInstance(kTagFilledFromOther, tag, &filled)) && filled) return std::nullopt;
  // Tags in this range are read as integers and sent as decimal text; all others are read as
  // strings.
  if ((tag & 0xF0000) == 0x20000) {
    LONG number = 0;
    if (FAILED(item->GetInt(tag, &number))) return std::nullopt;
    const std::string text = std::to_string(number);
    return std::u16string(text.begin(), text.end());
  }
  BSTR text = nullptr;
  if (FAILED(item->GetString(tag, &text)) || !text) return std::nullopt;
  std::u16string value(text);
  SysFreeString(text);
  return value;
}

// UTF-8 through the player, in a buffer that holds three bytes for every unit.
std::optional<std::string> Utf8(VisModule* module, const std::u16string& text) {
  // Three bytes per UTF-16 unit covers the UTF-8 length of any unit, plus one for the terminator;
  // the last byte is forced to zero so the string built from it always ends inside the buffer.
  std::vector<char> out(3 * text.size() + 1, 0);
  module->playerCallback(PLAYER_MSG_TO_UTF8, const_cast<WCHAR*>(text.c_str()), static_cast<UINT>(text.size() + 1),
                         out.data(), static_cast<UINT>(out.size()));
  out.back() = 0;
  return std::string(out.data());
}

// The cache lock is a function-local static, so it exists before the first cache call from any
// thread.
CCriticalSection& CacheLock() {
  static CCriticalSection lock;
  return lock;
}
// The one cached cover, owned by the cache and read or replaced only under CacheLock.
HBITMAP g_cachedArt = nullptr;
DWORD g_cachedKey = 0;

}  // namespace

CArtLookup* CArtLookup::Build(VisModule* module, const std::u16string& host) {
  if (!module || !module->artwork || !module->playerCallback) return nullptr;
  std::optional<std::string> values[kArtKeyCount];
  for (int k = 0; k < kArtKeyCount; ++k)
    if (auto text = TagText(module->artwork, kArtTags[k])) values[k] = Utf8(module, *text);
  // The random value passed to the request builder is limited to 12 bits, 0 to 4095.
  const ArtRequest request = BuildArtRequest(host, values, Random() & 0xFFF);
  if (request.pairs == 0) return nullptr;
  InputSource* stream = nullptr;
  const std::u16string& url = request.url;
  // The URL's size is given in bytes, its UTF-16 units times two including the terminator.
  module->playerCallback(PLAYER_MSG_OPEN_URL, const_cast<WCHAR*>(url.c_str()), static_cast<UINT>((url.size() + 1) * 2),
                         &stream, sizeof stream);
  if (!stream) return nullptr;
  auto* lookup = new CArtLookup;
  lookup->module_ = module;
  lookup->stream_ = stream;
  lookup->url_ = url;
  lookup->albumKey_ = request.albumKey;
  lookup->keyed_ = request.albumLength > 0;
  return lookup;
}

CArtLookup::~CArtLookup() {
  CloseStream();
  // The stream is closed first, then handed back to the player with the close message.
  if (stream_ && module_ && module_->playerCallback)
    module_->playerCallback(PLAYER_MSG_CLOSE_URL, stream_, sizeof(InputSource), nullptr, 0);
}

void CArtLookup::CloseStream() {
  if (open_ && stream_ && stream_->Close) stream_->Close(stream_);
  open_ = false;
}

void CArtLookup::Finish(bool failed) {
  CloseStream();
  // Failure is sticky: a lookup that failed once stays failed, and its buffer is emptied so Bytes
  // gives nothing.
  failed_ = failed_ || failed;
  if (failed_) buffer_.clear();
  done_ = true;
}

void CArtLookup::Start(bool autoConnect) {
  DWORD option = autoConnect ? 0x8000 : 8;
  if (stream_->Control) stream_->Control(stream_, kStreamOption, &option, sizeof option, nullptr, 0);
  // A negative Open result counts as failure, and the lookup finishes at once.
  open_ = stream_->Open && stream_->Open(stream_, url_.c_str()) >= 0;
  started_ = true;
  // Setting lastPoll_ here makes the first read wait a full second after the request is opened.
  lastPoll_ = GetTickCount();
  if (!open_) Finish(true);
}

bool CArtLookup::ReadAvailable() {
  // An answer that announces more than the bound is refused before any of it is kept.
  const DWORD announced = stream_->GetLength ? stream_->GetLength(stream_) : 0xFFFFFFFFu;
  // 0xFFFFFFFF means the length is unknown; a known length above kArtMaxAnswerBytes (2 MiB) is
  // refused before anything is read.
  if (announced != 0xFFFFFFFFu && announced > kArtMaxAnswerBytes) return false;
  DWORD available = 0;
  if (stream_->Control) stream_->Control(stream_, kStreamAvailable, nullptr, 0, &available, sizeof available);
  if (available == 0) return true;
  const size_t received = buffer_.size();
  // The bound also holds for what has piled up over several reads, not just for this chunk.
  if (received + available > kArtMaxAnswerBytes) return false;
  buffer_.resize(received + available);
  const int got = stream_->Read ? stream_->Read(stream_, buffer_.data() + received, 1, static_cast<int>(available)) : 0;
  // The buffer is shrunk back to what Read actually delivered; a negative result keeps nothing.
  buffer_.resize(received + static_cast<size_t>(got > 0 ? got : 0));
  return true;
}

std::u16string CArtLookup::ImageAddress() const {
  static constexpr char kMark[] = "<MediumImage><URL>";
  // Only an answer longer than 100 bytes that begins with an XML declaration is searched.
  if (buffer_.size() <= 100 || failed_ || std::memcmp(buffer_.data(), "<?xml ", 6) != 0) return {};
  const std::string text(buffer_.begin(), buffer_.end());
  const size_t mark = text.find(kMark);
  if (mark == std::string::npos) return {};
  const size_t from = mark + sizeof kMark - 1;
  // The address runs from the mark to the next '<'; when there is none, substr takes the rest of
  // the text.
  const std::string address = text.substr(from, text.find('<', from) - from);
  if (address.compare(0, 7, "http://") != 0) return {};
  std::u16string wide;
  for (unsigned char c : address) {
    if (c < 0x21 || c > 0x7E) return {};  // an address is plain ASCII
    wide += static_cast<char16_t>(c);
  }
  return wide;
}

bool CArtLookup::Poll(bool autoConnect) {
  if (done_) return true;
  if (!started_) {
    Start(autoConnect);
    return done_;
  }
  const DWORD now = GetTickCount();
  // Unsigned subtraction keeps the once-a-second throttle right when the tick count wraps.
  if (now - lastPoll_ <= 999) return false;
  lastPoll_ = now;
  DWORD state = 0;
  if (stream_->Control) stream_->Control(stream_, kStreamState, nullptr, 0, &state, sizeof state);
  switch (state) {
    case kStateWorking:
      return false;
    case kStateData:
    case kStateDone:
      if (!ReadAvailable()) {
        Finish(true);
        return true;
      }
      // While data is still coming the lookup stays open; only the done state goes on to finish or
      // follow the address.
      if (state == kStateData) return false;
      CloseStream();
      // The first completed answer is the XML; if it holds an address, the same stream is reopened
      // for the image, and the next completion ends the lookup with the image bytes.
      if (!answerRead_) {
        answerRead_ = true;
        const std::u16string image = ImageAddress();
        if (!image.empty()) {
          buffer_.clear();
          url_ = image;
          open_ = stream_->Open && stream_->Open(stream_, url_.c_str()) >= 0;
          if (!open_) Finish(true);
          return done_;
        }
      }
      Finish(false);
      return true;
    case kStateFailed:
      Finish(true);
      return true;
    default:
      Finish(false);
      return true;
  }
}

HBITMAP CopyBitmap(HBITMAP source) {
  BITMAP info = {};
  if (!source || !GetObjectW(source, sizeof info, &info)) return nullptr;
  // Top-down bitmaps report a negative height, so its absolute value is used for the copy.
  const int height = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
  HDC screen = GetDC(nullptr);
  HBITMAP copy = CreateCompatibleBitmap(screen, info.bmWidth, height);
  if (copy) {
    HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
    HGDIOBJ oldFrom = SelectObject(from, source), oldTo = SelectObject(to, copy);
    BitBlt(to, 0, 0, info.bmWidth, height, from, 0, 0, SRCCOPY);
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    DeleteDC(from);
    DeleteDC(to);
  }
  ReleaseDC(nullptr, screen);
  return copy;
}

HBITMAP CopyCachedArt(DWORD key) {
  CSectionLock hold(CacheLock());
  // The copy is made under the lock, so the caller owns a separate bitmap while the cache keeps
  // its own.
  return g_cachedArt && g_cachedKey == key ? CopyBitmap(g_cachedArt) : nullptr;
}

void KeepCachedArtFor(DWORD key) {
  CSectionLock hold(CacheLock());
  if (g_cachedArt && g_cachedKey != key) {
    DeleteObject(g_cachedArt);
    g_cachedArt = nullptr;
  }
}

void CacheArt(DWORD key, HBITMAP image) {
  // The copy is made before taking the lock; if it fails the cache holds null under the new key.
  HBITMAP copy = CopyBitmap(image);
  CSectionLock hold(CacheLock());
  if (g_cachedArt) DeleteObject(g_cachedArt);
  g_cachedArt = copy;
  g_cachedKey = key;
}

void DropCachedArt() {
  CSectionLock hold(CacheLock());
  if (g_cachedArt) DeleteObject(g_cachedArt);
  g_cachedArt = nullptr;
}
