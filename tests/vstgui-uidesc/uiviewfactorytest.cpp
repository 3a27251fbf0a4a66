// The view factory: its registry, creation by class name with the creators
// of the base-class chain applied base first, the adapter's default answers
// and reading attribute values back through the chain.
#include "testswatch.h"

#include "vstgui/lib/controls/cknob.h"
#include "vstgui/lib/cviewcontainer.h"
#include "vstgui/uidescription/uiattributes.h"
#include "vstgui/uidescription/uiviewfactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace VSTGUI;

namespace
{

// Creators that note the order in which their apply runs.
class RecordingCreator : public ViewCreatorAdapter
{
public:
    // Registers itself with the factory's shared registry on construction, so the class exists
    // only for the creator's scope.
    RecordingCreator(const char* name, const char* base, std::vector<std::string>& log,
                     bool makesView = true)
        : name(name), base(base), log(log), makesView(makesView)
    {
        UIViewFactory::registerViewCreator(*this);
    }
    // Unregistering in the destructor keeps a destroyed creator out of the registry that later
    // tests use.
    ~RecordingCreator() noexcept override { UIViewFactory::unregisterViewCreator(*this); }

    IdStringPtr getViewName() const override { return name; }
    IdStringPtr getBaseViewName() const override { return base; }
    // With makesView false it returns nullptr, and the factory then has to get the view from a
    // base creator.
    CView* create(const UIAttributes&, const IUIDescription*) const override
    {
        return makesView ? new CViewContainer(CRect(0, 0, 5, 5)) : nullptr;
    }
    // Ignores the view and the attributes; the appended names give the order in which the factory
    // walks the chain.
    bool apply(CView*, const UIAttributes&, const IUIDescription*) const override
    {
        log.push_back(name);
        return true;
    }

private:
    const char* name;
    const char* base;
    // Held by reference, so the test's vector must outlive the creator.
    std::vector<std::string>& log;
    bool makesView;
};

// Turns a literal list of name/value pairs into a UIAttributes set, making one setAttribute call
// per pair in order.
UIAttributes attributesOf(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    UIAttributes attributes;
    for (const auto& pair : pairs)
        attributes.setAttribute(pair.first, pair.second);
    return attributes;
}

// Lets unique_ptr release a view with forget, the reference-counted release, instead of delete; a
// null pointer is skipped.
struct ViewDeleter
{
    void operator()(CView* view) const
    {
        if (view)
            view->forget();
    }
};
using ViewPtr = std::unique_ptr<CView, ViewDeleter>;

} // namespace

TEST(UIViewFactory, AppliesTheClassChainBaseFirst)
{
    std::vector<std::string> log;
    RecordingCreator base("OrderBase", "CViewContainer", log);
    RecordingCreator middle("OrderMiddle", "OrderBase", log);
    RecordingCreator leaf("OrderLeaf", "OrderMiddle", log);
    UIViewFactory factory;
    // OrderLeaf's chain runs OrderMiddle, OrderBase, CViewContainer, CView, so size and
    // background-color are handled by the stock creators beneath the three recorders.
    ViewPtr view(factory.createView(
        attributesOf(
            {{"class", "OrderLeaf"}, {"size", "30, 40"}, {"background-color", "#010203ff"}}),
        nullptr));
    ASSERT_NE(view, nullptr);
    // The farthest registered base comes first: each creator's apply runs after those of all its
    // bases.
    EXPECT_EQ(log, (std::vector<std::string>{"OrderBase", "OrderMiddle", "OrderLeaf"}));
    // The stock bases at the root of the chain applied their attributes too.
    EXPECT_EQ(view->getViewSize(), CRect(0, 0, 30, 40));
    // The view keeps the leaf class name even though a CViewContainer was built.
    EXPECT_STREQ(factory.getViewName(view.get()), "OrderLeaf");

    // Applying again to a made view walks the same chain.
    log.clear();
    EXPECT_TRUE(
        factory.applyAttributeValues(view.get(), attributesOf({{"origin", "5, 6"}}), nullptr));
    EXPECT_EQ(log, (std::vector<std::string>{"OrderBase", "OrderMiddle", "OrderLeaf"}));
    // Only origin was given, so the 30 x 40 size is kept and the rect moves to (5, 6), giving
    // right 35 and bottom 46.
    EXPECT_EQ(view->getViewSize(), CRect(5, 6, 35, 46));
}

