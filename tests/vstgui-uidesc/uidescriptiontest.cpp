// UIDescription: reading a description file from the resource folder, its
// templates, bitmaps, colours, fonts, control tags, variables and custom
// attributes, the controller's part, and clean failure on bad input.
#include "testswatch.h"
#include "uidesctestsupport.h"

#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/cfont.h"
#include "vstgui/lib/controls/cknob.h"
#include "vstgui/lib/controls/ctextlabel.h"
#include "vstgui/lib/cviewcontainer.h"
#include "vstgui/uidescription/icontroller.h"
#include "vstgui/uidescription/uiattributes.h"
#include "vstgui/uidescription/uidescription.h"
#include "vstgui/uidescription/uiviewfactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VSTGUI;
using FenrowTest::ResourceFolder;
using FenrowTest::ViewPtr;

namespace
{

// Members are built in declaration order, so the resource folder and the registered swatch creator
// exist before the description is made, and they are destroyed after it.
class UIDescriptionTest : public testing::Test
{
protected:
    ResourceFolder resources;
    FenrowTest::TestSwatchCreator swatchCreator;
    SharedPointer<UIDescription> description{
        makeOwned<UIDescription>(CResourceDescription("uidesctest.uidesc"))};

    // Every test in this fixture starts from a parsed description; a failed parse stops the test
    // in SetUp.
    void SetUp() override { ASSERT_TRUE(description->parse()); }

    // Returns a view's direct children in order. A null view, or one that is not a container,
    // gives an empty vector.
    std::vector<CView*> children(CView* view) const
    {
        std::vector<CView*> result;
        if (auto* container = view ? view->asViewContainer() : nullptr)
        {
            for (const auto& child : container->getChildren())
                result.push_back(child.get());
        }
        return result;
    }
};

// Parses text from memory and, when parsing fails, checks that nothing is left behind: no template
// builds and no template names are listed. Returns whether parse succeeded, so callers compare
// that with the result they expect.
bool parses(const std::string& text)
{
    Xml::MemoryContentProvider content(text.data(), static_cast<uint32_t>(text.size()));
    auto description = makeOwned<UIDescription>(&content);
    const bool parsed = description->parse();
    if (!parsed)
    {
        // A failed description is empty: it makes no views.
        EXPECT_EQ(description->createView("view", nullptr), nullptr);
        std::list<const std::string*> names;
        description->collectTemplateViewNames(names);
        EXPECT_TRUE(names.empty());
    }
    return parsed;
}

// The smallest description the tests accept: one CView template of size 1 by 1, reused below as a
// valid base.
const char* kMinimal =
    "<vstgui-ui-description version=\"1\"><template name=\"view\" class=\"CView\" size=\"1, 1\"/>"
    "</vstgui-ui-description>";

} // namespace

// Builds the "view" template and checks each child's class-specific state by its position among
// the six made views.
TEST_F(UIDescriptionTest, BuildsTheTemplatesViewTree)
{
    ViewPtr root(description->createView("view", nullptr));
    ASSERT_NE(root, nullptr);
    auto* container = root->asViewContainer();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(root->getViewSize(), CRect(0, 0, 200, 100));
    EXPECT_EQ(container->getBackgroundColor(), CColor(0x20, 0x30, 0x40, 0xff));

    // The unknown class and everything inside it are left out.
    const auto views = children(root.get());
    ASSERT_EQ(views.size(), 6u);
    auto* panel = views[0]->asViewContainer();
    auto* knob = dynamic_cast<CAnimKnob*>(views[1]);
    auto* framesKnob = dynamic_cast<CAnimKnob*>(views[2]);
    auto* bitmaplessKnob = dynamic_cast<CAnimKnob*>(views[3]);
    auto* label = dynamic_cast<CTextLabel*>(views[4]);
    auto* swatch = dynamic_cast<FenrowTest::TestSwatch*>(views[5]);
    // Each cast must succeed, so the order of children is part of what is checked.
    ASSERT_TRUE(panel && knob && framesKnob && bitmaplessKnob && label && swatch);

    EXPECT_EQ(panel->getViewSize(), CRect(100, 0, 200, 50));
    // The container's background is the same object the description hands out for "back", not a
    // copy.
    EXPECT_EQ(panel->getBackground(), description->getBitmap("back"));

    EXPECT_EQ(knob->getViewSize(), CRect(10, 10, 30, 30));
    EXPECT_EQ(knob->getTag(), 0);
    EXPECT_EQ(knob->getDefaultValue(), 0.25f);
    EXPECT_EQ(knob->getHeightOfOneImage(), 20.);
    EXPECT_EQ(knob->getNumSubPixmaps(), 3);
    // The tag attribute here is a plain number, so it is used as given instead of being looked up.
    EXPECT_EQ(framesKnob->getTag(), 7); // a number, not a name
    EXPECT_NE(framesKnob->getMultiFrameBitmap(), nullptr);
    EXPECT_EQ(bitmaplessKnob->getTag(), static_cast<int32_t>(0x61626364)); // 'abcd'
    // Its bitmap's file is missing: it has the entry's bitmap, without pixels.
    ASSERT_NE(bitmaplessKnob->getBackground(), nullptr);
    EXPECT_EQ(bitmaplessKnob->getBackground(), description->getBitmap("missing"));
    EXPECT_FALSE(bitmaplessKnob->getBackground()->isLoaded());

    EXPECT_EQ(label->getText().getString(), "Fenrow");
    EXPECT_EQ(label->getFontColor(), CColor(0xf0, 0xe0, 0xd0, 0xff));
    EXPECT_EQ(label->getBackColor(), kBlackCColor);
    EXPECT_EQ(label->getFont(), description->getFont("label-font"));
    // The label's font is the description's own "label-font" object, compared by pointer.
    EXPECT_EQ(label->getHoriAlign(), kLeftText);

    EXPECT_EQ(swatch->getTag(), 1);
    EXPECT_EQ(swatch->color, CColor(0, 255, 0, 255));
    EXPECT_EQ(swatch->inset, 5.);
    EXPECT_EQ(swatch->getViewSize(), CRect(150, 60, 190, 90));
}

