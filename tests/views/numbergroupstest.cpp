// The number-group reader of the mode switch's position attributes: every
// form of number and separator, and exponents far beyond any real value.
#include "numbergroups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

using Karsel::NumberGroup;
using Karsel::parseNumber;
using Karsel::parseNumberGroups;
using Groups = std::vector<NumberGroup>;

void expectGroups(const std::string& text, const Groups& expected)
{
    SCOPED_TRACE("text: \"" + text + "\"");
    const Groups groups = parseNumberGroups(text);
    ASSERT_EQ(groups.size(), expected.size());
    for (size_t g = 0; g < groups.size(); ++g)
    {
        ASSERT_EQ(groups[g].size(), expected[g].size()) << "group " << g;
        for (size_t i = 0; i < groups[g].size(); ++i)
            EXPECT_DOUBLE_EQ(groups[g][i], expected[g][i]) << "group " << g << " number " << i;
    }
}

TEST(NumberGroupsTest, TextsAsTheyStandInADescription)
{
    const struct
    {
        const char* text;
        Groups groups;
    } cases[] = {
        {"0,0,40,20;40,0,80,20;80,0,120,20", {{0, 0, 40, 20}, {40, 0, 80, 20}, {80, 0, 120, 20}}},
        {"1,2;3", {{1, 2}, {3}}},
        {"1 2 3 4 5", {{1, 2, 3, 4, 5}}},
        {";;1,2,3;;", {{1, 2, 3}}},
        {"1;;;2,3,4,5", {{1}, {2, 3, 4, 5}}},
        {"3;", {{3}}},
        {"1,5", {{1, 5}}},
        {"1-2", {{1, -2}}},
        {"1.2.3", {{1.2, 0.3}}},
        {"1..2", {{1, 0.2}}},
        {"5.", {{5}}},
        {".5", {{0.5}}},
        {"-.5", {{-0.5}}},
        {".", {}},
        {"-", {}},
        {"", {}},
        {"--5", {{-5}}},
        {"+-3", {{-3}}},
        {"2e2", {{200}}},
        {"1E2", {{100}}},
        {"25e-1", {{2.5}}},
        {"1.e2", {{100}}},
        {"2e", {{2}}},
        {"2e+", {{2}}},
        {"1.5e", {{1.5}}},
        {"2ex5", {{2, 5}}},
        {"1e-+2", {{1, 2}}},
        {"x=10 y=20 r=5", {{10, 20, 5}}},
        {"0x10", {{0, 10}}},
    };
    for (const auto& c : cases)
        expectGroups(c.text, c.groups);
}

TEST(NumberGroupsTest, TheTextEndsAtItsFirstNul)
{
    expectGroups(std::string("1,2\0;3", 6), {{1, 2}});
}

TEST(NumberGroupsTest, ANumberIsReadOnlyWhereOneStarts)
{
    const struct
    {
        const char* text;
        long consumed;
        double value;
    } cases[] = {
        {"-x", 0, 0.},   {"+", 0, 0.},   {".e1", 0, 0.},      {"e5", 0, 0.},
        {"+.5", 3, 0.5}, {"2e+", 1, 2.}, {"7e-3x", 4, 0.007}, {"12.5;", 4, 12.5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        double value = -99.;
        const char* end = parseNumber(c.text, value);
        EXPECT_EQ(end - c.text, c.consumed);
        // nothing is written when no number starts
        EXPECT_DOUBLE_EQ(value, c.consumed == 0 ? -99. : c.value);
    }
}

// The exponent's digits saturate their count, and the scaling stops once the
// value is 0 or infinite: the same results as scaling step by step, without
// billions of steps on a broken description.
TEST(NumberGroupsTest, HugeExponentsSaturateAndStopEarly)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        const char* text;
        double value;
    } cases[] = {
        {"1e400", inf},
        {"-1e400", -inf},
        {"1e-400", 0.},
        {"1e2147483647", inf},
        {"1e99999999999999999999", inf},
        {"3e-99999999999999999999", 0.},
        {"0e99999999999999999999", 0.},
        {"1e308", 1e308},
        {"1e-300", 1e-300},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        const Groups groups = parseNumberGroups(c.text);
        ASSERT_EQ(groups.size(), 1u);
        ASSERT_EQ(groups[0].size(), 1u);
        if (std::isinf(c.value) || c.value == 0.)
            EXPECT_EQ(groups[0][0], c.value);
        else
            EXPECT_NEAR(groups[0][0] / c.value, 1., 1e-12);
    }
    // many of them in one text still read at once (stepping through each
    // exponent would take hours)
    std::string many;
    for (int i = 0; i < 1000; ++i)
        many += i % 2 ? "5e-2147483647;" : "2e99999999999999 ";
    const Groups manyGroups = parseNumberGroups(many);
    ASSERT_EQ(manyGroups.size(), 500u);
    EXPECT_EQ(manyGroups[0], (NumberGroup{inf, 0.}));
    EXPECT_EQ(manyGroups[499], (NumberGroup{inf, 0.}));
    // a mantissa of very many digits overflows to infinity the same way
    const Groups longMantissa = parseNumberGroups(std::string(400, '9'));
    ASSERT_EQ(longMantissa.size(), 1u);
    EXPECT_EQ(longMantissa[0][0], inf);
}

} // namespace
