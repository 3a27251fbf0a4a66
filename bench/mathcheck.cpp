// The exhaustive checker of the engine's correctly rounded tanhf, expf and
// log10f: every one of the 2^32 inputs, in every form this machine runs
// (scalar, SSE2, AVX2), against the reference (the C library's double result
// where it decides the rounding, MPFR where it does not; ranges whose result
// a short proof gives are compared with that result). Prints the mismatches
// per form, the run time and the hardest inputs to round, for the strided
// test's list.
//
//   fenrow_mathcheck [--stride N] [--threads N] [--hardest N] [tanh|exp|log10 ...]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mathcheck.h"

namespace
{

using namespace Karsel::Test;

// Command-line settings. The defaults are: stride 1, which checks every bit pattern; one thread
// per hardware thread; and eight hard inputs listed.
struct Options
{
    std::uint32_t stride = 1;
    // hardware_concurrency may answer 0 when it cannot tell, so max keeps at least one worker.
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::size_t hardest = 8;
    std::vector<MathFunction> functions;
};

// An option name takes the next word as its value only when one follows, so a trailing "--stride"
// fails like any unknown word, and main then prints the usage and exits with 2. atol gives 0 for a
// non-number, which the max calls lift to 1 for stride and threads. A function named twice is
// pushed and checked twice.
bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--stride" && hasValue)
            options.stride = static_cast<std::uint32_t>(std::max(1L, std::atol(argv[++i])));
        else if (arg == "--threads" && hasValue)
            options.threads = static_cast<unsigned>(std::max(1L, std::atol(argv[++i])));
        else if (arg == "--hardest" && hasValue)
            options.hardest = static_cast<std::size_t>(std::max(0L, std::atol(argv[++i])));
        else if (arg == "tanh")
            options.functions.push_back(MathFunction::Tanh);
        else if (arg == "exp")
            options.functions.push_back(MathFunction::Exp);
        else if (arg == "log10")
            options.functions.push_back(MathFunction::Log10);
        else
            return false;
    }
    // When no function is named, all of kMathFunctions are checked.
    if (options.functions.empty())
        options.functions.assign(std::begin(kMathFunctions), std::end(kMathFunctions));
    return true;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs body(index) for index 0..count-1 on the given number of threads.
template <typename Body> void parallelFor(std::size_t count, unsigned threads, Body body)
{
    // Each worker takes indices by atomic post-increment, so every index runs exactly once, in no
    // fixed order across threads. The lambda captures by reference, which stays valid because
    // every worker is joined before return.
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back(
            [&]
            {
                for (std::size_t i = next++; i < count; i = next++)
                    body(i);
            });
    for (std::thread& worker : workers)
        worker.join();
}

// Splits the 2^32 bit patterns into 65536 blocks of 65536. Each block gathers the multiples of
// stride that fall inside it, so every pattern k*stride below 2^32 is checked exactly once.
// Example: with stride 3, block 1 has first=65536, start=ceil(65536/3)=21846, and its first input
// is 21846*3=65538.
CheckTally checkAll(MathFunction function, const Options& options)
{
    // Blocks of 2^16 consecutive bit patterns (before striding).
    constexpr std::uint64_t kBlock = 1u << 16;
    constexpr std::size_t kBlocks = static_cast<std::size_t>((1ull << 32) / kBlock);
    std::mutex mutex;
    CheckTally total;
    parallelFor(kBlocks, options.threads,
                [&](std::size_t block)
                {
                    // Each worker keeps its own buffer across blocks, cleared per block, so no
                    // allocation is shared or repeated.
                    thread_local std::vector<float> inputs;
                    inputs.clear();
                    const std::uint64_t first = block * kBlock;
                    // This is the index of the first multiple of stride at or after first. The
                    // 64-bit arithmetic keeps k*stride from wrapping before it is compared with
                    // first+kBlock, which reaches 2^32 in the last block.
                    const std::uint64_t start = (first + options.stride - 1) / options.stride;
                    for (std::uint64_t k = start; k * options.stride < first + kBlock; ++k)
                        inputs.push_back(
                            bitsToFloat(static_cast<std::uint32_t>(k * options.stride)));
                    // The block's tally is built without a lock; only the merge into total is
                    // serialised by the mutex.
                    CheckTally tally;
                    checkInputs(function, inputs.data(), inputs.size(), tally);
                    const std::lock_guard<std::mutex> lock(mutex);
                    total.merge(tally);
                });
    return total;
}

