// Text conversion between the library's UTF-8 and the UTF-16 of Windows calls.
#pragma once

#include <string>

namespace VSTGUI
{

/** UTF-16 for a Windows call; invalid UTF-8 becomes U+FFFD */
std::wstring toWideString(const std::string& utf8);
/** UTF-8 of a UTF-16 text (length -1: up to its terminator) */
std::string toUTF8String(const wchar_t* text, int length = -1);

} // namespace VSTGUI
