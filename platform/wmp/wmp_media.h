// A media item of the control: what the control knows of the item it opened.
#pragma once
#include <wmp.h>

#include <string>

namespace wmpocx {
IWMPMedia* NewMediaItem(const std::u16string& url, double durationSeconds);

// What the header said of the item's picture and class.
struct MediaDetails {
  long width = 0, height = 0;
  std::u16string mediaClass;  // "WM/MediaClassPrimaryID", empty when the file has none
};
IWMPMedia* NewMediaItem(const std::u16string& url, double durationSeconds, const MediaDetails& details);
}
