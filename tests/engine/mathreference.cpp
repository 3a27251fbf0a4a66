#include "mathreference.h"

#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

namespace Karsel::Test
{
namespace
{

// An MPFR number that frees itself.
class Big
{
public:
    explicit Big(mpfr_prec_t precision = 200) { mpfr_init2(value, precision); }
    ~Big() { mpfr_clear(value); }
    Big(const Big&) = delete;
    Big& operator=(const Big&) = delete;

    mpfr_ptr get() { return value; }

private:
    mpfr_t value;
};

// Sets MPFR's exponent range to the float's for one evaluation, so that
// mpfr_subnormalize rounds to the float's subnormal grid.
class FloatExponentRange
{
public:
    FloatExponentRange() : emin(mpfr_get_emin()), emax(mpfr_get_emax())
    {
        mpfr_set_emin(-148);
        mpfr_set_emax(128);
    }
    ~FloatExponentRange()
    {
        mpfr_set_emin(emin);
        mpfr_set_emax(emax);
    }
    FloatExponentRange(const FloatExponentRange&) = delete;
    FloatExponentRange& operator=(const FloatExponentRange&) = delete;

private:
    mpfr_exp_t emin;
    mpfr_exp_t emax;
};

int evaluate(MathFunction function, mpfr_ptr out, mpfr_srcptr in)
{
    switch (function)
    {
    case MathFunction::Tanh:
        return mpfr_tanh(out, in, MPFR_RNDN);
    case MathFunction::Exp:
        return mpfr_exp(out, in, MPFR_RNDN);
    case MathFunction::Log10:
        return mpfr_log10(out, in, MPFR_RNDN);
    }
    return 0;
}

double libmDouble(MathFunction function, double x)
{
    switch (function)
    {
    case MathFunction::Tanh:
        return std::tanh(x);
    case MathFunction::Exp:
        return std::exp(x);
    case MathFunction::Log10:
        return std::log10(x);
    }
    return 0.0;
}

std::uint64_t doubleToBits(double x)
{
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// The low 29 bits of a double in the float's normal range are the bits that
// rounding to float drops; 2^28 there is the midpoint between two floats.
// Distance from that pattern in double ulps, which are at least 2^-53 of the
// value.
std::uint32_t doubleUlpsFromFloatMidpoint(double y)
{
    const std::uint32_t low = static_cast<std::uint32_t>(doubleToBits(y)) & 0x1FFFFFFFu;
    return low > 0x10000000u ? low - 0x10000000u : 0x10000000u - low;
}

constexpr double kSmallestNormalFloat = 1.17549435082228750797e-38;
constexpr double kLargestFloat = 3.40282346638528859812e+38;

// 2^-40 relative in double ulps (2^-53 of the value at least): 2^13.
constexpr std::uint32_t kLibmWindowUlps = 1u << 13;

} // namespace

const char* mathFunctionName(MathFunction function)
{
    switch (function)
    {
    case MathFunction::Tanh:
        return "tanhf";
    case MathFunction::Exp:
        return "expf";
    case MathFunction::Log10:
        return "log10f";
    }
    return "?";
}

std::uint32_t floatToBits(float x)
{
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

float bitsToFloat(std::uint32_t bits)
{
    float x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

bool sameFloat(float a, float b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return floatToBits(a) == floatToBits(b);
}

float mpfrFloat(MathFunction function, float x)
{
    const FloatExponentRange range;
    Big in(24);
    Big out(24);
    mpfr_set_flt(in.get(), x, MPFR_RNDN);
    int ternary = evaluate(function, out.get(), in.get());
    ternary = mpfr_subnormalize(out.get(), ternary, MPFR_RNDN);
    return mpfr_get_flt(out.get(), MPFR_RNDN);
}

float referenceFloat(MathFunction function, float x, bool* decidedByMpfr)
{
    const double y = libmDouble(function, static_cast<double>(x));
    const double magnitude = std::fabs(y);
    const bool decidable = std::isfinite(y) && magnitude >= kSmallestNormalFloat &&
                           magnitude <= kLargestFloat &&
                           doubleUlpsFromFloatMidpoint(y) > kLibmWindowUlps;
    if (decidedByMpfr != nullptr)
        *decidedByMpfr = !decidable && !std::isnan(y) && y != 0.0;
    if (decidable)
        return static_cast<float>(y);
    // NaN results (log10 of a negative number) and the exact zero of log10(1)
    // need no rounding; everything else goes to MPFR.
    if (std::isnan(y) || y == 0.0)
        return static_cast<float>(y);
    return mpfrFloat(function, x);
}

double midpointDistanceUlps(MathFunction function, float x)
{
    Big in(24);
    Big out(200);
    mpfr_set_flt(in.get(), x, MPFR_RNDN);
    evaluate(function, out.get(), in.get());
    if (!mpfr_number_p(out.get()) || mpfr_zero_p(out.get()))
        return 0.5;
    // Scale so that one ulp of the float result is 1 (normal range; below
    // it the subnormal grid's ulp is 2^-149).
    const mpfr_exp_t exponent = std::max<mpfr_exp_t>(mpfr_get_exp(out.get()), -125);
    Big scaled(200);
    mpfr_abs(scaled.get(), out.get(), MPFR_RNDN);
    mpfr_mul_2si(scaled.get(), scaled.get(), 24 - exponent, MPFR_RNDN);
    Big fraction(200);
    mpfr_frac(fraction.get(), scaled.get(), MPFR_RNDN);
    mpfr_sub_d(fraction.get(), fraction.get(), 0.5, MPFR_RNDN);
    return std::fabs(mpfr_get_d(fraction.get(), MPFR_RNDN));
}

double mpfrExp(double x)
{
    Big in(53);
    Big out(53);
    mpfr_set_d(in.get(), x, MPFR_RNDN);
    mpfr_exp(out.get(), in.get(), MPFR_RNDN);
    return mpfr_get_d(out.get(), MPFR_RNDN);
}

double mpfrPow(double x, double y)
{
    Big base(53);
    Big exponent(53);
    Big out(53);
    mpfr_set_d(base.get(), x, MPFR_RNDN);
    mpfr_set_d(exponent.get(), y, MPFR_RNDN);
    mpfr_pow(out.get(), base.get(), exponent.get(), MPFR_RNDN);
    return mpfr_get_d(out.get(), MPFR_RNDN);
}

// ---------------------------------------------------------------------------
// The tables of crmathtables.h.

namespace
{

constexpr int kExpTableSize = 256;
constexpr int kLogTableSize = 256;
constexpr int kExpWholeLimit = 87;
constexpr int kExpFractionSteps = 512;
constexpr std::uint32_t kLogOffsetBits = 0x3F330000u; // 0.69921875
// The two bins that touch 1.0 use c = 1, so that log10 near 1 has no
// cancellation: [1 - 2^-9, 1) and [1, 1 + 2^-8).
constexpr int kLogBinBelowOne = 153;
constexpr int kLogBinAboveOne = 154;
constexpr int kLogReciprocalBits = 21;

double roundedTo(mpfr_ptr value, mpfr_prec_t bits)
{
    Big copy(200);
    mpfr_set(copy.get(), value, MPFR_RNDN);
    mpfr_prec_round(copy.get(), bits, MPFR_RNDN);
    return mpfr_get_d(copy.get(), MPFR_RNDN);
}

// value = head + tail, both doubles, head nearest to value.
void split(mpfr_ptr value, double& head, double& tail)
{
    head = mpfr_get_d(value, MPFR_RNDN);
    Big rest(200);
    mpfr_sub_d(rest.get(), value, head, MPFR_RNDN);
    tail = mpfr_get_d(rest.get(), MPFR_RNDN);
}

std::string hex(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%a", value);
    return text;
}

std::string array(const char* name, const std::vector<double>& values, const char* comment)
{
    std::string out = std::string("// ") + comment + "\n";
    out += "inline constexpr double " + std::string(name) + "[" + std::to_string(values.size()) +
           "] = {\n";
    for (std::size_t i = 0; i < values.size(); ++i)
        out += (i % 3 == 0 ? "    " : " ") + hex(values[i]) + "," +
               (i % 3 == 2 || i + 1 == values.size() ? "\n" : "");
    out += "};\n\n";
    return out;
}

std::string scalar(const char* name, double value, const char* comment)
{
    return std::string("// ") + comment + "\ninline constexpr double " + name + " = " +
           hex(value) + ";\n\n";
}

void ln2OverSteps(mpfr_ptr out)
{
    mpfr_const_log2(out, MPFR_RNDN);
    mpfr_div_ui(out, out, kExpTableSize, MPFR_RNDN);
}

// The reciprocal of bin i's centre, rounded to 21 bits: a float mantissa
// times it is exact in a double, and so is the subtraction of 1.
double logReciprocal(int i)
{
    if (i == kLogBinBelowOne || i == kLogBinAboveOne)
        return 1.0;
    const float low = bitsToFloat(kLogOffsetBits + (static_cast<std::uint32_t>(i) << 15));
    const float high = bitsToFloat(kLogOffsetBits + (static_cast<std::uint32_t>(i + 1) << 15));
    Big centre(200);
    mpfr_set_flt(centre.get(), low, MPFR_RNDN);
    mpfr_add_d(centre.get(), centre.get(), static_cast<double>(high), MPFR_RNDN);
    mpfr_div_2ui(centre.get(), centre.get(), 1, MPFR_RNDN);
    mpfr_ui_div(centre.get(), 1, centre.get(), MPFR_RNDN);
    return roundedTo(centre.get(), kLogReciprocalBits);
}

// The fast paths' polynomials: q of degree n - 1 interpolating g at the n
// Chebyshev nodes of [a, b] (close to the best uniform approximation),
// coefficients rounded to doubles.
using MpfrFunction = void (*)(mpfr_ptr out, mpfr_srcptr x);

// (exp(f ln2/256) - 1) / f, ln2/256 at 0.
void expQuotient(mpfr_ptr out, mpfr_srcptr f)
{
    Big step(300);
    ln2OverSteps(step.get());
    if (mpfr_zero_p(f))
    {
        mpfr_set(out, step.get(), MPFR_RNDN);
        return;
    }
    mpfr_mul(out, f, step.get(), MPFR_RNDN);
    mpfr_expm1(out, out, MPFR_RNDN);
    mpfr_div(out, out, f, MPFR_RNDN);
}

// (exp(r) - 1) / r, 1 at 0.
void expUnitQuotient(mpfr_ptr out, mpfr_srcptr r)
{
    if (mpfr_zero_p(r))
    {
        mpfr_set_ui(out, 1, MPFR_RNDN);
        return;
    }
    mpfr_expm1(out, r, MPFR_RNDN);
    mpfr_div(out, out, r, MPFR_RNDN);
}

// log10(1 + r) / r, 1/ln 10 at 0.
void log10Quotient(mpfr_ptr out, mpfr_srcptr r)
{
    if (mpfr_zero_p(r))
    {
        Big ten(300);
        mpfr_set_ui(ten.get(), 10, MPFR_RNDN);
        mpfr_log(out, ten.get(), MPFR_RNDN);
        mpfr_ui_div(out, 1, out, MPFR_RNDN);
        return;
    }
    mpfr_log1p(out, r, MPFR_RNDN);
    Big ten(300);
    mpfr_set_ui(ten.get(), 10, MPFR_RNDN);
    mpfr_log(ten.get(), ten.get(), MPFR_RNDN);
    mpfr_div(out, out, ten.get(), MPFR_RNDN);
    mpfr_div(out, out, r, MPFR_RNDN);
}

// |f| stays within 1/2 up to the rounding of x 256/ln2 (below 2^-37).
constexpr double kExpFitLimit = 0.5 + 0x1p-30;
// The largest |r| of the log10 bins: 2^-8 above 1, 2^-9 below it.
constexpr double kLogFitLow = -0x1p-9 * (1.0 + 0x1p-10);
constexpr double kLogFitHigh = 0x1p-8;

std::vector<double> chebyshevFit(MpfrFunction g, double a, double b, int n)
{
    std::deque<std::deque<Big>> m(static_cast<std::size_t>(n));
    for (auto& row : m)
        for (int j = 0; j <= n; ++j)
            row.emplace_back(300);
    Big x(300);
    Big t(300);
    for (int i = 0; i < n; ++i)
    {
        // x = (a+b)/2 + (b-a)/2 cos((2i+1) pi / 2n)
        mpfr_const_pi(t.get(), MPFR_RNDN);
        mpfr_mul_ui(t.get(), t.get(), static_cast<unsigned long>(2 * i + 1), MPFR_RNDN);
        mpfr_div_ui(t.get(), t.get(), static_cast<unsigned long>(2 * n), MPFR_RNDN);
        mpfr_cos(t.get(), t.get(), MPFR_RNDN);
        mpfr_mul_d(t.get(), t.get(), (b - a) / 2.0, MPFR_RNDN);
        mpfr_add_d(x.get(), t.get(), (a + b) / 2.0, MPFR_RNDN);
        mpfr_set_ui(m[i][0].get(), 1, MPFR_RNDN);
        for (int j = 1; j < n; ++j)
            mpfr_mul(m[i][j].get(), m[i][j - 1].get(), x.get(), MPFR_RNDN);
        g(m[i][n].get(), x.get());
    }
    // Gaussian elimination; the nodes are distinct, so no pivot is zero.
    for (int col = 0; col < n; ++col)
    {
        for (int row = col + 1; row < n; ++row)
        {
            mpfr_div(t.get(), m[row][col].get(), m[col][col].get(), MPFR_RNDN);
            for (int j = col; j <= n; ++j)
            {
                mpfr_mul(x.get(), t.get(), m[col][j].get(), MPFR_RNDN);
                mpfr_sub(m[row][j].get(), m[row][j].get(), x.get(), MPFR_RNDN);
            }
        }
    }
    std::vector<double> coefficients(n);
    for (int row = n - 1; row >= 0; --row)
    {
        mpfr_set(t.get(), m[row][n].get(), MPFR_RNDN);
        for (int j = row + 1; j < n; ++j)
        {
            mpfr_mul_d(x.get(), m[row][j].get(), coefficients[j], MPFR_RNDN);
            mpfr_sub(t.get(), t.get(), x.get(), MPFR_RNDN);
        }
        mpfr_div(t.get(), t.get(), m[row][row].get(), MPFR_RNDN);
        coefficients[row] = mpfr_get_d(t.get(), MPFR_RNDN);
    }
    return coefficients;
}

// log2 of the largest relative error of q (with its double coefficients,
// evaluated exactly) against g on a fine grid over [a, b].
double log2RelativeError(MpfrFunction g, const std::vector<double>& q, double a, double b)
{
    constexpr int kSamples = 20000;
    Big x(300);
    Big exact(300);
    Big poly(300);
    double worst = 0.0;
    for (int s = 0; s <= kSamples; ++s)
    {
        mpfr_set_d(x.get(), a + (b - a) * s / kSamples, MPFR_RNDN);
        g(exact.get(), x.get());
        mpfr_set_d(poly.get(), q.back(), MPFR_RNDN);
        for (std::size_t k = q.size() - 1; k-- > 0;)
        {
            mpfr_mul(poly.get(), poly.get(), x.get(), MPFR_RNDN);
            mpfr_add_d(poly.get(), poly.get(), q[k], MPFR_RNDN);
        }
        mpfr_sub(poly.get(), poly.get(), exact.get(), MPFR_RNDN);
        mpfr_div(poly.get(), poly.get(), exact.get(), MPFR_RNDN);
        worst = std::max(worst, std::fabs(mpfr_get_d(poly.get(), MPFR_RNDN)));
    }
    return std::log2(worst);
}

std::string fitted(const char* name, MpfrFunction g, double a, double b, int n,
                   const char* what)
{
    const std::vector<double> q = chebyshevFit(g, a, b, n);
    char comment[200];
    std::snprintf(comment, sizeof comment,
                  "q, fitted to %s, relative error 2^%.1f", what, log2RelativeError(g, q, a, b));
    return array(name, q, comment);
}

} // namespace

std::string crMathTablesSource()
{
    std::string out =
        "// Generated by fenrow_mathtables from MPFR; the engine tests regenerate\n"
        "// it and compare. Do not edit by hand.\n"
        "#pragma once\n\n"
        "namespace Karsel::CrMath\n{\n\n";

    Big v(200);
    Big w(200);

    // exp: x = k ln2/256 + r, exp(x) = 2^(k>>8) 2^((k&255)/256) exp(r).
    std::vector<double> exp2Hi(kExpTableSize), exp2Lo(kExpTableSize);
    for (int j = 0; j < kExpTableSize; ++j)
    {
        mpfr_set_si(v.get(), j, MPFR_RNDN);
        mpfr_div_ui(v.get(), v.get(), kExpTableSize, MPFR_RNDN);
        mpfr_ui_pow(v.get(), 2, v.get(), MPFR_RNDN);
        split(v.get(), exp2Hi[j], exp2Lo[j]);
    }
    out += array("kExp2Hi", exp2Hi, "2^(j/256), nearest double");
    out += array("kExp2Lo", exp2Lo, "2^(j/256) - kExp2Hi[j], nearest double");
    std::vector<double> exp2Minus1(kExpTableSize);
    for (int j = 0; j < kExpTableSize; ++j)
    {
        mpfr_set_si(v.get(), j, MPFR_RNDN);
        mpfr_div_ui(v.get(), v.get(), kExpTableSize, MPFR_RNDN);
        mpfr_ui_pow(v.get(), 2, v.get(), MPFR_RNDN);
        mpfr_sub_ui(v.get(), v.get(), 1, MPFR_RNDN);
        exp2Minus1[j] = mpfr_get_d(v.get(), MPFR_RNDN);
    }
    out += array("kExp2Minus1", exp2Minus1, "2^(j/256) - 1, nearest double");

    mpfr_const_log2(v.get(), MPFR_RNDN);
    mpfr_ui_div(v.get(), kExpTableSize, v.get(), MPFR_RNDN);
    out += scalar("kExpInvStep", mpfr_get_d(v.get(), MPFR_RNDN), "256 / ln 2");

    // ln2/256 in three parts; the first two have 37 bits, so k times them is
    // exact for |k| < 2^16.
    std::vector<double> step(3);
    ln2OverSteps(v.get());
    for (int part = 0; part < 3; ++part)
    {
        step[part] = part < 2 ? roundedTo(v.get(), 37) : mpfr_get_d(v.get(), MPFR_RNDN);
        mpfr_sub_d(v.get(), v.get(), step[part], MPFR_RNDN);
    }
    out += array("kExpStep", step, "ln 2 / 256 = kExpStep[0] + kExpStep[1] + kExpStep[2]");

    // Fast path: exp(f ln2/256) - 1 = f q(f) with f = x 256/ln2 - k, |f| <= 1/2.
    out += fitted("kExpPoly", expQuotient, -kExpFitLimit, kExpFitLimit, 3,
                  "(exp(f ln2/256) - 1) / f for |f| <= 1/2");
    // The same to a higher relative accuracy, for tanh's exp(2a) - 1 near 0.
    out += fitted("kExpm1Poly", expQuotient, -kExpFitLimit, kExpFitLimit, 4,
                  "(exp(f ln2/256) - 1) / f for |f| <= 1/2");

    // The feedback chain's exp: x = j/512 + r with |r| <= 2^-10, exp(x) =
    // exp(j>>9) exp((j&511)/512) (1 + r q(r)), |x| < 87.
    std::vector<double> expWhole(2 * kExpWholeLimit + 1), expFraction(kExpFractionSteps);
    for (int k = -kExpWholeLimit; k <= kExpWholeLimit; ++k)
    {
        mpfr_set_si(v.get(), k, MPFR_RNDN);
        mpfr_exp(v.get(), v.get(), MPFR_RNDN);
        expWhole[static_cast<std::size_t>(k + kExpWholeLimit)] = mpfr_get_d(v.get(), MPFR_RNDN);
    }
    for (int j = 0; j < kExpFractionSteps; ++j)
    {
        mpfr_set_si(v.get(), j, MPFR_RNDN);
        mpfr_div_ui(v.get(), v.get(), kExpFractionSteps, MPFR_RNDN);
        mpfr_exp(v.get(), v.get(), MPFR_RNDN);
        expFraction[static_cast<std::size_t>(j)] = mpfr_get_d(v.get(), MPFR_RNDN);
    }
    out += array("kExpWhole", expWhole, "exp(k) for k = -87..87, nearest double");
    out += array("kExpFraction", expFraction, "exp(j/512) for j = 0..511, nearest double");
    out += fitted("kExpShortPoly", expUnitQuotient, -0x1p-10, 0x1p-10, 3,
                  "(exp(r) - 1) / r for |r| <= 2^-10");

    std::vector<double> taylorHi(10), taylorLo(10);
    for (int k = 0; k < 10; ++k)
    {
        mpfr_fac_ui(v.get(), k, MPFR_RNDN);
        mpfr_ui_div(v.get(), 1, v.get(), MPFR_RNDN);
        split(v.get(), taylorHi[k], taylorLo[k]);
    }
    out += array("kExpTaylorHi", taylorHi, "1 / k! for k = 0..9, head");
    out += array("kExpTaylorLo", taylorLo, "1 / k! for k = 0..9, tail");

    // log10: x = 2^e z, z in [0.69921875, 1.3984375) split into 256 bins by
    // the float bits; z * kLogInvC[i] - 1 is exact.
    std::vector<double> invC(kLogTableSize), log10CHi(kLogTableSize), log10CLo(kLogTableSize);
    for (int i = 0; i < kLogTableSize; ++i)
    {
        invC[i] = logReciprocal(i);
        mpfr_set_d(v.get(), invC[i], MPFR_RNDN);
        mpfr_log10(v.get(), v.get(), MPFR_RNDN);
        mpfr_neg(v.get(), v.get(), MPFR_RNDN);
        split(v.get(), log10CHi[i], log10CLo[i]);
    }
    out += array("kLogInvC", invC, "1 / c for bin i, 21 bits");
    out += array("kLog10CHi", log10CHi, "log10(c) = -log10(kLogInvC[i]), head");
    out += array("kLog10CLo", log10CLo, "log10(c), tail");

    // Fast path: log10(1 + r) = r q(r).
    out += fitted("kLog10Poly", log10Quotient, kLogFitLow, kLogFitHigh, 4,
                  "log10(1 + r) / r for -2^-9 <= r <= 2^-8");

    std::vector<double> log1pHi(14), log1pLo(14);
    for (int k = 0; k < 14; ++k)
    {
        if (k == 0)
            mpfr_set_zero(v.get(), 1);
        else
        {
            mpfr_set_ui(v.get(), 1, MPFR_RNDN);
            mpfr_div_ui(v.get(), v.get(), k, MPFR_RNDN);
            if (k % 2 == 0)
                mpfr_neg(v.get(), v.get(), MPFR_RNDN);
        }
        split(v.get(), log1pHi[k], log1pLo[k]);
    }
    out += array("kLog1pTaylorHi", log1pHi, "(-1)^(k+1) / k for k = 0..13 (0 for k = 0), head");
    out += array("kLog1pTaylorLo", log1pLo, "(-1)^(k+1) / k, tail");

    // log10(2) with a 44-bit head, so that e times it is exact for |e| < 2^9.
    std::vector<double> log10Of2(2);
    mpfr_set_ui(v.get(), 2, MPFR_RNDN);
    mpfr_log10(v.get(), v.get(), MPFR_RNDN);
    log10Of2[0] = roundedTo(v.get(), 44);
    mpfr_sub_d(v.get(), v.get(), log10Of2[0], MPFR_RNDN);
    log10Of2[1] = mpfr_get_d(v.get(), MPFR_RNDN);
    out += array("kLog10Of2", log10Of2, "log10(2): a 44-bit head and a tail");

    std::vector<double> invLn10(2);
    mpfr_set_ui(w.get(), 10, MPFR_RNDN);
    mpfr_log(v.get(), w.get(), MPFR_RNDN);
    mpfr_ui_div(v.get(), 1, v.get(), MPFR_RNDN);
    split(v.get(), invLn10[0], invLn10[1]);
    out += array("kInvLn10", invLn10, "1 / ln 10, head and tail");

    out += "} // namespace Karsel::CrMath\n";
    return out;
}

} // namespace Karsel::Test
