// The module functions shared by the five effect records: Init makes the palettised DIB (and keeps
// it across a second Init, so the picture survives a new stream), Render runs the effect's colours,
// update and draw, Quit frees everything and adds the frames drawn to "Count".
#include "plugins/vis/effects/effect_frame.h"

#include <cstring>
#include <vector>

#include "plugins/vis/effects/effect_colours.h"
#include "plugins/vis/effects/effect_options.h"
#include "plugins/vis/vis_records.h"

namespace {

// The effect object comes from the record's userData, which GetEffectModule sets. A null module
// gives null.
CEffect* EffectOf(VisModule* module) { return module ? static_cast<CEffect*>(module->userData) : nullptr; }

// An 8-bit top-down DIB whose colour table indexes the DC's palette one to one.
HBITMAP MakeEffectDib(HDC dc, int width, int height, void** bits) {
  // DIB_PAL_COLORS uses a table of 256 WORD palette indexes after the header in place of RGBQUADs.
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(WORD));
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = width;
  // A negative height makes the section top-down, so row 0 is the top of the picture.
  header->biHeight = -height;
  header->biPlanes = 1;
  header->biBitCount = 8;
  header->biCompression = BI_RGB;
  auto* indexes = reinterpret_cast<WORD*>(info.data() + sizeof(BITMAPINFOHEADER));
  // Index i names palette entry i, so pixel values are palette indexes directly.
  for (WORD i = 0; i < 256; ++i) indexes[i] = i;
  return CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_PAL_COLORS, bits, nullptr, 0);
}

// A DIB_PAL_COLORS section takes its colours from the DC's palette when it is made, so after the
// palette turns the picture moves into a section made under the new palette.
void RemakeUnderPalette(EffectFrame* frame) {
  const EffectPicture& p = frame->picture;
  void* bits = nullptr;
  // Twice the picture's height: the picture and the scratch area below it, both carried over.
  HBITMAP dib = MakeEffectDib(frame->memory, p.width, 2 * p.height, &bits);
  if (!dib || !bits) {
    if (dib) DeleteObject(dib);
    return;
  }
  DIBSECTION section = {};
  GetObjectW(dib, sizeof section, &section);
  // The copy below assumes the same row stride. A section that differs is dropped and the old one
  // kept.
  if (section.dsBm.bmWidthBytes != p.stride) {
    DeleteObject(dib);
    return;
  }
  std::memcpy(bits, p.bits, static_cast<size_t>(p.stride) * 2 * p.height);
  // The new section is selected before the old one is deleted, since GDI will not delete a bitmap
  // still selected into a DC. Only bits changes in the picture; its size and stride stay.
  SelectObject(frame->memory, dib);
  DeleteObject(frame->dib);
  frame->dib = dib;
  frame->picture.bits = static_cast<BYTE*>(bits);
}

}  // namespace

