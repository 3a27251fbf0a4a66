/*
 * Converts between UTF-8 and Windows' UTF-16 by asking the system for the output size, then
 * converting into a buffer of exactly that size; empty input or a failed size query gives an empty
 * string.
 */
#include "win32support.h"

#include <windows.h>

namespace VSTGUI
{

std::wstring toWideString(const std::string& utf8)
{
    if (utf8.empty())
        return {};
    const int length = static_cast<int>(utf8.size());
    // With an explicit length no terminator is converted, so the result holds just the input's
    // characters.
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    if (size <= 0)
        return {};
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), size);
    return wide;
}

std::string toUTF8String(const wchar_t* text, int length)
{
    if (text == nullptr || length == 0)
        return {};
    int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), size, nullptr, nullptr);
    // A length of -1 converts the terminator too.
    if (length < 0 && !utf8.empty() && utf8.back() == '\0')
        utf8.pop_back();
    return utf8;
}

} // namespace VSTGUI
