// Reading the number groups of the mode switch's position attributes
// ("0,0,40,20;40,0,80,20"). Internal to the views; the header exists so the
// tests and the fuzzer reach the reader directly.
#pragma once

#include <string>
#include <vector>

namespace Karsel
{

using NumberGroup = std::vector<double>;

/** Reads one number at p in a NUL-terminated text: an optional sign, digits
 *  with an optional point (".5" and "5." included) and an optional exponent.
 *  Returns the position just after it and writes value, or returns p and
 *  writes nothing when no number starts there. Locale-independent. */
const char* parseNumber(const char* p, double& value);

/** Splits a text into groups of numbers: anything that cannot continue a
 *  number separates numbers, ";" ends a group, empty groups are dropped.
 *  The text ends at its first NUL character. */
std::vector<NumberGroup> parseNumberGroups(const std::string& text);

} // namespace Karsel