void CEffect::SetColours(const COLORREF*, unsigned frame) {
  // Runs only when a palette is due: the first call, and every frame divisible by 30.
  if (!frame_ || !frame_->memory || !EffectPaletteDue(frame, frame_->palette != nullptr)) return;
  // LOGPALETTE already holds one entry, so room for 255 more is added.
  std::vector<BYTE> storage(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
  auto* logical = reinterpret_cast<LOGPALETTE*>(storage.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = 256;
  PALETTEENTRY entries[256];
  EffectPaletteEntries(frame, entries);
  std::memcpy(logical->palPalEntry, entries, sizeof entries);
  HPALETTE made = CreatePalette(logical);
  if (!made) return;
  // The first select displaces the DC's own palette, which is kept for EffectQuit to restore.
  // Later selects displace a palette made here, which is deleted.
  HPALETTE replaced = SelectPalette(frame_->memory, made, FALSE);
  if (frame_->palette) {
    DeleteObject(replaced);  // the one made for an earlier frame
  } else {
    frame_->replacedPalette = replaced;
  }
  frame_->palette = made;
  RealizePalette(frame_->memory);
  // Realized first, because the new section takes its colours from the palette current when it is
  // made.
  RemakeUnderPalette(frame_);
}

void CEffect::Draw(VisModule*, HDC dc, int x, int y, int width, int height) {
  if (!frame_ || !frame_->memory || !dc) return;
  const int w = frame_->picture.width, h = frame_->picture.height;
  // At scale 1 it copies width by height from the origin. Otherwise it stretches the w by h
  // picture, the top half only, over the target.
  if (frame_->scale == 1) {
    BitBlt(dc, x, y, width, height, frame_->memory, 0, 0, SRCCOPY);
  } else {
    StretchBlt(dc, x, y, width, height, frame_->memory, 0, 0, w, h, SRCCOPY);
  }
}

void DrawEffectPolyline(const EffectFrame& frame, const POINT* points, int count) {
  // A one-pixel white pen made and freed on each call. The old object is reselected before
  // deleting, so the pen is never deleted while selected.
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  HGDIOBJ old = SelectObject(frame.memory, pen);
  Polyline(frame.memory, points, count);
  SelectObject(frame.memory, old);
  DeleteObject(pen);
}

bool EffectLoudEnough(const VisModule* module) {
  const int n = VisChannels(module);
  if (n == 0) return false;
  long sum = 0;
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < 288; ++j) sum += module->waveformData[k][j] < 0 ? -module->waveformData[k][j] : module->waveformData[k][j];
  // The threshold is n*1843 (18432/10 rounded down) for the whole sum. For one channel that is a
  // mean absolute sample just over 6.4 across 288 samples.
  return sum > static_cast<long>(n) * 18432 / 10;
}

int EffectInit(VisModule* module) {
  CEffect* effect = EffectOf(module);
  if (!effect) return -1;
  const int scale = EffectScale();
  // A second Init keeps the existing frame and its picture. The scale read above is then not
  // applied.
  if (effect->Frame() && effect->Frame()->dib) return 0;
  auto* frame = new EffectFrame;
  frame->countBase = ReadEffectValue(kEffectCountValue, 0);
  frame->scale = scale;
  const RECT& area = module->drawRect;
  const int width = EffectBufferWidth(area.right - area.left, scale);
  const int height = EffectBufferHeight(area.bottom - area.top, scale);
  void* bits = nullptr;
  // The height includes the scratch half, so the picture gets height / 2 rows. A non-positive
  // height fails without a section.
  frame->dib = height > 0 ? MakeEffectDib(module->hdc, width, height, &bits) : nullptr;
  // On failure nothing is kept: the section and frame are freed and no frame is set.
  if (!frame->dib || !bits) {
    if (frame->dib) DeleteObject(frame->dib);
    delete frame;
    return -1;
  }
  DIBSECTION section = {};
  GetObjectW(frame->dib, sizeof section, &section);
  frame->picture = EffectPicture{static_cast<BYTE*>(bits), width, height / 2, section.dsBm.bmWidthBytes};
  frame->frame = RECT{0, 0, width, height / 2};
  frame->memory = CreateCompatibleDC(module->hdc);
  // The DC's own bitmap is kept so EffectQuit can restore it before deleting the DC.
  frame->replacedBitmap = SelectObject(frame->memory, frame->dib);
  // Seeds the picture with what the host DC shows in the draw area, shrunk or stretched to the
  // buffer.
  StretchBlt(frame->memory, 0, 0, width, height / 2, module->hdc, area.left, area.top, area.right - area.left,
             area.bottom - area.top, SRCCOPY);
  effect->SetFrame(frame);
  return 0;
}

int EffectRender(VisModule* module) {
  CEffect* effect = EffectOf(module);
  EffectFrame* frame = effect ? effect->Frame() : nullptr;
  if (!frame) return 0;
  HDC dc = module->hdc;
  const bool own = dc == nullptr;
  // Without a module DC, the parent window's DC is borrowed for this frame and released after
  // drawing.
  if (own) dc = GetDC(module->hwndParent);
  // Colours come first, so a palette turn and the section remade under it happen before this
  // frame's update and draw.
  effect->SetColours(module->colours, effect->FrameNumber());
  effect->Update(module);
  const RECT& area = module->drawRect;
  effect->Draw(module, dc, area.left, area.top, area.right - area.left, area.bottom - area.top);
  if (own && dc) ReleaseDC(module->hwndParent, dc);
  ++frame->frames;
  const DWORD now = GetTickCount();
  if (frame->windowFrames == 0 && frame->windowStart == 0) frame->windowStart = now;
  ++frame->windowFrames;
  // Unsigned tick subtraction stays right across a tick-counter wrap. fps is the count of the
  // window that just passed 1000 ms.
  if (now - frame->windowStart > 1000) {
    frame->fps = frame->windowFrames;
    frame->windowFrames = 0;
    frame->windowStart = now;
  }
  return 0;
}

void EffectQuit(VisModule* module) {
  CEffect* effect = EffectOf(module);
  EffectFrame* frame = effect ? effect->Frame() : nullptr;
  if (!frame) return;
  if (frame->memory) {
    if (frame->palette) {
      // The DC's original palette and bitmap go back in before the DC and the objects made here
      // are deleted.
      SelectPalette(frame->memory, frame->replacedPalette, FALSE);
      DeleteObject(frame->palette);
    }
    SelectObject(frame->memory, frame->replacedBitmap);
    DeleteDC(frame->memory);
  }
  if (frame->dib) DeleteObject(frame->dib);
  // Stores the running total so FrameNumber continues from it on the next run.
  WriteEffectValue(kEffectCountValue, frame->countBase + frame->frames);
  delete frame;
  // Cleared so the next Init builds a fresh frame instead of returning early.
  effect->SetFrame(nullptr);
}