TEST(UIViewFactory, UnknownClassesAndBrokenChains)
{
    std::vector<std::string> log;
    RecordingCreator loopA("LoopA", "LoopB", log);
    RecordingCreator loopB("LoopB", "LoopA", log);
    RecordingCreator orphan("Orphan", "NoSuchBase", log);
    UIViewFactory factory;
    // An unregistered class name yields no view.
    EXPECT_EQ(factory.createView(attributesOf({{"class", "NoSuchClass"}}), nullptr), nullptr);
    // Without a class attribute there is nothing to look up, so no view is made either.
    EXPECT_EQ(factory.createView(attributesOf({{"size", "1, 1"}}), nullptr), nullptr);
    // CControl is abstract: its creator makes nothing and its base does.
    ViewPtr control(factory.createView(attributesOf({{"class", "CControl"}}), nullptr));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(dynamic_cast<CControl*>(control.get()), nullptr);
    // The view is reported under CView, the creator that actually made it, not under the requested
    // CControl.
    EXPECT_STREQ(factory.getViewName(control.get()), "CView");

    // A loop of base names ends; each creator applies once.
    ViewPtr looped(factory.createView(attributesOf({{"class", "LoopA"}}), nullptr));
    ASSERT_NE(looped, nullptr);
    // LoopA's base is LoopB, whose base is LoopA again. The walk stops at the repeat and applies
    // LoopB then LoopA, each once.
    EXPECT_EQ(log, (std::vector<std::string>{"LoopB", "LoopA"}));

    // A base that is not registered ends the chain there.
    log.clear();
    ViewPtr orphaned(factory.createView(attributesOf({{"class", "Orphan"}}), nullptr));
    ASSERT_NE(orphaned, nullptr);
    // The chain stops at the unregistered NoSuchBase, so only Orphan applies, and its own create
    // supplies the view.
    EXPECT_EQ(log, (std::vector<std::string>{"Orphan"}));
}

TEST(UIViewFactory, ACreatorThatMakesNothingLeavesItToItsBase)
{
    std::vector<std::string> log;
    // Passing false makes this creator's create return nullptr.
    RecordingCreator lazy("Lazy", "CViewContainer", log, false);
    UIViewFactory factory;
    ViewPtr view(factory.createView(
        attributesOf({{"class", "Lazy"}, {"size", "7, 8"}, {"background-color", "#0a0b0cff"}}),
        nullptr));
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->asViewContainer(), nullptr);
    // #0a0b0cff reads as red 10, green 11, blue 12 and alpha 255, applied by the CViewContainer
    // creator.
    EXPECT_EQ(view->asViewContainer()->getBackgroundColor(), CColor(10, 11, 12, 255));
    EXPECT_EQ(view->getViewSize(), CRect(0, 0, 7, 8));
    // Named after CViewContainer, whose creator made the view, rather than the requested Lazy
    // class.
    EXPECT_STREQ(factory.getViewName(view.get()), "CViewContainer");
}

TEST(UIViewFactory, RegistryNamesAndUnregistering)
{
    UIViewFactory factory;
    UIViewFactory::StringPtrList names;
    factory.collectRegisteredViewNames(names);
    // Compares by string content, since the list holds pointers to the names.
    const auto has = [&](const char* name)
    {
        return std::any_of(names.begin(), names.end(),
                           [&](const std::string* n) { return *n == name; });
    };
    // The stock creators are present without any test code registering them.
    for (const char* stock :
         {"CView", "CViewContainer", "CControl", "CParamDisplay", "CTextLabel", "CAnimKnob"})
        EXPECT_TRUE(has(stock)) << stock;
    // TestSwatch is listed only while a TestSwatchCreator is alive.
    EXPECT_FALSE(has("TestSwatch"));
    {
        FenrowTest::TestSwatchCreator swatchCreator;
        names.clear();
        // A base class name filters the list to classes derived from it: TestSwatch and CAnimKnob
        // are controls, and CViewContainer is not.
        factory.collectRegisteredViewNames(names, "CControl");
        EXPECT_TRUE(has("TestSwatch"));
        EXPECT_TRUE(has("CAnimKnob"));
        EXPECT_FALSE(has("CViewContainer"));
    }
    names.clear();
    factory.collectRegisteredViewNames(names);
    // swatchCreator went out of scope at the brace above, which removed its class from both
    // listing and creation.
    EXPECT_FALSE(has("TestSwatch"));
    EXPECT_EQ(factory.createView(attributesOf({{"class", "TestSwatch"}}), nullptr), nullptr);
}

