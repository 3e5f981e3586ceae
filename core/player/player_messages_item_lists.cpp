// Player callback messages that turn a source into a media list (a playlist file, a feed or a
// URL read into a temporary playlist), and the album art a plug-in hands over as image data.
#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "core/common/sharing_thread.h"
#include "core/common/thread_end.h"

#include "core/interface/player_events.h"
#include "core/interface/player_messages.h"
#include "core/player/player_core.h"
#include "core/player/player_message_table.h"
#include "skin/images/image_loader.h"
#include "media_item.h"
#include "medialist.h"
#include "playlist.h"
#include "skin/images/bitmap_helpers.h"

namespace {

// 4160: the item's source read into a temporary playlist, handed to the list. -1 when the export
// failed or a source gave nothing to export.
int FillFromItem(CPlayerCore& core, IMediaItem* item, IMediaList* target) {
  std::u16string source;
  if (item) {
    BSTR text = nullptr;
    if (SUCCEEDED(item->GetSource(&text)) && text) source = text;
    SysFreeString(text);
  }
  CPlaylist temporary(nullptr);
  if (!source.empty()) {
    if (GetFileAttributesW(source.c_str()) == INVALID_FILE_ATTRIBUTES) {
      UINT size = sizeof(void*);
      const UINT bytes = static_cast<UINT>((source.size() + 1) * sizeof(WCHAR));
      if (core.DispatchToHooks(PLAYER_EVENT_LOAD_ITEM_LIST, source.data(), bytes, target, &size) >= 0) return 0;
      if (!temporary.LoadFromPathOrUrl(source.c_str(), -1, &core)) temporary.InsertItem(source.c_str(), -1, nullptr, -2);
    } else {
      temporary.LoadFile(source.c_str(), nullptr);
    }
    if (temporary.GetCount() == 0) return -1;
  }
  if (FAILED(ExportPlaylistInto(core, &temporary, target))) return -1;
  // A feed's title names the list it gave.
  if (!temporary.GetTitle().empty()) target->SetName(temporary.GetTitle().c_str());
  return 0;
}

int LoadItemList(CPlayerCore& core, const PlayerMessage& m) {
  ListTarget target(m);
  if (!target.get()) return -1;
  return target.Finish(FillFromItem(core, static_cast<IMediaItem*>(m.in), target.get()));
}

int LoadPathList(CPlayerCore& core, const PlayerMessage& m) {
  LPCWSTR path = m.in ? InText(m) : nullptr;
  if (m.in && !path) return -1;
  ListTarget target(m);
  if (!target.get()) return -1;
  CMediaItem* item = path ? CreateMediaItem() : nullptr;
  if (item) item->SetSource(path);
  const int result = FillFromItem(core, item, target.get());
  if (item) item->Release();
  return target.Finish(result);
}

// No picture the decoder takes is larger than this; a stream that goes on past it is no picture.
constexpr size_t kMaxPictureBytes = size_t{64} << 20;

// The bytes of an image stream, read from where it stands; nothing when it runs past the limit.
std::vector<BYTE> ReadStream(IStream* stream) {
  std::vector<BYTE> bytes, piece(65536);
  for (;;) {
    ULONG read = 0;
    if (FAILED(stream->Read(piece.data(), static_cast<ULONG>(piece.size()), &read)) || read == 0) break;
    if (bytes.size() + read > kMaxPictureBytes) return {};
    bytes.insert(bytes.end(), piece.begin(), piece.begin() + read);
  }
  return bytes;
}

// A picture decoded beside the interface's thread, shared by that thread and its caller: the
// caller waits for it within kArtDecodeWaitMs, serving sends (a decode on a busy device takes
// seconds), then it is ended (thread_end.h); a decode that outlives even that keeps its own copy
// of the bytes, and lets go of the bitmap it makes late.
constexpr DWORD kArtDecodeWaitMs = 4000;

struct DecodeJob {
  HWND window;
  std::vector<BYTE> bytes;
  std::mutex lock;  // guards the two below, for an assignment at a time
  HBITMAP bitmap = nullptr;
  bool givenUp = false;
};

// The picture's bytes, read from the request's stream or its memory; nothing when there are none.
ImageMemory RequestImage(const PlayerAlbumArtRequest& request, std::vector<BYTE>* streamed) {
  if (!(request.flags & ALBUM_ART_FROM_STREAM)) return ImageMemory{static_cast<const BYTE*>(request.data), request.dataSize};
  *streamed = ReadStream(static_cast<IStream*>(const_cast<void*>(request.data)));
  return ImageMemory{streamed->data(), static_cast<DWORD>(streamed->size())};
}

HBITMAP DecodeImage(HWND window, const ImageMemory& memory) {
  return memory.size ? LoadImageFromMemory(window, &memory, FALSE) : nullptr;
}

void DecodeShared(DecodeJob& job) {
  HBITMAP bitmap = DecodeImage(job.window, ImageMemory{job.bytes.data(), static_cast<DWORD>(job.bytes.size())});
  std::lock_guard hold(job.lock);
  if (job.givenUp) {
    if (bitmap) DeleteObject(bitmap);
  } else {
    job.bitmap = bitmap;
  }
}

// The picture decoded on a thread of its own, waited for within the bound; null when it is not
// there by then, or no thread could be had (`started` false).
HBITMAP DecodeBeside(HWND window, const ImageMemory& memory, bool* started) {
  const auto job = std::make_shared<DecodeJob>();
  job->window = window;
  job->bytes.assign(memory.data, memory.data + memory.size);
  HANDLE thread = CreateSharingThread(job, DecodeShared);
  *started = thread != nullptr;
  if (!thread) return nullptr;
  EndThreadWithin(thread, kArtDecodeWaitMs, u"Album art decode", ThreadEndWait::kServingSends);
  CloseHandle(thread);
  std::lock_guard hold(job->lock);
  job->givenUp = true;
  return std::exchange(job->bitmap, nullptr);
}

// Runs `draw`(target DC, source DC) with the two bitmaps selected into memory DCs of the screen.
template <class Draw>
void DrawBetween(HDC screen, HBITMAP source, HBITMAP target, Draw draw) {
  HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
  HGDIOBJ oldFrom = SelectObject(from, source), oldTo = SelectObject(to, target);
  draw(to, from);
  SelectObject(from, oldFrom);
  SelectObject(to, oldTo);
  DeleteDC(from);
  DeleteDC(to);
}

// The bitmap as a DIB section of its own; the old one goes. Null when it cannot be made.
HBITMAP AsDibSection(HBITMAP bitmap, int width, int height) {
  DIBSECTION section{};
  if (GetObjectW(bitmap, sizeof section, &section) == sizeof section && section.dsBm.bmBits) return bitmap;
  HDC screen = GetDC(nullptr);
  HBITMAP copy = CreateScreenDib(screen, width, height);
  if (copy) {
    DrawBetween(screen, bitmap, copy, [&](HDC to, HDC from) { BitBlt(to, 0, 0, width, height, from, 0, 0, SRCCOPY); });
    DeleteObject(bitmap);
  }
  ReleaseDC(nullptr, screen);
  return copy;
}

// Shrinks the bitmap into the maximum when it is larger, keeping its aspect; the scaled bitmap
// replaces it, or it stays as it is when no target can be made.
HBITMAP ScaleToFit(HBITMAP bitmap, const PlayerAlbumArtRequest& request) {
  BITMAP info{};
  if (!GetObjectW(bitmap, sizeof info, &info)) return bitmap;
  const int width = info.bmWidth, height = std::abs(info.bmHeight);
  if (width <= request.maxWidth && height <= request.maxHeight) return bitmap;
  if (width <= 0 || height <= 0 || request.maxWidth <= 0 || request.maxHeight <= 0) return bitmap;
  int targetWidth, targetHeight;
  if (static_cast<long long>(width) * request.maxHeight > static_cast<long long>(height) * request.maxWidth) {
    targetWidth = request.maxWidth;
    targetHeight = static_cast<int>(static_cast<long long>(height) * request.maxWidth / width);
  } else {
    targetWidth = static_cast<int>(static_cast<long long>(width) * request.maxHeight / height);
    targetHeight = request.maxHeight;
  }
  const bool smooth = (request.flags & ALBUM_ART_DIB) != 0;
  HDC screen = GetDC(nullptr);
  HBITMAP target = smooth ? CreateScreenDib(screen, targetWidth, targetHeight)
                          : CreateCompatibleBitmap(screen, targetWidth, targetHeight);
  if (target && smooth) {
    HBITMAP source = AsDibSection(bitmap, width, height);
    if (source) {
      bitmap = source;
    } else {
      DeleteObject(target);
      target = nullptr;
    }
  }
  if (target) {
    DrawBetween(screen, bitmap, target, [&](HDC to, HDC from) {
      StretchSmooth(smooth ? 1 : 0, to, 0, 0, targetWidth, targetHeight, from, 0, 0, width, height, SRCCOPY);
    });
    DeleteObject(bitmap);
    bitmap = target;
  }
  ReleaseDC(nullptr, screen);
  return bitmap;
}

int GetAlbumArt(CPlayerCore& core, const PlayerMessage& m) {
  auto* request = InAs<PlayerAlbumArtRequest>(m);
  auto* out = OutAs<HBITMAP>(m);
  if (!request || !out || !request->data) return -1;
  request->size = sizeof *request;
  // The main window's thread keeps its stack for the user interface: the decoding runs beside it.
  // No lock is held meanwhile: the decode touches nothing of the core's.
  HWND main = core.GetMainWindow();
  const bool onMainThread = main && GetWindowThreadProcessId(main, nullptr) == GetCurrentThreadId();
  std::vector<BYTE> streamed;
  const ImageMemory memory = RequestImage(*request, &streamed);
  bool started = false;
  HBITMAP bitmap = nullptr;
  if (onMainThread && !(request->flags & ALBUM_ART_FROM_STREAM) && memory.size) bitmap = DecodeBeside(main, memory, &started);
  if (!started) bitmap = DecodeImage(main, memory);
  *out = bitmap;
  if (bitmap && (request->flags & ALBUM_ART_SCALE)) *out = ScaleToFit(bitmap, *request);
  return 0;
}

int GetAlbumArtByData(CPlayerCore& core, const PlayerMessage& m) {
  if (!m.in || m.inSize == 0) return -1;
  PlayerAlbumArtRequest request{sizeof request, m.in, m.inSize, 0, 0, 0};
  return GetAlbumArt(core, PlayerMessage{&request, sizeof request, m.out, m.outSize});
}

constexpr PlayerMessageEntry kEntries[] = {
    {PLAYER_MSG_LOAD_ITEM_LIST, LoadItemList},
    {PLAYER_MSG_LOAD_PATH_LIST, LoadPathList},
    {PLAYER_MSG_GET_ALBUM_ART, GetAlbumArt},
    {PLAYER_MSG_GET_ALBUM_ART_BY_DATA, GetAlbumArtByData},
};

}  // namespace

std::span<const PlayerMessageEntry> ItemListMessages() { return kEntries; }
