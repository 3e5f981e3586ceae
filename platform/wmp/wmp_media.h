// A media item of the control: what the control knows of the item it opened.
#pragma once
#include <wmp.h>

#include <string>

namespace wmpocx {
IWMPMedia* NewMediaItem(const std::u16string& url, double durationSeconds);
}
