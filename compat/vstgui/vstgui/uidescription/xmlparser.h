// Reading XML: sources of text and the parser that reports elements to a
// handler. The parser sits on the platform's XML reader (expat on Linux,
// XmlLite on Windows) and processes no document type declaration: a
// document with one, and so any entity declaration, fails to parse.
#pragma once

#include "../lib/vstguibase.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace VSTGUI
{
namespace Xml
{

class Parser;

class IContentProvider
{
public:
    virtual ~IContentProvider() noexcept = default;
    // Copies up to size bytes into buffer; answers the count, 0 at the end
    // and a negative number on failure.
    virtual int32_t readRawXmlData(int8_t* buffer, int32_t size) = 0;
    virtual void rewind() = 0;
};

// A copy of text held in memory.
class MemoryContentProvider : public IContentProvider
{
public:
    MemoryContentProvider(const void* data, uint32_t dataSize);
    int32_t readRawXmlData(int8_t* buffer, int32_t size) override;
    void rewind() override { position = 0; }

private:
    std::vector<int8_t> bytes;
    size_t position{0};
};

// What a parser reports, in document order; names and values in UTF-8.
class IHandler
{
public:
    virtual ~IHandler() noexcept = default;
    /** elementAttributes: name, value, name, value, ..., then null */
    virtual void startXmlElement(Parser* parser, IdStringPtr elementName,
                                 UTF8StringPtr* elementAttributes) = 0;
    virtual void endXmlElement(Parser* parser, IdStringPtr name) = 0;
    virtual void xmlCharData(Parser* parser, const int8_t* data, int32_t length) = 0;
    virtual void xmlComment(Parser* parser, IdStringPtr comment) = 0;
};

class Parser
{
public:
    Parser();
    virtual ~Parser() noexcept;

    /** reads the provider's whole text; false when it is not well-formed
     *  XML, has a document type declaration, cannot be read, or when the
     *  handler stopped the parser */
    bool parse(IContentProvider* provider, IHandler* handler);
    /** called from a handler: no further callbacks, and parse fails */
    bool stop();

    IHandler* getHandler() const { return handler; }

private:
    struct Impl;
    std::unique_ptr<Impl> pImpl;
    IHandler* handler{nullptr};
};

} // namespace Xml
} // namespace VSTGUI
