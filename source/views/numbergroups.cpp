#include "numbergroups.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace Karsel
{
namespace
{

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int digitValue(char c)
{
    return c - '0';
}

// Where an exponent's digits start after p (which holds "e" or "E"), or
// null when p does not begin an exponent.
const char* exponentDigits(const char* p, bool& negative)
{
    if (*p != 'e' && *p != 'E')
        return nullptr;
    const char* q = p + 1;
    negative = false;
    if (*q == '+' || *q == '-')
    {
        negative = *q == '-';
        ++q;
    }
    return isDigit(*q) ? q : nullptr;
}

// A broken description may carry any number of exponent digits: the count
// saturates instead of overflowing.
std::int32_t addDigit(std::int32_t count, char digit)
{
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const int d = digitValue(digit);
    if (count > (kMax - d) / 10)
        return kMax;
    return count * 10 + d;
}

// Multiplies step by step as the number is written. Once the value is 0 or
// infinite no further step can change it, so stopping there gives the same
// result as the whole loop without running it billions of times.
double scaleByExponent(double value, std::int32_t count, bool negative)
{
    const double factor = negative ? 0.1 : 10.0;
    for (std::int32_t i = 0; i < count; ++i)
    {
        if (value == 0.0 || std::isinf(value))
            break;
        value *= factor;
    }
    return value;
}

} // namespace

const char* parseNumber(const char* p, double& value)
{
    const char* q = p;
    bool negative = false;
    if (*q == '+' || *q == '-')
    {
        negative = *q == '-';
        ++q;
    }
    if (!isDigit(*q) && !(*q == '.' && isDigit(q[1])))
        return p;

    double v = 0.0;
    for (; isDigit(*q); ++q)
        v = v * 10.0 + digitValue(*q);
    if (*q == '.')
    {
        ++q;
        double f = 0.1;
        for (; isDigit(*q); ++q)
        {
            v += digitValue(*q) * f;
            f *= 0.1;
        }
    }
    bool exponentNegative = false;
    if (const char* digits = exponentDigits(q, exponentNegative))
    {
        std::int32_t count = 0;
        for (q = digits; isDigit(*q); ++q)
            count = addDigit(count, *q);
        v = scaleByExponent(v, count, exponentNegative);
    }
    value = negative ? -v : v;
    return q;
}

std::vector<NumberGroup> parseNumberGroups(const std::string& text)
{
    std::vector<NumberGroup> groups;
    NumberGroup current;
    const char* p = text.c_str();
    while (*p != '\0')
    {
        double number = 0.0;
        const char* next = parseNumber(p, number);
        if (next != p)
        {
            current.push_back(number);
            p = next;
            continue;
        }
        if (*p == ';' && !current.empty())
        {
            groups.push_back(std::move(current));
            current.clear();
        }
        ++p;
    }
    if (!current.empty())
        groups.push_back(std::move(current));
    return groups;
}

} // namespace Karsel
