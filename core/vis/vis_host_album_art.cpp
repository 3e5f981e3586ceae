// The album-art view: a picture made once per artwork instance (the artwork service's, or the
// default picture of the item's kind from the program's folder) and drawn centred into the
// small area, clipped to it. The view runs on the refresh thread, under the module section.
#include "core/vis/vis_host_album_art.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/interface/artwork_service.h"
#include "mediaitem.h"
#include "skin/images/image_loader.h"
#include "tagids.h"

namespace {

struct DefaultPicture {
  GUID mediaType;
  const WCHAR* name;
};

constexpr DefaultPicture kDefaultPictures[] = {
    {{0x35B405E5, 0x6DB6, 0x457E, {0xB7, 0x9F, 0xBB, 0x24, 0xEE, 0xC5, 0xC9, 0xF4}}, u"\\small_video.jpg"},
    {{0x5BB20836, 0xDC29, 0x4391, {0xB0, 0x36, 0x41, 0x7F, 0x56, 0xD7, 0xF3, 0xC7}}, u"\\small_image.jpg"},
    {{0xD21EF878, 0x87BC, 0x4277, {0x92, 0xEA, 0x58, 0x5E, 0x16, 0xC7, 0xAF, 0xD9}}, u"\\small_album.jpg"},
};
constexpr const WCHAR* kUnknownPicture = u"\\small_unknown.jpg";

bool IsBitmap(HGDIOBJ picture) { return GetObjectType(picture) == OBJ_BITMAP; }

// The instance the item's picture is for; an item without the tag shows its first instance.
LONG CurrentInstance(IMediaItem* item) {
  LONG instance = 0;
  if (!item || FAILED(item->GetInt(kTagArtworkCurrentInstance, &instance))) return 0;
  return instance;
}

// Where a side of `size` goes into a side of `room` centred: the offset into the area, the
// offset into the picture and the length drawn, so nothing lands outside the area.
struct Span {
  int at, from, length;
};
Span Centred(int size, int room) {
  const int offset = (room - size) / 2;
  return Span{std::max(offset, 0), std::max(-offset, 0), std::min(size, room)};
}

}  // namespace

const WCHAR* DefaultAlbumArtName(IMediaItem* item) {
  GUID type = {};
  if (item && SUCCEEDED(item->GetGuid(TAG_MEDIA_TYPE, &type))) {
    for (const DefaultPicture& picture : kDefaultPictures)
      if (std::memcmp(&picture.mediaType, &type, sizeof type) == 0) return picture.name;
  }
  return kUnknownPicture;
}

void CVisAlbumArt::Drop() {
  if (!picture_) return;
  if (IsBitmap(picture_)) {
    DeleteObject(picture_);
  } else {
    DestroyIcon(static_cast<HICON>(picture_));
  }
  picture_ = nullptr;
}

HGDIOBJ CVisAlbumArt::Make(int width, int height, const VisAlbumArtSource& source) {
  if (source.service && source.item) {
    HBITMAP made = nullptr;
    if (SUCCEEDED(source.service->GetArtworkBitmap(source.item, FALSE, width, height, &made)) && made) return made;
  }
  if (!source.folder) return nullptr;
  const std::u16string path = std::u16string(source.folder) + DefaultAlbumArtName(source.item);
  return LoadImageFileSized(nullptr, path.c_str(), width, height);
}

void CVisAlbumArt::Draw(HDC dc, const RECT& area, const VisAlbumArtSource& source, int& instance, BOOL redraw) {
  const int width = area.right - area.left, height = area.bottom - area.top;
  if (!dc || width <= 0 || height <= 0) return;
  const LONG current = CurrentInstance(source.item);
  bool made = false;
  if (instance == -1 || current != instance) {
    Drop();
    picture_ = Make(width, height, source);
    instance = current;
    made = true;
  }
  if (!picture_ || (!made && !redraw)) return;
  if (!IsBitmap(picture_)) {
    if (source.background) BitBlt(dc, area.left, area.top, width, height, source.background, 0, 0, SRCCOPY);
    DrawIconEx(dc, area.left, area.top, static_cast<HICON>(picture_), 0, 0, 0, nullptr, DI_NORMAL);
    return;
  }
  BITMAP bm = {};
  if (!GetObjectW(picture_, sizeof bm, &bm)) return;
  const Span x = Centred(bm.bmWidth, width), y = Centred(std::abs(bm.bmHeight), height);
  // A picture that leaves room would show what an earlier, larger one left there.
  if (source.background && (x.length < width || y.length < height))
    BitBlt(dc, area.left, area.top, width, height, source.background, 0, 0, SRCCOPY);
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, picture_);
  BitBlt(dc, area.left + x.at, area.top + y.at, x.length, y.length, memory, x.from, y.from, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
}
