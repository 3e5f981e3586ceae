// The few loops that run over every pixel of a frame are built again for wider vectors where
// the compiler can pick the build the processor runs when the program loads; each build lays
// the same pixels, and elsewhere the one build serves.
#pragma once

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define VIS_WIDE_LOOPS __attribute__((target_clones("avx2", "default"), flatten))
#else
#define VIS_WIDE_LOOPS
#endif
