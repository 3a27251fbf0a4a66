/*
 * Works out the correctly rounded float result of tanh, exp and log10 for given inputs and
 * compares every form of the engine's functions that this machine runs against it. checkInputs
 * takes the expected value from provenResult where a boundary argument settles it, and otherwise
 * from referenceFloat, recording the error of the double evaluation through approximationError. It
 * then runs evaluateForm once per form from availableMathForms and counts bit mismatches per form
 * in a CheckTally. failedProofStatements checks with MPFR the boundary constants that
 * provenResult's shortcuts rest on. merge combines tallies built over separate batches of inputs.
 */
#include "mathcheck.h"

#include <mpfr.h>

#include <cmath>

#include "crmath.h"

namespace Karsel::Test
{
namespace
{

// IEEE single-precision bit patterns of the sign bit, positive infinity and 1.0f.
constexpr std::uint32_t kSignBit = 0x80000000u;
constexpr std::uint32_t kInfinityBits = 0x7F800000u;
constexpr std::uint32_t kOneBits = 0x3F800000u;

// The proven ranges. tanh: for 0 < x < 2^-12, x - x^3/3 < tanh x < x, and
// x^3/3 < x 2^-25 is less than half the gap below x (the gap is at least
// x 2^-24, and at least 2^-149 for subnormals): tanh x rounds to x; tanh is
// odd. For x at or above kTanhOne, tanh is increasing and tanh(kTanhOne) lies
// above 1 - 2^-25, the midpoint below 1: every such x rounds to 1.
constexpr std::uint32_t kTanhTinyLimit = 0x39800000u; // 2^-12
constexpr std::uint32_t kTanhOne = 0x41102CB4u;       // 9.010913849
// exp is increasing. exp(kExpOverflow) is at least (2 - 2^-24) 2^127, the
// midpoint between the largest float and 2^128, which rounds to infinity
// (ties to even); exp(-kExpUnderflow) is at most 2^-150, half the smallest
// subnormal, which rounds to 0. Between -2^-25 and 2^-24 (exclusive):
// 1 - 2^-25 < exp x < 1 + 2^-24, the midpoints around 1, so exp x rounds to 1.
constexpr std::uint32_t kExpOverflow = 0x42B17218u;  // 88.72283935546875
constexpr std::uint32_t kExpUnderflow = 0x42CFF1B5u; // 103.97208404541015625 (negated)
constexpr std::uint32_t kExpOneLow = 0x33000000u;    // 2^-25 (negated)
constexpr std::uint32_t kExpOneHigh = 0x33800000u;   // 2^-24

// Compares exp or tanh of a float with a bound c 2^e, both from MPFR at 300
// bits: the sign of f(x) - bound.
int compareWithBound(MathFunction function, float x, double c, long e)
{
    // 300 bits is far above float precision, so neither the function value nor the bound is
    // rounded anywhere near the float boundary being tested. The bound c is a double such as 1 -
    // 2^-25, which converts exactly, and scaling by 2^e is exact.
    mpfr_t value;
    mpfr_t bound;
    mpfr_init2(value, 300);
    mpfr_init2(bound, 300);
    mpfr_set_flt(value, x, MPFR_RNDN);
    if (function == MathFunction::Exp)
        mpfr_exp(value, value, MPFR_RNDN);
    else
        mpfr_tanh(value, value, MPFR_RNDN);
    mpfr_set_d(bound, c, MPFR_RNDN);
    mpfr_mul_2si(bound, bound, e, MPFR_RNDN);
    const int sign = mpfr_cmp(value, bound);
    mpfr_clear(value);
    mpfr_clear(bound);
    return sign;
}

// For positive bit patterns, subtracting one gives the adjacent float toward zero. Every caller
// here passes a positive constant.
float previousFloat(std::uint32_t bits) { return bitsToFloat(bits - 1); }

} // namespace

const char* mathFormName(MathForm form)
{
    switch (form)
    {
    case MathForm::Scalar:
        return "scalar";
    case MathForm::Sse2:
        return "SSE2";
    case MathForm::Avx2:
        return "AVX2";
    case MathForm::Avx2Fused:
        return "AVX2 fused";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

std::vector<MathForm> availableMathForms(MathFunction function)
{
    // Scalar is always present and comes first. The order follows the enum, whose integer value
    // indexes CheckTally::mismatches.
    std::vector<MathForm> forms{MathForm::Scalar};
    if (mathKernelAvailable(MathKernel::Sse2))
        forms.push_back(MathForm::Sse2);
    if (mathKernelAvailable(MathKernel::Avx2))
    {
        forms.push_back(MathForm::Avx2);
        // Tanh has no fused form, so evaluateForm's fused branch only ever sees exp or log10.
        if (function != MathFunction::Tanh)
            forms.push_back(MathForm::Avx2Fused);
    }
    return forms;
}

void evaluateForm(MathFunction function, MathForm form, const float* in, float* out,
                  std::size_t n)
{
    // Any function other than exp takes crLog10fFused here. That is correct only because
    // availableMathForms never offers this form for tanh.
    if (form == MathForm::Avx2Fused)
    {
        for (std::size_t i = 0; i < n; ++i)
            out[i] = function == MathFunction::Exp ? crExpfFused(in[i]) : crLog10fFused(in[i]);
        return;
    }
    if (form == MathForm::Scalar)
    {
        // The inline functions themselves, one call per value.
        for (std::size_t i = 0; i < n; ++i)
        {
            switch (function)
            {
            case MathFunction::Tanh:
                out[i] = crTanhf(in[i]);
                break;
            case MathFunction::Exp:
                out[i] = crExpf(in[i]);
                break;
            case MathFunction::Log10:
                out[i] = crLog10f(in[i]);
                break;
            }
        }
        return;
    }
    // The array entry points are passed an explicit kernel, so the SSE2 and AVX2 loops are tested
    // directly for each form.
    const MathKernel kernel = form == MathForm::Sse2 ? MathKernel::Sse2 : MathKernel::Avx2;
    switch (function)
    {
    case MathFunction::Tanh:
        crTanhfArray(kernel, in, out, n);
        break;
    case MathFunction::Exp:
        crExpfArray(kernel, in, out, n);
        break;
    case MathFunction::Log10:
        crLog10fArray(kernel, in, out, n);
        break;
    }
}

bool provenResult(MathFunction function, float x, float& result)
{
    const std::uint32_t bits = floatToBits(x);
    // Clearing the sign bit orders the magnitudes as integers. Anything above the infinity pattern
    // is a NaN, and the NaN input itself is returned as the result.
    const std::uint32_t magnitude = bits & 0x7FFFFFFFu;
    const bool negative = (bits & kSignBit) != 0;
    if (magnitude > kInfinityBits)
    {
        result = x;
        return true;
    }
    switch (function)
    {
    case MathFunction::Tanh:
        // ±0 and subnormals fall below the tiny limit and come back unchanged, which keeps the
        // sign of zero. Infinities fall above kTanhOne and give ±1.
        if (magnitude < kTanhTinyLimit)
            result = x;
        else if (magnitude >= kTanhOne)
            result = negative ? -1.0f : 1.0f;
        else
            return false;
        return true;
    case MathFunction::Exp:
        // +inf lands in the overflow branch and -inf in the underflow branch. On the negative side
        // the test is <=, so -2^-25 itself maps to 1, as failedProofStatements checks through
        // exp(-2^-25) > 1 - 2^-25.
        if (!negative && magnitude >= kExpOverflow)
            result = bitsToFloat(kInfinityBits);
        else if (negative && magnitude >= kExpUnderflow)
            result = 0.0f;
        else if ((negative && magnitude <= kExpOneLow) || (!negative && magnitude < kExpOneHigh))
            result = 1.0f;
        else
            return false;
        return true;
    case MathFunction::Log10:
        // Zero is tested before the sign, so -0.0f gives -inf and not NaN.
        if (magnitude == 0)
            result = -bitsToFloat(kInfinityBits);
        else if (negative)
            result = std::nanf("");
        else if (bits == kInfinityBits)
            result = x;
        else if (bits == kOneBits)
            result = 0.0f;
        else
            return false;
        return true;
    }
    return false;
}

std::vector<std::string> failedProofStatements()
{
    std::vector<std::string> failed;
    const auto expect = [&failed](bool holds, const char* statement)
    {
        if (!holds)
            failed.emplace_back(statement);
    };
    // Each pair checks the bound at the constant and that the adjacent float misses it, which
    // fixes the constant as the exact boundary and not merely a safe one.
    expect(compareWithBound(MathFunction::Tanh, bitsToFloat(kTanhOne), 1.0 - 0x1p-25, 0) > 0,
           "tanh(kTanhOne) > 1 - 2^-25");
    expect(compareWithBound(MathFunction::Tanh, previousFloat(kTanhOne), 1.0 - 0x1p-25, 0) < 0,
           "kTanhOne is the smallest such float");
    expect(compareWithBound(MathFunction::Exp, bitsToFloat(kExpOverflow), 2.0 - 0x1p-24, 127) >= 0,
           "exp(kExpOverflow) >= (2 - 2^-24) 2^127");
    expect(compareWithBound(MathFunction::Exp, previousFloat(kExpOverflow), 2.0 - 0x1p-24, 127) <
               0,
           "kExpOverflow is the smallest such float");
    // For underflow, -previousFloat(kExpUnderflow) is the next float above -kExpUnderflow, and its
    // exp must stay above 2^-150.
    expect(compareWithBound(MathFunction::Exp, -bitsToFloat(kExpUnderflow), 1.0, -150) <= 0,
           "exp(-kExpUnderflow) <= 2^-150");
    expect(compareWithBound(MathFunction::Exp, -previousFloat(kExpUnderflow), 1.0, -150) > 0,
           "-kExpUnderflow is the largest such float");
    expect(compareWithBound(MathFunction::Exp, previousFloat(kExpOneHigh), 1.0 + 0x1p-24, 0) < 0,
           "exp(largest float below 2^-24) < 1 + 2^-24");
    expect(compareWithBound(MathFunction::Exp, -bitsToFloat(kExpOneLow), 1.0 - 0x1p-25, 0) > 0,
           "exp(-2^-25) > 1 - 2^-25");
    // The functions under test use the same limits for their own shortcuts.
    expect(kTanhTinyLimit == CrMathDetail::kTanhTinyBits && kTanhOne == CrMathDetail::kTanhOneBits,
           "the checker's tanh limits are the function's");
    return failed;
}

std::uint64_t CheckTally::totalMismatches() const
{
    std::uint64_t total = 0;
    for (const std::uint64_t count : mismatches)
        total += count;
    return total;
}

void CheckTally::merge(const CheckTally& other)
{
    // Only a strictly larger error replaces the worst one, so on a tie the receiving tally keeps
    // its own input.
    if (other.worstApproxError > worstApproxError)
    {
        worstApproxError = other.worstApproxError;
        worstApproxInput = other.worstApproxInput;
    }
    inputs += other.inputs;
    proven += other.proven;
    for (int form = 0; form < kMathFormCount; ++form)
        mismatches[form] += other.mismatches[form];
    // This tally's own mismatches keep their places, and other's fill whatever room is left under
    // the cap. decidedByMpfr, by contrast, is concatenated without limit.
    for (const Mismatch& m : other.firstMismatches)
        if (firstMismatches.size() < kKeptMismatches)
            firstMismatches.push_back(m);
    decidedByMpfr.insert(decidedByMpfr.end(), other.decidedByMpfr.begin(),
                         other.decidedByMpfr.end());
}

void checkInputs(MathFunction function, const float* inputs, std::size_t n, CheckTally& tally)
{
    // Reused per thread: the exhaustive checker calls this for millions of
    // small blocks.
    thread_local std::vector<float> expected;
    thread_local std::vector<float> got;
    expected.resize(n);
    got.resize(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        // Proven inputs skip both the reference and the error measurement, so worstApproxError
        // reflects only inputs that went through referenceFloat.
        if (provenResult(function, inputs[i], expected[i]))
        {
            ++tally.proven;
            continue;
        }
        bool mpfr = false;
        expected[i] = referenceFloat(function, inputs[i], &mpfr);
        if (mpfr)
            tally.decidedByMpfr.push_back(inputs[i]);
        const double error = approximationError(function, inputs[i]);
        // approximationError returns -1 where there is no double evaluation, and that never
        // exceeds the starting worst of 0.
        if (error > tally.worstApproxError)
        {
            tally.worstApproxError = error;
            tally.worstApproxInput = inputs[i];
        }
    }
    tally.inputs += n;

    for (const MathForm form : availableMathForms(function))
    {
        // got is reused for every form, and each call overwrites all n entries before they are
        // compared.
        evaluateForm(function, form, inputs, got.data(), n);
        for (std::size_t i = 0; i < n; ++i)
        {
            // sameFloat decides what counts as a match. Each mismatch is counted per form, and the
            // first few, across all forms, are kept with their values.
            if (sameFloat(got[i], expected[i]))
                continue;
            ++tally.mismatches[static_cast<int>(form)];
            if (tally.firstMismatches.size() < CheckTally::kKeptMismatches)
                tally.firstMismatches.push_back({form, inputs[i], got[i], expected[i]});
        }
    }
}

double approximationError(MathFunction function, float x)
{
    using namespace CrMathDetail;
    const std::uint32_t bits = floatToBits(x);
    const std::uint32_t magnitude = bits & 0x7FFFFFFFu;
    double approx = 0.0;
    double exact = 0.0;
    switch (function)
    {
    case MathFunction::Tanh:
        // The limits are the function's own shortcut limits, so only inputs that reach tanhApprox
        // are measured.
        if (magnitude < kTanhTinyBits || magnitude >= kTanhOneBits)
            return -1.0;
        approx = tanhApprox(std::fabs(static_cast<double>(x)));
        exact = std::tanh(std::fabs(static_cast<double>(x)));
        break;
    case MathFunction::Exp:
        if (magnitude >= kExpFastLimitBits)
            return -1.0;
        // The four-lane evaluator is given x in lane 0 and lane 0 of its result is read.
        approx = expLanes<PlainOps>(CrFloats{x, x, 0.0f, 0.0f})[0];
        exact = std::exp(static_cast<double>(x));
        break;
    case MathFunction::Log10:
        // The unsigned subtraction wraps zero and subnormals to large values, so this keeps only
        // positive normal finite inputs. 1.0f is excluded because log10(1) = 0 would leave a zero
        // denominator below.
        if (bits - 0x00800000u >= 0x7F000000u || bits == kOneBits)
            return -1.0;
        approx = log10Lanes<PlainOps>(CrInts{static_cast<std::int32_t>(bits), 0, 0, 0})[0];
        exact = std::log10(static_cast<double>(x));
        break;
    }
    // Example: if approx and exact differ by 2^-52 times the value, the result is 2.
    return std::fabs(approx - exact) / (std::fabs(exact) * 0x1p-53);
}

std::vector<float> stridedInputs(std::uint32_t stride)
{
    std::vector<float> inputs;
    // The loop counter is 64 bits wide so that it can pass 0xFFFFFFFF and end. With a stride of
    // 4099 it yields the patterns 0, 4099, ... up to 4294964992: 1047809 inputs, exactly the
    // reserved count.
    inputs.reserve(static_cast<std::size_t>(0x100000000ull / stride) + 1);
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFull; bits += stride)
        inputs.push_back(bitsToFloat(static_cast<std::uint32_t>(bits)));
    return inputs;
}

} // namespace Karsel::Test
