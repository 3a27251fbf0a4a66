// UTF-8 text type used for labels, menu titles and attribute values.
#pragma once

#include "vstguifwd.h"
#include <string>

namespace VSTGUI
{

// Wraps a std::string that holds UTF-8 bytes; a null pointer is always stored as an empty string.
class UTF8String
{
public:
    UTF8String(UTF8StringPtr str = nullptr) : string(str ? str : "") {}
    UTF8String(const std::string& str) : string(str) {}
    UTF8String(std::string&& str) noexcept : string(std::move(str)) {}
    UTF8String(const UTF8String&) = default;
    UTF8String(UTF8String&&) noexcept = default;
    UTF8String& operator=(const UTF8String&) = default;
    UTF8String& operator=(UTF8String&&) noexcept = default;
    UTF8String& operator=(UTF8StringPtr str)
    {
        assign(str);
        return *this;
    }

    // Counts bytes, not characters; length gives code points.
    size_t getByteCount() const { return string.size(); }
    /** number of code points */
    size_t length() const
    {
        // Counts bytes that are not continuation bytes (10xxxxxx), so "é" in UTF-8 has a byte
        // count of 2 and a length of 1.
        size_t count = 0;
        for (unsigned char c : string)
            count += (c & 0xC0) != 0x80 ? 1 : 0;
        return count;
    }
    bool empty() const { return string.empty(); }

    void assign(UTF8StringPtr str) { string = str ? str : ""; }
    void clear() { string.clear(); }

    UTF8StringPtr data() const { return string.data(); }
    // Like std::string::data, the pointer stays valid only until the string is next changed or
    // destroyed.
    operator UTF8StringPtr() const { return data(); }
    const std::string& getString() const { return string; }

    // A null pointer compares equal to an empty string.
    bool operator==(UTF8StringPtr str) const { return string == (str ? str : ""); }
    bool operator!=(UTF8StringPtr str) const { return !(*this == str); }
    bool operator==(const UTF8String& str) const { return string == str.string; }
    bool operator!=(const UTF8String& str) const { return string != str.string; }
    bool operator==(const std::string& str) const { return string == str; }
    bool operator!=(const std::string& str) const { return string != str; }

    UTF8String& operator+=(UTF8StringPtr str)
    {
        // Appending null changes nothing.
        if (str)
            string += str;
        return *this;
    }
    UTF8String& operator+=(const UTF8String& str)
    {
        string += str.string;
        return *this;
    }
    // Returns a new string and leaves this one unchanged.
    UTF8String operator+(UTF8StringPtr str) const
    {
        UTF8String result(*this);
        result += str;
        return result;
    }
    UTF8String operator+(const UTF8String& str) const
    {
        UTF8String result(*this);
        result += str;
        return result;
    }

private:
    std::string string;
};

} // namespace VSTGUI