struct HardCase
{
    float input;
    double distance;
};

// Only inputs whose rounding MPFR had to decide are candidates. Each distance is computed in
// parallel into its own slot, so no lock is needed. The sort is ascending, putting the input
// nearest a midpoint first, and the list is cut to options.hardest; with hardest 0 it is empty.
std::vector<HardCase> hardestCases(MathFunction function, const std::vector<float>& candidates,
                                   const Options& options)
{
    std::vector<HardCase> cases(candidates.size());
    parallelFor(candidates.size(), options.threads,
                [&](std::size_t i) {
                    cases[i] = {candidates[i], midpointDistanceUlps(function, candidates[i])};
                });
    std::sort(cases.begin(), cases.end(),
              [](const HardCase& a, const HardCase& b) { return a.distance < b.distance; });
    // min keeps resize from adding zeroed cases when there are fewer candidates than asked for.
    cases.resize(std::min(cases.size(), options.hardest));
    return cases;
}

// std::clock sums the CPU time of all threads of the process, so with several threads it usually
// exceeds the wall time.
double cpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

void report(MathFunction function, const CheckTally& tally, double seconds, double cpu,
            const std::vector<HardCase>& hardest)
{
    std::printf("%s: %" PRIu64 " inputs (%" PRIu64 " by proof, %zu decided by MPFR)\n",
                mathFunctionName(function), tally.inputs, tally.proven,
                tally.decidedByMpfr.size());
    for (const MathForm form : availableMathForms(function))
        std::printf("  %-10s mismatches: %" PRIu64 "\n", mathFormName(form),
                    tally.mismatches[static_cast<int>(form)]);
    for (const Mismatch& m : tally.firstMismatches)
        std::printf("  MISMATCH %s x=%a (0x%08x): got %a, expected %a\n", mathFormName(m.form),
                    static_cast<double>(m.input), floatToBits(m.input),
                    static_cast<double>(m.got), static_cast<double>(m.expected));
    std::printf("  largest error before rounding: %.0f units of 2^-53 (at %a)\n",
                tally.worstApproxError, static_cast<double>(tally.worstApproxInput));
    for (const HardCase& c : hardest)
        std::printf("  hard: 0x%08x (%a) lies %.3g ulp from a midpoint\n", floatToBits(c.input),
                    static_cast<double>(c.input), c.distance);
    // fflush makes each function's report appear before the next long check starts.
    std::printf("  time: %.1f s (%.1f s of CPU time)\n", seconds, cpu);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options))
    {
        std::fprintf(stderr,
                     "usage: %s [--stride N] [--threads N] [--hardest N] [tanh|exp|log10 ...]\n",
                     argv[0]);
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    // The proof statements are checked first. Any that fails is printed and makes the exit status
    // 1, even when no input mismatches.
    const std::vector<std::string> failedProofs = failedProofStatements();
    for (const std::string& statement : failedProofs)
        std::printf("PROOF FAILS: %s\n", statement.c_str());

    std::printf("stride %u, %u threads, forms:", options.stride, options.threads);
    for (const MathForm form : availableMathForms(MathFunction::Exp))
        std::printf(" %s", mathFormName(form));
    std::printf("\n");

    std::uint64_t mismatches = 0;
    for (const MathFunction function : options.functions)
    {
        const auto functionStart = std::chrono::steady_clock::now();
        // CPU time is measured per function here; the total line uses cpuSeconds() counted from
        // process start.
        const double cpuStart = cpuSeconds();
        const CheckTally tally = checkAll(function, options);
        const std::vector<HardCase> hardest =
            hardestCases(function, tally.decidedByMpfr, options);
        report(function, tally, secondsSince(functionStart), cpuSeconds() - cpuStart, hardest);
        mismatches += tally.totalMismatches();
    }
    std::printf("total: %" PRIu64 " mismatches, %.1f s (%.1f s of CPU time)\n", mismatches,
                secondsSince(start), cpuSeconds());
    // The exit status is 0 only with no mismatch and no failed proof, else 1; bad arguments gave 2
    // earlier.
    return mismatches == 0 && failedProofs.empty() ? 0 : 1;
}
