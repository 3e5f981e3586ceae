// The few loops that run over every pixel of a frame take whole vectors of bytes, written with
// the compiler's vector types: they stay vectors whatever the build asks of the optimiser, which
// leaves such loops to scalar code at the usual level. They are built again for wider vectors
// where the compiler can pick the build the processor runs when the program loads; each build
// lays the same pixels, and elsewhere the one build serves.
#pragma once
#include <cstdint>
#include <cstring>

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define VIS_WIDE_LOOPS __attribute__((target_clones("avx2", "default"), flatten))
#else
#define VIS_WIDE_LOOPS
#endif

#define VIS_INLINE inline __attribute__((always_inline))

// The helpers, and the loops' own small functions over vectors, are inlined into each build
// (flatten): no vector crosses a call, whose passing the compiler would otherwise warn may
// differ between the builds.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace vis {

// Bytes a step, and the words they widen to; a division takes the words half a step at a time,
// which the vectors of the wide build divide by multiplying.
constexpr int kLanes = 32;
typedef uint8_t Bytes __attribute__((vector_size(32)));
typedef uint16_t Words __attribute__((vector_size(64)));
typedef uint8_t HalfBytes __attribute__((vector_size(16)));
typedef uint16_t HalfWords __attribute__((vector_size(32)));

VIS_INLINE Bytes LoadBytes(const uint8_t* at) {
  Bytes v;
  std::memcpy(&v, at, sizeof v);
  return v;
}
VIS_INLINE HalfBytes LoadHalf(const uint8_t* at) {
  HalfBytes v;
  std::memcpy(&v, at, sizeof v);
  return v;
}
VIS_INLINE void StoreBytes(uint8_t* at, Bytes v) { std::memcpy(at, &v, sizeof v); }
VIS_INLINE void StoreHalf(uint8_t* at, HalfBytes v) { std::memcpy(at, &v, sizeof v); }
VIS_INLINE Bytes AllBytes(uint8_t value) { return Bytes{} + value; }
VIS_INLINE Words AllWords(uint16_t value) { return Words{} + value; }
VIS_INLINE Bytes Min(Bytes a, Bytes b) { return a < b ? a : b; }
VIS_INLINE Words Min(Words a, Words b) { return a < b ? a : b; }
VIS_INLINE Words Widen(Bytes v) { return __builtin_convertvector(v, Words); }
VIS_INLINE HalfWords Widen(HalfBytes v) { return __builtin_convertvector(v, HalfWords); }
// The low byte of each word.
VIS_INLINE Bytes Narrow(Words v) { return __builtin_convertvector(v, Bytes); }
VIS_INLINE HalfBytes Narrow(HalfWords v) { return __builtin_convertvector(v, HalfBytes); }
// Each word divided by `d`, half a step at a time.
VIS_INLINE Words Divide(Words v, uint16_t d) {
#define VIS_LOW 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15
#define VIS_HIGH 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31
  const HalfWords low = __builtin_shufflevector(v, v, VIS_LOW) / d, high = __builtin_shufflevector(v, v, VIS_HIGH) / d;
  return __builtin_shufflevector(low, high, VIS_LOW, VIS_HIGH);
#undef VIS_LOW
#undef VIS_HIGH
}

}  // namespace vis
