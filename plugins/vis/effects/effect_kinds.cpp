// The five effects: what each does to the picture per frame and how it lays the waveform into it,
// and the effect list getter that makes their records on first request.
#include <algorithm>
#include <iterator>

#include "plugins/vis/effects/effect_frame.h"
#include "plugins/vis/vis_records.h"

namespace {

// Samples taken from each channel for one polyline.
constexpr int kPoints = 288;

// The turn of frame T: -T/2 in 1/1024 turns.
int TurnOf(unsigned frame) { return EffectAngle(-static_cast<int>(frame / 2)); }

// Rotates and enlarges the old picture, fades it by 5, then draws each channel as a horizontal
// wave in its own band, turned with the frame.
class CWarp : public CEffect {
 public:
  CWarp() : CEffect(u"Warp", 4) {}
  void Update(VisModule* module) override {
    reverse_ = false;
    const EffectPicture& p = frame_->picture;
    EffectRotateZoomToScratch(p, 4, 1.07);
    EffectFinish(p, true, 5, nullptr);
    const int n = VisChannels(module);
    const int w2 = p.width / 2, h2 = p.height / 2;
    const int turn = TurnOf(FrameNumber());
    // The tables are read as 65536-scaled cosine and sine, matching the division by 65536 below.
    const long long c = EffectTables().cosTable[turn], s = EffectTables().sinTable[turn];
    POINT points[kPoints];
    for (int k = 0; k < n; ++k) {
      for (int j = 0; j < kPoints; ++j) {
        const long long x0 = j * p.width / kPoints;
        // Channel k is centred at (2k+1)*h2/n. With n = 2 and h2 = 100, the centres are 50 and
        // 150, and a sample of 256 moves a point by 50.
        const long long y0 = ((2 * k + 1) * h2 + h2 * module->waveformData[k][j] / 256) / n;
        // Turns (x0, y0) about the picture centre. A turn whose entries are c = 65536 and s = 0
        // gives x = x0 and y = 2*h2 - y0, the band mirrored top to bottom.
        points[j].x = static_cast<LONG>(w2 + (c * (x0 - w2) + s * (y0 - h2)) / 65536);
        points[j].y = static_cast<LONG>(h2 + (s * (x0 - w2) - c * (y0 - h2)) / 65536);
      }
      DrawEffectPolyline(*frame_, points, kPoints);
    }
  }
};

class CXTwirl : public CEffect {
 public:
  CXTwirl() : CEffect(u"X Twirl", 4) {}
  void Update(VisModule* module) override {
    reverse_ = false;
    const EffectPicture& p = frame_->picture;
    // Built once on the first Update and shared by every later frame.
    static const EffectTable after = EffectGainAndBrighten(-10, 7);
    EffectRotateZoomToScratch(p, 4, 1.0);
    EffectFinish(p, true, 1, after);
    // The gate comes after the finish, so a quiet input still fades the picture and only the new
    // waveform is skipped.
    if (!EffectLoudEnough(module)) return;
    const int n = VisChannels(module);
    const int w2 = p.width / 2, h2 = p.height / 2;
    const long long r = std::min({w2, h2, 100});
    const int reach = std::max(w2, h2);
    POINT points[kPoints];
    for (int k = 0; k < n; ++k) {
      // Channels after the first are set 256 units, a quarter turn in 1/1024 turns, from the
      // first. The sum is passed through EffectAngle before indexing.
      const int turn = EffectAngle(TurnOf(FrameNumber()) + (k == 0 ? 0 : 256));
      const long long c = EffectTables().cosTable[turn], s = EffectTables().sinTable[turn];
      for (int j = 0; j < kPoints; ++j) {
        // t runs from 0 to just under 4*reach, so the line starts at x = -w2 from the centre and
        // reaches well past the picture.
        const long long t = static_cast<long long>(j) * 4 * reach / kPoints;
        const long long a = r * module->waveformData[k][j] / 256;
        points[j].x = static_cast<LONG>(w2 + (c * (t - w2) + a * s) / 65536);
        points[j].y = static_cast<LONG>(h2 + ((t - w2) * s - a * c) / 65536);
      }
      DrawEffectPolyline(*frame_, points, kPoints);
    }
  }
};

class CWaterfall : public CEffect {
 public:
  CWaterfall() : CEffect(u"Waterfall", 0) {}
  void Update(VisModule* module) override {
    reverse_ = false;
    const EffectPicture& p = frame_->picture;
    static const EffectTable after = EffectGainAndBrighten(-10, 4);
    // Shrinks into the scratch area rather than rotating, so Waterfall's rotation step is 0.
    EffectShrinkToScratch(p, 0.9, 1.0, 0, 3);
    EffectFinish(p, true, 1, after);
    if (!EffectLoudEnough(module)) return;
    const int n = VisChannels(module);
    const int w2 = p.width / 2;
    POINT points[kPoints];
    for (int k = 0; k < n; ++k) {
      for (int j = 0; j < kPoints; ++j) {
        points[j].y = j * p.height / kPoints;
        // Vertical waves, one per channel, centred at (2k+1)*w2/n across the width.
        points[j].x = ((2 * k + 1) * w2 + w2 * module->waveformData[k][j] / 256) / n;
      }
      DrawEffectPolyline(*frame_, points, kPoints);
    }
  }
};

class CSpiral : public CEffect {
 public:
  CSpiral() : CEffect(u"Spiral", 4) {}
  void Update(VisModule* module) override {
    reverse_ = false;
    const EffectPicture& p = frame_->picture;
    // A step of 8 with a zoom under 1 shrinks the old picture as it turns. The waves are drawn
    // flat.
    EffectRotateZoomToScratch(p, 8, 0.93);
    EffectFinish(p, true, 1, nullptr);
    const int n = VisChannels(module);
    const int h2 = p.height / 2;
    POINT points[kPoints];
    for (int k = 0; k < n; ++k) {
      for (int j = 0; j < kPoints; ++j) {
        points[j].x = j * p.width / kPoints;
        points[j].y = ((2 * k + 1) * h2 + h2 * module->waveformData[k][j] / 256) / n;
      }
      DrawEffectPolyline(*frame_, points, kPoints);
    }
  }
};

// Runs the other four in turn, 450 frames each, lending them its own frame buffer for the
// update and the draw.
class CRandomization : public CEffect {
 public:
  CRandomization() : CEffect(u"Randomization", 1) {}
  void Update(VisModule* module) override {
    Lend(module, [module](CEffect* chosen) { chosen->Update(module); });
  }
  void Draw(VisModule* module, HDC dc, int x, int y, int width, int height) override {
    Lend(module, [&](CEffect* chosen) { chosen->Draw(module, dc, x, y, width, height); });
  }
  // Holds the index of the effect last lent the frame, since Lend overwrites rotationStep_.
  int Chosen() const { return rotationStep_; }