TEST(UIViewFactory, AdapterDefaults)
{
    // Overrides only the three required members, so every other answer comes from
    // ViewCreatorAdapter's defaults.
    struct Minimal : ViewCreatorAdapter
    {
        IdStringPtr getViewName() const override { return "Minimal"; }
        IdStringPtr getBaseViewName() const override { return nullptr; }
        CView* create(const UIAttributes&, const IUIDescription*) const override { return nullptr; }
    } minimal;
    IViewCreator::StringList names;
    IViewCreator::ConstStringPtrList values;
    std::string value = "untouched";
    double low = -1., high = -1.;
    // The default apply succeeds for anything, even a null view.
    EXPECT_TRUE(minimal.apply(nullptr, UIAttributes(), nullptr));
    EXPECT_TRUE(minimal.getAttributeNames(names));
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(minimal.getAttributeType("anything"), IViewCreator::kUnknownType);
    // A failed lookup leaves the output string as it was.
    EXPECT_FALSE(minimal.getAttributeValue(nullptr, "anything", value, nullptr));
    EXPECT_EQ(value, "untouched");
    EXPECT_FALSE(minimal.getPossibleListValues("anything", values));
    EXPECT_FALSE(minimal.getAttributeValueRange("anything", low, high));
    // Without an override, the display name falls back to the view name.
    EXPECT_STREQ(minimal.getDisplayName(), "Minimal");
    // The attribute types keep the library's order.
    EXPECT_EQ(IViewCreator::kUnknownType, 0);
    EXPECT_EQ(IViewCreator::kBooleanType, 1);
    EXPECT_EQ(IViewCreator::kIntegerType, 2);
    EXPECT_EQ(IViewCreator::kFloatType, 3);
    EXPECT_EQ(IViewCreator::kStringType, 4);
    EXPECT_EQ(IViewCreator::kColorType, 5);
    EXPECT_EQ(IViewCreator::kFontType, 6);
    EXPECT_EQ(IViewCreator::kBitmapType, 7);
    EXPECT_EQ(IViewCreator::kPointType, 8);
    EXPECT_EQ(IViewCreator::kRectType, 9);
    EXPECT_EQ(IViewCreator::kTagType, 10);
    EXPECT_EQ(IViewCreator::kListType, 11);
    EXPECT_EQ(IViewCreator::kGradientType, 12);
}

