// setState/getState on one thread against process on another, overlapping
// thousands of times. Every state written carries one generation in all four
// fields; a torn mix of two generations is caught by the field check (the
// data race itself by ThreadSanitizer in the tsan build).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "parameterchanges.h"
#include "processdatabuilder.h"
#include "processorfixture.h"

namespace FenrowTest
{
namespace
{

using FenrowHost::ParameterChanges;
using FenrowHost::ProcessDataBuilder;
using Karsel::CompSettings;

// Generation g as settings. Neighbouring generations differ in every field,
// and any mix of fields from two generations breaks one of the relations
// checked by isWholeGeneration.
CompSettings generation(int g)
{
    const int k = g % 60;
    return {k, 60 - k, k % 3, k % 2};
}

bool isWholeGeneration(const CompSettings& s)
{
    const int k = s.inputStep;
    return k >= 0 && k < 60 && s.outputStep == 60 - k && s.mode == k % 3 && s.detector == k % 2;
}

std::vector<std::int32_t> streamFields(const CompSettings& s)
{
    return {3, 61, s.inputStep, s.outputStep, s.mode, s.detector};
}

TEST(StateHandOverThreads, NoTornSettingsOnEitherThread)
{
    ProcessorHandle p;
    p.initialize();
    p.setup(44100.0, 32);
    ASSERT_EQ(p.component->setState(streamOf(streamFields(generation(0)))), kResultOk);
    p.component->setActive(true);

    constexpr int kMinStates = 20000;
    constexpr int kMinTakenByAudio = 3000;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);

    std::atomic<bool> done{false};
    std::atomic<int> takenByAudio{0};
    std::atomic<int> tornOnAudio{0};
    std::atomic<long> blocks{0};

    std::thread audio(
        [&]
        {
            ParameterChanges in;
            ParameterChanges out;
            ProcessDataBuilder builder({2}, {2}, 32);
            builder.setOutputParameterChanges(&out);
            builder.fillInputs(32, [](int32, int32 i) { return (i % 7) * 0.1f; });
            CompSettings last = generation(0);
            long n = 0;
            while (!done.load())
            {
                out.clear();
                // With and without an input change list: both take a new state.
                builder.setInputParameterChanges((n % 2) ? &in : nullptr);
                p.processor->process(builder.build(32));
                const CompSettings seen = p.object().getEngine().settings;
                if (!isWholeGeneration(seen))
                    tornOnAudio.fetch_add(1);
                if (seen != last)
                    takenByAudio.fetch_add(1);
                last = seen;
                ++n;
            }
            blocks.store(n);
        });

    int written = 0;
    int tornOnMain = 0;
    int stale = 0;
    for (int g = 1; (written < kMinStates || takenByAudio.load() < kMinTakenByAudio) &&
                    std::chrono::steady_clock::now() < deadline;
         ++g)
    {
        const CompSettings s = generation(g);
        p.component->setState(streamOf(streamFields(s)));
        ++written;
        const std::vector<std::int32_t> state = stateOf(*p.component);
        const CompSettings read{state[2], state[3], state[4], state[5]};
        if (!isWholeGeneration(read))
            ++tornOnMain;
        if (read != s)
            ++stale;
    }
    done.store(true);
    audio.join();

    EXPECT_GE(written, kMinStates);
    EXPECT_GE(takenByAudio.load(), kMinTakenByAudio) << "blocks " << blocks.load();
    EXPECT_EQ(tornOnMain, 0);
    EXPECT_EQ(tornOnAudio.load(), 0);
    // getState right after setState always answers that state.
    EXPECT_EQ(stale, 0);

    // The last state written reaches the engine with the next block.
    const std::vector<std::int32_t> last = stateOf(*p.component);
    ProcessDataBuilder builder({2}, {2}, 32);
    p.processor->process(builder.build(32));
    EXPECT_EQ(p.object().getEngine().settings, (CompSettings{last[2], last[3], last[4], last[5]}));
}

} // namespace
} // namespace FenrowTest