// The "plain" template has no class yet still builds a container. Its single child carries the
// transparency, mouse, focus and alpha settings given in the description.
TEST_F(UIDescriptionTest, TemplateWithoutClassIsAContainer)
{
    ViewPtr plain(description->createView("plain", nullptr));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(plain->asViewContainer(), nullptr);
    EXPECT_EQ(plain->asViewContainer()->getBackgroundColor(), CColor(10, 20, 30, 40));
    const auto views = children(plain.get());
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0]->getViewSize(), CRect(1, 2, 4, 6));
    EXPECT_TRUE(views[0]->getTransparency());
    EXPECT_FALSE(views[0]->getMouseEnabled());
    EXPECT_TRUE(views[0]->wantsFocus());
    EXPECT_EQ(views[0]->getAlphaValue(), 0.5f);

    // An unknown template name and a null name both give nullptr instead of failing.
    EXPECT_EQ(description->createView("no-such-template", nullptr), nullptr);
    EXPECT_EQ(description->createView(nullptr, nullptr), nullptr);
    std::list<const std::string*> names;
    description->collectTemplateViewNames(names);
    // The description holds two templates, and "view" is listed first.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(*names.front(), "view");
    const UIAttributes* attributes = description->getViewAttributes("plain");
    ASSERT_NE(attributes, nullptr);
    // getViewAttributes returns the template's attributes as written, so size comes back as its
    // original text.
    EXPECT_EQ(*attributes->getAttributeValue("size"), "30, 20");
}

TEST_F(UIDescriptionTest, Bitmaps)
{
    CBitmap* back = description->getBitmap("back");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getSize(), CPoint(40, 40));
    // Asking twice returns the same pointer: the description makes the bitmap on first use and
    // keeps it.
    EXPECT_EQ(description->getBitmap("back"), back); // made once
    EXPECT_STREQ(description->lookupBitmapName(back), "back");

    auto* frames = dynamic_cast<CMultiFrameBitmap*>(description->getBitmap("knob-frames"));
    ASSERT_NE(frames, nullptr);
    EXPECT_EQ(frames->getNumFrames(), 3);
    EXPECT_EQ(frames->getFrameSize(), CPoint(20, 20));
    EXPECT_EQ(frames->getNumFramesPerRow(), 1);
    // "knob-strip" is a plain bitmap, not a multi-frame one, so the cast gives nullptr.
    EXPECT_EQ(dynamic_cast<CMultiFrameBitmap*>(description->getBitmap("knob-strip")), nullptr);

    // Missing files and paths leading out of the resource folder give a
    // bitmap without pixels (it draws nothing); an undeclared name none.
    for (const char* unreadable : {"missing", "escape", "absolute"})
    {
        CBitmap* bitmap = description->getBitmap(unreadable);
        ASSERT_NE(bitmap, nullptr) << unreadable;
        EXPECT_FALSE(bitmap->isLoaded()) << unreadable;
        EXPECT_EQ(bitmap->getSize(), CPoint(0, 0)) << unreadable;
        // The reverse lookup still finds the name of an unloaded bitmap, which lets attribute
        // read-back name it.
        EXPECT_STREQ(description->lookupBitmapName(bitmap), unreadable);
    }
    EXPECT_EQ(description->getBitmap("not-declared"), nullptr);
    EXPECT_TRUE(description->hasBitmapName("missing"));
    std::list<const std::string*> names;
    description->collectBitmapNames(names);
    // Six entries, matching the six declared names used above: back, knob-frames, knob-strip,
    // missing, escape and absolute.
    EXPECT_EQ(names.size(), 6u);
}

