// The XML parser on Windows' own XmlLite.
#include "../xmlparser.h"

#include "../../lib/platform/win32/comptr.h"
#include "../../lib/platform/win32/win32support.h"

#include <windows.h>
#include <xmllite.h>

#include <cstring>
#include <string>

namespace VSTGUI
{
namespace Xml
{

struct Parser::Impl
{
    bool parsing{false};
    bool stopped{false};
};

namespace
{

constexpr int32_t kChunkSize = 64 * 1024;

// The provider's whole text in a stream XmlLite can read, which detects
// the encoding from it.
COM::Ptr<IStream> readIntoStream(IContentProvider& provider)
{
    COM::Ptr<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.adoptPtr())))
        return {};
    provider.rewind();
    std::vector<int8_t> chunk(kChunkSize);
    while (true)
    {
        const int32_t count = provider.readRawXmlData(chunk.data(), kChunkSize);
        if (count < 0)
            return {};
        if (count == 0)
            break;
        ULONG written = 0;
        if (FAILED(stream->Write(chunk.data(), static_cast<ULONG>(count), &written)) ||
            written != static_cast<ULONG>(count))
            return {};
    }
    const LARGE_INTEGER start{};
    if (FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr)))
        return {};
    return stream;
}

std::string currentName(IXmlReader& reader)
{
    const wchar_t* name = nullptr;
    UINT length = 0;
    if (FAILED(reader.GetQualifiedName(&name, &length)))
        return {};
    return toUTF8String(name, static_cast<int>(length));
}

std::string currentValue(IXmlReader& reader)
{
    const wchar_t* value = nullptr;
    UINT length = 0;
    if (FAILED(reader.GetValue(&value, &length)))
        return {};
    return toUTF8String(value, static_cast<int>(length));
}

// The current element's attributes as UTF-8 texts, and the null-ended
// name/value array the handler gets, pointing into them.
struct Attributes
{
    std::vector<std::string> texts;
    std::vector<UTF8StringPtr> pointers;

    bool read(IXmlReader& reader)
    {
        HRESULT result = reader.MoveToFirstAttribute();
        while (result == S_OK)
        {
            texts.push_back(currentName(reader));
            texts.push_back(currentValue(reader));
            result = reader.MoveToNextAttribute();
        }
        if (FAILED(result) || FAILED(reader.MoveToElement()))
            return false;
        for (const auto& text : texts)
            pointers.push_back(text.c_str());
        pointers.push_back(nullptr);
        return true;
    }
};

} // namespace

Parser::Parser() : pImpl(std::make_unique<Impl>()) {}

Parser::~Parser() noexcept = default;

bool Parser::parse(IContentProvider* provider, IHandler* newHandler)
{
    if (provider == nullptr || newHandler == nullptr || pImpl->parsing)
        return false;
    COM::Ptr<IXmlReader> reader;
    const COM::Ptr<IStream> stream = readIntoStream(*provider);
    if (!stream ||
        FAILED(CreateXmlReader(__uuidof(IXmlReader), reinterpret_cast<void**>(reader.adoptPtr()),
                               nullptr)) ||
        // No document types: they bring entities, and with them expansion
        // bombs and external files.
        FAILED(reader->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit)) ||
        FAILED(reader->SetInput(stream.get())))
        return false;

    handler = newHandler;
    pImpl->parsing = true;
    pImpl->stopped = false;
    XmlNodeType nodeType = XmlNodeType_None;
    HRESULT result = S_OK;
    while (!pImpl->stopped && (result = reader->Read(&nodeType)) == S_OK)
    {
        switch (nodeType)
        {
        case XmlNodeType_Element:
        {
            const std::string name = currentName(*reader);
            const bool empty = reader->IsEmptyElement();
            Attributes attributes;
            if (!attributes.read(*reader))
            {
                result = E_FAIL;
                stop();
                break;
            }
            handler->startXmlElement(this, name.c_str(), attributes.pointers.data());
            // <a/> has no end tag of its own to report.
            if (empty && !pImpl->stopped)
                handler->endXmlElement(this, name.c_str());
            break;
        }
        case XmlNodeType_EndElement:
            handler->endXmlElement(this, currentName(*reader).c_str());
            break;
        case XmlNodeType_Text:
        case XmlNodeType_CDATA:
        case XmlNodeType_Whitespace:
        {
            const std::string text = currentValue(*reader);
            handler->xmlCharData(this, reinterpret_cast<const int8_t*>(text.data()),
                                 static_cast<int32_t>(text.size()));
            break;
        }
        case XmlNodeType_Comment:
            handler->xmlComment(this, currentValue(*reader).c_str());
            break;
        case XmlNodeType_DocumentType:
            stop();
            break;
        default:
            break;
        }
    }
    const bool parsed = result == S_FALSE && !pImpl->stopped;
    pImpl->parsing = false;
    handler = nullptr;
    return parsed;
}

bool Parser::stop()
{
    if (!pImpl->parsing || pImpl->stopped)
        return false;
    pImpl->stopped = true;
    return true;
}

} // namespace Xml
} // namespace VSTGUI
