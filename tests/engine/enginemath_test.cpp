// The engine and its math: every SIMD path gives the same bits, a host's
// flush-to-zero mode keeps the output sane, and the detector's threshold
// shortcut is exact.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#endif

#include "compressorengine.h"
#include "crmath.h"
#include "enginetestsupport.h"
#include "mathreference.h"

namespace Karsel::Test
{
namespace
{

struct PathCase
{
    const char* name;
    CompSettings settings;
    SideInput side;
    std::vector<int> split;
};

const PathCase kPathCases[] = {
    {"MainNormal", {40, 30, 1, 0}, SideInput::None, {512, 3, 77}},
    {"MainFast", {48, 24, 0, 0}, SideInput::None, {1, 64, 500}},
    {"SidechainSlow", {36, 30, 2, 1}, SideInput::Stereo, {128, 9}},
};

Rendered renderWith(MathKernel kernel, const PathCase& c, const Stereo& in, const Stereo& side)
{
    const MathKernel previous = setPreferredMathKernel(kernel);
    CompressorEngine engine;
    engine.setSettings(c.settings);
    engine.prepare(48000, 512);
    Rendered r = render(engine, in, &side, c.side, c.split);
    setPreferredMathKernel(previous);
    return r;
}

// Dispatch picks the engine's scalar, SSE2 or AVX2 loop by the processor;
// none may change a bit.
TEST(EngineMathPaths, EveryAvailablePathGivesTheSameBits)
{
    const Stereo in = burstySignal(24000, 48000, 1.2f, 5);
    const Stereo side = burstySignal(24000, 48000, 0.9f, 2);
    for (const PathCase& c : kPathCases)
    {
        SCOPED_TRACE(c.name);
        const Rendered scalar = renderWith(MathKernel::Scalar, c, in, side);
        for (const MathKernel kernel : {MathKernel::Sse2, MathKernel::Avx2})
        {
            if (!mathKernelAvailable(kernel))
                continue;
            const Rendered simd = renderWith(kernel, c, in, side);
            EXPECT_EQ(firstBitDifference(simd.out.left, scalar.out.left), -1);
            EXPECT_EQ(firstBitDifference(simd.out.right, scalar.out.right), -1);
            EXPECT_EQ(firstBitDifference(simd.levels.left, scalar.levels.left), -1);
            EXPECT_EQ(simd.blockGainReduction, scalar.blockGainReduction);
        }
    }
}

#if defined(__SSE2__)
// A host may process with flush-to-zero and denormals-are-zero set. The
// output stays finite and follows the normal mode's closely, also for input
// that is subnormal itself.
TEST(EngineMathPaths, FlushToZeroModeKeepsTheOutputSane)
{
    Stereo in = burstySignal(48000, 48000, 1.5f, 4);
    for (std::size_t i = 0; i < in.left.size(); i += 7)
        in.left[i] = (i / 7) % 2 == 0 ? 1e-40f : -3e-39f; // subnormal samples
    for (const int detector : {0, 1})
    {
        SCOPED_TRACE(detector == 0 ? "Main" : "Sidechain");
        CompressorEngine normal;
        CompressorEngine flushing;
        for (CompressorEngine* engine : {&normal, &flushing})
        {
            engine->setSettings({44, 30, 1, detector});
            engine->prepare(48000, 256);
        }
        const Rendered want = render(normal, in, &in, SideInput::Stereo, {256});
        const unsigned saved = _mm_getcsr();
        _mm_setcsr(saved | 0x8040); // flush-to-zero, denormals-are-zero
        const Rendered got = render(flushing, in, &in, SideInput::Stereo, {256});
        _mm_setcsr(saved);

        float worst = 0.0f;
        for (std::size_t i = 0; i < got.out.left.size(); ++i)
        {
            ASSERT_TRUE(std::isfinite(got.out.left[i]) && std::isfinite(got.out.right[i])) << i;
            worst = std::max(worst, std::fabs(got.out.left[i] - want.out.left[i]));
            worst = std::max(worst, std::fabs(got.out.right[i] - want.out.right[i]));
        }
        EXPECT_LT(worst, 1e-6f);
        EXPECT_GT(peakOf(got.out.left), 0.05f); // it does process
        for (const float gr : got.blockGainReduction)
            EXPECT_TRUE(std::isfinite(gr));
    }
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// After a block the AVX2 loop leaves the upper halves of the vector registers
// unused (XGETBV's in-use bits): left in use, they would slow every SSE
// instruction the host runs afterwards, several times over.
TEST(EngineMathPaths, Avx2LoopLeavesTheUpperVectorHalvesUnused)
{
    if (!mathKernelAvailable(MathKernel::Avx2))
        GTEST_SKIP() << "no AVX2";
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid_count(0xD, 1, &eax, &ebx, &ecx, &edx) || (eax & 4u) == 0)
        GTEST_SKIP() << "no XGETBV with ECX = 1";
    const auto upperHalvesInUse = []
    {
        unsigned low = 0, high = 0;
        asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(1u));
        return (low & 4u) != 0;
    };

    const Stereo in = burstySignal(2048, 48000, 1.2f, 3);
    std::vector<float> outL(in.left.size()), outR(in.left.size());
    const MathKernel previous = setPreferredMathKernel(MathKernel::Avx2);
    for (const int detector : {0, 1})
    {
        CompressorEngine engine;
        engine.setSettings({40, 30, 0, detector});
        engine.prepare(48000, 512);
        for (const int n : {512, 7})
        {
            engine.processBlock(in.left.data(), in.right.data(), outL.data(), outR.data(), n,
                                in.right.data(), in.left.data());
            EXPECT_FALSE(upperHalvesInUse()) << "detector " << detector << ", n = " << n;
        }
    }
    setPreferredMathKernel(previous);
}
#endif

// The detector compares the level with 0.1f instead of log10f(level) * 20
// with -20: both are monotonic, so this pair of floats decides.
TEST(EngineMathPaths, ThresholdLevelMatchesTheLogarithmicTest)
{
    const float threshold = 0.1f;
    const float above = std::nextafter(threshold, 1.0f);
    EXPECT_FALSE((crLog10f(threshold) * 20.0f) > -20.0f);
    EXPECT_TRUE((crLog10f(above) * 20.0f) > -20.0f);
    EXPECT_FALSE((mpfrFloat(MathFunction::Log10, threshold) * 20.0f) > -20.0f);
    EXPECT_TRUE((mpfrFloat(MathFunction::Log10, above) * 20.0f) > -20.0f);
}

} // namespace
} // namespace Karsel::Test
