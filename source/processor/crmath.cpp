#include "crmath.h"
#include "crmathsimd.h"

#include <atomic>

namespace Karsel {

namespace {

using namespace CrMathDetail;
using namespace CrMath;

// ---------------------------------------------------------------------------
// Double-double arithmetic for the slow paths: a value is hi + lo with
// |lo| <= ulp(hi) / 2, about 106 bits. Needs strict double operations (no
// contraction into fused multiply-adds, which the build turns off).

struct DD
{
    double hi;
    double lo;
};

DD quickTwoSum(double a, double b) // |a| >= |b|
{
    const double s = a + b;
    return {s, b - (s - a)};
}

DD twoSum(double a, double b)
{
    const double s = a + b;
    const double bPart = s - a;
    return {s, (a - (s - bPart)) + (b - bPart)};
}

DD splitHalves(double a)
{
    const double c = 134217729.0 * a; // 2^27 + 1
    const double hi = c - (c - a);
    return {hi, a - hi};
}

DD twoProduct(double a, double b)
{
    const double p = a * b;
    const DD x = splitHalves(a);
    const DD y = splitHalves(b);
    const double error = (((x.hi * y.hi) - p) + (x.hi * y.lo) + (x.lo * y.hi)) + (x.lo * y.lo);
    return {p, error};
}

DD add(DD a, DD b)
{
    DD s = twoSum(a.hi, b.hi);
    const DD t = twoSum(a.lo, b.lo);
    s = quickTwoSum(s.hi, s.lo + t.hi);
    return quickTwoSum(s.hi, s.lo + t.lo);
}

DD add(DD a, double b) { return add(a, DD{b, 0.0}); }

DD mul(DD a, DD b)
{
    const DD p = twoProduct(a.hi, b.hi);
    return quickTwoSum(p.hi, p.lo + ((a.hi * b.lo) + (a.lo * b.hi)));
}

DD mul(DD a, double b)
{
    const DD p = twoProduct(a.hi, b);
    return quickTwoSum(p.hi, p.lo + (a.lo * b));
}

DD div(DD a, DD b)
{
    const double q1 = a.hi / b.hi;
    DD rest = add(a, mul(b, -q1));
    const double q2 = rest.hi / b.hi;
    rest = add(rest, mul(b, -q2));
    const double q3 = rest.hi / b.hi;
    return add(quickTwoSum(q1, q2), q3);
}

// ---------------------------------------------------------------------------
// Exact rounding of a double-double to float.

constexpr std::uint32_t kSignBit = 0x80000000u;
constexpr std::uint32_t kInfinityBits = 0x7F800000u;
constexpr std::uint32_t kQuietNaNBits = 0x7FC00000u;
constexpr std::uint32_t kOneBits = 0x3F800000u;

// The next float after the one with these bits, up or down.
std::uint32_t stepBits(std::uint32_t bits, bool up)
{
    const bool negative = (bits & kSignBit) != 0;
    if ((bits & 0x7FFFFFFFu) == 0)
        return up ? 1u : (kSignBit | 1u);
    return (up != negative) ? bits + 1 : bits - 1;
}

// v rounded to the nearest float, ties to even: rounding hi alone is right
// unless hi is exactly a midpoint between two floats, where lo decides.
float roundToFloat(DD v)
{
    const float f = static_cast<float>(v.hi);
    if (v.lo == 0.0)
        return f;
    const std::uint32_t bits = bitsOf(f);
    if ((bits & 0x7FFFFFFFu) == kInfinityBits)
    {
        // hi at or above the midpoint (2 - 2^-24) 2^127 between the largest
        // float and 2^128: only exactly there can lo pull the value back.
        const double midpoint = 0x1.ffffffp127;
        const bool atMidpoint = v.hi == midpoint || v.hi == -midpoint;
        const bool towardsZero = (v.lo < 0.0) == (v.hi > 0.0);
        return atMidpoint && towardsZero ? floatFromBits((bits & kSignBit) | 0x7F7FFFFFu) : f;
    }
    const double gap = v.hi - static_cast<double>(f); // exact
    if (gap == 0.0)
        return f;
    const float other = floatFromBits(stepBits(bits, gap > 0.0));
    const double half = (static_cast<double>(other) - static_cast<double>(f)) * 0.5;
    if (gap != half)
        return f;
    return (v.lo > 0.0) == (gap > 0.0) ? other : f;
}

// ---------------------------------------------------------------------------
// Slow evaluations, accurate to about 2^-100.

// exp(x) = scale (1 + expm1Rest) for |x| <= 105.
struct ExpParts
{
    DD scale;
    DD expm1Rest;
};

ExpParts expParts(double x)
{
    const double t = x * kExpInvStep;
    const double kd = (t + kRoundingShift) - kRoundingShift;
    const auto k = static_cast<std::int32_t>(kd);
    // r = x - k ln2/256: k times the first two parts is exact, and so is the
    // first difference (x and k kExpStep[0] are within a factor of two).
    const DD r0 = twoSum(x - (kd * kExpStep[0]), -(kd * kExpStep[1]));
    const DD r = quickTwoSum(r0.hi, r0.lo - (kd * kExpStep[2]));
    // expm1(r) = r (1 + r/2! + ... + r^8/9!), |r| <= 2^-9.5.
    DD q{kExpTaylorHi[9], kExpTaylorLo[9]};
    for (int n = 8; n >= 1; --n)
        q = add(mul(q, r), DD{kExpTaylorHi[n], kExpTaylorLo[n]});
    const double power = doubleFromBits(bitsOf(1.0) + exponentBits(k));
    const int j = k & 255;
    return {{kExp2Hi[j] * power, kExp2Lo[j] * power}, mul(q, r)};
}

// log10(x) for a positive float x (its bits), subnormals included.
DD log10Exact(std::uint32_t bits)
{
    std::int32_t adjust = 0;
    if (bits < 0x00800000u)
    {
        // A subnormal m 2^-149: shift m up to a normal mantissa.
        while ((bits & 0x00800000u) == 0)
        {
            bits <<= 1;
            --adjust;
        }
    }
    const std::uint32_t shifted = bits - kLogOffsetBits;
    const std::int32_t e = (static_cast<std::int32_t>(shifted) >> 23) + adjust;
    const std::uint32_t i = (shifted >> 15) & 255u;
    const float z = floatFromBits(bits - (shifted & 0xFF800000u));
    const double r = (static_cast<double>(z) * kLogInvC[i]) - 1.0; // exact
    // log(1 + r) = r (1 - r/2 + r^2/3 - ... - r^12/13), |r| <= 2^-8.
    DD q{kLog1pTaylorHi[13], kLog1pTaylorLo[13]};
    for (int n = 12; n >= 1; --n)
        q = add(mul(q, r), DD{kLog1pTaylorHi[n], kLog1pTaylorLo[n]});
    const DD log10OfOnePlusR = mul(mul(q, r), DD{kInvLn10[0], kInvLn10[1]});
    const double ed = static_cast<double>(e);
    const DD base = add(DD{ed * kLog10Of2[0], ed * kLog10Of2[1]}, DD{kLog10CHi[i], kLog10CLo[i]});
    return add(base, log10OfOnePlusR);
}

} // namespace

namespace CrMathDetail {

float tanhfSlow(float x)
{
    const std::uint32_t bits = bitsOf(x);
    const std::uint32_t magnitude = bits & 0x7FFFFFFFu;
    if (magnitude > kInfinityBits)
        return x + x;
    if (magnitude < kTanhTinyBits)
        return x;
    if (magnitude >= kTanhOneBits)
        return floatFromBits(kOneBits | (bits & kSignBit));
    const double a = static_cast<double>(floatFromBits(magnitude));
    const ExpParts parts = expParts(a + a);
    // exp(2a) - 1 = (scale - 1) + scale expm1Rest, without cancellation.
    const DD em1 =
        add(add(twoSum(parts.scale.hi, -1.0), parts.scale.lo), mul(parts.scale, parts.expm1Rest));
    const float y = roundToFloat(div(em1, add(em1, 2.0)));
    return floatFromBits(bitsOf(y) | (bits & kSignBit));
}

float expfSlow(float x)
{
    const std::uint32_t bits = bitsOf(x);
    const std::uint32_t magnitude = bits & 0x7FFFFFFFu;
    if (magnitude > kInfinityBits)
        return x + x;
    const bool negative = (bits & kSignBit) != 0;
    if (!negative && magnitude >= 0x42B20000u) // 89: far above the largest float
        return floatFromBits(kInfinityBits);
    if (negative && magnitude >= 0x42D00000u) // -104: below 2^-150, rounds to 0
        return 0.0f;
    const ExpParts parts = expParts(static_cast<double>(x));
    return roundToFloat(add(parts.scale, mul(parts.scale, parts.expm1Rest)));
}

float log10fSlow(float x)
{
    const std::uint32_t bits = bitsOf(x);
    const std::uint32_t magnitude = bits & 0x7FFFFFFFu;
    if (magnitude > kInfinityBits)
        return x + x;
    if (magnitude == 0)
        return floatFromBits(kSignBit | kInfinityBits);
    if ((bits & kSignBit) != 0)
        return floatFromBits(kQuietNaNBits);
    if (bits == kInfinityBits)
        return x;
    return roundToFloat(log10Exact(bits));
}

} // namespace CrMathDetail

// ---------------------------------------------------------------------------
// Array forms.

namespace {

void tanhScalar(const float* in, float* out, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = crTanhf(in[i]);
}

void expScalar(const float* in, float* out, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = crExpf(in[i]);
}

void log10Scalar(const float* in, float* out, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = crLog10f(in[i]);
}

} // namespace

#if defined(KARSEL_SIMD_LANES)

// The lanes are written once and compiled twice: two doubles per half with
// the baseline SSE2 instructions, four inside a region compiled for AVX2 and
// FMA.
namespace Sse2Lanes {
namespace {
#include "crmathsse2.inc"
#include "crmathlanes.inc"
} // namespace
} // namespace Sse2Lanes

#if defined(KARSEL_AVX2_LANES)
KARSEL_BEGIN_AVX2_REGION
namespace Avx2Lanes {
namespace {
#include "crmathavx2.inc"
#include "crmathlanes.inc"
} // namespace
} // namespace Avx2Lanes
KARSEL_END_AVX2_REGION
#endif // KARSEL_AVX2_LANES
#endif // KARSEL_SIMD_LANES

#if defined(KARSEL_AVX2_LANES)
KARSEL_BEGIN_AVX2_REGION
float crExpfFused(float x)
{
    return CrMathDetail::crExpfLanes<Avx2Lanes::FusedOps>(
        CrMathDetail::CrFloats{x, x, 0.0f, 0.0f})[0];
}

float crLog10fFused(float x)
{
    const auto bits = static_cast<std::int32_t>(CrMathDetail::bitsOf(x));
    return CrMathDetail::crLog10fLanes<Avx2Lanes::FusedOps>(
        CrMathDetail::CrInts{bits, bits, 0, 0})[0];
}
KARSEL_END_AVX2_REGION
#else
float crExpfFused(float x) { return crExpf(x); }
float crLog10fFused(float x) { return crLog10f(x); }
#endif

namespace {

bool detectAvx2()
{
#if defined(KARSEL_AVX2_LANES)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    return false;
#endif
}

// Detected while the module loads, so no call on the audio thread runs the
// detection (or the lock of a function-local static). Read before that (by
// another module's static constructor), it is false: still a correct choice.
const bool kAvx2Available = detectAvx2();

MathKernel chooseMathKernel()
{
    if (kAvx2Available)
        return MathKernel::Avx2;
#if defined(KARSEL_SIMD_LANES)
    return MathKernel::Sse2;
#else
    return MathKernel::Scalar;
#endif
}

// Zero (Scalar) until the module's static construction has run; tests may
// change it.
std::atomic<MathKernel> preferredKernel{chooseMathKernel()};

using ArrayFunction = void (*)(const float*, float*, std::size_t);

struct KernelSet
{
    ArrayFunction tanh;
    ArrayFunction exp;
    ArrayFunction log10;
};

KernelSet kernelSet(MathKernel kernel)
{
#if defined(KARSEL_SIMD_LANES)
#if defined(KARSEL_AVX2_LANES)
    if (kernel == MathKernel::Avx2 && kAvx2Available)
        return {Avx2Lanes::arrayKernel<Avx2Lanes::tanhLanes, crTanhf>,
                Avx2Lanes::arrayKernel<Avx2Lanes::expLanes, crExpf>,
                Avx2Lanes::arrayKernel<Avx2Lanes::log10Lanes, crLog10f>};
#endif
    if (kernel == MathKernel::Sse2 || kernel == MathKernel::Avx2)
        return {Sse2Lanes::arrayKernel<Sse2Lanes::tanhLanes, crTanhf>,
                Sse2Lanes::arrayKernel<Sse2Lanes::expLanes, crExpf>,
                Sse2Lanes::arrayKernel<Sse2Lanes::log10Lanes, crLog10f>};
#endif
    (void)kernel;
    return {tanhScalar, expScalar, log10Scalar};
}

} // namespace

bool mathKernelAvailable(MathKernel kernel)
{
    switch (kernel)
    {
    case MathKernel::Scalar:
        return true;
    case MathKernel::Sse2:
#if defined(KARSEL_SIMD_LANES)
        return true;
#else
        return false;
#endif
    case MathKernel::Avx2:
        return kAvx2Available;
    }
    return false;
}

MathKernel preferredMathKernel() { return preferredKernel.load(std::memory_order_relaxed); }

MathKernel setPreferredMathKernel(MathKernel kernel)
{
    const MathKernel previous = preferredMathKernel();
    if (mathKernelAvailable(kernel))
        preferredKernel.store(kernel, std::memory_order_relaxed);
    return previous;
}

void crTanhfArray(const float* in, float* out, std::size_t n)
{
    crTanhfArray(preferredMathKernel(), in, out, n);
}

void crExpfArray(const float* in, float* out, std::size_t n)
{
    crExpfArray(preferredMathKernel(), in, out, n);
}

void crLog10fArray(const float* in, float* out, std::size_t n)
{
    crLog10fArray(preferredMathKernel(), in, out, n);
}

void crTanhfArray(MathKernel kernel, const float* in, float* out, std::size_t n)
{
    kernelSet(kernel).tanh(in, out, n);
}

void crExpfArray(MathKernel kernel, const float* in, float* out, std::size_t n)
{
    kernelSet(kernel).exp(in, out, n);
}

void crLog10fArray(MathKernel kernel, const float* in, float* out, std::size_t n)
{
    kernelSet(kernel).log10(in, out, n);
}

} // namespace Karsel
