// Controls: values, ranges, edit gestures and the listener.
#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/controls/ccontrol.h"
#include "vstgui/lib/crect.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace VSTGUI;

namespace
{

// A control that records the values reaching its virtual setValue.
class TestControl : public CControl
{
public:
    using CControl::CControl;
    // The tests never draw, so drawing does nothing.
    void draw(CDrawContext*) override {}
    // Recording here shows which paths go through the virtual setValue.
    void setValue(float val) override
    {
        setValueCalls.push_back(val);
        CControl::setValue(val);
    }
    CLASS_METHODS(TestControl, CControl)
    std::vector<float> setValueCalls;
};

// Logs each callback as text; std::to_string prints six decimals, so 0.25 becomes value 0.250000.
struct RecordingListener : IControlListener
{
    void valueChanged(CControl* c) override
    {
        log.push_back("value " + std::to_string(c->getValue()));
    }
    void controlBeginEdit(CControl*) override { log.push_back("begin"); }
    void controlEndEdit(CControl*) override { log.push_back("end"); }
    void controlTagWillChange(CControl* c) override
    {
        log.push_back("will " + std::to_string(c->getTag()));
    }
    void controlTagDidChange(CControl* c) override
    {
        log.push_back("did " + std::to_string(c->getTag()));
    }
    std::vector<std::string> log;
};

} // namespace

TEST(CRectTest, GeometryOperations)
{
    CRect r(10., 20., 50., 80.);
    EXPECT_EQ(r.getWidth(), 40.);
    EXPECT_EQ(r.getHeight(), 60.);
    EXPECT_TRUE(r.pointInside(CPoint(10., 20.)));
    // Points on the right or bottom edge are outside the rect.
    EXPECT_FALSE(r.pointInside(CPoint(50., 20.)));
    EXPECT_FALSE(r.pointInside(CPoint(10., 80.)));
    EXPECT_EQ(CRect(r).offset(5., -5.), CRect(15., 15., 55., 75.));
    EXPECT_EQ(CRect(r).inset(2., 3.), CRect(12., 23., 48., 77.));
    EXPECT_EQ(CRect(r).extend(2., 3.), CRect(8., 17., 52., 83.));
    // bound intersects the two rects: right and bottom are cut to 30.
    EXPECT_EQ(CRect(r).bound(CRect(0., 0., 30., 30.)), CRect(10., 20., 30., 30.));
    // Disjoint rects intersect to an empty rect.
    EXPECT_TRUE(CRect(r).bound(CRect(100., 100., 120., 120.)).isEmpty());
    EXPECT_EQ(CRect(r).unite(CRect(0., 0., 5., 5.)), CRect(0., 0., 50., 80.));
    EXPECT_EQ(CColor(1, 2, 3, 4), MakeCColor(1, 2, 3, 4));
}

TEST(CControlTest, NestedGesturesReachTheListenerOnceAtTheOutermostPair)
{
    RecordingListener listener;
    auto control = makeOwned<TestControl>(CRect(0, 0, 10, 10), &listener, 7);
    control->beginEdit();
    control->beginEdit();
    EXPECT_TRUE(control->isEditing());
    control->setValue(0.25f);
    // valueChanged reaches the listener even inside nested edits.
    control->valueChanged();
    control->endEdit();
    // One endEdit leaves depth 1, so the control is still editing and the listener has had no end
    // yet.
    EXPECT_TRUE(control->isEditing());
    control->endEdit();
    EXPECT_FALSE(control->isEditing());
    // an end without a begin is ignored
    control->endEdit();
    control->beginEdit();
    control->endEdit();
    // Only the outer begin/end pair is logged, and the unmatched endEdit added nothing.
    EXPECT_EQ(listener.log,
              (std::vector<std::string>{"begin", "value 0.250000", "end", "begin", "end"}));
}

TEST(CControlTest, SetValueNormalizedClampsAndGoesThroughTheVirtualSetValue)
{
    auto control = makeOwned<TestControl>(CRect(0, 0, 10, 10));
    control->setMin(-10.f);
    control->setMax(30.f);
    struct Case
    {
        float normalized;
        float expected;
    };
    // The range -10 to 30 spans 40, so 0.5 maps to -10 + 0.5 * 40 = 10, while 1.5 and -0.2 clamp
    // to 30 and -10.
    const Case cases[] = {{0.5f, 10.f}, {1.5f, 30.f}, {-0.2f, -10.f}, {0.f, -10.f}, {1.f, 30.f}};
    for (const auto& c : cases)
    {
        control->setValueCalls.clear();
        control->setValueNormalized(c.normalized);
        ASSERT_EQ(control->setValueCalls.size(), 1u) << c.normalized;
        EXPECT_FLOAT_EQ(control->setValueCalls[0], c.expected) << c.normalized;
        EXPECT_FLOAT_EQ(control->getValue(), c.expected);
    }
    control->setValue(12.f);
    // (12 - (-10)) / 40 = 0.55.
    EXPECT_FLOAT_EQ(control->getValueNormalized(), 0.55f);
    control->setValue(99.f);
    // Plain values outside the range clamp as well.
    EXPECT_FLOAT_EQ(control->getValue(), 30.f);
    control->setValue(std::numeric_limits<float>::quiet_NaN());
    // A NaN value leaves the stored value unchanged.
    EXPECT_FLOAT_EQ(control->getValue(), 30.f);
    control->setValueNormalized(std::numeric_limits<float>::quiet_NaN());
    // A NaN normalized value gives the minimum, unlike a NaN passed through setValue.
    EXPECT_FLOAT_EQ(control->getValue(), -10.f);
}

TEST(CControlTest, TagChangesAreAnnouncedAndCopiesKeepTheState)
{
    RecordingListener listener;
    auto control = makeOwned<TestControl>(CRect(0, 0, 10, 10), &listener, 1);
    control->setTag(5);
    // The listener sees the old tag before the change and the new tag after it.
    EXPECT_EQ(listener.log, (std::vector<std::string>{"will 1", "did 5"}));
    control->setMin(2.f);
    control->setMax(4.f);
    control->setDefaultValue(3.f);
    control->setValue(3.5f);
    control->beginEdit();
    // Copied mid-edit: tag, range, default, value and listener carry over, but the copy is not
    // editing.
    auto copy = owned(static_cast<CControl*>(control->newCopy()));
    control->endEdit();
    EXPECT_EQ(copy->getTag(), 5);
    EXPECT_FLOAT_EQ(copy->getMin(), 2.f);
    EXPECT_FLOAT_EQ(copy->getMax(), 4.f);
    EXPECT_FLOAT_EQ(copy->getDefaultValue(), 3.f);
    EXPECT_FLOAT_EQ(copy->getValue(), 3.5f);
    EXPECT_EQ(copy->getListener(), &listener);
    EXPECT_FALSE(copy->isEditing());
    // The zoom modifier is the shift key.
    EXPECT_EQ(CControl::kZoomModifier, kShift);
}
