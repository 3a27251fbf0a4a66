// The three view creators: names, attribute names and types, views built
// from a UI description read from a file, their attributes read back and
// applied to new views, and views of other classes refused.
#include "compknob.h"
#include "customviews.h"
#include "ledmeterview.h"
#include "modeswitch.h"

#include "vstgui/lib/cviewcontainer.h"
#include "vstgui/uidescription/uiattributes.h"
#include "vstgui/uidescription/uidescription.h"
#include "vstgui/uidescription/uiviewfactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace VSTGUI;
using Karsel::CompKnob;
using Karsel::CompKnobCreator;
using Karsel::LEDMeterView;
using Karsel::LEDMeterViewCreator;
using Karsel::ModeSwitch;
using Karsel::ModeSwitchCreator;

using Names = std::vector<std::string>;

// A creator registers itself for good when it is made, so the tests' own
// creators live as long as the process, like the plug-in's.
template <typename Creator> const Creator& creator()
{
    // Each Creator type gets one instance, built on the first call and returned to every later
    // test, so all tests of a type share that one object instead of making a new creator each
    // time.
    static const Creator instance;
    return instance;
}

Names attributeNames(const IViewCreator& creator)
{
    // The list starts with a sentinel so the checks can tell whether getAttributeNames appends to
    // the list or replaces it; a creator that cleared the list would fail the front() check.
    IViewCreator::StringList list{"already there"};
    EXPECT_TRUE(creator.getAttributeNames(list));
    // appended after what the list held
    EXPECT_EQ(list.front(), "already there");
    // Drops the sentinel, leaving only the creator's names in the order it appended them, so
    // comparing with the expected names also checks their order.
    return Names(std::next(list.begin()), list.end());
}

TEST(ViewCreatorTest, NamesAttributesAndTypes)
{
    const auto& meter = creator<LEDMeterViewCreator>();
    const auto& modeSwitch = creator<ModeSwitchCreator>();
    const auto& knob = creator<CompKnobCreator>();
    // types[i] is the expected type of attributes[i], so both vectors of a case must list the
    // names in the same order.
    const struct
    {
        const IViewCreator& creator;
        const char* name;
        const char* base;
        const char* display;
        Names attributes;
        std::vector<IViewCreator::AttrType> types;
    } cases[] = {
        {meter,
         "LEDMeterView",
         "CControl",
         "LED Meter View",
         {"num-segments", "segment-gap", "horizontal", "inverted", "reduction-scheme"},
         {IViewCreator::kIntegerType, IViewCreator::kFloatType, IViewCreator::kBooleanType,
          IViewCreator::kBooleanType, IViewCreator::kBooleanType}},
        {modeSwitch,
         "ModeSwitch",
         "CControl",
         "Mode Switch",
         {"button-rects", "led-spots"},
         {IViewCreator::kStringType, IViewCreator::kStringType}},
        {knob,
         "CompKnob",
         "CAnimKnob",
         "Compressor Knob",
         {"step-count", "coarse-step"},
         {IViewCreator::kIntegerType, IViewCreator::kIntegerType}},
    };
    for (const auto& c : cases)
    {
        // The three cases run identical checks, so every failure is labelled with the view name of
        // the case it came from.
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.creator.getViewName(), c.name);
        EXPECT_STREQ(c.creator.getBaseViewName(), c.base);
        EXPECT_STREQ(c.creator.getDisplayName(), c.display);
        // Comparing whole vectors means an extra, missing or reordered attribute name fails, not
        // only a wrong one.
        EXPECT_EQ(attributeNames(c.creator), c.attributes);
        for (size_t i = 0; i < c.attributes.size(); ++i)
            EXPECT_EQ(c.creator.getAttributeType(c.attributes[i]), c.types[i]) << c.attributes[i];
        // Names the creator does not own report kUnknownType. This covers stock names such as
        // "size", the empty string, and "Num-Segments", which differs from a real name only in
        // case, so the lookup must match the exact spelling.
        for (const char* other : {"size", "origin", "control-tag", "", "Num-Segments"})
            EXPECT_EQ(c.creator.getAttributeType(other), IViewCreator::kUnknownType) << other;
        // the adapter's answers for lists and ranges
        IViewCreator::ConstStringPtrList values;
        double low = 0., high = 0.;
        // Only the first attribute of each creator is probed; both calls must return false.
        EXPECT_FALSE(c.creator.getPossibleListValues(c.attributes[0], values));
        EXPECT_FALSE(c.creator.getAttributeValueRange(c.attributes[0], low, high));
    }
}