// Every attribute set at creation must be listed for the view, have a known type and read back as
// exactly the same string.
TEST(UIViewFactory, StockAttributesRoundTrip)
{
    FenrowTest::TestSwatchCreator swatchCreator;
    UIViewFactory factory;
    const struct
    {
        const char* className;
        std::vector<std::pair<const char*, const char*>> attributes;
    } cases[] = {
        {"CView",
         {{"origin", "1, 2"},
          {"size", "30, 40"},
          {"transparent", "true"},
          {"mouse-enabled", "false"},
          {"wants-focus", "true"},
          {"opacity", "0.5"}}},
        {"CViewContainer",
         {{"background-color", "#11223344"}, {"background-color-draw-style", "stroked"}}},
        {"CAnimKnob",
         {{"control-tag", "12"},
          {"min-value", "-1"},
          {"max-value", "2"},
          {"default-value", "0.5"},
          {"wheel-inc-value", "0.25"},
          {"height-of-one-image", "20"},
          {"sub-pixmaps", "5"},
          {"inverse-bitmap", "true"},
          {"angle-start", "45"},
          {"angle-range", "270"},
          {"value-inset", "3"},
          {"zoom-factor", "2"}}},
        {"CTextLabel",
         {{"title", "Two\\nlines"},
          {"truncate-mode", "tail"},
          {"text-alignment", "right"},
          {"font-color", "#ff8000ff"},
          {"back-color", "#00000080"},
          {"frame-color", "#123456ff"},
          {"style-no-frame", "true"},
          {"style-round-rect", "true"},
          {"round-rect-radius", "4"},
          {"frame-width", "2"},
          {"text-inset", "3, 4"},
          {"value-precision", "3"}}},
        {"TestSwatch", {{"swatch-color", "#0000ffff"}, {"swatch-inset", "2.5"}}},
    };
    // The class attribute goes in first, then the case's pairs; each resulting view is checked
    // only against its own inputs.
    for (const auto& c : cases)
    {
        UIAttributes attributes = attributesOf({{"class", c.className}});
        for (const auto& pair : c.attributes)
            attributes.setAttribute(pair.first, pair.second);
        ViewPtr view(factory.createView(attributes, nullptr));
        ASSERT_NE(view, nullptr) << c.className;
        UIViewFactory::StringList names;
        ASSERT_TRUE(factory.getAttributeNamesForView(view.get(), names));
        for (const auto& pair : c.attributes)
        {
            // The names come from the whole creator chain, so CView's origin is found even for a
            // CView case created through the factory.
            EXPECT_NE(std::find(names.begin(), names.end(), pair.first), names.end())
                << c.className << " lists " << pair.first;
            EXPECT_NE(factory.getAttributeType(view.get(), pair.first), IViewCreator::kUnknownType)
                << pair.first;
            std::string value;
            ASSERT_TRUE(factory.getAttributeValue(view.get(), pair.first, value, nullptr))
                << c.className << ' ' << pair.first;
            // Values must match character for character: opacity 0.5 reads back as 0.5, and the
            // title's backslash-n as those same two characters.
            EXPECT_EQ(value, pair.second) << c.className << ' ' << pair.first;
        }
        std::string value;
        // An attribute that no creator in the chain knows reads as a failure.
        EXPECT_FALSE(factory.getAttributeValue(view.get(), "no-such-attribute", value, nullptr));
    }
}

TEST(UIViewFactory, ListValuesRangesAndTypes)
{
    UIViewFactory factory;
    ViewPtr label(factory.createView(attributesOf({{"class", "CTextLabel"}}), nullptr));
    ASSERT_NE(label, nullptr);
    UIViewFactory::StringPtrList values;
    ASSERT_TRUE(factory.getPossibleAttributeListValues(label.get(), "text-alignment", values));
    std::vector<std::string> texts;
    for (const auto* v : values)
        texts.push_back(*v);
    // The alignment choices come back in the order left, center, right.
    EXPECT_EQ(texts, (std::vector<std::string>{"left", "center", "right"}));
    double low = 0., high = 0.;
    // opacity is found for a CTextLabel through its chain, with the range 0 to 1.
    ASSERT_TRUE(factory.getAttributeValueRange(label.get(), "opacity", low, high));
    EXPECT_EQ(low, 0.);
    EXPECT_EQ(high, 1.);
    // font, control-tag and origin are each found through the label's chain with their own type.
    EXPECT_EQ(factory.getAttributeType(label.get(), "font"), IViewCreator::kFontType);
    EXPECT_EQ(factory.getAttributeType(label.get(), "control-tag"), IViewCreator::kTagType);
    EXPECT_EQ(factory.getAttributeType(label.get(), "origin"), IViewCreator::kPointType);
    // The display name differs from the class name CTextLabel.
    EXPECT_STREQ(factory.getViewDisplayName(label.get()), "Label");
}

TEST(UIViewFactory, ImplausibleNumbersAreIgnored)
{
    UIViewFactory factory;
    ViewPtr knob(factory.createView(attributesOf({{"class", "CAnimKnob"},
                                                  {"origin", "1e300, 2"},
                                                  {"size", "-5, 10"},
                                                  {"min-value", "1.0e200"},
                                                  {"opacity", "-3"},
                                                  {"height-of-one-image", "abc"}}),
                                    nullptr));
    // height-of-one-image abc is not a number; the view must still be created.
    ASSERT_NE(knob, nullptr);
    // Each of origin and size holds one implausible number, and the whole pair is dropped: neither
    // y = 2 nor height 10 appears.
    EXPECT_EQ(knob->getViewSize(), CRect(0, 0, 0, 0));
    auto* control = dynamic_cast<CAnimKnob*>(knob.get());
    ASSERT_NE(control, nullptr);
    // 1.0e200 exceeds float range, so min keeps its default of 0.
    EXPECT_EQ(control->getMin(), 0.f);
    EXPECT_EQ(knob->getAlphaValue(), 0.f); // clamped to the range
}
