// The Windows version resource, compiled with the mingw-w64 resource
// compiler and read back from the .res file it writes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fenrowcompids.h"
#include "versionstrings.h"

namespace
{

using Bytes = std::vector<unsigned char>;

std::uint32_t read16(const Bytes& b, size_t at)
{
    return b.at(at) | (b.at(at + 1) << 8);
}
std::uint32_t read32(const Bytes& b, size_t at)
{
    return read16(b, at) | (read16(b, at + 2) << 16);
}
size_t alignTo4(size_t at)
{
    return (at + 3) & ~size_t{3};
}

// Reads a zero-terminated UTF-16 text (ASCII expected) and moves past it.
std::string readText(const Bytes& b, size_t& at)
{
    std::string text;
    for (std::uint32_t c = read16(b, at); c != 0; c = read16(b, at))
    {
        text += c < 0x80 ? static_cast<char>(c) : '?';
        at += 2;
    }
    at += 2;
    return text;
}

// One node of the version tree: key, type (1 = text), value and children.
struct Node
{
    std::string key;
    std::uint32_t type = 0;
    Bytes value;
    std::vector<Node> children;
};

Node readNode(const Bytes& b, size_t start)
{
    Node node;
    const size_t length = read16(b, start);
    const size_t valueLength = read16(b, start + 2);
    node.type = read16(b, start + 4);
    size_t at = start + 6;
    node.key = readText(b, at);
    at = alignTo4(at);
    // Text values count UTF-16 units, binary values bytes.
    const size_t valueBytes = node.type == 1 ? valueLength * 2 : valueLength;
    node.value.assign(b.begin() + at, b.begin() + at + valueBytes);
    at = alignTo4(at + valueBytes);
    while (at < start + length)
    {
        node.children.push_back(readNode(b, at));
        at = alignTo4(at + read16(b, at));
    }
    return node;
}

std::string textValue(const Node& node)
{
    size_t at = 0;
    return node.value.empty() ? std::string() : readText(node.value, at);
}

// Finds the RT_VERSION (16) entry of a .res file and returns its tree.
Node versionResource(const Bytes& res)
{
    size_t at = 0;
    while (at + 8 <= res.size())
    {
        const size_t dataSize = read32(res, at);
        const size_t headerSize = read32(res, at + 4);
        const bool typeIsNumber = read16(res, at + 8) == 0xFFFF;
        if (typeIsNumber && read16(res, at + 10) == 16)
            return readNode(res, at + headerSize);
        at = alignTo4(at + headerSize + dataSize);
    }
    ADD_FAILURE() << "no version resource";
    return {};
}

Bytes compileResource()
{
    const std::string out = testing::TempDir() + "fenrowcompressor.res";
    const std::string command = std::string("'") + FENROW_WINDRES + "' --preprocessor='" +
                                FENROW_RC_PREPROCESSOR + "' --preprocessor-arg=-E" +
                                " --preprocessor-arg=-xc --preprocessor-arg=-DRC_INVOKED" +
                                " -O res -i '" + FENROW_RC_FILE + "' -o '" + out + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream file(out, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::remove(out.c_str());
    return bytes;
}

TEST(VersionResource, HoldsBothVersionsAndExactlyTheEightStrings)
{
    const Node root = versionResource(compileResource());
    ASSERT_EQ(root.key, "VS_VERSION_INFO");

    // VS_FIXEDFILEINFO: signature, structure version, file and product
    // versions as major.minor / build.revision word pairs.
    ASSERT_EQ(root.value.size(), 52u);
    EXPECT_EQ(read32(root.value, 0), 0xFEEF04BDu);
    EXPECT_EQ(read32(root.value, 8), 0x00010002u);  // file 1.2
    EXPECT_EQ(read32(root.value, 12), 0x00000000u); // file .0.0
    EXPECT_EQ(read32(root.value, 16), 0x00010002u); // product 1.2
    EXPECT_EQ(read32(root.value, 20), 0x00000000u); // product .0.0

    const Node* strings = nullptr;
    for (const Node& child : root.children)
        if (child.key == "StringFileInfo")
            strings = &child;
    ASSERT_NE(strings, nullptr);
    ASSERT_EQ(strings->children.size(), 1u);
    const Node& table = strings->children[0];
    // Language 0x0400, code page 1252.
    EXPECT_TRUE(table.key == "040004e4" || table.key == "040004E4") << table.key;

    std::map<std::string, std::string> entries;
    for (const Node& entry : table.children)
    {
        EXPECT_EQ(entry.type, 1u) << entry.key;
        EXPECT_TRUE(entries.emplace(entry.key, textValue(entry)).second) << entry.key;
    }
    const auto& expected = expectedVersionStrings();
    EXPECT_EQ(entries, expected);
    // The same version and vendor as the factory's class records.
    EXPECT_EQ(entries["FileVersion"], Karsel::kVersionString);
    EXPECT_EQ(entries["CompanyName"], Karsel::kVendorName);
}

} // namespace