// Names starting with "~ " resolve to built-in colours, and "#" texts to six-digit RGB or
// eight-digit RGBA hex, case-insensitively. Five hex digits, non-hex digits, a missing "#" and
// unknown names all fail.
TEST_F(UIDescriptionTest, Colors)
{
    const struct
    {
        const char* name;
        bool found;
        CColor color;
    } cases[] = {
        {"panel", true, CColor(0x20, 0x30, 0x40, 0xff)},
        {"text", true, CColor(0xf0, 0xe0, 0xd0, 0xff)},
        {"split", true, CColor(10, 20, 30, 40)},
        {"~ RedCColor", true, kRedCColor},
        {"~ TransparentCColor", true, kTransparentCColor},
        {"#0a0B0c", true, CColor(10, 11, 12, 255)},
        {"#0a0b0c80", true, CColor(10, 11, 12, 128)},
        {"#0a0b0", false, {}},
        {"#gg0000", false, {}},
        {"0a0b0c", false, {}},
        {"no such colour", false, {}},
    };
    for (const auto& c : cases)
    {
        // The 1, 2, 3, 4 starting colour must survive every failed lookup unchanged.
        CColor color(1, 2, 3, 4);
        EXPECT_EQ(description->getColor(c.name, color), c.found) << c.name;
        EXPECT_EQ(color, c.found ? c.color : CColor(1, 2, 3, 4)) << c.name;
    }
    EXPECT_STREQ(description->lookupColorName(CColor(10, 20, 30, 40)), "split");
    // A built-in colour looks up to its "~ " name even though it is not among the description's
    // own entries.
    EXPECT_STREQ(description->lookupColorName(kBlackCColor), "~ BlackCColor");
    EXPECT_EQ(description->lookupColorName(CColor(1, 2, 3, 4)), nullptr);
    std::list<const std::string*> names;
    description->collectColorNames(names);
    // Only the three named colours from the file are collected; built-in names and hex texts are
    // not.
    EXPECT_EQ(names.size(), 3u);
}

TEST_F(UIDescriptionTest, FontsTagsVariablesAndCustomAttributes)
{
    CFontRef font = description->getFont("label-font");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getName().getString(), "DejaVu Sans");
    EXPECT_EQ(font->getSize(), 14.);
    EXPECT_EQ(font->getStyle(), kBoldFace);
    EXPECT_STREQ(description->lookupFontName(font), "label-font");
    EXPECT_EQ(description->getFont("nothing"), nullptr);
    // "~ " names resolve to library fonts, and a library font looks up to its "~ " name, just as
    // colours do.
    EXPECT_EQ(description->getFont("~ NormalFont"), kNormalFont);
    EXPECT_STREQ(description->lookupFontName(kNormalFontBig), "~ NormalFontBig");

    EXPECT_EQ(description->getTagForName("Input"), 0);
    EXPECT_EQ(description->getTagForName("Output"), 1);
    EXPECT_EQ(description->getTagForName("Code"), 0x61626364);
    // A tag entry whose value cannot be read and a name with no entry both give -1.
    EXPECT_EQ(description->getTagForName("Broken"), -1);
    EXPECT_EQ(description->getTagForName("Unknown"), -1);
    EXPECT_STREQ(description->lookupControlTagName(1), "Output");
    EXPECT_EQ(description->lookupControlTagName(99), nullptr);

    double number = 0.;
    std::string text;
    EXPECT_TRUE(description->getVariable("answer", number));
    EXPECT_EQ(number, 42.);
    EXPECT_TRUE(description->getVariable("greeting", text));
    EXPECT_EQ(text, "hello");
    // A variable holding text does not read as a number, so typed reads fail on a mismatch.
    EXPECT_FALSE(description->getVariable("greeting", number));
    EXPECT_FALSE(description->getVariable("none", text));

    const UIAttributes* editor = description->getCustomAttributes("VST3Editor");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(*editor->getAttributeValue("Path"), "uidesctest.uidesc");
    EXPECT_EQ(description->getCustomAttributes("Missing"), nullptr);
    // Passing true creates an empty set under a new name; later gets see the changes made through
    // the returned pointer.
    UIAttributes* created = description->getCustomAttributes("Settings", true);
    ASSERT_NE(created, nullptr);
    created->setAttribute("zoom", "0.75");
    EXPECT_EQ(*description->getCustomAttributes("Settings")->getAttributeValue("zoom"), "0.75");
    auto* replacement = new UIAttributes();
    replacement->setAttribute("flavour", "sweet");
    // setCustomAttributes stores the set under a name that did not exist before, and a later get
    // returns its contents.
    EXPECT_TRUE(description->setCustomAttributes("Extra", replacement));
    EXPECT_EQ(*description->getCustomAttributes("Extra")->getAttributeValue("flavour"), "sweet");
}

