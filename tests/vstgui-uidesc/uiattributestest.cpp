// UIAttributes: its getters read numbers, points, rectangles and flags the
// way the library does, and the setters write what the getters read back.
#include "vstgui/uidescription/uiattributes.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <optional>
#include <string>

using VSTGUI::CPoint;
using VSTGUI::CRect;
using VSTGUI::UIAttributes;

namespace
{

// Stores text under one key and reads it back as a 32-bit integer. The -777 sentinel catches a
// getter that writes into value before failing. std::nullopt stands for a refused text, so each
// case table compares a single optional.
std::optional<int32_t> readInteger(const std::string& text)
{
    UIAttributes attributes;
    attributes.setAttribute("n", text);
    int32_t value = -777;
    if (!attributes.getIntegerAttribute("n", value))
    {
        EXPECT_EQ(value, -777) << "a failed read must leave the value alone: " << text;
        return std::nullopt;
    }
    return value;
}

// Same pattern as readInteger, for getDoubleAttribute, with the same sentinel check when the read
// fails.
std::optional<double> readDouble(const std::string& text)
{
    UIAttributes attributes;
    attributes.setAttribute("n", text);
    double value = -777.;
    if (!attributes.getDoubleAttribute("n", value))
    {
        EXPECT_EQ(value, -777.) << "a failed read must leave the value alone: " << text;
        return std::nullopt;
    }
    return value;
}

} // namespace

// Each row pairs a text with the value the library yields; a nullopt row expects a refused read
// that leaves the sentinel. 2147483647 is the largest int32, so adding one must fail rather than
// wrap.
TEST(UIAttributes, IntegerTexts)
{
    const struct
    {
        const char* text;
        std::optional<int32_t> expected;
    } cases[] = {
        {"61", 61},
        {"-3", -3},
        {"+7", 7},
        {" 1 2 ", 12}, // blanks anywhere are dropped
        {"0", 0},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt}, // beyond 32 bits
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"12abc", std::nullopt},
        {"1.5", std::nullopt}, // no fraction in an integer
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {"-", std::nullopt},
        {"+-3", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readInteger(c.text), c.expected) << '"' << c.text << '"';
}

