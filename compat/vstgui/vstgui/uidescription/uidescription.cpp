/*
 * Loads a UI description document into a tree of nodes and answers lookups against it: templates,
 * colours, fonts, bitmaps, control tags, variables and custom attribute sets. parse() reads the
 * whole text, from a content provider or a resource file and within a size limit, and TreeBuilder
 * turns the parser's element reports into Node objects, refusing anything past the depth, count
 * and attribute limits. Lookups scan the direct children of one of the root's sections and take
 * the first entry with a matching name; colours and fonts then fall back to built-in tables.
 * Bitmaps and fonts are made on first request and cached on their nodes. createView installs the
 * given controller while createViewFromNode builds a template's view tree recursively.
 */
#include "uidescription.h"

#include "../lib/cbitmap.h"
#include "../lib/ccolor.h"
#include "../lib/cfont.h"
#include "../lib/cview.h"
#include "../lib/cviewcontainer.h"
#include "detail/resourcefile.h"
#include "detail/scalefactorutils.h"
#include "icontroller.h"
#include "uiattributes.h"
#include "uiviewfactory.h"
#include "xmlparser.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace VSTGUI
{

// When a view's attributes hold this name, createViewFromNode asks the controller for the view
// before it asks the factory.
IdStringPtr IUIDescription::kCustomViewName = "custom-view-name";

namespace
{

// The first element reported must carry this name, or TreeBuilder fails the whole parse.
constexpr const char* kRootElement = "vstgui-ui-description";

// One element of the document. Each node owns its children, and a fresh node starts with an empty
// attribute set of its own.
struct Node
{
    std::string element;
    SharedPointer<UIAttributes> attributes{makeOwned<UIAttributes>()};
    std::vector<std::unique_ptr<Node>> children;
    // What a bitmap or font entry made, kept while the description lives.
    SharedPointer<CBitmap> bitmap;
    // This separates "not loaded yet" from "load failed", so a file that fails to load is not read
    // again on later requests.
    bool bitmapTried{false};
    // Set once the scaled representations have been attached, or once this entry has been used as
    // a representation itself, so the scale index is not searched again for it.
    bool scaledBitmapsAdded{false};
    SharedPointer<CFontDesc> font;

    const std::string* attribute(const char* name) const
    {
        return attributes->getAttributeValue(name);
    }
    // An exact, case-sensitive comparison with the "name" attribute; a node without one never
    // matches.
    bool hasName(const char* name) const
    {
        const std::string* value = attribute("name");
        return value && *value == name;
    }
};

// The colours every description knows without declaring them.
struct DefaultColor
{
    const char* name;
    CColor color;
};
// Looked up only after the declared "colors" entries, so a declared colour with the same name
// shadows its built-in value.
constexpr DefaultColor kDefaultColors[] = {
    {"~ BlackCColor", kBlackCColor},     {"~ WhiteCColor", kWhiteCColor},
    {"~ GreyCColor", kGreyCColor},       {"~ RedCColor", kRedCColor},
    {"~ GreenCColor", kGreenCColor},     {"~ BlueCColor", kBlueCColor},
    {"~ YellowCColor", kYellowCColor},   {"~ CyanCColor", kCyanCColor},
    {"~ MagentaCColor", kMagentaCColor}, {"~ TransparentCColor", kTransparentCColor},
};

// The fonts every description knows without declaring them.
struct DefaultFont
{
    const char* name;
    const CFontRef* font;
};
// Holds pointers to the font references, and lookupFontName compares them by identity with the
// font it is given.
const DefaultFont kDefaultFonts[] = {
    {"~ SystemFont", &kSystemFont},
    {"~ NormalFontVeryBig", &kNormalFontVeryBig},
    {"~ NormalFontBig", &kNormalFontBig},
    {"~ NormalFont", &kNormalFont},
    {"~ NormalFontSmall", &kNormalFontSmall},
    {"~ NormalFontSmaller", &kNormalFontSmaller},
    {"~ NormalFontVerySmall", &kNormalFontVerySmall},
    {"~ SymbolFont", &kSymbolFont},
};

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads text[at] and text[at + 1] without a bounds check. parseColor checks the length before
// calling this. For example "F0" gives 15 * 16 + 0 = 240.
bool hexByte(const std::string& text, size_t at, uint8_t& value)
{
    const int high = hexDigit(text[at]);
    const int low = hexDigit(text[at + 1]);
    if (high < 0 || low < 0)
        return false;
    value = static_cast<uint8_t>(high * 16 + low);
    return true;
}

// Decimal or a four-character code in single quotes ('abcd'); -1 otherwise.
int32_t parseTag(const std::string& text)
{
    // The four bytes inside the quotes are packed high byte first, so 'abcd' becomes 0x61626364. A
    // text that does not parse as a number gives -1, the same value as a tag written as -1.
    if (text.size() == 6 && text.front() == '\'' && text.back() == '\'')
    {
        uint32_t code = 0;
        for (size_t i = 1; i < 5; ++i)
            code = (code << 8) | static_cast<uint8_t>(text[i]);
        return static_cast<int32_t>(code);
    }
    int32_t tag = -1;
    if (!UIAttributes::stringToInteger(text, tag))
        return -1;
    return tag;
}

// Bitmaps stay inside the resource folder: no absolute paths, no way up.
bool isSafeResourceName(const std::string& path)
{
    // Rejects an empty path, a leading slash and any embedded NUL byte before it looks at the
    // path's components.
    if (path.empty() || path.front() == '/' || path.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    // The loop splits the path on '/' and rejects any component that is exactly "..". For example
    // "a/../b" fails, while "a..b" and "a/./b" pass. With a trailing slash, as in "a/", the last
    // component is empty and the loop ends at the npos break.
    while (start <= path.size())
    {
        const size_t slash = path.find('/', start);
        const std::string part =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == "..")
            return false;
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return true;
}

// Builds the node tree from the parser's reports, stopping it at anything
// past the limits. The parser itself refuses document types and entities.
class TreeBuilder : public Xml::IHandler
{
public:
    std::unique_ptr<Node> root;

    bool build(const std::vector<char>& text)
    {
        Xml::MemoryContentProvider provider(text.data(), static_cast<uint32_t>(text.size()));
        Xml::Parser parser;
        const bool parsed = parser.parse(&provider, this);
        // A successful parse is not enough: it also needs no limit to have been hit, a root
        // element to exist, and every started element to have been closed.
        return parsed && !failed && root != nullptr && stack.empty();
    }

private:
    std::vector<Node*> stack;
    size_t elementCount{0};
    bool failed{false};

    void startXmlElement(Xml::Parser* parser, IdStringPtr name, UTF8StringPtr* attrs) override
    {
        start(name, attrs);
        // Stopping the parser ends the work at the first breach, rather than letting the rest of a
        // large document be read.
        if (failed)
            parser->stop();
    }
    void endXmlElement(Xml::Parser*, IdStringPtr) override { end(); }
    void xmlCharData(Xml::Parser*, const int8_t*, int32_t) override {}
    void xmlComment(Xml::Parser*, IdStringPtr) override {}

    void fail() { failed = true; }

    void start(IdStringPtr name, UTF8StringPtr* attrs)
    {
        if (failed)
            return;
        // The element count covers every start tag in the document, and the depth is checked
        // before the push. A document whose first element has another name fails at once.
        if (++elementCount > UIDescription::kMaxElements ||
            stack.size() >= UIDescription::kMaxDepth ||
            (stack.empty() && std::strcmp(name, kRootElement) != 0))
            return fail();
        auto node = std::make_unique<Node>();
        node->element = name;
        size_t count = 0;
        // Attributes arrive as alternating name and value pointers ended by a null. The loop stops
        // at a name that has no value, so a trailing unpaired name is dropped.
        for (size_t i = 0; attrs[i] != nullptr && attrs[i + 1] != nullptr; i += 2)
        {
            if (++count > UIDescription::kMaxAttributesPerElement ||
                std::strlen(attrs[i + 1]) > UIDescription::kMaxAttributeValueLength)
                return fail();
            node->attributes->setAttribute(attrs[i], attrs[i + 1]);
        }
        Node* raw = node.get();
        // The first element becomes the root; every later one is appended to the node currently
        // open.
        if (stack.empty())
            root = std::move(node);
        else
            stack.back()->children.push_back(std::move(node));
        stack.push_back(raw);
    }

    void end()
    {
        // After a failure the stack is left as it is. build() reports failure through the flag
        // either way.
        if (!failed && !stack.empty())
            stack.pop_back();
    }
};

// Rewinds the provider, then reads it in 64 KiB chunks until a read returns 0. A negative count,
// or text that would grow past kMaxFileSize, aborts the read with false. The size is checked
// before the chunk is appended.
bool readAll(Xml::IContentProvider& provider, std::vector<char>& text)
{
    provider.rewind();
    text.clear();
    std::vector<int8_t> chunk(64 * 1024);
    while (true)
    {
        const int32_t count =
            provider.readRawXmlData(chunk.data(), static_cast<int32_t>(chunk.size()));
        if (count < 0)
            return false;
        if (count == 0)
            return true;
        if (text.size() + static_cast<size_t>(count) > UIDescription::kMaxFileSize)
            return false;
        text.insert(text.end(), chunk.begin(), chunk.begin() + count);
    }
}

} // namespace

struct UIDescription::Impl
{
    std::string fileName;
    // Neither the provider nor the view factory is deleted here; Impl only keeps the pointers.
    Xml::IContentProvider* contentProvider{nullptr};
    IViewFactory* viewFactory{nullptr};
    SharedPointer<UIViewFactory> ownFactory;
    // mutable because setController and createView change it through const methods.
    mutable IController* controller{nullptr};
    std::unique_ptr<Node> root;
    // Holds raw pointers to nodes in the tree that root owns. It must be cleared before that tree
    // is dropped, which is why parse() forgets it first.
    mutable std::multimap<std::string, Node*> scaledEntriesByBase;
    mutable bool scaledEntriesIndexed{false};

    // Returns the first direct child of the root with this element name, or nullptr when nothing
    // has been parsed.
    const Node* section(const char* element) const
    {
        if (!root)
            return nullptr;
        for (const auto& child : root->children)
        {
            if (child->element == element)
                return child.get();
        }
        return nullptr;
    }

    Node* section(const char* element, bool create)
    {
        if (auto* found = const_cast<Node*>(static_cast<const Impl*>(this)->section(element)))
            return found;
        // Creation needs a parsed root; the new section is appended after the existing ones.
        if (!create || !root)
            return nullptr;
        auto node = std::make_unique<Node>();
        node->element = element;
        root->children.push_back(std::move(node));
        return root->children.back().get();
    }

    // The entry called `name` among the `element` children of a section.
    Node* entry(const char* sectionName, const char* element, UTF8StringPtr name) const
    {
        const Node* list = section(sectionName);
        if (list == nullptr || name == nullptr)
            return nullptr;
        for (const auto& child : list->children)
        {
            if (child->element == element && child->hasName(name))
                return child.get();
        }
        return nullptr;
    }

    // The entry's bitmap, read on first use.
    CBitmap* bitmapOf(Node& node) const
    {
        // The flag is set before loading, so a failed load leaves a null bitmap that is returned
        // on every later request. The name check is handed to the loader as its predicate.
        if (!node.bitmapTried)
        {
            node.bitmapTried = true;
            node.bitmap = Detail::loadResourceBitmap(*node.attributes, isSafeResourceName);
        }
        return node.bitmap.get();
    }

    // Entries named "<name>#<N>x" (or "_<N>x") lend their pixels to the entry
    // <name> as its representations, each at the scale its file name gives.
    void addScaledBitmaps(Node& node, const std::string& name) const
    {
        // The flag is set first, so each early return below also marks this entry as done.
        node.scaledBitmapsAdded = true;
        CBitmap* bitmap = node.bitmap.get();
        const std::string* path = node.attribute("path");
        double scale = 1.;
        const bool decoded = path && Detail::decodeScaleFactorFromName(*path, scale);
        // an entry whose file is of another scale is a representation itself
        if (!bitmap || (decoded && scale != 1.))
            return;
        // An entry whose own path decodes to scale 1 is looked up under its name with the suffix
        // removed; otherwise the full name is the key.
        const std::string baseName = decoded ? Detail::removeScaleFactorFromName(name) : name;
        const auto range = scaledEntries().equal_range(baseName);
        for (auto it = range.first; it != range.second; ++it)
        {
            Node& scaled = *it->second;
            // When this entry's own name maps to the same base, it appears in its own range and is
            // skipped so that it is not added to itself.
            if (&scaled == &node)
                continue;
            // A representation is marked done, so a later getBitmap on its own name does not try
            // to gather representations for it.
            scaled.scaledBitmapsAdded = true;
            if (CBitmap* scaledBitmap = bitmapOf(scaled))
            {
                if (auto platformBitmap = scaledBitmap->getPlatformBitmap())
                    bitmap->addBitmap(platformBitmap);
            }
        }
    }

    // The bitmap entries with a scale suffix by the name without it, made
    // once, so a description of many bitmaps is not searched for each.
    const std::multimap<std::string, Node*>& scaledEntries() const
    {
        if (!scaledEntriesIndexed)
        {
            scaledEntriesIndexed = true;
            if (const Node* list = section("bitmaps"))
            {
                for (const auto& child : list->children)
                {
                    const std::string* name = child->attribute("name");
                    if (child->element != "bitmap" || name == nullptr)
                        continue;
                    auto baseName = Detail::removeScaleFactorFromName(*name);
                    // Names that reduce to an empty base are not indexed.
                    if (!baseName.empty())
                        scaledEntriesByBase.emplace(std::move(baseName), child.get());
                }
            }
        }
        return scaledEntriesByBase;
    }

    void forgetScaledEntries()
    {
        scaledEntriesByBase.clear();
        scaledEntriesIndexed = false;
    }

    void collectNames(const char* sectionName, const char* element,
                      std::list<const std::string*>& names) const
    {
        // A null section name means the root's direct children, which is how templates are
        // collected. The pointers refer to strings inside the tree and last only until the next
        // parse().
        const Node* list = sectionName ? section(sectionName) : root.get();
        if (list == nullptr)
            return;
        for (const auto& child : list->children)
        {
            const std::string* name = child->attribute("name");
            if (child->element == element && name)
                names.push_back(name);
        }
    }

    const Node* findTemplate(UTF8StringPtr name) const
    {
        if (!root || name == nullptr)
            return nullptr;
        for (const auto& child : root->children)
        {
            if (child->element == "template" && child->hasName(name))
                return child.get();
        }
        return nullptr;
    }
};

UIDescription::UIDescription(const CResourceDescription& uidescFile, IViewFactory* viewFactory)
    : impl(std::make_unique<Impl>())
{
    // Only a string-type resource gives a file name. Any other type leaves it empty, and parse()
    // then returns false unless a provider was set.
    if (uidescFile.type == CResourceDescription::kStringType && uidescFile.u.name != nullptr)
        impl->fileName = uidescFile.u.name;
    impl->viewFactory = viewFactory;
}

UIDescription::UIDescription(Xml::IContentProvider* xmlContentProvider, IViewFactory* viewFactory)
    : impl(std::make_unique<Impl>())
{
    impl->contentProvider = xmlContentProvider;
    impl->viewFactory = viewFactory;
}

UIDescription::~UIDescription() noexcept = default;

bool UIDescription::parse()
{
    // Both steps happen before reading, so a failed parse leaves no tree and no stale index. The
    // index must go first because it points into the old tree.
    impl->forgetScaledEntries();
    impl->root.reset();
    std::vector<char> text;
    bool read = false;
    // A content provider takes precedence over the file name when both are available.
    if (impl->contentProvider != nullptr)
        read = readAll(*impl->contentProvider, text);
    else if (!impl->fileName.empty())
        read = Detail::readResourceFile(impl->fileName, kMaxFileSize, text);
    if (!read || text.empty())
        return false;
    TreeBuilder builder;
    if (!builder.build(text))
        return false;
    impl->root = std::move(builder.root);
    return true;
}

UTF8StringPtr UIDescription::getFilePath() const
{
    // The path is empty for a description built from a content provider.
    return impl->fileName.c_str();
}

const UIAttributes* UIDescription::getViewAttributes(UTF8StringPtr name) const
{
    const Node* node = impl->findTemplate(name);
    return node ? node->attributes.get() : nullptr;
}

void UIDescription::setController(IController* controller) const
{
    impl->controller = controller;
}

IController* UIDescription::getController() const
{
    return impl->controller;
}

// When no factory was passed in, one is created on first call and kept for later calls.
const IViewFactory* UIDescription::getViewFactory() const
{
    if (impl->viewFactory == nullptr)
    {
        if (!impl->ownFactory)
            impl->ownFactory = makeOwned<UIViewFactory>();
        return impl->ownFactory.get();
    }
    return impl->viewFactory;
}

namespace
{

// Builds the view of one node and, for a container, of its "view" children.
// Unknown classes give no view and their subtree is left out.
CView* createViewFromNode(const Node& node, const UIDescription& description,
                          const IViewFactory& factory, IController* controller)
{
    const UIAttributes& attributes = *node.attributes;
    CView* view = nullptr;
    // Only with a controller and the custom view name present does the controller get the first
    // try. If it returns a view that has a "class", the factory still applies that class's
    // attribute values to it.
    if (controller && attributes.hasAttribute(IUIDescription::kCustomViewName))
    {
        view = controller->createView(attributes, &description);
        if (view)
        {
            const std::string* className = attributes.getAttributeValue("class");
            if (className)
                factory.applyCustomViewAttributeValues(view, className->c_str(), attributes,
                                                       &description);
        }
    }
    if (view == nullptr)
    {
        // A template without "class" is built from a copy that adds "class" set to CViewContainer,
        // which leaves the stored attributes unchanged.
        if (node.element == "template" && !attributes.hasAttribute("class"))
        {
            UIAttributes withClass(attributes.size() + 1);
            for (const auto& pair : attributes)
                withClass.setAttribute(pair.first, pair.second);
            withClass.setAttribute("class", "CViewContainer");
            view = factory.createView(withClass, &description);
        }
        else
        {
            view = factory.createView(attributes, &description);
        }
    }
    if (view == nullptr)
        return nullptr;
    // Only "view" children are built, and only when the result is a container. A child that yields
    // no view is skipped together with its subtree. The recursion depth is bounded by kMaxDepth,
    // which was enforced while parsing.
    if (CViewContainer* container = view->asViewContainer())
    {
        for (const auto& child : node.children)
        {
            if (child->element != "view")
                continue;
            if (CView* childView = createViewFromNode(*child, description, factory, controller))
                container->addView(childView);
        }
    }
    // verifyView may return a different view, and that view is what the caller receives.
    if (controller)
        view = controller->verifyView(view, attributes, &description);
    return view;
}

} // namespace

CView* UIDescription::createView(UTF8StringPtr name, IController* controller) const
{
    const Node* node = impl->findTemplate(name);
    if (node == nullptr)
        return nullptr;
    // The given controller answers while this tree is built, then the
    // earlier one is back.
    IController* previous = impl->controller;
    // The swap lets getTagForName and getControlListener answer through the given controller
    // during the build. The earlier controller is restored afterwards, even when the given one is
    // null.
    impl->controller = controller;
    CView* view = createViewFromNode(*node, *this, *getViewFactory(), controller);
    impl->controller = previous;
    return view;
}

CBitmap* UIDescription::getBitmap(UTF8StringPtr name) const
{
    Node* node = impl->entry("bitmaps", "bitmap", name);
    if (node == nullptr)
        return nullptr;
    CBitmap* bitmap = impl->bitmapOf(*node);
    // Representations are gathered on the first successful request only, and the flag stops later
    // calls from searching the index again.
    if (bitmap && !node->scaledBitmapsAdded)
        impl->addScaledBitmaps(*node, name);
    return bitmap;
}

CFontRef UIDescription::getFont(UTF8StringPtr name) const
{
    Node* node = impl->entry("fonts", "font", name);
    if (node == nullptr)
    {
        // Built-in fonts are consulted only when no declared entry has the name.
        for (const auto& entry : kDefaultFonts)
        {
            if (name && std::strcmp(entry.name, name) == 0)
                return *entry.font;
        }
        return nullptr;
    }
    // The font is created once per entry and cached. An entry without "font-name" returns null and
    // is tried again on each call.
    if (!node->font)
    {
        const std::string* fontName = node->attribute("font-name");
        if (fontName == nullptr)
            return nullptr;
        int32_t size = 12;
        UIAttributes::stringToInteger(node->attribute("size") ? *node->attribute("size") : "12",
                                      size);
        // A size of 0 becomes 1 and a size of 5000 becomes 1000.
        size = std::clamp(size, 1, 1000);
        int32_t style = kNormalFace;
        // A style bit is set only when the attribute both parses as a boolean and is true.
        const auto flag = [&](const char* attr, int32_t bit)
        {
            bool on = false;
            if (node->attributes->getBooleanAttribute(attr, on) && on)
                style |= bit;
        };
        flag("bold", kBoldFace);
        flag("italic", kItalicFace);
        flag("underline", kUnderlineFace);
        flag("strike-through", kStrikethroughFace);
        node->font = makeOwned<CFontDesc>(fontName->c_str(), size, style);
    }
    return node->font.get();
}

bool UIDescription::parseColor(const std::string& colorString, CColor& color)
{
    // Accepts "#RRGGBB" or "#RRGGBBAA", with alpha defaulting to 255. For example "#FF8000" gives
    // red 255, green 128, blue 0 and alpha 255. The output is written only when every digit pair
    // parses.
    if ((colorString.size() != 7 && colorString.size() != 9) || colorString.front() != '#')
        return false;
    CColor parsed(0, 0, 0, 255);
    if (!hexByte(colorString, 1, parsed.red) || !hexByte(colorString, 3, parsed.green) ||
        !hexByte(colorString, 5, parsed.blue))
        return false;
    if (colorString.size() == 9 && !hexByte(colorString, 7, parsed.alpha))
        return false;
    color = parsed;
    return true;
}

namespace
{

bool colorOfNode(const Node& node, CColor& color)
{
    CColor result(0, 0, 0, 255);
    bool any = false;
    // Each channel that parses is clamped, so 300 becomes 255 and -5 becomes 0.
    const auto channel = [&](const char* attr, uint8_t& target)
    {
        int32_t value = 0;
        if (node.attributes->getIntegerAttribute(attr, value))
        {
            target = static_cast<uint8_t>(std::clamp(value, 0, 255));
            any = true;
        }
    };
    channel("red", result.red);
    channel("green", result.green);
    channel("blue", result.blue);
    channel("alpha", result.alpha);
    // "rgb" and then "rgba" are applied after the channels and override them. A parsed "rgb" also
    // resets alpha to 255, so alpha="128" together with rgb="#102030" ends at 255. A text that
    // fails to parse leaves the result unchanged.
    for (const char* attr : {"rgb", "rgba"})
    {
        if (const std::string* text = node.attribute(attr))
            any = UIDescription::parseColor(*text, result) || any;
    }
    // The output is written only if at least one attribute was read.
    if (any)
        color = result;
    return any;
}

} // namespace

bool UIDescription::getColor(UTF8StringPtr name, CColor& color) const
{
    if (name == nullptr)
        return false;
    // A declared entry that yields no colour returns false; there is no fallback to the built-ins
    // in that case.
    if (const Node* node = impl->entry("colors", "color", name))
        return colorOfNode(*node, color);
    for (const auto& entry : kDefaultColors)
    {
        if (std::strcmp(entry.name, name) == 0)
        {
            color = entry.color;
            return true;
        }
    }
    // As a last resort the name itself is read as a hex colour, so "#00FF00" works without any
    // declaration.
    return parseColor(name, color);
}

int32_t UIDescription::getTagForName(UTF8StringPtr name) const
{
    int32_t tag = -1;
    if (const Node* node = impl->entry("control-tags", "control-tag", name))
    {
        if (const std::string* text = node->attribute("tag"))
            tag = parseTag(*text);
    }
    // The controller is asked even when no entry exists. It receives the description's tag, or -1,
    // and its answer wins.
    if (impl->controller && name)
        tag = impl->controller->getTagForName(name, tag);
    return tag;
}

IControlListener* UIDescription::getControlListener(UTF8StringPtr name) const
{
    return impl->controller ? impl->controller->getControlListener(name) : nullptr;
}

UTF8StringPtr UIDescription::lookupColorName(const CColor& color) const
{
    if (const Node* list = impl->section("colors"))
    {
        for (const auto& child : list->children)
        {
            CColor value;
            const std::string* name = child->attribute("name");
            // Declared colours are checked before the built-ins, and the first equal colour gives
            // its name.
            if (child->element == "color" && name && colorOfNode(*child, value) && value == color)
                return name->c_str();
        }
    }
    for (const auto& entry : kDefaultColors)
    {
        if (entry.color == color)
            return entry.name;
    }
    return nullptr;
}

UTF8StringPtr UIDescription::lookupFontName(const CFontRef font) const
{
    if (font == nullptr)
        return nullptr;
    if (const Node* list = impl->section("fonts"))
    {
        for (const auto& child : list->children)
        {
            const std::string* name = child->attribute("name");
            // getFont is called for each entry passed over, so this creates and caches those
            // fonts. Fonts are matched by pointer identity.
            if (child->element == "font" && name && getFont(name->c_str()) == font)
                return name->c_str();
        }
    }
    for (const auto& entry : kDefaultFonts)
    {
        if (*entry.font == font)
            return entry.name;
    }
    return nullptr;
}

UTF8StringPtr UIDescription::lookupBitmapName(const CBitmap* bitmap) const
{
    if (bitmap == nullptr)
        return nullptr;
    if (const Node* list = impl->section("bitmaps"))
    {
        for (const auto& child : list->children)
        {
            const std::string* name = child->attribute("name");
            // Only bitmaps already loaded can match; an entry whose bitmap was never requested is
            // passed over.
            if (child->element == "bitmap" && name && child->bitmap.get() == bitmap)
                return name->c_str();
        }
    }
    return nullptr;
}

UTF8StringPtr UIDescription::lookupControlTagName(const int32_t tag) const
{
    if (const Node* list = impl->section("control-tags"))
    {
        for (const auto& child : list->children)
        {
            const std::string* name = child->attribute("name");
            const std::string* text = child->attribute("tag");
            // Every tag text is parsed again on each call, and the first entry whose value equals
            // the tag gives its name.
            if (child->element == "control-tag" && name && text && parseTag(*text) == tag)
                return name->c_str();
        }
    }
    return nullptr;
}

bool UIDescription::getVariable(UTF8StringPtr name, double& value) const
{
    const Node* node = impl->entry("variables", "var", name);
    const std::string* text = node ? node->attribute("value") : nullptr;
    return text && UIAttributes::stringToDouble(*text, value);
}

bool UIDescription::getVariable(UTF8StringPtr name, std::string& value) const
{
    const Node* node = impl->entry("variables", "var", name);
    const std::string* text = node ? node->attribute("value") : nullptr;
    if (text == nullptr)
        return false;
    value = *text;
    return true;
}

void UIDescription::collectTemplateViewNames(std::list<const std::string*>& names) const
{
    impl->collectNames(nullptr, "template", names);
}

void UIDescription::collectColorNames(std::list<const std::string*>& names) const
{
    impl->collectNames("colors", "color", names);
}

void UIDescription::collectFontNames(std::list<const std::string*>& names) const
{
    impl->collectNames("fonts", "font", names);
}

void UIDescription::collectBitmapNames(std::list<const std::string*>& names) const
{
    impl->collectNames("bitmaps", "bitmap", names);
}

void UIDescription::collectControlTagNames(std::list<const std::string*>& names) const
{
    impl->collectNames("control-tags", "control-tag", names);
}

bool UIDescription::setCustomAttributes(UTF8StringPtr name, UIAttributes* attr)
{
    // attr is wrapped in taken before the null checks, so every return after this point goes
    // through that wrapper.
    auto taken = owned(attr);
    if (name == nullptr || attr == nullptr)
        return false;
    // This needs a parsed root; a "custom" section is created when none exists yet.
    Node* list = impl->section("custom", true);
    if (list == nullptr)
        return false;
    // The given name overwrites any "name" in attr, so later entry lookups under that name find
    // it.
    taken->setAttribute("name", name);
    if (Node* existing = impl->entry("custom", "attributes", name))
    {
        // An existing set is replaced as a whole, not merged.
        existing->attributes = taken;
        return true;
    }
    auto node = std::make_unique<Node>();
    node->element = "attributes";
    node->attributes = taken;
    list->children.push_back(std::move(node));
    return true;
}

UIAttributes* UIDescription::getCustomAttributes(UTF8StringPtr name) const
{
    Node* node = impl->entry("custom", "attributes", name);
    return node ? node->attributes.get() : nullptr;
}

UIAttributes* UIDescription::getCustomAttributes(UTF8StringPtr name, bool create)
{
    // The const overload returns a non-const pointer into the tree, so callers can edit the stored
    // set in place.
    if (UIAttributes* found = static_cast<const UIDescription*>(this)->getCustomAttributes(name))
        return found;
    if (!create || name == nullptr || !impl->root)
        return nullptr;
    // A new empty set is handed over to setCustomAttributes, and is then looked up again by name
    // to return the stored pointer.
    setCustomAttributes(name, makeOwned<UIAttributes>().take());
    return getCustomAttributes(name);
}

bool UIDescription::hasColorName(UTF8StringPtr name) const
{
    // Only declared entries count here; the built-in colour and font names answer false unless
    // they are declared too.
    return impl->entry("colors", "color", name) != nullptr;
}

bool UIDescription::hasTagName(UTF8StringPtr name) const
{
    return impl->entry("control-tags", "control-tag", name) != nullptr;
}

bool UIDescription::hasFontName(UTF8StringPtr name) const
{
    return impl->entry("fonts", "font", name) != nullptr;
}

bool UIDescription::hasBitmapName(UTF8StringPtr name) const
{
    return impl->entry("bitmaps", "bitmap", name) != nullptr;
}

} // namespace VSTGUI