// create gets an empty attribute set and no description, yet must still return a view of its own
// class at its default size.
TEST(ViewCreatorTest, CreateMakesTheDefaultViewOfItsSize)
{
    const UIAttributes ignored;
    // owned takes over the reference that create returns, so each view is released when the test
    // ends.
    const auto meter = owned(creator<LEDMeterViewCreator>().create(ignored, nullptr));
    const auto modeSwitch = owned(creator<ModeSwitchCreator>().create(ignored, nullptr));
    const auto knob = owned(creator<CompKnobCreator>().create(ignored, nullptr));
    ASSERT_TRUE(dynamic_cast<LEDMeterView*>(meter.get()));
    ASSERT_TRUE(dynamic_cast<ModeSwitch*>(modeSwitch.get()));
    ASSERT_TRUE(dynamic_cast<CompKnob*>(knob.get()));
    // The expected defaults are a 20 by 200 horizontal meter, a 100 by 100 switch, and a 60 by 60
    // knob with 11 steps.
    EXPECT_EQ(meter->getViewSize(), CRect(0, 0, 20, 200));
    EXPECT_TRUE(dynamic_cast<LEDMeterView*>(meter.get())->horizontal);
    EXPECT_EQ(modeSwitch->getViewSize(), CRect(0, 0, 100, 100));
    EXPECT_EQ(knob->getViewSize(), CRect(0, 0, 60, 60));
    EXPECT_EQ(dynamic_cast<CompKnob*>(knob.get())->stepCount, 11);
}

TEST(ViewCreatorTest, ViewsOfAnotherClassAreRefused)
{
    const auto& meterCreator = creator<LEDMeterViewCreator>();
    const auto& switchCreator = creator<ModeSwitchCreator>();
    const auto& knobCreator = creator<CompKnobCreator>();
    const auto plain = makeOwned<CView>(CRect(0, 0, 10, 10));
    const auto meter = makeOwned<LEDMeterView>(CRect(0, 0, 10, 10));
    const auto modeSwitch = makeOwned<ModeSwitch>(CRect(0, 0, 10, 10));
    const auto knob = makeOwned<CompKnob>(CRect(0, 0, 10, 10));

    // A single attribute set holds a usable value for every creator's attribute, so a refusal
    // cannot come from the attribute being absent.
    UIAttributes attributes;
    for (const char* name : {"num-segments", "step-count", "coarse-step"})
        attributes.setAttribute(name, "7");
    attributes.setAttribute("button-rects", "1,2,3,4");
    const struct
    {
        const IViewCreator& creator;
        // The SharedPointers convert to raw pointers here; the owned views declared above keep
        // them alive for the whole loop.
        std::vector<CView*> others;
        const char* attribute;
    } cases[] = {
        {meterCreator, {plain, modeSwitch, knob}, "num-segments"},
        {switchCreator, {plain, meter, knob}, "button-rects"},
        {knobCreator, {plain, meter, modeSwitch}, "step-count"},
    };
    for (const auto& c : cases)
    {
        for (CView* view : c.others)
        {
            EXPECT_FALSE(c.creator.apply(view, attributes, nullptr));
            // The text is preset so a refused call that still wrote into it would be caught.
            std::string text = "untouched";
            EXPECT_FALSE(c.creator.getAttributeValue(view, c.attribute, text, nullptr));
            EXPECT_EQ(text, "untouched");
        }
        // A null view is refused as well.
        EXPECT_FALSE(c.creator.apply(nullptr, attributes, nullptr));
    }
    // The views keep their constructor values: 12 segments, no button rects, 11 steps and a coarse
    // step of 1. A view that had been wrongly accepted would now hold 7 or "1,2,3,4".
    EXPECT_EQ(meter->numSegments, 12);
    EXPECT_TRUE(modeSwitch->buttonRects.empty());
    EXPECT_EQ(knob->stepCount, 11);
    EXPECT_EQ(knob->coarseStep, 1);
}

