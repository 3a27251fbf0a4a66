// The XML parser on expat (Linux).
#include "../xmlparser.h"

#include <expat.h>

namespace VSTGUI
{
namespace Xml
{

// expat is non-null only while parse() runs. stopped is set by stop() and reset at the start of
// each parse.
struct Parser::Impl
{
    XML_Parser expat{nullptr};
    bool stopped{false};
};

namespace
{

// 64 KiB of input is handed to expat per call.
constexpr int32_t kChunkSize = 64 * 1024;

// The user data is set to the Parser itself in parse(), so every expat callback can reach the
// handler.
Parser& parserOf(void* userData)
{
    return *static_cast<Parser*>(userData);
}

} // namespace

Parser::Parser() : pImpl(std::make_unique<Impl>()) {}

Parser::~Parser() noexcept = default;

bool Parser::parse(IContentProvider* provider, IHandler* newHandler)
{
    // Refuses a nested or concurrent parse: while one runs, expat is non-null.
    if (provider == nullptr || newHandler == nullptr || pImpl->expat != nullptr)
        return false;
    XML_Parser expat = XML_ParserCreate(nullptr);
    if (expat == nullptr)
        return false;
    handler = newHandler;
    pImpl->expat = expat;
    pImpl->stopped = false;

    XML_SetUserData(expat, this);
    XML_SetElementHandler(
        expat,
        [](void* self, const XML_Char* name, const XML_Char** attributes)
        {
            auto& parser = parserOf(self);
            // Checking stopped keeps any further callbacks from reaching the handler once stop()
            // has been called.
            if (!parser.pImpl->stopped)
                parser.handler->startXmlElement(&parser, name, attributes);
        },
        [](void* self, const XML_Char* name)
        {
            auto& parser = parserOf(self);
            if (!parser.pImpl->stopped)
                parser.handler->endXmlElement(&parser, name);
        });
    XML_SetCharacterDataHandler(expat,
                                [](void* self, const XML_Char* data, int length)
                                {
                                    auto& parser = parserOf(self);
                                    if (!parser.pImpl->stopped)
                                        parser.handler->xmlCharData(
                                            &parser, reinterpret_cast<const int8_t*>(data),
                                            length);
                                });
    XML_SetCommentHandler(expat,
                          [](void* self, const XML_Char* comment)
                          {
                              auto& parser = parserOf(self);
                              if (!parser.pImpl->stopped)
                                  parser.handler->xmlComment(&parser, comment);
                          });
    // No document types: they bring entities, and with them expansion bombs
    // and external files.
    XML_SetStartDoctypeDeclHandler(expat,
                                   [](void* self, const XML_Char*, const XML_Char*,
                                      const XML_Char*, int) { parserOf(self).stop(); });
    // Parameter entities are never parsed, whatever the document declares.
    XML_SetParamEntityParsing(expat, XML_PARAM_ENTITY_PARSING_NEVER);

    // Each parse reads the provider from its start.
    provider->rewind();
    std::vector<int8_t> chunk(kChunkSize);
    bool parsed = true;
    while (parsed)
    {
        // A negative count is a read error. Zero means end of input, and it is passed to expat as
        // the final call so that an unfinished document fails.
        const int32_t count = provider->readRawXmlData(chunk.data(), kChunkSize);
        if (count < 0)
        {
            parsed = false;
            break;
        }
        const bool last = count == 0;
        // After a non-resumable XML_StopParser, XML_Parse reports an error, which ends the loop.
        parsed = XML_Parse(expat, reinterpret_cast<const char*>(chunk.data()), count,
                           last ? XML_TRUE : XML_FALSE) == XML_STATUS_OK;
        if (last)
            break;
    }
    XML_ParserFree(expat);
    pImpl->expat = nullptr;
    handler = nullptr;
    // Succeeds only if all input parsed and neither the handler nor a doctype called stop().
    return parsed && !pImpl->stopped;
}

bool Parser::stop()
{
    // Returns false outside a parse or when parsing is already stopped.
    if (pImpl->expat == nullptr || pImpl->stopped)
        return false;
    pImpl->stopped = true;
    // XML_FALSE makes the stop final rather than a resumable suspend.
    XML_StopParser(pImpl->expat, XML_FALSE);
    return true;
}

} // namespace Xml
} // namespace VSTGUI
