// A view's attributes as read from a UI description: name/value text pairs
// with typed getters that read numbers the way the library always has.
#pragma once

#include "../lib/cpoint.h"
#include "../lib/crect.h"
#include "../lib/vstguibase.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace VSTGUI
{

using UIAttributesMap = std::unordered_map<std::string, std::string>;

// The map is inherited privately, so only the members re-exported below reach callers. Because
// names are the map's keys, a name holds at most one value.
class UIAttributes : public CBaseObject, private UIAttributesMap
{
public:
    using StringArray = std::vector<std::string>;

    // Takes a null-terminated list of alternating names and values (as
    // expat hands them over); an unpaired trailing name is ignored.
    explicit UIAttributes(UTF8StringPtr* attributes = nullptr);
    // createViewFromNode passes the number of entries it is about to add, which is a template's
    // attribute count plus one for "class".
    explicit UIAttributes(size_t reserve);
    ~UIAttributes() noexcept override = default;

    using UIAttributesMap::begin;
    using UIAttributesMap::const_iterator;
    using UIAttributesMap::empty;
    using UIAttributesMap::end;
    using UIAttributesMap::iterator;
    using UIAttributesMap::size;

    // The description code uses this to test for the custom view name and for "class" before
    // deciding which factory builds a view.
    bool hasAttribute(const std::string& name) const;
    // Callers in the description code treat a null result as a missing attribute, for example
    // Node::hasName and the font and colour readers.
    const std::string* getAttributeValue(const std::string& name) const;
    void setAttribute(const std::string& name, const std::string& value);
    void setAttribute(const std::string& name, std::string&& value);
    void setAttribute(std::string&& name, std::string&& value);
    void removeAttribute(const std::string& name);

    void setBooleanAttribute(const std::string& name, bool value);
    // Each typed getter reports through its result whether the attribute was found and read. The
    // font code sets a style bit only when the result and the value are both true.
    bool getBooleanAttribute(const std::string& name, bool& value) const;

    void setIntegerAttribute(const std::string& name, int32_t value);
    // colorOfNode reads the red, green, blue and alpha channels through this and clamps whatever
    // it gets to 0..255.
    bool getIntegerAttribute(const std::string& name, int32_t& value) const;

    void setDoubleAttribute(const std::string& name, double value);
    bool getDoubleAttribute(const std::string& name, double& value) const;

    void setPointAttribute(const std::string& name, const CPoint& p);
    bool getPointAttribute(const std::string& name, CPoint& p) const;

    void setRectAttribute(const std::string& name, const CRect& r);
    bool getRectAttribute(const std::string& name, CRect& r) const;

    void setStringArrayAttribute(const std::string& name, const StringArray& values);
    bool getStringArrayAttribute(const std::string& name, StringArray& values) const;

    // This drops every pair, which leaves the object empty.
    void removeAll() { clear(); }

    // The static converters need no instance. The description code calls stringToInteger for tags
    // and font sizes and stringToDouble for variables directly.
    static std::string doubleToString(double value, uint32_t precision = 6);
    static bool stringToDouble(const std::string& str, double& value);
    static std::string boolToString(bool value);
    static bool stringToBool(const std::string& str, bool& value);
    static std::string integerToString(int32_t value);
    static bool stringToInteger(const std::string& str, int32_t& value);
    static std::string pointToString(CPoint p);
    static bool stringToPoint(const std::string& str, CPoint& p);
    static std::string rectToString(CRect r, uint32_t precision = 6);
    static bool stringToRect(const std::string& str, CRect& r);
    static std::string stringArrayToString(const StringArray& values);
    static bool stringToStringArray(const std::string& str, StringArray& values);
};

} // namespace VSTGUI