// Even for its own view class, a creator does not answer names it does not own. "size" is a stock
// attribute, and "segment-gap " with a trailing space shows that names are not trimmed before
// lookup.
TEST(ViewCreatorTest, UnknownNamesAreNotAnswered)
{
    const auto meter = makeOwned<LEDMeterView>(CRect(0, 0, 10, 10));
    const auto modeSwitch = makeOwned<ModeSwitch>(CRect(0, 0, 10, 10));
    const auto knob = makeOwned<CompKnob>(CRect(0, 0, 10, 10));
    const struct
    {
        const IViewCreator& creator;
        CView* view;
    } cases[] = {{creator<LEDMeterViewCreator>(), meter},
                 {creator<ModeSwitchCreator>(), modeSwitch},
                 {creator<CompKnobCreator>(), knob}};
    for (const auto& c : cases)
    {
        std::string text = "untouched";
        EXPECT_FALSE(c.creator.getAttributeValue(c.view, "size", text, nullptr));
        EXPECT_FALSE(c.creator.getAttributeValue(c.view, "segment-gap ", text, nullptr));
        EXPECT_EQ(text, "untouched");
    }
}

// The description file, read as an editor reads it, with the creators
// registered as the controller registers them.
class DescribedViewsTest : public ::testing::Test
{
protected:
    // The creators are registered before createView so the custom classes in the description can
    // be built. "view" names the template to build. The tests address children by index, so
    // exactly 8 children are required.
    void SetUp() override
    {
        Karsel::registerCustomViewCreators();
        ASSERT_TRUE(description->parse());
        root = owned(description->createView("view", nullptr));
        ASSERT_TRUE(root);
        container = root->asViewContainer();
        ASSERT_TRUE(container);
        ASSERT_EQ(container->getNbViews(), 8u);
    }

    template <typename T> T* child(uint32_t index) const
    {
        // dynamic_cast yields null when the child at that index is of another class; every test
        // checks for that with ASSERT_TRUE before using the child.
        return dynamic_cast<T*>(container->getView(index));
    }

    // every attribute the factory reads back from the view
    std::string readBack(CView* view, const std::string& name) const
    {
        std::string text;
        // Reads through the factory, as the editor does, rather than through a single creator. A
        // false return fails the test and leaves the returned text empty.
        EXPECT_TRUE(factory.getAttributeValue(view, name, text, description));
        return text;
    }

    // The path is built at compile time by joining the macro's string literal with the relative
    // path.
    SharedPointer<UIDescription> description{makeOwned<UIDescription>(
        CResourceDescription(FENROW_VIEWS_TEST_DIR "/resources/viewstest.uidesc"))};
    UIViewFactory factory;
    SharedPointer<CView> root;
    // Points into root, so it stays valid only as long as root holds the container.
    CViewContainer* container{nullptr};
};

TEST_F(DescribedViewsTest, MetersTakeTheirAttributesAndTheStockOnes)
{
    auto* vertical = child<LEDMeterView>(0);
    ASSERT_TRUE(vertical);
    EXPECT_EQ(vertical->getViewSize(), CRect(10, 10, 30, 210));
    EXPECT_EQ(vertical->getTag(), 3);
    EXPECT_EQ(vertical->numSegments, 20);
    EXPECT_EQ(vertical->segmentGap, 3.);
    EXPECT_FALSE(vertical->horizontal);
    EXPECT_TRUE(vertical->inverted);
    EXPECT_FALSE(vertical->reductionScheme);
    // The read-back text has no decimals for whole numbers (the gap 3.0 comes back as "3") and
    // writes booleans as "true" and "false".
    const Names expected{"20", "3", "false", "true", "false"};
    const Names names{"num-segments", "segment-gap", "horizontal", "inverted", "reduction-scheme"};
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(readBack(vertical, names[i]), expected[i]) << names[i];

    // unreadable values leave their fields alone, the rest still applies
    auto* reduction = child<LEDMeterView>(1);
    ASSERT_TRUE(reduction);
    EXPECT_EQ(reduction->getTag(), 5);
    // 12 is the constructor default, so the description's segment count for this view was not
    // taken, while its tag, gap and flags were.
    EXPECT_EQ(reduction->numSegments, 12);
    EXPECT_EQ(reduction->segmentGap, 1.5);
    EXPECT_TRUE(reduction->horizontal);
    EXPECT_TRUE(reduction->reductionScheme);
    EXPECT_EQ(readBack(reduction, "segment-gap"), "1.5");

    // no attributes of its own: the defaults, size from the description
    auto* plain = child<LEDMeterView>(6);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->getViewSize(), CRect(170, 110, 190, 210));
    EXPECT_EQ(plain->numSegments, 12);
    // With no gap of its own in the description, the meter reads back the default gap as "2".
    EXPECT_EQ(readBack(plain, "segment-gap"), "2");
}

