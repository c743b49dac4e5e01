// SPDX-License-Identifier: GPL-3.0-or-later
// Copies of a hot loop for processors with wider vectors or byte shuffles,
// picked when the program loads (GCC on x86-64). Sanitizer builds make none:
// the loader's choice runs before a sanitizer's runtime is ready.
// KADOR_WIDE_KERNELS: hand-written loops for such processors are compiled
// too, taken at run time where the processor has them.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(KADOR_NO_CLONES)
#define KADOR_CLONES_SHUFFLE __attribute__((target_clones("avx2", "ssse3", "default")))
#define KADOR_CLONES_WIDE __attribute__((target_clones("avx2", "default")))
#define KADOR_CLONES_BITS __attribute__((target_clones("bmi2", "default")))
#define KADOR_WIDE_KERNELS 1
#else
#define KADOR_CLONES_SHUFFLE
#define KADOR_CLONES_WIDE
#define KADOR_CLONES_BITS
#define KADOR_WIDE_KERNELS 0
#endif
