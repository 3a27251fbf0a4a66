// CompKnob: a bitmap knob whose value sits on one of stepCount evenly spaced
// steps, moved by drag, wheel and arrow keys in single or coarse steps (Shift
// for single steps); and its view creator.
#pragma once

#include "vstgui/lib/controls/cknob.h"
#include "vstgui/lib/cpoint.h"
#include "vstgui/lib/crect.h"
#include "vstgui/uidescription/iviewcreator.h"

#include <cstdint>

namespace Karsel
{

class CompKnob : public VSTGUI::CAnimKnob
{
public:
    explicit CompKnob(const VSTGUI::CRect& size);
    CompKnob(const CompKnob& other) = default;
    ~CompKnob() noexcept override = default;

    /** the step nearest the current value */
    std::int32_t getCurrentStep() const;
    /** s moved to the nearest step of the grid (every step when fine, else the
     *  multiples of coarseStep and the last step), within 0..stepCount - 1 */
    std::int32_t snapStep(std::int32_t step, bool fine) const;
    /** one key or wheel step up (+1) or down (-1), single when fine */
    void stepBy(std::int32_t direction, bool fine);
    /** taken when n > 1 */
    void setStepCount(std::int32_t n);
    /** n when n > 1, else 1 */
    void setCoarseStep(std::int32_t n);

    /** stores the value moved to the nearest step */
    void setValue(float value) override;
    void onKeyboardEvent(VSTGUI::KeyboardEvent& event) override;
    void onMouseWheelEvent(VSTGUI::MouseWheelEvent& event) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where,
                                        const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where,
                                           const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseCancel() override;

    CLASS_METHODS(CompKnob, CAnimKnob)

    std::int32_t stepCount{11};
    std::int32_t coarseStep{1};
    bool dragging{false};
    bool fineMode{false};
    VSTGUI::CPoint anchorPoint{0., 0.};
    std::int32_t anchorStep{0};

private:
    float stepToNormalized(std::int32_t step) const;
    /** sets the step's value, redraws and tells the listeners, unless the
     *  value is there already */
    void moveToStep(std::int32_t step);
    void editOneStep(std::int32_t direction, bool fine);
    void endDrag();
};

class CompKnobCreator : public VSTGUI::ViewCreatorAdapter
{
public:
    CompKnobCreator();
    ~CompKnobCreator() noexcept override = default;

    VSTGUI::IdStringPtr getViewName() const override;
    VSTGUI::IdStringPtr getBaseViewName() const override;
    VSTGUI::CView* create(const VSTGUI::UIAttributes& attributes,
                          const VSTGUI::IUIDescription* description) const override;
    bool apply(VSTGUI::CView* view, const VSTGUI::UIAttributes& attributes,
               const VSTGUI::IUIDescription* description) const override;
    bool getAttributeNames(StringList& attributeNames) const override;
    AttrType getAttributeType(const string& attributeName) const override;
    bool getAttributeValue(VSTGUI::CView* view, const string& attributeName, string& stringValue,
                           const VSTGUI::IUIDescription* description) const override;
    VSTGUI::UTF8StringPtr getDisplayName() const override;
};

} // namespace Karsel
