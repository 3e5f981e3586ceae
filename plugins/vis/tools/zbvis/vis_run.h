// What zbvis hands a module, as the player's visualisation host would: the record filled by its
// flags around a test item, and per frame the waveform and spectrum of the sound at that time,
// synthetic (a chord whose notes move) or from a WAVE file.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "core/interface/vis_module.h"

struct IMediaItem;

class CVisSound {
 public:
  // Empty `file`: the synthetic sound. False with a reason when the file cannot be read.
  bool Open(const std::string& file, std::string* error);
  // The 576 waveform bytes of each channel at `ms`, and the spectrum the host computes from them.
  void Fill(VisModule* module, int ms) const;
  int Channels() const { return channels_; }
  int LengthMs() const;

 private:
  int channels_ = 2, rate_ = 44100;
  std::vector<short> samples_;  // interleaved 16-bit
};

// An item with an artist, a title, an album, a track and a rating, its source `path`.
IMediaItem* MakeTestItem(const std::u16string& path);
// The 24 colours of a dark scheme: background, text, the ramp from loud to quiet, the line.
const COLORREF* VisTestColours();
// The record's host fields for its flags, as the host fills them before Init.
void FillVisRecord(VisModule* module, HINSTANCE library, HWND window, HDC dc, const RECT& area, IMediaItem* item,
                   const WCHAR* path, const WCHAR* title, int lengthMs, bool large);
