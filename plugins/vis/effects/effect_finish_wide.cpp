// The wide finish (see effect_finish_wide.h). It is built for AVX-512 VBMI on its own and chosen
// when the processor has it, so the rest of the library keeps the common instruction set. Masked
// loads and stores keep every block inside its row: nothing past a row is read or written.
#include "plugins/vis/effects/effect_finish_wide.h"

#include <algorithm>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VIS_FINISH_WIDE 1
#include <immintrin.h>
#define VIS_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))
#endif

#if VIS_FINISH_WIDE
namespace {

VIS_VBMI inline __mmask64 FirstBytes(int n) { return n >= 64 ? ~__mmask64{0} : (__mmask64{1} << n) - 1; }

// The floor of the mean of each pair of bytes: their mean rounded up, less the half that a pair
// of different parity was rounded up by.
VIS_VBMI inline __m512i Mean(__m512i a, __m512i b, __m512i ones) {
  return _mm512_sub_epi8(_mm512_avg_epu8(a, b), _mm512_and_si512(_mm512_xor_si512(a, b), ones));
}

// 256 values, each looked up by the low seven bits of a byte in the half its top bit picks.
struct Table {
  __m512i quarter[4];
  VIS_VBMI explicit Table(const BYTE* values) {
    for (int q = 0; q < 4; ++q) quarter[q] = values ? _mm512_loadu_si512(values + 64 * q) : _mm512_setzero_si512();
  }
  VIS_VBMI __m512i operator()(__m512i v) const {
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), _mm512_permutex2var_epi8(quarter[0], v, quarter[1]),
                                  _mm512_permutex2var_epi8(quarter[2], v, quarter[3]));
  }
};

// Byte i - 1 in lane i, byte 0 in lane 0: the left neighbours of a row's first block.
struct ShiftUp {
  alignas(64) uint8_t index[64];
  constexpr ShiftUp() : index() {
    for (int i = 1; i < 64; ++i) index[i] = static_cast<uint8_t>(i - 1);
  }
};
constexpr ShiftUp kShiftUp;

VIS_VBMI inline __m512i FirstLeft(__m512i self) {
  return _mm512_maskz_permutexvar_epi8(~__mmask64{0}, _mm512_load_si512(kShiftUp.index), self);
}

// A block of pixels from their neighbours and themselves: faded, blurred as (left + 2 self +
// right) >> 2 (the floor of the mean of self and the floor of the mean of the neighbours), then
// looked up.
template <bool kLookUp>
struct Blocks {
  __m512i fade, ones;
  const Table& table;
  VIS_VBMI __m512i operator()(__m512i left, __m512i self, __m512i right) const {
    const __m512i v = Mean(Mean(_mm512_subs_epu8(left, fade), _mm512_subs_epu8(right, fade), ones),
                           _mm512_subs_epu8(self, fade), ones);
    if constexpr (kLookUp) return table(v);
    return v;
  }
};

// One row, `in` and `out` apart. The neighbours beyond the row's ends are the end pixels
// themselves. The blocks before the last are whole, with a right neighbour past them: plain
// loads and stores.
template <bool kLookUp>
VIS_VBMI void Row(const BYTE* in, BYTE* out, int w, __m512i fade, const Table& table) {
  const Blocks<kLookUp> blocks{fade, _mm512_set1_epi8(1), table};
  int x = 0;
  if (w > 64) {
    const __m512i self = _mm512_loadu_si512(in);
    _mm512_storeu_si512(out, blocks(FirstLeft(self), self, _mm512_loadu_si512(in + 1)));
    for (x = 64; x + 64 < w; x += 64)
      _mm512_storeu_si512(out + x, blocks(_mm512_loadu_si512(in + x - 1), _mm512_loadu_si512(in + x),
                                          _mm512_loadu_si512(in + x + 1)));
  }
  // The last block, masked to the row: its last lane keeps its own pixel for a right neighbour.
  const __mmask64 lanes = FirstBytes(w - x);
  const __m512i self = _mm512_maskz_loadu_epi8(lanes, in + x);
  const __m512i left = x == 0 ? FirstLeft(self) : _mm512_maskz_loadu_epi8(lanes, in + x - 1);
  _mm512_mask_storeu_epi8(out + x, lanes, blocks(left, self, _mm512_mask_loadu_epi8(self, lanes >> 1, in + x + 1)));
}

VIS_VBMI void Rows(const EffectPicture& p, bool fromScratch, BYTE fade, const BYTE* values) {
  const Table table(values);
  const __m512i faded = _mm512_set1_epi8(static_cast<char>(fade));
  EffectFinishInput input(p, fromScratch);
  for (int y = 0; y < p.height; ++y) {
    if (values) {
      Row<true>(input.Row(y), p.Row(y), p.width, faded, table);
    } else {
      Row<false>(input.Row(y), p.Row(y), p.width, faded, table);
    }
  }
}

}  // namespace

bool EffectFinishWideAvailable() {
  static const bool available = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                __builtin_cpu_supports("avx512vbmi");
  return available;
}

bool EffectFinishWide(const EffectPicture& p, bool fromScratch, int fade, const BYTE* table) {
  if (!EffectFinishWideAvailable()) return false;
  if (p.width > 0) Rows(p, fromScratch, static_cast<BYTE>(std::clamp(fade, 0, 255)), table);
  return true;
}

#else

bool EffectFinishWideAvailable() { return false; }
bool EffectFinishWide(const EffectPicture&, bool, int, const BYTE*) { return false; }

#endif
