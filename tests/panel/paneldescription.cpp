/*
 * Reads a panel description XML file into a PanelDescription, and parses the number lists found in
 * its attribute text. readPanelDescription loads the whole file and hands it to expat in one call.
 * Expat's element callbacks reach a Reader through onStart and onEnd, and the Reader keeps a stack
 * of open element names so it knows each element's parent. The Reader keeps bitmaps directly under
 * a bitmaps element, every named control-tag, the attributes of the template named "view", and the
 * views directly inside a template. generatedDescription reads the generated panel file on its
 * first call and returns that same object on every later call.
 */
#include "paneldescription.h"

#include "panellayout.h"

#include <expat.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace FenrowTest
{
namespace
{

struct ParserDeleter
{
    // The parser is freed whenever its unique_ptr goes out of scope, including when an error is
    // thrown.
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

struct Reader
{
    PanelDescription description;
    // Names of the elements not yet closed, innermost last. Each element's parent is read from
    // here.
    std::vector<std::string> open;
    // Set only by the template named "view", and cleared when any template closes.
    bool inTemplate{false};

    void start(const std::string& element, const Attributes& attributes)
    {
        const std::string parent = open.empty() ? "" : open.back();
        open.push_back(element);
        const auto name = attributes.find("name");
        if (element == "bitmap" && parent == "bitmaps" && name != attributes.end())
            description.bitmaps[name->second] = attributes;
        else if (element == "control-tag" && name != attributes.end())
            description.controlTags[name->second] = std::stoi(attributes.at("tag"));
        else if (element == "template" && name != attributes.end() && name->second == "view")
        {
            description.templateView = attributes;
            inTemplate = true;
        }
        else if (element == "view" && inTemplate && parent == "template")
            description.views.push_back(attributes);
    }

    void end()
    {
        if (open.back() == "template")
            inTemplate = false;
        open.pop_back();
    }
};

void XMLCALL onStart(void* user, const XML_Char* element, const XML_Char** attributes)
{
    Attributes map;
    // Expat passes attributes as a null-terminated list of alternating names and values.
    for (int i = 0; attributes[i] && attributes[i + 1]; i += 2)
        map[attributes[i]] = attributes[i + 1];
    static_cast<Reader*>(user)->start(element, map);
}

void XMLCALL onEnd(void* user, const XML_Char*)
{
    static_cast<Reader*>(user)->end();
}

} // namespace

PanelDescription readPanelDescription(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot open " + path);
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate("UTF-8"));
    Reader reader;
    XML_SetUserData(parser.get(), &reader);
    XML_SetElementHandler(parser.get(), onStart, onEnd);
    // XML_TRUE marks this as the last piece of input, so an unclosed element is reported here as
    // an error.
    if (XML_Parse(parser.get(), text.data(), static_cast<int>(text.size()), XML_TRUE) !=
        XML_STATUS_OK)
        throw std::runtime_error(path + ": " + XML_ErrorString(XML_GetErrorCode(parser.get())));
    return reader.description;
}

std::string resourcePath(const std::string& name)
{
    return std::string(FENROW_PANEL_RESOURCES_DIR) + "/" + name;
}

const PanelDescription& generatedDescription()
{
    // A static local is read on the first call only. If that read throws, the next call tries
    // again.
    static const PanelDescription read =
        readPanelDescription(resourcePath(Karsel::PanelLayout::kUIDescriptionFile));
    return read;
}

std::vector<std::vector<double>> parseGroups(const std::string& text)
{
    std::vector<std::vector<double>> groups;
    std::istringstream in(text);
    std::string group;
    // "1, 2;3,4" gives {{1, 2}, {3, 4}}. A trailing ';' adds no empty group, but an empty item, as
    // in "1,,2", makes stod throw.
    while (std::getline(in, group, ';'))
    {
        std::vector<double> numbers;
        std::istringstream numbersIn(group);
        std::string item;
        while (std::getline(numbersIn, item, ','))
        {
            size_t used = 0;
            // stod skips leading whitespace and throws when there are no digits. The check that
            // follows rejects any trailing text other than spaces, such as "2px".
            numbers.push_back(std::stod(item, &used));
            if (item.find_first_not_of(' ', used) != std::string::npos)
                throw std::runtime_error("not a number: " + item);
        }
        groups.push_back(numbers);
    }
    return groups;
}

NumberPair parsePair(const std::string& text)
{
    const auto groups = parseGroups(text);
    // Exactly one group of exactly two numbers: "3, 4" passes, while "3,4;5,6" and "3" throw.
    if (groups.size() != 1 || groups.front().size() != 2)
        throw std::runtime_error("not a pair: " + text);
    return {groups.front()[0], groups.front()[1]};
}

} // namespace FenrowTest