// The factory writes entry names rather than raw values wherever the description has a matching
// entry: bitmaps, fonts, colours and tags read back as names. A tag given as a number reads back
// as that number.
TEST_F(UIDescriptionTest, AttributeValuesReadBackThroughTheDescription)
{
    ViewPtr root(description->createView("view", nullptr));
    ASSERT_NE(root, nullptr);
    const auto views = children(root.get());
    const auto* factory = dynamic_cast<const UIViewFactory*>(description->getViewFactory());
    ASSERT_NE(factory, nullptr);
    const struct
    {
        size_t index;
        const char* name;
        const char* value;
    } cases[] = {
        {0, "bitmap", "back"},
        {0, "background-color", "~ RedCColor"}, // a default colour's name
        {1, "control-tag", "Input"},
        {1, "bitmap", "knob-strip"},
        {2, "control-tag", "7"},
        {4, "font", "label-font"},
        {4, "font-color", "text"},
        {4, "back-color", "~ BlackCColor"},
        {4, "title", "Fenrow"},
        {5, "control-tag", "Output"},
        {5, "swatch-color", "~ GreenCColor"},
    };
    for (const auto& c : cases)
    {
        std::string value;
        ASSERT_TRUE(factory->getAttributeValue(views[c.index], c.name, value, description.get()))
            << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }
    std::string value;
    ASSERT_TRUE(factory->getAttributeValue(views[3], "bitmap", value, description.get()));
    EXPECT_EQ(value, "missing"); // the entry is named even though its file is missing
    // A label has no "bitmap" attribute, so the factory reports false for it.
    EXPECT_FALSE(factory->getAttributeValue(views[4], "bitmap", value, description.get()));
    UIAttributes all;
    // getAttributesForView collects the attributes of every creator in the class chain, so the
    // base class's class and origin appear beside the swatch's own inset.
    ASSERT_TRUE(factory->getAttributesForView(views[5], description.get(), all));
    EXPECT_EQ(*all.getAttributeValue("class"), "TestSwatch");
    EXPECT_EQ(*all.getAttributeValue("origin"), "150, 60");
    EXPECT_EQ(*all.getAttributeValue("swatch-inset"), "5");
}

namespace
{

// A controller that renames a tag, makes one custom view and sees every view.
class TestController : public IController
{
public:
    void valueChanged(CControl*) override {}
    // Only "Output" is renamed, to 99; every other name keeps the tag the description registered,
    // so the swatch ends up with 99 instead of 1.
    int32_t getTagForName(UTF8StringPtr name, int32_t registeredTag) const override
    {
        return std::string(name) == "Output" ? 99 : registeredTag;
    }
    // Returning nullptr lets the description build the view from its class as usual. Only the
    // "special" name is made here, and its one-by-one rectangle and text are then overwritten from
    // the description.
    CView* createView(const UIAttributes& attributes, const IUIDescription*) override
    {
        const std::string* name = attributes.getAttributeValue("custom-view-name");
        if (name && *name == "special")
            return new CTextLabel(CRect(0, 0, 1, 1), "special");
        return nullptr;
    }
    // Counts each call and records the description's controller at that moment, which shows the
    // controller is set while building.
    CView* verifyView(CView* view, const UIAttributes&, const IUIDescription* description) override
    {
        ++verified;
        seenController = description->getController();
        return view;
    }
    int verified{0};
    IController* seenController{nullptr};
};

} // namespace

