// Single-precision tanh, exp and log10 of our own, correctly rounded (to
// nearest, ties to even) for every float input: the same bits on every
// platform and compiler, with no call into the C library. ("cr" stands for
// correctly rounded.)
//
// Each function first evaluates in double, with a relative error far below a
// float's half ulp. Rounding that double to float gives the correct result
// unless it lies so close to a midpoint between two floats that the error
// could put it on the wrong side; those rare inputs, and the special ones,
// take a slower double-double evaluation. The scalar functions below are
// inline so the engine's per-sample feedback loop pays no call. The SIMD forms
// (SSE2, or AVX2 where the processor has it) evaluate the same way on lanes;
// as every form is correctly rounded, all give identical bits. bench/'s
// fenrow_mathcheck checks every form on all 2^32 inputs.
//
// Under a flush-to-zero / denormals-are-zero floating-point mode the results
// stay finite and close to the correct ones (subnormal results and inputs
// may become zero).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "crmathtables.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__FAST_MATH__)
#error "The correctly rounded functions need IEEE arithmetic: no -ffast-math."
#endif

#if defined(__GNUC__)
#define KARSEL_UNLIKELY(condition) __builtin_expect(!!(condition), 0)
// Inlined into its caller before anything is inlined into it: a template
// instantiated with the AVX2 loop's fused operations can only take them in
// inside a function compiled for AVX2.
#define KARSEL_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define KARSEL_UNLIKELY(condition) (condition)
#define KARSEL_ALWAYS_INLINE inline
#endif