 private:
  template <class Step>
  void Lend(VisModule*, Step step) {
    // Picks index 0..3, never itself. For example, frame 1000 gives 1000/450 = 2, Waterfall, and
    // frame 1800 gives 4 % 4 = 0, Warp.
    rotationStep_ = static_cast<int>((FrameNumber() / 450) % 4);
    CEffect* chosen = EffectObject(rotationStep_);
    EffectFrame* own = chosen->Frame();
    // The chosen effect works on this record's frame and then gets its own back. Its own frame and
    // picture are left untouched.
    chosen->SetFrame(frame_);
    step(chosen);
    chosen->SetFrame(own);
  }
};

// One record shape for all five entries. Each copy gets its own description and userData in
// GetEffectModule.
VisModule g_effectTemplate = VisRecordTemplate(nullptr, 0x0006, EffectConfig, EffectInit, EffectRender, EffectQuit);

}  // namespace

CEffect* EffectObject(int index) {
  static CWarp warp;
  static CXTwirl twirl;
  static CWaterfall waterfall;
  static CSpiral spiral;
  static CRandomization randomization;
  static CEffect* const kEffects[kEffectCount] = {&warp, &twirl, &waterfall, &spiral, &randomization};
  // Out-of-range indexes give null, which GetEffectModule passes on as no record.
  return index >= 0 && index < kEffectCount ? kEffects[index] : nullptr;
}

// The records live in the library's own storage, not on the heap: a host that unloads the
// library and loads it again would otherwise lose the five records each time.
VisModule* GetEffectModule(int index) {
  static VisModule records[kEffectCount];
  static bool made[kEffectCount] = {};
  CEffect* effect = EffectObject(index);
  if (!effect) return nullptr;
  // The tables are requested here, ahead of any Update, with the result discarded.
  EffectTables();
  // Each record is filled once, on its first request. Later calls return the same address.
  if (!made[index]) {
    records[index] = g_effectTemplate;
    records[index].description = effect->Name();
    // userData is what EffectOf reads back to reach the effect's object.
    records[index].userData = effect;
    made[index] = true;
  }
  return &records[index];
}
