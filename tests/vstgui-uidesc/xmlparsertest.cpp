// The XML parser behind the UI description, on the platform's reader
// (expat on Linux, XmlLite on Windows): what it reports and in what order,
// stopping, and what it refuses.
#include "vstgui/uidescription/xmlparser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VSTGUI;

namespace
{

// Writes every report as one line: "<name a=1", ">name", "text", "!comment".
class Recorder : public Xml::IHandler
{
public:
    // One string per report, in the order the reports arrive.
    std::vector<std::string> events;
    std::string stopAt; // an element whose start stops the parser

    void startXmlElement(Xml::Parser* parser, IdStringPtr name, UTF8StringPtr* attributes) override
    {
        flushText();
        std::string event = std::string("<") + name;
        // attributes alternates names and values and ends with a null entry, so i steps by two.
        for (size_t i = 0; attributes[i] != nullptr; i += 2)
            event += std::string(" ") + attributes[i] + "=" + attributes[i + 1];
        events.push_back(event);
        if (stopAt == name)
        {
            // Calling stop from inside a callback must succeed while parsing is running.
            EXPECT_TRUE(parser->stop());
        }
    }
    void endXmlElement(Xml::Parser*, IdStringPtr name) override
    {
        flushText();
        events.push_back(std::string(">") + name);
    }
    void xmlCharData(Xml::Parser*, const int8_t* data, int32_t length) override
    {
        // Character data may arrive in several pieces; it is gathered here and recorded as one
        // event by the next flushText.
        text.append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
    }
    void xmlComment(Xml::Parser*, IdStringPtr comment) override
    {
        flushText();
        events.push_back(std::string("!") + comment);
    }

private:
    // Runs before every other event, so adjacent text pieces form one entry and empty text adds
    // none.
    void flushText()
    {
        if (!text.empty())
            events.push_back(text);
        text.clear();
    }
    std::string text;
};

bool parse(const std::string& text, Recorder& recorder)
{
    // The provider reads from the string's buffer, which must outlive the parse.
    Xml::MemoryContentProvider provider(text.data(), static_cast<uint32_t>(text.size()));
    Xml::Parser parser;
    return parser.parse(&provider, &recorder);
}

TEST(XmlParser, ReportsElementsAttributesTextAndCommentsInOrder)
{
    Recorder recorder;
    ASSERT_TRUE(parse("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                      "<root a=\"1\" b='&lt;&#65;&#x42;'><!-- first -->x &amp; y<empty/>"
                      "<![CDATA[<raw>]]><?pi data?></root>",
                      recorder));
    const std::vector<std::string> expected = {
        "<root a=1 b=<AB", "! first ", "x & y", "<empty", ">empty", "<raw>", ">root"};
    EXPECT_EQ(recorder.events, expected);
}

TEST(XmlParser, ReportsALongCommentWhole)
{
    // A 2 MiB comment must arrive in one callback, followed by an empty comment.
    const std::string body(2 * 1024 * 1024, 'c');
    Recorder recorder;
    ASSERT_TRUE(parse("<a><!--" + body + "--><!----><b/></a>", recorder));
    ASSERT_EQ(recorder.events.size(), 6u);
    EXPECT_EQ(recorder.events[1], "!" + body);
    EXPECT_EQ(recorder.events[2], "!");
    EXPECT_EQ(recorder.events[3], "<b");
    EXPECT_EQ(recorder.events[5], ">a");
}

TEST(XmlParser, ReadsUtf16WithByteOrderMark)
{
    const std::string ascii = "<a b=\"c\"/>";
    // FF FE is the little-endian UTF-16 byte order mark; each ASCII character is followed by a
    // zero byte.
    std::string utf16 = "\xff\xfe";
    for (const char c : ascii)
        utf16 += std::string(1, c) + '\0';
    Recorder recorder;
    ASSERT_TRUE(parse(utf16, recorder));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"<a b=c", ">a"}));
}

TEST(XmlParser, AHandlerStopsTheParserAndParsingFails)
{
    Recorder recorder;
    recorder.stopAt = "b";
    EXPECT_FALSE(parse("<a><b/><c/></a>", recorder));
    // Events end at b's start, with no end for b or a and nothing for c.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"<a", "<b"}));
    // Not parsing: nothing to stop.
    Xml::Parser idle;
    // A parser that is not running returns false from stop.
    EXPECT_FALSE(idle.stop());
}

TEST(XmlParser, RefusesWhatIsNotWellFormedAndDocumentTypes)
{
    const char* refused[] = {
        "",
        "<a>",
        "<a></b>",
        "<a b=\"1\" b=\"2\"/>",
        "<a>&undefined;</a>",
        "<a>&amp</a>",
        "<a>\xc3</a>",
        "<a>\xff\xfe</a>",
        "<a>\xed\xa0\x80</a>", // a surrogate in UTF-8
        "<a>\xc0\xaf</a>",     // overlong
        "<a><!-- a -- b --></a>",
        "<a><!-- a ---></a>",
        "<!DOCTYPE a><a/>",
        "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>",
    };
    for (const char* text : refused)
    {
        Recorder recorder;
        EXPECT_FALSE(parse(text, recorder)) << text;
    }
}

TEST(XmlParser, RefusesNullArguments)
{
    Recorder recorder;
    Xml::MemoryContentProvider provider("<a/>", 4);
    Xml::Parser parser;
    // A null provider or handler fails, and the same objects then parse normally afterwards.
    EXPECT_FALSE(parser.parse(nullptr, &recorder));
    EXPECT_FALSE(parser.parse(&provider, nullptr));
    EXPECT_TRUE(parser.parse(&provider, &recorder));
}

} // namespace
