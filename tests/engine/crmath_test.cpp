// The engine's correctly rounded tanhf, expf and log10f, in every form this
// machine runs, against MPFR: a strided subset of all inputs (the exhaustive
// run is bench/'s fenrow_mathcheck), the special values, the boundaries of
// the argument reductions and the hardest inputs to round; the tables; the
// shortcuts' proofs; and a host's flush-to-zero mode.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "crmath.h"
#include "mathcheck.h"

namespace Karsel::Test
{
namespace
{

std::string formatInput(float x)
{
    std::ostringstream text;
    text << std::hexfloat << x << " (0x" << std::hex << floatToBits(x) << ")";
    return text.str();
}

// Every form against MPFR itself (not the faster reference) on a list of
// inputs.
void expectAllFormsMatchMpfr(MathFunction function, const std::vector<float>& inputs)
{
    std::vector<float> got(inputs.size());
    for (const MathForm form : availableMathForms(function))
    {
        evaluateForm(function, form, inputs.data(), got.data(), inputs.size());
        for (std::size_t i = 0; i < inputs.size(); ++i)
        {
            const float want = mpfrFloat(function, inputs[i]);
            EXPECT_TRUE(sameFloat(got[i], want))
                << mathFunctionName(function) << " " << mathFormName(form) << " at "
                << formatInput(inputs[i]) << ": got " << got[i] << ", want " << want;
        }
    }
}

// The floats within `reach` steps of each value, both signs.
std::vector<float> around(const std::vector<float>& centres, int reach)
{
    std::vector<float> out;
    for (const float centre : centres)
        for (const float sign : {1.0f, -1.0f})
        {
            const std::uint32_t bits = floatToBits(centre * sign);
            for (int d = -reach; d <= reach; ++d)
                out.push_back(bitsToFloat(bits + static_cast<std::uint32_t>(d)));
        }
    return out;
}

std::vector<float> specialValues()
{
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 inf,
                                 -inf,
                                 std::numeric_limits<float>::quiet_NaN(),
                                 -std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::signaling_NaN(),
                                 bitsToFloat(0x7FC12345u),
                                 bitsToFloat(0xFF800001u),
                                 bitsToFloat(0x7FFFFFFFu),
                                 std::numeric_limits<float>::denorm_min(),
                                 -std::numeric_limits<float>::denorm_min(),
                                 bitsToFloat(0x007FFFFFu),
                                 bitsToFloat(0x807FFFFFu),
                                 bitsToFloat(0x00400000u),
                                 FLT_MIN,
                                 -FLT_MIN,
                                 FLT_MAX,
                                 -FLT_MAX,
                                 1.0f,
                                 -1.0f,
                                 0.5f,
                                 2.0f,
                                 10.0f,
                                 0.1f};
    for (int k = 1; k <= 10; ++k) // log10 is exact at the powers of ten
        values.push_back(static_cast<float>(std::pow(10.0, k)));
    return values;
}

// Where the argument reductions switch: the float thresholds of the fast
// paths, the edges of exp's steps of ln2/256 and of log10's bins, the
// binades around 1, and the edges of the results' ranges.
std::vector<float> reductionBoundaries(MathFunction function)
{
    std::vector<float> centres;
    switch (function)
    {
    case MathFunction::Tanh:
        centres = {0x1p-12f, 0x1p-11f, 9.010913849f, 10.0f, 0.34657359f /* ln2/2 */, 1.0f};
        for (int k = 1; k < 6700; k += 97) // 2x crossing (k + 1/2) ln2/256
            centres.push_back(static_cast<float>((k + 0.5) * 0.0027076061740622863 / 2.0));
        break;
    case MathFunction::Exp:
        centres = {87.0f,         88.72283935546875f, -87.33654475f, -103.97208404541015625f,
                   -104.0f,       89.0f,              0x1p-24f,      0x1p-25f,
                   0.0027076062f, 0.6931471806f};
        for (int k = -38000; k < 33000; k += 613) // x crossing (k + 1/2) ln2/256
            centres.push_back(static_cast<float>((k + 0.5) * 0.0027076061740622863));
        break;
    case MathFunction::Log10:
        centres = {1.0f, 2.0f, 0.5f, FLT_MIN, 0.1f, 0.69921875f, 1.3984375f};
        for (std::uint32_t bin = 0; bin < 256; bin += 3) // the bins' edges
            centres.push_back(bitsToFloat(0x3F330000u + (bin << 15)));
        for (int e = -149; e < 128; e += 7) // powers of two
            centres.push_back(std::ldexp(1.0f, e));
        break;
    }
    return around(centres, 3);
}

// The inputs whose exact results lie closest to a midpoint between two floats
// (2e-9 to 3e-8 ulp for tanh, 2e-9 to 1e-8 for exp, 2e-10 to 2e-9 for
// log10), from the exhaustive checker (fenrow_mathcheck --hardest 12): the
// ones a fast path is most likely to round wrongly.
std::vector<float> hardestCases(MathFunction function)
{
    std::vector<std::uint32_t> bits;
    switch (function)
    {
    case MathFunction::Tanh: // tanh is odd: the negatives are as hard
        bits = {0x3ac37de2u, 0x3eee0566u, 0x3cd41b91u, 0x40acb4d0u, 0x40c5e8cau, 0x3d7c3055u};
        break;
    case MathFunction::Exp:
        bits = {0xc16912cdu, 0xbbf0edf1u, 0xc2b2e798u, 0x377eff81u, 0xbae0e25cu, 0x39c6be5bu,
                0x38e69cc1u, 0x383a3ef1u, 0x3d1a274eu, 0x40315b33u, 0x4001b249u, 0x39e5bb1du};
        break;
    case MathFunction::Log10:
        bits = {0x610567e4u, 0x62a6c1ddu, 0x45bdedc8u, 0x0efeee7au, 0x604df02cu, 0x120b93dcu,
                0x13ae78d3u, 0x2f149212u, 0x6f592c3cu, 0x0a4d4ce8u, 0x65903d25u, 0x427a28e9u};
        break;
    }
    std::vector<float> out;
    for (const std::uint32_t b : bits)
    {
        out.push_back(bitsToFloat(b));
        out.push_back(bitsToFloat(b ^ 0x80000000u));
    }
    return out;
}

class CrMathFunction : public ::testing::TestWithParam<MathFunction>
{
};

TEST_P(CrMathFunction, EveryFormMatchesTheReferenceOnAStridedSubset)
{
    const std::vector<float> inputs = stridedInputs(4099);
    CheckTally tally;
    checkInputs(GetParam(), inputs.data(), inputs.size(), tally);
    EXPECT_EQ(tally.inputs, inputs.size());
    for (const MathForm form : availableMathForms(GetParam()))
        EXPECT_EQ(tally.mismatches[static_cast<int>(form)], 0u) << mathFormName(form);
    for (const Mismatch& m : tally.firstMismatches)
        ADD_FAILURE() << mathFormName(m.form) << " at " << formatInput(m.input) << ": got "
                      << m.got << ", want " << m.expected;
}

TEST_P(CrMathFunction, SpecialValuesBoundariesAndHardestCases)
{
    expectAllFormsMatchMpfr(GetParam(), specialValues());
    expectAllFormsMatchMpfr(GetParam(), reductionBoundaries(GetParam()));
    expectAllFormsMatchMpfr(GetParam(), hardestCases(GetParam()));
}

// The proven shortcuts give what MPFR gives, in every form.
TEST_P(CrMathFunction, ProvenRangesHoldAtTheirEdges)
{
    std::vector<float> proven;
    for (const float x : reductionBoundaries(GetParam()))
    {
        float result;
        if (provenResult(GetParam(), x, result))
        {
            EXPECT_TRUE(sameFloat(result, mpfrFloat(GetParam(), x))) << formatInput(x);
            proven.push_back(x);
        }
    }
    EXPECT_FALSE(proven.empty());
}

// Array lengths that leave every possible tail, in place and out of place.
TEST_P(CrMathFunction, ArraysOfEveryLengthAndInPlace)
{
    std::vector<float> inputs;
    for (int i = 0; i < 37; ++i)
        inputs.push_back(static_cast<float>(std::sin(i * 0.7)) * 3.0f + (i % 5 == 0 ? 0.0f : 0.3f));
    const auto scalar = [&](float x)
    {
        float out;
        evaluateForm(GetParam(), MathForm::Scalar, &x, &out, 1);
        return out;
    };
    for (const MathForm form : availableMathForms(GetParam()))
    {
        for (std::size_t n = 0; n <= inputs.size(); ++n)
        {
            std::vector<float> separate(n + 1, 42.0f);
            evaluateForm(GetParam(), form, inputs.data(), separate.data(), n);
            std::vector<float> inPlace(inputs.begin(), inputs.begin() + static_cast<long>(n));
            evaluateForm(GetParam(), form, inPlace.data(), inPlace.data(), n);
            for (std::size_t i = 0; i < n; ++i)
            {
                EXPECT_TRUE(sameFloat(separate[i], scalar(inputs[i])))
                    << mathFormName(form) << " n=" << n << " i=" << i;
                EXPECT_TRUE(sameFloat(inPlace[i], separate[i]));
            }
            EXPECT_EQ(separate[n], 42.0f) << "wrote past the end";
        }
    }
}

#if defined(__SSE2__)
// A host may run its audio thread with flush-to-zero and denormals-are-zero.
// The functions then still give the correctly rounded result wherever it,
// and the input, are normal (their doubles never get near the subnormal
// range); a subnormal result may become zero, and nothing becomes infinite or
// NaN that should not.
TEST_P(CrMathFunction, FlushToZeroModeChangesOnlySubnormals)
{
    const std::vector<float> inputs = stridedInputs(65537);
    std::vector<float> extra = specialValues();
    const std::vector<float> boundaries = reductionBoundaries(GetParam());
    extra.insert(extra.end(), boundaries.begin(), boundaries.end());
    std::vector<float> all = inputs;
    all.insert(all.end(), extra.begin(), extra.end());

    std::vector<float> expected(all.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        expected[i] = referenceFloat(GetParam(), all[i]);

    constexpr unsigned kFlushToZero = 0x8000;
    constexpr unsigned kDenormalsAreZero = 0x0040;
    for (const MathForm form : availableMathForms(GetParam()))
    {
        std::vector<float> got(all.size());
        const unsigned saved = _mm_getcsr();
        _mm_setcsr(saved | kFlushToZero | kDenormalsAreZero);
        evaluateForm(GetParam(), form, all.data(), got.data(), all.size());
        _mm_setcsr(saved);
        for (std::size_t i = 0; i < all.size(); ++i)
        {
            const float want = expected[i];
            const bool subnormalInput =
                all[i] != 0.0f && std::fabs(all[i]) < FLT_MIN && !std::isnan(all[i]);
            const bool subnormalResult = want != 0.0f && std::fabs(want) < FLT_MIN;
            SCOPED_TRACE(testing::Message() << mathFormName(form) << " at " << formatInput(all[i]));
            if (subnormalResult)
            {
                EXPECT_TRUE(std::isfinite(got[i]));
                EXPECT_LT(std::fabs(got[i]), FLT_MIN);
            }
            else if (subnormalInput)
            {
                // Read as zero or as itself: either function value is fine.
                const float asZero = referenceFloat(GetParam(), std::copysign(0.0f, all[i]));
                EXPECT_TRUE(sameFloat(got[i], want) || sameFloat(got[i], asZero));
            }
            else
            {
                EXPECT_TRUE(sameFloat(got[i], want));
            }
        }
    }
}
#endif

INSTANTIATE_TEST_SUITE_P(Functions, CrMathFunction, ::testing::ValuesIn(kMathFunctions),
                         [](const auto& info) { return std::string(mathFunctionName(info.param)); });

TEST(CrMathShortcuts, ProofStatementsHold)
{
    for (const std::string& statement : failedProofStatements())
        ADD_FAILURE() << statement;
}

// The tables in the source are exactly what MPFR derives today.
TEST(CrMathShortcuts, TablesAreWhatMpfrDerives)
{
    std::ifstream file(FENROW_CRMATH_TABLES);
    ASSERT_TRUE(file) << FENROW_CRMATH_TABLES;
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), crMathTablesSource())
        << "regenerate with: fenrow_mathtables > source/processor/crmathtables.h";
}

TEST(CrMathShortcuts, KernelChoiceIsAvailableAndSwitchable)
{
    const MathKernel preferred = preferredMathKernel();
    EXPECT_TRUE(mathKernelAvailable(preferred));
    EXPECT_TRUE(mathKernelAvailable(MathKernel::Scalar));
    EXPECT_EQ(setPreferredMathKernel(MathKernel::Scalar), preferred);
    EXPECT_EQ(preferredMathKernel(), MathKernel::Scalar);
    setPreferredMathKernel(preferred);
    EXPECT_EQ(preferredMathKernel(), preferred);
#if !defined(__linux__)
    EXPECT_FALSE(mathKernelAvailable(MathKernel::Avx2));
#endif
}

} // namespace
} // namespace Karsel::Test
