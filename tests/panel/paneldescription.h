// The generated UI description as plain data, read with expat on its own
// so the checks do not depend on the GUI library's reader.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace FenrowTest
{

using Attributes = std::map<std::string, std::string>;

struct PanelDescription
{
    std::map<std::string, Attributes> bitmaps; // by name
    std::map<std::string, int> controlTags;    // name to tag
    Attributes templateView;                   // the template "view"
    std::vector<Attributes> views;             // its children, in order
};

// Reads the file; throws std::runtime_error when it is unreadable or not
// well-formed XML.
PanelDescription readPanelDescription(const std::string& path);

// A file of the bundle's Resources folder the build drew the panel into.
std::string resourcePath(const std::string& name);

// The UI description in that folder, read once.
const PanelDescription& generatedDescription();

// "a, b" as two numbers; throws std::runtime_error on anything else.
struct NumberPair
{
    double first;
    double second;
};
NumberPair parsePair(const std::string& text);

// "a, b, c, d; e, f, g, h" as groups of numbers.
std::vector<std::vector<double>> parseGroups(const std::string& text);

} // namespace FenrowTest
