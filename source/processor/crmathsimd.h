// Where the SIMD lanes of the correctly rounded functions exist: SSE2 on
// x86-64 (the baseline), AVX2 with FMA behind a run-time check (crmath.h's
// preferredMathKernel) on Linux and on Windows with mingw-w64. (On Windows
// the stack is only 16-byte aligned; mingw-w64's GCC moves 32-byte vectors
// to and from memory with unaligned moves, and the build has the assembler
// make any aligned move unaligned as well: see CMakeLists.txt.) Code for AVX2 sits between
// KARSEL_BEGIN_AVX2_REGION and KARSEL_END_AVX2_REGION; the lanes themselves are
// in crmathsse2.inc / crmathavx2.inc with crmathlanes.inc, included inside a
// namespace of the user.
#pragma once

#include "crmath.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KARSEL_SIMD_LANES 1
#if defined(__linux__) || defined(_WIN32)
#define KARSEL_AVX2_LANES 1
#if defined(__clang__)
#define KARSEL_BEGIN_AVX2_REGION \
    _Pragma("clang attribute push(__attribute__((target(\"avx2,fma\"))), apply_to = function)")
#define KARSEL_END_AVX2_REGION _Pragma("clang attribute pop")
#else
#define KARSEL_BEGIN_AVX2_REGION _Pragma("GCC push_options") _Pragma("GCC target(\"avx2,fma\")")
#define KARSEL_END_AVX2_REGION _Pragma("GCC pop_options")
#endif
#endif
#endif
