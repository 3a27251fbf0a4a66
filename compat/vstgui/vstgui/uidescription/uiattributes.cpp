/*
 * Converts attribute texts to and from booleans, integers, doubles, points, rects and string
 * lists, and uses UIAttributes itself as a map from name to text through find, emplace,
 * operator[], erase and reserve. Each typed setter formats its value with a *ToString function and
 * stores the text with setAttribute. Each typed getter finds the text and parses it with the
 * matching stringTo* function. Numbers are read in two steps: numberText filters and checks the
 * characters, then parseNumber reads the result through a classic-locale stream, so the decimal
 * point is '.' whatever the process locale. Points and rects are comma-separated lists checked by
 * readNumberList.
 */
#include "uiattributes.h"

#include <cctype>
#include <locale>
#include <optional>
#include <sstream>

namespace VSTGUI
{
namespace
{

bool isSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The library's number texts: blanks anywhere are dropped, and only digits
// and signs may remain, plus (for fractions) one point and an exponent mark
// after it. Anything else makes the text unreadable as a number.
std::optional<std::string> numberText(const std::string& str, size_t from, size_t count,
                                      bool allowFraction)
{
    std::string result;
    // With count as npos the window runs to the end of the string; otherwise it is clipped to the
    // string, e.g. str "1, 2", from 0, count 1 gives to 1.
    const size_t to = count == std::string::npos ? str.size() : std::min(str.size(), from + count);
    bool sawPoint = false;
    for (size_t i = from; i < to; ++i)
    {
        const char c = str[i];
        if (isSpace(c))
            continue;
        // 'e' is taken only after a point, so "1.5e3" passes while "1e5" and "1.5E3" are refused;
        // a second point, as in "1.2.3", is refused too.
        if (!isDigit(c) && c != '-' && c != '+')
        {
            if (allowFraction && c == '.' && !sawPoint)
                sawPoint = true;
            else if (!(sawPoint && c == 'e'))
                return std::nullopt;
        }
        result.push_back(c);
    }
    return result;
}

// Writes value only on success: an empty text, or an int32_t out of range such as "3000000000",
// sets the stream's fail bit and leaves value as it was.
template <typename T> bool parseNumber(const std::string& text, T& value)
{
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    T parsed{};
    stream >> parsed;
    if (stream.fail())
        return false;
    value = parsed;
    return true;
}

// Splits at commas; fails unless every part is a number and there are
// exactly `expected` parts.
bool readNumberList(const std::string& str, size_t expected, std::vector<double>& numbers)
{
    // For "1, 2" with 2 expected, the first part is "1" (count 1) and the rest " 2" becomes "2",
    // giving {1, 2}. An empty part, as in "1,,2", fails in parseNumber.
    numbers.clear();
    size_t start = 0;
    while (true)
    {
        const size_t comma = str.find(',', start);
        const size_t count = comma == std::string::npos ? std::string::npos : comma - start;
        // Checked before a part is parsed, so a list with one part too many, like "1,2,3" for a
        // point, stops as soon as the extra part begins.
        if (numbers.size() == expected)
            return false;
        const auto text = numberText(str, start, count, true);
        double value = 0.;
        if (!text || !parseNumber(*text, value))
            return false;
        numbers.push_back(value);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return numbers.size() == expected;
}

} // namespace

std::string UIAttributes::doubleToString(double value, uint32_t precision)
{
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    // Precision counts significant digits in the default format: 3.14159 with precision 3 gives
    // "3.14".
    stream.precision(static_cast<std::streamsize>(precision));
    stream << value;
    return stream.str();
}

bool UIAttributes::stringToDouble(const std::string& str, double& value)
{
    const auto text = numberText(str, 0, std::string::npos, true);
    return text && parseNumber(*text, value);
}

std::string UIAttributes::boolToString(bool value)
{
    return value ? "true" : "false";
}

// Only the exact lowercase words count; "True" or " true" fail and leave value untouched.
bool UIAttributes::stringToBool(const std::string& str, bool& value)
{
    if (str == "true" || str == "false")
    {
        value = str == "true";
        return true;
    }
    return false;
}

std::string UIAttributes::integerToString(int32_t value)
{
    return std::to_string(value);
}

bool UIAttributes::stringToInteger(const std::string& str, int32_t& value)
{
    // No fraction is allowed here, so "1.5" is refused instead of being cut to 1.
    const auto text = numberText(str, 0, std::string::npos, false);
    return text && parseNumber(*text, value);
}

std::string UIAttributes::pointToString(CPoint p)
{
    // The ", " separator written here is read back by readNumberList, which drops the blank.
    return doubleToString(p.x) + ", " + doubleToString(p.y);
}

bool UIAttributes::stringToPoint(const std::string& str, CPoint& p)
{
    std::vector<double> numbers;
    if (!readNumberList(str, 2, numbers))
        return false;
    p.x = numbers[0];
    p.y = numbers[1];
    return true;
}

std::string UIAttributes::rectToString(CRect r, uint32_t precision)
{
    return doubleToString(r.left, precision) + ", " + doubleToString(r.top, precision) + ", " +
           doubleToString(r.right, precision) + ", " + doubleToString(r.bottom, precision);
}

bool UIAttributes::stringToRect(const std::string& str, CRect& r)
{
    std::vector<double> numbers;
    if (!readNumberList(str, 4, numbers))
        return false;
    r.left = numbers[0];
    r.top = numbers[1];
    r.right = numbers[2];
    r.bottom = numbers[3];
    return true;
}

std::string UIAttributes::stringArrayToString(const StringArray& values)
{
    std::string result;
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (i > 0)
            result += ',';
        result += values[i];
    }
    return result;
}

// Appends to values without clearing it and never fails. Parts are not trimmed: "a,,b" gives three
// items with an empty middle one, a trailing comma adds nothing, and an empty text adds none.
bool UIAttributes::stringToStringArray(const std::string& str, StringArray& values)
{
    std::istringstream stream(str);
    std::string item;
    while (std::getline(stream, item, ','))
        values.push_back(item);
    return true;
}

UIAttributes::UIAttributes(UTF8StringPtr* attributes)
{
    if (!attributes)
        return;
    // The array alternates name and value and ends at a null; a name whose value is null also ends
    // the loop, so that name is dropped.
    for (size_t i = 0; attributes[i] != nullptr && attributes[i + 1] != nullptr; i += 2)
        emplace(attributes[i], attributes[i + 1]);
}

UIAttributes::UIAttributes(size_t reserveCount)
{
    reserve(reserveCount);
}

bool UIAttributes::hasAttribute(const std::string& name) const
{
    return find(name) != end();
}

const std::string* UIAttributes::getAttributeValue(const std::string& name) const
{
    const auto it = find(name);
    return it == end() ? nullptr : &it->second;
}

void UIAttributes::setAttribute(const std::string& name, const std::string& value)
{
    (*this)[name] = value;
}

void UIAttributes::setAttribute(const std::string& name, std::string&& value)
{
    (*this)[name] = std::move(value);
}

void UIAttributes::setAttribute(std::string&& name, std::string&& value)
{
    (*this)[std::move(name)] = std::move(value);
}

void UIAttributes::removeAttribute(const std::string& name)
{
    erase(name);
}

void UIAttributes::setBooleanAttribute(const std::string& name, bool value)
{
    setAttribute(name, boolToString(value));
}

// Each typed getter returns false when the name is missing or its text does not parse, and then
// leaves the output as it was.
bool UIAttributes::getBooleanAttribute(const std::string& name, bool& value) const
{
    const auto* text = getAttributeValue(name);
    return text && stringToBool(*text, value);
}

void UIAttributes::setIntegerAttribute(const std::string& name, int32_t value)
{
    setAttribute(name, integerToString(value));
}

bool UIAttributes::getIntegerAttribute(const std::string& name, int32_t& value) const
{
    const auto* text = getAttributeValue(name);
    return text && stringToInteger(*text, value);
}

void UIAttributes::setDoubleAttribute(const std::string& name, double value)
{
    // 40 significant digits is more than the 17 that tell any two doubles apart, so the text loses
    // nothing of the value.
    setAttribute(name, doubleToString(value, 40));
}

bool UIAttributes::getDoubleAttribute(const std::string& name, double& value) const
{
    const auto* text = getAttributeValue(name);
    return text && stringToDouble(*text, value);
}

void UIAttributes::setPointAttribute(const std::string& name, const CPoint& p)
{
    setAttribute(name, pointToString(p));
}

bool UIAttributes::getPointAttribute(const std::string& name, CPoint& p) const
{
    const auto* text = getAttributeValue(name);
    return text && stringToPoint(*text, p);
}

void UIAttributes::setRectAttribute(const std::string& name, const CRect& r)
{
    setAttribute(name, rectToString(r));
}

bool UIAttributes::getRectAttribute(const std::string& name, CRect& r) const
{
    const auto* text = getAttributeValue(name);
    return text && stringToRect(*text, r);
}

void UIAttributes::setStringArrayAttribute(const std::string& name, const StringArray& values)
{
    setAttribute(name, stringArrayToString(values));
}

bool UIAttributes::getStringArrayAttribute(const std::string& name, StringArray& values) const
{
    const auto* text = getAttributeValue(name);
    return text && stringToStringArray(*text, values);
}

} // namespace VSTGUI