namespace Karsel {

float crTanhf(float x);
float crExpf(float x);
float crLog10f(float x);

// expf and log10f as the engine's AVX2 loop computes them in its feedback
// chain (with fused multiply-adds), for the tests and the exhaustive checker.
// Only where mathKernelAvailable(MathKernel::Avx2).
float crExpfFused(float x);
float crLog10fFused(float x);

// The SIMD forms. `out` may be the same array as `in`.
enum class MathKernel
{
    Scalar, // the inline functions in a loop
    Sse2,   // two double lanes; the x86-64 baseline
    Avx2,   // four double lanes; x86-64 with AVX2 and FMA (Linux, Windows)
};

bool mathKernelAvailable(MathKernel kernel);
// The kernel the array functions and the engine use: the fastest available,
// chosen once per process.
MathKernel preferredMathKernel();
// Makes an available kernel the preferred one and returns the previous: tests
// run the engine's paths against each other with it. Not for the audio
// thread's time.
MathKernel setPreferredMathKernel(MathKernel kernel);

void crTanhfArray(const float* in, float* out, std::size_t n);
void crExpfArray(const float* in, float* out, std::size_t n);
void crLog10fArray(const float* in, float* out, std::size_t n);

// The same with a given kernel (the checker and the tests compare them); an
// unavailable kernel falls back to Scalar.
void crTanhfArray(MathKernel kernel, const float* in, float* out, std::size_t n);
void crExpfArray(MathKernel kernel, const float* in, float* out, std::size_t n);
void crLog10fArray(MathKernel kernel, const float* in, float* out, std::size_t n);

namespace CrMathDetail {

inline std::uint32_t bitsOf(float x)
{
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

inline float floatFromBits(std::uint32_t bits)
{
    float x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

inline std::uint64_t bitsOf(double x)
{
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

inline double doubleFromBits(std::uint64_t bits)
{
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// Adding and subtracting 1.5 * 2^52 rounds a double of magnitude below 2^51
// to an integer; the low 32 bits of the sum are that integer.
constexpr double kRoundingShift = 0x1.8p52;

// Inputs handled by the double evaluations; everything else goes to the slow
// path. |x| below 87: exp's result is a normal float.
constexpr std::uint32_t kExpFastLimitBits = 0x42AE0000u; // 87.0
// |x| below 2^-12: tanh rounds to x itself (x - tanh x < x^3/3, less than half
// the gap below x).
constexpr std::uint32_t kTanhTinyBits = 0x39800000u; // 2^-12
// From the smallest float above ln(2^26 - 1) / 2 on, 1 - tanh x is below
// 2^-25, half the gap below 1: tanh rounds to 1.
constexpr std::uint32_t kTanhOneBits = 0x41102CB4u; // 9.010913849
constexpr std::uint32_t kLogOffsetBits = 0x3F330000u; // 0.69921875

// Error bounds of the double evaluations, in double ulps (each at least 2^-53
// of the value): the result is within window * 2^-53 * |y| of the exact one.
// The polynomials' own errors are in crmathtables.h; the rounding of the
// argument reduction and of the evaluation adds less than 2^-45. Over all
// inputs the largest errors of the scalar forms are 89 (exp), 36 (tanh) and
// 16565 (log10) units.
constexpr std::uint32_t kExpWindow = 1u << 10;   // 2^-43 relative
constexpr std::uint32_t kTanhWindow = 1u << 10;  // 2^-43
constexpr std::uint32_t kLog10Window = 1u << 15; // 2^-38

// True when y (a double in the float's normal range) lies within `window`
// double ulps of a midpoint between two floats: rounding y might then round
// the exact value the wrong way. The 29 low bits of y are what rounding to
// float drops, and 2^28 there is the midpoint.
inline bool nearFloatMidpoint(double y, std::uint32_t window)
{
    const std::uint32_t low = static_cast<std::uint32_t>(bitsOf(y)) + (window - 0x10000000u);
    return (low & 0x1FFFFFFFu) <= 2u * window;
}

// exp(f ln2/256) - 1 for |f| <= 1/2, relative error below 2^-47.
inline double expm1Step(double f)
{
    using namespace CrMath;
    const double f2 = f * f;
    return ((f * kExpm1Poly[0]) + (f2 * kExpm1Poly[1])) +
           (f2 * ((f * kExpm1Poly[2]) + (f2 * kExpm1Poly[3])));
}

// x = (k + f) 256/ln2 with an integer k and |f| <= 1/2 (up to the rounding of
// x 256/ln2, 2^-38 for |x| < 87).
struct ExpReduction
{
    double f;
    std::int32_t k;
};

inline ExpReduction reduceExp(double x)
{
    const double t = x * CrMath::kExpInvStep;
    const double shifted = t + kRoundingShift;
    const auto k = static_cast<std::int32_t>(static_cast<std::uint32_t>(bitsOf(shifted)));
    return {t - (shifted - kRoundingShift), k};
}

// 2^(k>>8) as the bits to add to a double's bits.
inline std::uint64_t exponentBits(std::int32_t k)
{
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(k - (k & 255))) << 44;
}

// tanh(a) for 2^-12 <= a < 9.02 as em1 / (em1 + 2), em1 = exp(2a) - 1
// evaluated without cancellation: 2^(j/256) - 1 comes from its own table
// while the scale 2^(k>>8) is 1, and is the scaled table value minus 1
// (exact enough, the value being 2 or more) after that; relative error below
// 2^-46.
inline double tanhApprox(double a)
{
    const ExpReduction red = reduceExp(a + a);
    const double p = expm1Step(red.f);
    const double minus1 = CrMath::kExp2Minus1[red.k & 255];
    const double scale = doubleFromBits(bitsOf(minus1 + 1.0) + exponentBits(red.k));
    const double base = red.k < 256 ? minus1 : scale - 1.0;
    const double em1 = (scale * p) + base;
    return em1 / (em1 + 2.0);
}

// log10(x) for a positive normal float x (its bits), relative error below
// 2^-38.5: x = 2^e z, z in [0.699, 1.398), z = c (1 + r) with c from a table
// of 256 bins and |r| <= 2^-8 exact; log10(1 + r) = r q(r) with q cubic. The
// base is added to the first term early, off the longest path.
inline double log10Approx(std::uint32_t bits)
{
    using namespace CrMath;
    const std::uint32_t shifted = bits - kLogOffsetBits;
    const std::int32_t e = static_cast<std::int32_t>(shifted) >> 23;
    const std::uint32_t i = (shifted >> 15) & 255u;
    const float z = floatFromBits(bits - (shifted & 0xFF800000u));
    const double r = (static_cast<double>(z) * kLogInvC[i]) - 1.0;
    const double r2 = r * r;
    const double base = (static_cast<double>(e) * kLog10Of2[0]) + kLog10CHi[i];
    return (base + (r * kLog10Poly[0])) +
           (r2 * ((kLog10Poly[1] + (r * kLog10Poly[2])) + (r2 * kLog10Poly[3])));
}

// Two-lane forms for the engine's feedback chain: the argument in lanes 0
// and 1 of a vector of four floats, the result in the same lanes, so that
// the chain's next float operations need no broadcast. Lanes 2 and 3 are
// ignored on the way in and 0 on the way out. They are templates on how a
// double a b + c is formed: rounded twice (PlainOps, every build) or fused
// (the engine's AVX2 loop; crmathavx2.inc), each form proven on every input
// by bench/'s fenrow_mathcheck. The scalar crExpf and crLog10f are lane 0
// of the PlainOps form.
typedef float CrFloats __attribute__((vector_size(16)));
typedef std::int32_t CrInts __attribute__((vector_size(16)));
typedef double CrDoubles __attribute__((vector_size(16)));

struct PlainOps
{
    static CrDoubles mulAdd(CrDoubles a, CrDoubles b, CrDoubles c) { return (a * b) + c; }
};

inline CrDoubles bothLanes(double value) { return CrDoubles{value, value}; }

// Lanes 0 and 1 as doubles.
inline CrDoubles lowLanesToDoubles(CrFloats v)
{
#if defined(__SSE2__)
    return reinterpret_cast<CrDoubles>(_mm_cvtps_pd(reinterpret_cast<__m128>(v)));
#else
    return CrDoubles{static_cast<double>(v[0]), static_cast<double>(v[1])};
#endif
}

inline CrDoubles lowLanesToDoubles(CrInts v)
{
#if defined(__SSE2__)
    return reinterpret_cast<CrDoubles>(_mm_cvtepi32_pd(reinterpret_cast<__m128i>(v)));
#else
    return CrDoubles{static_cast<double>(v[0]), static_cast<double>(v[1])};
#endif
}

// Rounded to floats in lanes 0 and 1, 0 in lanes 2 and 3.
inline CrFloats toFloatLanes(CrDoubles v)
{
#if defined(__SSE2__)
    return reinterpret_cast<CrFloats>(_mm_cvtpd_ps(reinterpret_cast<__m128d>(v)));
#else
    return CrFloats{static_cast<float>(v[0]), static_cast<float>(v[1]), 0.0f, 0.0f};
#endif
}

// A table entry in both lanes (one load where SSE3's movddup is there).
inline CrDoubles loadBothLanes(const double* p)
{
#if defined(__SSE2__)
    return reinterpret_cast<CrDoubles>(_mm_load1_pd(p));
#else
    return bothLanes(*p);
#endif
}

// exp(x) for |x| < 87, relative error below 2^-46: x = j/512 + r with
// |r| <= 2^-10, exp(x) = exp(j>>9) exp((j&511)/512) (1 + r q(r)). Adding
// 1.5 2^14 rounds x to a multiple of 2^-9 in float arithmetic; both
// differences are exact, so r is too, and the tables' product is ready
// before the polynomial.
constexpr float kExpShortShift = 0x1.8p14f;
constexpr std::uint32_t kExpShortShiftBits = 0x46C00000u;
constexpr std::int32_t kExpWholeOffset = 87;

template <typename Ops> KARSEL_ALWAYS_INLINE CrDoubles expLanes(CrFloats x)
{
    using namespace CrMath;
    const CrFloats shifted = x + kExpShortShift;
    const CrFloats r = x - (shifted - kExpShortShift);
    const auto j = static_cast<std::int32_t>(bitsOf(shifted[0]) - kExpShortShiftBits);
    const CrDoubles scale = loadBothLanes(&kExpWhole[(j >> 9) + kExpWholeOffset]) *
                            loadBothLanes(&kExpFraction[j & 511]);
    const CrDoubles rd = lowLanesToDoubles(r);
    const CrDoubles p = Ops::mulAdd(
        rd * rd, Ops::mulAdd(rd, bothLanes(kExpShortPoly[2]), bothLanes(kExpShortPoly[1])),
        Ops::mulAdd(rd, bothLanes(kExpShortPoly[0]), bothLanes(1.0)));
    return scale * p;
}

// log10 as log10Approx does it, for the positive normal floats whose bits
// are in lanes 0 and 1. The bits stay in the vector registers; only the
// table index goes through a general register.
template <typename Ops> KARSEL_ALWAYS_INLINE CrDoubles log10Lanes(CrInts bits)
{
    using namespace CrMath;
    const CrInts shifted = bits - static_cast<std::int32_t>(kLogOffsetBits);
    const std::uint32_t i = (static_cast<std::uint32_t>(shifted[0]) >> 15) & 255u;
    const CrFloats z =
        reinterpret_cast<CrFloats>(bits - (shifted & static_cast<std::int32_t>(0xFF800000u)));
    const CrDoubles r =
        Ops::mulAdd(lowLanesToDoubles(z), loadBothLanes(&kLogInvC[i]), bothLanes(-1.0));
    const CrDoubles base = Ops::mulAdd(lowLanesToDoubles(shifted >> 23), bothLanes(kLog10Of2[0]),
                                       loadBothLanes(&kLog10CHi[i]));
    const CrDoubles r2 = r * r;
    return Ops::mulAdd(
        r2,
        Ops::mulAdd(r2, bothLanes(kLog10Poly[3]),
                    Ops::mulAdd(r, bothLanes(kLog10Poly[2]), bothLanes(kLog10Poly[1]))),
        Ops::mulAdd(r, bothLanes(kLog10Poly[0]), base));
}

// The slow paths: any input, double-double evaluation and exact rounding.
float tanhfSlow(float x);
float expfSlow(float x);
float log10fSlow(float x);

} // namespace CrMathDetail

inline float crTanhf(float x)
{
    using namespace CrMathDetail;
    const std::uint32_t bits = bitsOf(x);
    const std::uint32_t magnitude = bits & 0x7FFFFFFFu;
    if (magnitude < kTanhTinyBits)
        return x;
    if (KARSEL_UNLIKELY(magnitude >= kTanhOneBits))
        return magnitude > 0x7F800000u ? x + x : floatFromBits(0x3F800000u | (bits & 0x80000000u));
    const double y = tanhApprox(static_cast<double>(floatFromBits(magnitude)));
    if (KARSEL_UNLIKELY(nearFloatMidpoint(y, kTanhWindow)))
        return tanhfSlow(x);
    return floatFromBits(bitsOf(static_cast<float>(y)) | (bits & 0x80000000u));
}

namespace CrMathDetail {

// expf of lane 0 in lanes 0 and 1 (lane 1 holding the same argument).
template <typename Ops> KARSEL_ALWAYS_INLINE CrFloats crExpfLanes(CrFloats x)
{
    const float x0 = x[0];
    if (KARSEL_UNLIKELY((bitsOf(x0) & 0x7FFFFFFFu) >= kExpFastLimitBits))
        return CrFloats{} + expfSlow(x0);
    const CrDoubles y = expLanes<Ops>(x);
    if (KARSEL_UNLIKELY(nearFloatMidpoint(y[0], kExpWindow)))
        return CrFloats{} + expfSlow(x0);
    return toFloatLanes(y);
}

// log10f of the float whose bits are in lanes 0 and 1.
template <typename Ops> KARSEL_ALWAYS_INLINE CrFloats crLog10fLanes(CrInts bits)
{
    const auto bits0 = static_cast<std::uint32_t>(bits[0]);
    // Zero, negative, subnormal, infinite and NaN inputs.
    if (KARSEL_UNLIKELY(bits0 - 0x00800000u >= 0x7F000000u))
        return CrFloats{} + log10fSlow(floatFromBits(bits0));
    const CrDoubles y = log10Lanes<Ops>(bits);
    if (KARSEL_UNLIKELY(nearFloatMidpoint(y[0], kLog10Window)))
        return CrFloats{} + log10fSlow(floatFromBits(bits0));
    return toFloatLanes(y);
}

} // namespace CrMathDetail

inline float crExpf(float x)
{
    using namespace CrMathDetail;
    return crExpfLanes<PlainOps>(CrFloats{x, x, 0.0f, 0.0f})[0];
}

inline float crLog10f(float x)
{
    using namespace CrMathDetail;
    const auto bits = static_cast<std::int32_t>(bitsOf(x));
    return crLog10fLanes<PlainOps>(CrInts{bits, bits, 0, 0})[0];
}

} // namespace Karsel
