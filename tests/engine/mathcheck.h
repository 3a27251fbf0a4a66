// Checks the engine's correctly rounded functions, in every available form,
// against the reference: shared by the strided test that CI runs and by
// bench/'s exhaustive checker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mathreference.h"

namespace Karsel::Test
{

enum class MathForm
{
    Scalar,
    Sse2,
    Avx2,
    Avx2Fused, // expf and log10f of the engine's AVX2 feedback chain
};

constexpr int kMathFormCount = 4;

const char* mathFormName(MathForm form);
// The forms of a function this machine runs (the AVX2 ones only where the
// processor has AVX2; the fused one only for expf and log10f).
std::vector<MathForm> availableMathForms(MathFunction function);

// Evaluates the function under test in one form.
void evaluateForm(MathFunction function, MathForm form, const float* in, float* out,
                  std::size_t n);

// f(x) where a short proof (in mathcheck.cpp) gives it without evaluating f:
// the tiny and saturated ranges of tanh, exp's overflow, underflow and tiny
// ranges, log10 outside its domain, and NaN. False elsewhere.
bool provenResult(MathFunction function, float x, float& result);

// The boundary facts those proofs rest on, checked with MPFR; returns the
// statements that do not hold (none, unless a constant is wrong).
std::vector<std::string> failedProofStatements();

struct Mismatch
{
    MathForm form;
    float input;
    float got;
    float expected;
};

struct CheckTally
{
    std::uint64_t inputs = 0;
    std::uint64_t proven = 0;
    std::uint64_t mismatches[kMathFormCount] = {};
    std::vector<Mismatch> firstMismatches; // at most kKeptMismatches
    std::vector<float> decidedByMpfr;      // the candidates for the hardest cases
    // The largest error of the double evaluation before rounding, in units
    // of 2^-53 of the value, and where: shows the margin to the function's
    // fallback window.
    double worstApproxError = 0.0;
    float worstApproxInput = 0.0f;

    static constexpr std::size_t kKeptMismatches = 16;

    std::uint64_t totalMismatches() const;
    void merge(const CheckTally& other);
};

// Checks `function` in every available form on the inputs.
void checkInputs(MathFunction function, const float* inputs, std::size_t n, CheckTally& tally);

// The error of the double evaluation of f(x) before rounding, in units of
// 2^-53 of the value, against the C library's double result (itself within
// a unit or two); negative where x takes no double evaluation.
double approximationError(MathFunction function, float x);

// Every 4099th bit pattern, from 0 up.
std::vector<float> stridedInputs(std::uint32_t stride);

} // namespace Karsel::Test