TEST_F(UIDescriptionTest, TheControllerTakesPart)
{
    TestController controller;
    ViewPtr root(description->createView("view", &controller));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(controller.verified, 7); // the template and its six made views
    EXPECT_EQ(controller.seenController, &controller);
    EXPECT_EQ(description->getController(), nullptr); // only while building
    const auto views = children(root.get());
    ASSERT_EQ(views.size(), 6u);
    auto* swatch = dynamic_cast<CControl*>(views[5]);
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(swatch->getTag(), 99);

    // Both views carry a custom-view-name, but only "special" is made by the controller; the other
    // must still be built from its class.
    const std::string text = R"(<vstgui-ui-description version="1">
        <template name="view" class="CViewContainer" size="50, 50">
          <view custom-view-name="special" class="CTextLabel" origin="5, 6" size="7, 8"
                title="from the description"/>
          <view custom-view-name="other" class="CView" size="1, 1"/>
        </template></vstgui-ui-description>)";
    Xml::MemoryContentProvider content(text.data(), static_cast<uint32_t>(text.size()));
    auto custom = makeOwned<UIDescription>(&content);
    ASSERT_TRUE(custom->parse());
    ViewPtr tree(custom->createView("view", &controller));
    ASSERT_NE(tree, nullptr);
    const auto made = children(tree.get());
    ASSERT_EQ(made.size(), 2u);
    auto* special = dynamic_cast<CTextLabel*>(made[0]);
    ASSERT_NE(special, nullptr);
    // The controller made it; the class's creators then applied the rest.
    EXPECT_EQ(special->getViewSize(), CRect(5, 6, 12, 14));
    EXPECT_EQ(special->getText().getString(), "from the description");
}

// A missing file, an empty name, a folder, an empty device file and a numeric resource all fail to
// parse.
TEST(UIDescriptionInput, MissingAndMalformedInputFailsCleanly)
{
    ResourceFolder resources;
    EXPECT_FALSE(makeOwned<UIDescription>(CResourceDescription("nothere.uidesc"))->parse());
    EXPECT_FALSE(makeOwned<UIDescription>(CResourceDescription(""))->parse());
    EXPECT_FALSE(makeOwned<UIDescription>(CResourceDescription(resources.path().c_str()))->parse());
    EXPECT_FALSE(makeOwned<UIDescription>(CResourceDescription("/dev/null"))->parse());
    EXPECT_FALSE(makeOwned<UIDescription>(CResourceDescription(12))->parse());

    EXPECT_TRUE(parses(kMinimal));
    // Covers empty and non-XML text, an unclosed root, a mismatched end tag, an unclosed template,
    // an unterminated attribute, two roots, the wrong root element, an undefined entity, invalid
    // bytes and a repeated attribute.
    const char* broken[] = {
        "",
        "<",
        "not xml at all",
        "<vstgui-ui-description>",
        "<vstgui-ui-description></wrong>",
        "<vstgui-ui-description><template name=\"a\"></vstgui-ui-description>",
        "<vstgui-ui-description attr=\"unterminated></vstgui-ui-description>",
        "<vstgui-ui-description/><second/>",
        "<other-root><template name=\"view\" class=\"CView\"/></other-root>",
        "<vstgui-ui-description>&undefined;</vstgui-ui-description>",
        "<vstgui-ui-description>\xff\xfe</vstgui-ui-description>",
        "<vstgui-ui-description a=\"1\" a=\"2\"/>",
    };
    for (const char* text : broken)
        EXPECT_FALSE(parses(text)) << text;
}

// Each of the three inputs has a document type declaration: an external entity naming a real file
// in the resource folder, nested internal entities, and a SYSTEM identifier in front of otherwise
// valid content. All must be refused.
TEST(UIDescriptionInput, DocumentTypesAndEntitiesAreRefused)
{
    ResourceFolder resources;
    resources.writeFile("secret.txt", "secret");
    const std::string external = "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY e SYSTEM \"file://" +
                                 resources.path() +
                                 "/secret.txt\">]><vstgui-ui-description><template name=\"&e;\" "
                                 "class=\"CView\"/></vstgui-ui-description>";
    // Each level repeats the previous one ten times: a is 10 characters, b is 100 and c is 1000.
    const std::string internal =
        "<!DOCTYPE d [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
        "<vstgui-ui-description><template name=\"&c;\" class=\"CView\"/></vstgui-ui-description>";
    const std::string systemOnly =
        "<!DOCTYPE vstgui-ui-description SYSTEM \"uidesc.dtd\">" + std::string(kMinimal);
    for (const auto* text : {&external, &internal, &systemOnly})
        EXPECT_FALSE(parses(*text)) << *text;
}

