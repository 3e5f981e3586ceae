// The album-art view of the visualisation host (built-in mode 3): the picture of the current
// item's artwork, made at the small area's size by the artwork service, or else the program's
// default picture for the item's kind, drawn centred into the area.
#pragma once
#include <windows.h>

struct IArtworkService;
struct IMediaItem;

// Integer tag: which instance of the artwork tags is the current picture.
constexpr DWORD kTagArtworkCurrentInstance = 0x00021B5D;

// What a picture is made from; every member may be null.
struct VisAlbumArtSource {
  IMediaItem* item;           // the artwork item
  IArtworkService* service;   // makes the item's own picture
  const WCHAR* folder;        // the program's folder, holding the default pictures
  HDC background;             // the area's background at (0, 0), painted where the picture leaves room
};

// The default picture's file name ("\small_album.jpg" and the others) for the item's media type.
const WCHAR* DefaultAlbumArtName(IMediaItem* item);

class CVisAlbumArt {
 public:
  CVisAlbumArt() = default;
  ~CVisAlbumArt() { Drop(); }
  CVisAlbumArt(const CVisAlbumArt&) = delete;
  CVisAlbumArt& operator=(const CVisAlbumArt&) = delete;

  // Draws into `area` of `dc`. `instance` is the artwork instance the kept picture was made for
  // (-1: none to keep); when the item's current instance differs, the picture is made again and
  // `instance` follows. An unchanged picture is drawn again only with `redraw`.
  void Draw(HDC dc, const RECT& area, const VisAlbumArtSource& source, int& instance, BOOL redraw);
  void Drop();
  // The picture kept: a bitmap, or an icon that the service handed out instead.
  HGDIOBJ Picture() const { return picture_; }

 private:
  HGDIOBJ Make(int width, int height, const VisAlbumArtSource& source);

  HGDIOBJ picture_ = nullptr;
};