// ledSpots was parsed into three spots, but the read-back returns the original text unchanged,
// mixing the "x= y= r=" form with the comma form. The stored text is returned, not rebuilt from
// the parsed values.
TEST_F(DescribedViewsTest, SwitchesKeepTheirTextsAsWritten)
{
    auto* modeSwitch = child<ModeSwitch>(2);
    ASSERT_TRUE(modeSwitch);
    EXPECT_EQ(modeSwitch->getTag(), 2);
    EXPECT_EQ(modeSwitch->getViewSize(), CRect(40, 40, 160, 80));
    EXPECT_EQ(modeSwitch->buttonRects.size(), 3u);
    ASSERT_EQ(modeSwitch->ledSpots.size(), 3u);
    EXPECT_EQ(modeSwitch->ledSpots[0].x, 20.);
    EXPECT_EQ(readBack(modeSwitch, "button-rects"), "0,0,40,20;40,0,80,20;80,0,120,20");
    EXPECT_EQ(readBack(modeSwitch, "led-spots"), "x=20 y=30 r=4; 60,30,4; 100,30,4");

    auto* empty = child<ModeSwitch>(7);
    ASSERT_TRUE(empty);
    // A switch with neither attribute set reads back empty strings, and readBack still requires
    // the call to succeed.
    EXPECT_EQ(readBack(empty, "button-rects"), "");
    EXPECT_EQ(readBack(empty, "led-spots"), "");
}

TEST_F(DescribedViewsTest, KnobsTakeStepsAboveOneAndTheStockKnobAttributes)
{
    auto* knob = child<CompKnob>(3);
    ASSERT_TRUE(knob);
    EXPECT_EQ(knob->getTag(), 0);
    EXPECT_EQ(knob->stepCount, 61);
    EXPECT_EQ(knob->coarseStep, 5);
    // The default value of 0.5 is a stock knob attribute, applied alongside the custom step
    // attributes.
    EXPECT_FLOAT_EQ(knob->getDefaultValue(), 0.5f);
    EXPECT_EQ(readBack(knob, "step-count"), "61");
    EXPECT_EQ(readBack(knob, "coarse-step"), "5");
    for (const uint32_t index : {4u, 5u})
    {
        auto* refused = child<CompKnob>(index);
        ASSERT_TRUE(refused);
        // Children 4 and 5 carry step values the creator refuses, so they keep the defaults of 11
        // steps and a coarse step of 1.
        EXPECT_EQ(refused->stepCount, 11);
        EXPECT_EQ(refused->coarseStep, 1);
        EXPECT_EQ(readBack(refused, "step-count"), "11");
    }
    // a coarse step of 1 or less in the description does not undo an earlier one
    UIAttributes attributes;
    attributes.setAttribute("coarse-step", "1");
    // apply reports success even though the coarse step of 1 is not taken.
    EXPECT_TRUE(creator<CompKnobCreator>().apply(knob, attributes, description));
    EXPECT_EQ(knob->coarseStep, 5);
}

TEST_F(DescribedViewsTest, AttributesReadBackBuildTheSameViews)
{
    // Round trip: read each child's attributes, build a new view from them, and read again. Only
    // names from the first set are checked, so the second set may hold extra names.
    for (uint32_t index = 0; index < container->getNbViews(); ++index)
    {
        CView* original = container->getView(index);
        UIAttributes attributes;
        ASSERT_TRUE(factory.getAttributesForView(original, description, attributes));
        // createView gets nothing but the attribute set read from the original.
        const auto rebuilt = owned(factory.createView(attributes, description));
        ASSERT_TRUE(rebuilt) << index;
        UIAttributes again;
        ASSERT_TRUE(factory.getAttributesForView(rebuilt, description, again));
        for (const auto& entry : attributes)
        {
            const std::string* value = again.getAttributeValue(entry.first);
            ASSERT_TRUE(value) << entry.first;
            EXPECT_EQ(*value, entry.second) << index << ": " << entry.first;
        }
    }
    // non-whole gaps come back exactly
    auto* meter = child<LEDMeterView>(0);
    // A negative, a tiny, and a large non-whole gap: the text must carry enough digits for apply
    // to restore the identical double.
    for (const double gap : {0.1, 2.25, -3., 1e-7, 123456789.5})
    {
        meter->segmentGap = gap;
        UIAttributes attributes;
        attributes.setAttribute("segment-gap", readBack(meter, "segment-gap"));
        // Cleared before apply, so an apply that did nothing would leave 0 and fail, since none of
        // the gaps is 0.
        meter->segmentGap = 0.;
        EXPECT_TRUE(creator<LEDMeterViewCreator>().apply(meter, attributes, description));
        EXPECT_EQ(meter->segmentGap, gap);
    }
}

} // namespace
