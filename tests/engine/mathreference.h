// Correctly rounded reference values for the engine's single-precision
// functions, computed independently of the functions under test: by MPFR, or
// by the C library's double functions where their result is provably far
// enough from a rounding boundary. Also derives every table and constant of
// crmathtables.h from MPFR.
#pragma once

#include <cstdint>
#include <string>

namespace Karsel::Test
{

enum class MathFunction
{
    Tanh,
    Exp,
    Log10,
};

constexpr MathFunction kMathFunctions[] = {MathFunction::Tanh, MathFunction::Exp,
                                           MathFunction::Log10};

const char* mathFunctionName(MathFunction function);

// f(x) rounded to the nearest float (ties to even), with the float's
// subnormal range, overflow to infinity and NaN where f is undefined.
float mpfrFloat(MathFunction function, float x);

// The same value, usually without MPFR: the C library's double result lies
// within a few double ulps of f(x), so when it is more than 2^-40 (relative)
// away from every midpoint between two floats its rounding is the correct
// one. Closer results, and results in the float's subnormal range, are
// decided by MPFR; `decidedByMpfr` reports which way it went.
float referenceFloat(MathFunction function, float x, bool* decidedByMpfr = nullptr);

// How far f(x) lies from the nearest midpoint between two floats, in ulps of
// the result (0 to 0.5), from MPFR at 200 bits. The hardest inputs to round
// correctly have the smallest distances.
double midpointDistanceUlps(MathFunction function, float x);

// Correctly rounded double results.
double mpfrExp(double x);
double mpfrPow(double x, double y);

// The complete text of source/processor/crmathtables.h, derived from MPFR.
std::string crMathTablesSource();

// Equal bits, or both NaN (any NaN counts as the same result).
bool sameFloat(float a, float b);

std::uint32_t floatToBits(float x);
float bitsToFloat(std::uint32_t bits);

} // namespace Karsel::Test