// Accepted forms include a leading point and blanks inside the number. A comma, a second point,
// nan, inf and a value beyond the double range are all refused.
TEST(UIAttributes, DoubleTexts)
{
    const struct
    {
        const char* text;
        std::optional<double> expected;
    } cases[] = {
        {"2", 2.},
        {"0.25", 0.25},
        {"-1.5", -1.5},
        {" 3 .5", 3.5},
        {".5", 0.5},
        {"1.5e2", 150.},       // an exponent after a point
        {"1e2", std::nullopt}, // the library takes one only after a point
        {"1.2.3", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"1,5", std::nullopt},
        {"", std::nullopt},
        {"1.0e999", std::nullopt}, // out of range
        {"1E2", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readDouble(c.text), c.expected) << '"' << c.text << '"';
}

// Querying with nullptr does not change the locale. The name is copied into saved because the next
// setlocale call may overwrite the returned buffer.
TEST(UIAttributes, NumbersIgnoreTheProcessLocale)
{
    // A host may switch to a locale with a decimal comma.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    // When the locale is missing, switched is false, yet both checks still run under the current
    // locale; restoring saved afterwards keeps later tests unaffected.
    const bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    EXPECT_EQ(readDouble("0.75"), 0.75);
    EXPECT_EQ(UIAttributes::doubleToString(0.75), "0.75");
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (!switched)
        GTEST_LOG_(INFO) << "de_DE.UTF-8 not installed; checked under the C locale only";
}

// Only the exact lowercase words count. Each refused text replaces the previous one under the same
// key, and value is not checked after a refused read.
TEST(UIAttributes, BooleanTextsAreExact)
{
    UIAttributes attributes;
    bool value = false;
    for (const char* text : {"TRUE", "1", "yes", " true", ""})
    {
        attributes.setAttribute("b", text);
        EXPECT_FALSE(attributes.getBooleanAttribute("b", value)) << text;
    }
    attributes.setAttribute("b", "true");
    ASSERT_TRUE(attributes.getBooleanAttribute("b", value));
    EXPECT_TRUE(value);
    attributes.setAttribute("b", "false");
    ASSERT_TRUE(attributes.getBooleanAttribute("b", value));
    EXPECT_FALSE(value);
    // A missing key reads as false, just like a refused text.
    EXPECT_FALSE(attributes.getBooleanAttribute("absent", value));
}

// Each row states whether a text reads as a point (exactly two numbers) and as a rectangle
// (exactly four). The key "v" is reused throughout, each setAttribute replacing the last text.
TEST(UIAttributes, PointsAndRectangles)
{
    UIAttributes attributes;
    const struct
    {
        const char* text;
        bool isPoint;
        bool isRect;
    } cases[] = {
        {"10, 20", true, false},     {"10,20", true, false},       {"1.5, -2", true, false},
        {"10", false, false},        {"10, 20, 30", false, false}, {"1, 2, 3, 4", false, true},
        {"1,2,3,4,5", false, false}, {"a, 2", false, false},       {"1, 2, x, 4", false, false},
        {",", false, false},
    };
    for (const auto& c : cases)
    {
        attributes.setAttribute("v", c.text);
        CPoint p(-1, -1);
        CRect r(-1, -1, -1, -1);
        EXPECT_EQ(attributes.getPointAttribute("v", p), c.isPoint) << c.text;
        EXPECT_EQ(attributes.getRectAttribute("v", r), c.isRect) << c.text;
    }
    // Blanks around the numbers and the comma are allowed.
    attributes.setAttribute("v", " 1.5 , -2 ");
    CPoint p;
    ASSERT_TRUE(attributes.getPointAttribute("v", p));
    EXPECT_EQ(p, CPoint(1.5, -2));
    attributes.setAttribute("v", "1, 2, 3, 4");
    CRect r;
    ASSERT_TRUE(attributes.getRectAttribute("v", r));
    // Four numbers map to left, top, right and bottom in that order.
    EXPECT_EQ(r, CRect(1, 2, 3, 4));
}

// Each setter's text is parsed by the matching getter.
TEST(UIAttributes, SettersRoundTripThroughGetters)
{
    UIAttributes attributes;
    attributes.setIntegerAttribute("i", -42);
    attributes.setDoubleAttribute("d", 0.1);
    attributes.setBooleanAttribute("b", true);
    attributes.setPointAttribute("p", CPoint(3.25, -4));
    attributes.setRectAttribute("r", CRect(1, 2, 30, 40));
    attributes.setStringArrayAttribute("s", {"a", "b c", ""});
    int32_t i = 0;
    double d = 0.;
    bool b = false;
    CPoint p;
    CRect r;
    UIAttributes::StringArray s;
    ASSERT_TRUE(attributes.getIntegerAttribute("i", i));
    ASSERT_TRUE(attributes.getDoubleAttribute("d", d));
    ASSERT_TRUE(attributes.getBooleanAttribute("b", b));
    ASSERT_TRUE(attributes.getPointAttribute("p", p));
    ASSERT_TRUE(attributes.getRectAttribute("r", r));
    ASSERT_TRUE(attributes.getStringArrayAttribute("s", s));
    EXPECT_EQ(i, -42);
    // Exact equality requires the double to be written with enough digits for 0.1 to parse back to
    // the same value.
    EXPECT_EQ(d, 0.1);
    EXPECT_TRUE(b);
    EXPECT_EQ(p, CPoint(3.25, -4));
    EXPECT_EQ(r, CRect(1, 2, 30, 40));
    // The empty third string is not read back, so empty elements are lost in the round trip.
    EXPECT_EQ(s, (UIAttributes::StringArray{"a", "b c"}));
    // Points are written as "x, y" with a blank after the comma; -4 is written without a fraction.
    EXPECT_EQ(*attributes.getAttributeValue("p"), "3.25, -4");
}

// The constructor takes alternating key and value pointers ending at nullptr. "dangling" has no
// value, so it ends the list without being stored, leaving two entries.
TEST(UIAttributes, MapOperations)
{
    const char* pairs[] = {"a", "1", "b", "2", "dangling", nullptr};
    UIAttributes attributes(pairs);
    EXPECT_EQ(attributes.size(), 2u);
    EXPECT_TRUE(attributes.hasAttribute("a"));
    EXPECT_FALSE(attributes.hasAttribute("dangling"));
    EXPECT_EQ(attributes.getAttributeValue("missing"), nullptr);
    attributes.setAttribute("a", "changed");
    EXPECT_EQ(*attributes.getAttributeValue("a"), "changed");
    attributes.removeAttribute("a");
    EXPECT_FALSE(attributes.hasAttribute("a"));
    attributes.removeAll();
    EXPECT_TRUE(attributes.empty());
}
