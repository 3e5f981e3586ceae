// One web lookup of an album's cover: it builds the request from the media item's tags, fetches
// the XML answer through the player's network stream, takes the image address out of it and
// fetches the image on the same stream. It is polled from the drawing thread and never blocks.
// The last decoded cover is kept, keyed by its album, across entries.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "core/interface/input_source.h"
#include "core/interface/vis_module.h"

// The most an answer or an image may bring; more ends the lookup without an image.
constexpr size_t kArtMaxAnswerBytes = 2u << 20;

class CArtLookup {
 public:
  // A lookup for the record's media item through its player callback, or null when there is no
  // item, no usable tag or no stream for the request.
  static CArtLookup* Build(VisModule* module, const std::u16string& host);
  ~CArtLookup();
  CArtLookup(const CArtLookup&) = delete;
  CArtLookup& operator=(const CArtLookup&) = delete;

  // One poll: starts the request the first time (not finished yet), then at most once a second
  // reads what the stream has. True once the lookup is finished.
  bool Poll(bool autoConnect);
  // The image bytes of a finished lookup that did not fail; empty otherwise.
  const std::vector<BYTE>& Bytes() const { return buffer_; }
  bool Failed() const { return failed_; }
  DWORD AlbumKey() const { return albumKey_; }
  // Whether the key names an album at all: entries without album or artist text have none.
  bool Keyed() const { return keyed_; }
  const std::u16string& Url() const { return url_; }

 private:
  CArtLookup() = default;
  void Start(bool autoConnect);
  void Finish(bool failed);
  void CloseStream();
  bool ReadAvailable();
  // An image address in the XML answer, or empty.
  std::u16string ImageAddress() const;

  std::vector<BYTE> buffer_;
  std::u16string url_;
  DWORD albumKey_ = 0;
  bool keyed_ = false;
  bool done_ = false, failed_ = false, started_ = false;
  bool answerRead_ = false;  // the XML answer was parsed: what comes now is the image
  DWORD lastPoll_ = 0;
  VisModule* module_ = nullptr;
  InputSource* stream_ = nullptr;
  bool open_ = false;
};

// The library's one cached cover: a copy of the image for `key`, or null.
HBITMAP CopyCachedArt(DWORD key);
// Drops the cached cover unless it is `key`'s.
void KeepCachedArtFor(DWORD key);
// Keeps a copy of `image` as `key`'s cover.
void CacheArt(DWORD key, HBITMAP image);
void DropCachedArt();
// A new compatible bitmap of the same size and pixels.
HBITMAP CopyBitmap(HBITMAP source);
