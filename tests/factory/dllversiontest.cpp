// The Windows module's version resource, read back as Windows programs read
// it: GetFileVersionInfoW and VerQueryValueW.
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fenrowcompids.h"
#include "versionstrings.h"

namespace
{

// Widens each char to one wchar_t, which gives the right UTF-16 text only for ASCII input such as
// the module path and the query paths used here.
std::wstring wide(const std::string& ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

// Maps each UTF-16 unit below 0x80 to its char and any other unit to '?', so non-ASCII text never
// equals an ASCII expectation; a null pointer yields an empty string.
std::string narrow(const wchar_t* text)
{
    std::string result;
    for (; text != nullptr && *text != 0; ++text)
        result += *text < 0x80 ? static_cast<char>(*text) : '?';
    return result;
}

// SetUp loads the module file's whole version block into info once per test, and query looks
// values up inside that buffer.
class DllVersion : public testing::Test
{
protected:
    void SetUp() override
    {
        const std::wstring module = wide(FENROW_MODULE_FILE);
        DWORD ignored = 0;
        // A size of 0 means the file has no version resource, and the assertion reports
        // GetLastError for the cause.
        const DWORD size = GetFileVersionInfoSizeW(module.c_str(), &ignored);
        ASSERT_GT(size, 0u) << "no version resource, error " << GetLastError();
        info.resize(size);
        ASSERT_TRUE(GetFileVersionInfoW(module.c_str(), 0, size, info.data()));
    }

    // A value of the version tree; null when it is missing.
    const void* query(const std::string& path, UINT& length)
    {
        // VerQueryValueW points value into info itself, so a result stays valid only while this
        // fixture and its buffer live.
        void* value = nullptr;
        length = 0;
        if (!VerQueryValueW(info.data(), wide(path).c_str(), &value, &length))
            return nullptr;
        return value;
    }

    std::vector<unsigned char> info;
};

TEST_F(DllVersion, FixedPartHoldsFileAndProductVersion)
{
    UINT length = 0;
    // The root path "\\" names the VS_FIXEDFILEINFO block.
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(query("\\", length));
    ASSERT_NE(fixed, nullptr);
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010002u);    // 1.2
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000000u);    // .0.0
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010002u); // 1.2
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000000u); // .0.0
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
}

TEST_F(DllVersion, OneStringTableInLanguage0400AndCodePage1252)
{
    UINT length = 0;
    const auto* translations = static_cast<const WORD*>(query("\\VarFileInfo\\Translation", length));
    ASSERT_NE(translations, nullptr);
    // Translation holds WORD pairs of language and code page; 4 bytes is exactly one pair, so
    // there is one string table.
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translations[0], 0x0400);
    EXPECT_EQ(translations[1], 1252);

    const auto& expected = expectedVersionStrings();
    for (const auto& [key, value] : expected)
    {
        const auto* text = static_cast<const wchar_t*>(
            query("\\StringFileInfo\\040004e4\\" + key, length));
        ASSERT_NE(text, nullptr) << key;
        EXPECT_EQ(narrow(text), value) << key;
    }
    // The same version and vendor as the factory's class records.
    EXPECT_EQ(expected.at("FileVersion"), Karsel::kVersionString);
    EXPECT_EQ(expected.at("CompanyName"), Karsel::kVendorName);
}

} // namespace
