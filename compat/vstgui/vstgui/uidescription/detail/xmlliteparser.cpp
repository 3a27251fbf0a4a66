// The XML parser on Windows' own XmlLite.
#include "../xmlparser.h"

#include "../../lib/platform/win32/comptr.h"
#include "../../lib/platform/win32/win32support.h"

#include <windows.h>
#include <xmllite.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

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

using Text = std::vector<int8_t>;

// The provider's whole text; false when it cannot be read.
bool readAll(IContentProvider& provider, Text& text)
{
    provider.rewind();
    Text chunk(kChunkSize);
    while (true)
    {
        const int32_t count = provider.readRawXmlData(chunk.data(), kChunkSize);
        if (count < 0)
            return false;
        if (count == 0)
            return true;
        text.insert(text.end(), chunk.begin(), chunk.begin() + count);
    }
}

// The text in a stream XmlLite reads, which detects the encoding from it.
COM::Ptr<IStream> makeStream(const Text& text)
{
    COM::Ptr<IStream> stream;
    ULONG written = 0;
    const LARGE_INTEGER start{};
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.adoptPtr())) ||
        FAILED(stream->Write(text.data(), static_cast<ULONG>(text.size()), &written)) ||
        written != text.size() || FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr)))
        return {};
    return stream;
}

// Windows' XmlLite refuses the faults checked below; the one Wine brings
// lets them pass. Checked here, the parser refuses them on every XmlLite,
// as it does on expat.

bool startsWith(const Text& text, size_t at, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    return at + length <= text.size() && std::memcmp(text.data() + at, prefix, length) == 0;
}

// UTF-16 and UTF-32 texts (byte order mark or a zero among the first two
// bytes) are left to XmlLite alone.
bool isAsciiCompatible(const Text& text)
{
    if (text.size() < 2)
        return true;
    const auto b0 = static_cast<uint8_t>(text[0]);
    const auto b1 = static_cast<uint8_t>(text[1]);
    return !(b0 == 0 || b1 == 0 || (b0 == 0xFE && b1 == 0xFF) || (b0 == 0xFF && b1 == 0xFE));
}

// A text is UTF-8 unless its XML declaration names another encoding.
bool declaresOtherEncoding(const Text& text)
{
    if (!startsWith(text, 0, "<?xml"))
        return false;
    const std::string head(text.begin(), text.begin() + std::min<size_t>(text.size(), 200));
    const std::string declaration = head.substr(0, head.find("?>"));
    const size_t keyword = declaration.find("encoding");
    const size_t open = declaration.find_first_of("\"'", keyword);
    if (keyword == std::string::npos || open == std::string::npos)
        return false;
    const size_t close = declaration.find(declaration[open], open + 1);
    std::string name = declaration.substr(open + 1, close - open - 1);
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name != "UTF-8";
}

bool isValidUtf8(const Text& text)
{
    size_t i = 0;
    while (i < text.size())
    {
        const auto c = static_cast<uint8_t>(text[i]);
        const int extra = c < 0x80           ? 0
                          : (c >> 5) == 0x6  ? 1
                          : (c >> 4) == 0xE  ? 2
                          : (c >> 3) == 0x1E ? 3
                                             : -1;
        if (extra < 0 || text.size() - i <= static_cast<size_t>(extra))
            return false;
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k)
        {
            const auto next = static_cast<uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (next & 0x3F);
        }
        static const uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

size_t find(const Text& text, size_t from, const char* what)
{
    const auto found = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(),
                                   what, what + std::strlen(what));
    return found == text.end() ? std::string::npos : static_cast<size_t>(found - text.begin());
}

// With no document type, only the five predefined entities and character
// references exist.
bool isPredefinedReference(const std::string& name)
{
    const bool decimal = name.size() > 1 && name[0] == '#' &&
                         name.find_first_not_of("0123456789", 1) == std::string::npos;
    const bool hex = name.size() > 2 && name[0] == '#' && name[1] == 'x' &&
                     name.find_first_not_of("0123456789abcdefABCDEF", 2) == std::string::npos;
    return decimal || hex || name == "lt" || name == "gt" || name == "amp" || name == "apos" ||
           name == "quot";
}

// The text as XmlLite gets it: comments emptied (Wine's XmlLite crashes on
// long ones), their texts kept apart in document order.
struct PreparedText
{
    Text text;
    std::vector<std::string> comments;
};

// Copies the text, checking references and comments on the way; false for
// a fault. Comments, CDATA sections and processing instructions hold no
// references.
bool prepare(const Text& original, PreparedText& prepared)
{
    Text& text = prepared.text;
    text.reserve(original.size());
    size_t i = 0;
    while (i < original.size())
    {
        if (startsWith(original, i, "<!--"))
        {
            const size_t end = find(original, i + 4, "--");
            if (end == std::string::npos)
                break; // unterminated: XmlLite refuses it
            // "--" ends a comment, and only before ">".
            if (end + 2 >= original.size() || original[end + 2] != '>')
                return false;
            prepared.comments.emplace_back(original.begin() + static_cast<std::ptrdiff_t>(i + 4),
                                           original.begin() + static_cast<std::ptrdiff_t>(end));
            const char* empty = "<!---->";
            text.insert(text.end(), empty, empty + std::strlen(empty));
            i = end + 3;
            continue;
        }
        const char* closing = startsWith(original, i, "<![CDATA[") ? "]]>"
                              : startsWith(original, i, "<?")      ? "?>"
                                                                   : nullptr;
        size_t next = i + 1;
        if (closing != nullptr)
        {
            const size_t end = find(original, i + 2, closing);
            if (end == std::string::npos)
                break;
            next = end + std::strlen(closing);
        }
        else if (original[i] == '&')
        {
            const size_t end = find(original, i + 1, ";");
            if (end == std::string::npos || end - i > 16 ||
                !isPredefinedReference(std::string(original.begin() + static_cast<std::ptrdiff_t>(i + 1),
                                                   original.begin() + static_cast<std::ptrdiff_t>(end))))
                return false;
        }
        text.insert(text.end(), original.begin() + static_cast<std::ptrdiff_t>(i),
                    original.begin() + static_cast<std::ptrdiff_t>(next));
        i = next;
    }
    text.insert(text.end(), original.begin() + static_cast<std::ptrdiff_t>(std::min(i, original.size())),
                original.end());
    return true;
}

// False for a fault XmlLite as Wine has it would let pass. UTF-16 and
// UTF-32 texts go to XmlLite as they are.
bool checkAndPrepare(const Text& original, PreparedText& prepared)
{
    if (!isAsciiCompatible(original))
    {
        prepared.text = original;
        return true;
    }
    if (!declaresOtherEncoding(original) && !isValidUtf8(original))
        return false;
    return prepare(original, prepared);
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
            std::string name = currentName(reader);
            // An attribute named twice makes no well-formed element.
            for (size_t i = 0; i < texts.size(); i += 2)
                if (texts[i] == name)
                    return false;
            texts.push_back(std::move(name));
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
    Text text;
    PreparedText prepared;
    if (!readAll(*provider, text) || !checkAndPrepare(text, prepared))
        return false;
    COM::Ptr<IXmlReader> reader;
    const COM::Ptr<IStream> stream = makeStream(prepared.text);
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
    size_t nextComment = 0;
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
            // The comment's own text, taken out before XmlLite read it.
            handler->xmlComment(this, nextComment < prepared.comments.size()
                                          ? prepared.comments[nextComment++].c_str()
                                          : currentValue(*reader).c_str());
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