// Each limit is checked at its value, which is accepted, and one past it, which is refused.
TEST(UIDescriptionInput, SizeLimits)
{
    const auto withTitle = [](size_t length)
    {
        return "<vstgui-ui-description><template name=\"view\" class=\"CTextLabel\" title=\"" +
               std::string(length, 'x') + "\"/></vstgui-ui-description>";
    };
    EXPECT_TRUE(parses(withTitle(UIDescription::kMaxAttributeValueLength)));
    EXPECT_FALSE(parses(withTitle(UIDescription::kMaxAttributeValueLength + 1)));
    // Builds a file of exactly fileSize bytes; the comment fills whatever head and tail leave
    // over.
    const auto withComment = [](size_t fileSize)
    {
        const std::string head = "<vstgui-ui-description><!--";
        const std::string tail = "--></vstgui-ui-description>";
        return head + std::string(fileSize - head.size() - tail.size(), 'c') + tail;
    };
    EXPECT_TRUE(parses(withComment(UIDescription::kMaxFileSize)));
    EXPECT_FALSE(parses(withComment(UIDescription::kMaxFileSize + 1)));

    // The root element and the template count as two levels, so the loops add depth minus 2 views.
    // For depth 4, that gives the root, the template and two nested views.
    const auto nested = [](size_t depth)
    {
        std::string text =
            "<vstgui-ui-description><template name=\"view\" class=\"CViewContainer\">";
        for (size_t i = 2; i < depth; ++i)
            text += "<view class=\"CViewContainer\">";
        for (size_t i = 2; i < depth; ++i)
            text += "</view>";
        return text + "</template></vstgui-ui-description>";
    };
    EXPECT_TRUE(parses(nested(UIDescription::kMaxDepth)));
    EXPECT_FALSE(parses(nested(UIDescription::kMaxDepth + 1)));

    std::string many = "<vstgui-ui-description>";
    // kMaxElements empty elements plus the root make one element more than the limit.
    for (size_t i = 0; i < UIDescription::kMaxElements; ++i)
        many += "<a/>";
    EXPECT_FALSE(parses(many + "</vstgui-ui-description>"));

    std::string attributes = "<vstgui-ui-description";
    // Using <= runs the loop kMaxAttributesPerElement + 1 times, one attribute past the limit.
    for (size_t i = 0; i <= UIDescription::kMaxAttributesPerElement; ++i)
        attributes += " a" + std::to_string(i) + "=\"\"";
    EXPECT_FALSE(parses(attributes + "/>"));
}

// A template at the deepest accepted nesting must still build. The description's root element is
// not a view, so the built tree has kMaxDepth - 1 levels.
TEST(UIDescriptionInput, ADeepTemplateStillBuilds)
{
    std::string text = "<vstgui-ui-description><template name=\"view\" class=\"CViewContainer\">";
    for (size_t i = 2; i < UIDescription::kMaxDepth; ++i)
        text += "<view class=\"CViewContainer\">";
    for (size_t i = 2; i < UIDescription::kMaxDepth; ++i)
        text += "</view>";
    text += "</template></vstgui-ui-description>";
    Xml::MemoryContentProvider content(text.data(), static_cast<uint32_t>(text.size()));
    auto description = makeOwned<UIDescription>(&content);
    ASSERT_TRUE(description->parse());
    ViewPtr root(description->createView("view", nullptr));
    ASSERT_NE(root, nullptr);
    // Walks down through containers with exactly one child; the root counts as level 1.
    size_t depth = 1;
    for (CView* view = root.get();
         view->asViewContainer() && view->asViewContainer()->getNbViews() == 1;
         view = view->asViewContainer()->getView(0))
        ++depth;
    EXPECT_EQ(depth, UIDescription::kMaxDepth - 1);
}

// A second parse of the same content must replace what the first one read, not add to it, so only
// one template name is listed.
TEST(UIDescriptionInput, ParsingAgainReplacesTheContent)
{
    std::string text = kMinimal;
    Xml::MemoryContentProvider content(text.data(), static_cast<uint32_t>(text.size()));
    auto description = makeOwned<UIDescription>(&content);
    ASSERT_TRUE(description->parse());
    ASSERT_TRUE(description->parse());
    std::list<const std::string*> names;
    description->collectTemplateViewNames(names);
    EXPECT_EQ(names.size(), 1u);
}
