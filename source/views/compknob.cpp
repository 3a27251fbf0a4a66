/*
 * A knob whose value sits on a grid of stepCount evenly spaced normalised positions, numbered
 * 0..last; setValue snaps any value onto that grid. Arrow keys and wheel events each move one grid
 * unit inside their own edit gesture. A left drag opens a gesture in onMouseDown, measures pixel
 * travel from an anchor point and step on each move, and closes the gesture once through endDrag
 * on mouse up or cancel. Without the zoom modifier, moves go in units of coarseStep steps; with
 * it, in single steps. The creator registers the view with the UI factory and reads and writes the
 * two step attributes.
 */
#include "compknob.h"

#include "customviews.h"

#include "vstgui/lib/events.h"
#include "vstgui/uidescription/uiattributes.h"
#include "vstgui/uidescription/uiviewfactory.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Karsel
{

using namespace VSTGUI;

namespace
{

// One step per 26 pixels of travel, the first at 13.
constexpr double kStepsPerPixel = 0.038461538461538464;

// Step sums are formed in 64 bits; this brings them back into int32 range so the cast never wraps.
std::int32_t clampToInt32(std::int64_t value)
{
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::min(std::max(value, kMin), kMax));
}

// The nearest whole number, halves away from zero. Travel far beyond any
// screen saturates rather than leaving the integers.
std::int64_t roundToSteps(double steps)
{
    constexpr double kLimit = 2147483647.0;
    if (std::isnan(steps))
        return 0;
    return std::llround(std::min(std::max(steps, -kLimit), kLimit));
}

// The step nearest a normalised value (one beyond 0..1, or NaN, included),
// within 0..last.
std::int32_t nearestStep(float normalized, std::int32_t last)
{
    // Adding 0.5 and truncating rounds to nearest, halves up: with last 10, 0.34 gives t 3.9 and
    // so step 3.
    const float t = normalized * static_cast<float>(last) + 0.5f;
    // NaN and negative results fail this test and land on step 0.
    if (!(t > 0.f))
        return 0;
    // Caps at last before the conversion, so a huge t is never cast to an int.
    if (t >= static_cast<float>(last))
        return last;
    return static_cast<std::int32_t>(t);
}

// The public fields may be set directly; out-of-range values count as the
// nearest valid ones, so no division by zero or empty grid arises.
std::int32_t lastStepOf(std::int32_t stepCount)
{
    // A stepCount below 2 acts as 2, so last is at least 1 and stepToNormalized never divides by
    // zero.
    return std::max(stepCount, 2) - 1;
}

std::int64_t gridOf(std::int32_t coarseStep, bool fine)
{
    // A coarseStep below 1 acts as 1, so snapStep never takes a remainder by zero.
    return fine ? 1 : std::max(coarseStep, 1);
}

} // namespace

CompKnob::CompKnob(const CRect& size) : CAnimKnob(size, nullptr, -1, nullptr) {}

float CompKnob::stepToNormalized(std::int32_t step) const
{
    return static_cast<float>(step) / static_cast<float>(lastStepOf(stepCount));
}

std::int32_t CompKnob::getCurrentStep() const
{
    return nearestStep(getValueNormalized(), lastStepOf(stepCount));
}

std::int32_t CompKnob::snapStep(std::int32_t step, bool fine) const
{
    // Negative steps go straight to 0, so the remainder below is only taken of non-negative
    // numbers.
    if (step < 0)
        return 0;
    const std::int64_t grid = gridOf(coarseStep, fine);
    // Rounds to the nearest grid multiple, halves up: with grid 4, step 5 gives shifted 7 and
    // snapped 4, and step 6 gives 8.
    const std::int64_t shifted = std::int64_t{step} + grid / 2;
    const std::int64_t snapped = shifted - shifted % grid;
    // The cap at last may leave a step that is not a grid multiple.
    return static_cast<std::int32_t>(std::min<std::int64_t>(snapped, lastStepOf(stepCount)));
}

void CompKnob::setStepCount(std::int32_t n)
{
    // Counts of 1 or less are ignored and the previous count is kept.
    if (n > 1)
        stepCount = n;
}

void CompKnob::setCoarseStep(std::int32_t n)
{
    coarseStep = n > 1 ? n : 1;
}

void CompKnob::setValue(float value)
{
    const float minValue = getMin();
    const float range = getMax() - minValue;
    // A zero range maps to 0; NaN fails the next test and also becomes 0. With min 0, max 60 and
    // 61 steps, the value 12.4 maps to step 12 and is written back as 12.
    float normalized = range == 0.f ? 0.f : (value - minValue) / range;
    if (!(normalized > 0.f))
        normalized = 0.f;
    else if (normalized > 1.f)
        normalized = 1.f;
    const std::int32_t step = nearestStep(normalized, lastStepOf(stepCount));
    CAnimKnob::setValue(minValue + stepToNormalized(step) * range);
}

void CompKnob::moveToStep(std::int32_t step)
{
    const float normalized = stepToNormalized(step);
    // Same step, same float: nothing is redrawn and listeners hear nothing.
    if (normalized == getValueNormalized())
        return;
    setValueNormalized(normalized);
    invalid();
    valueChanged();
}

void CompKnob::stepBy(std::int32_t direction, bool fine)
{
    if (direction == 0)
        return;
    // first onto the grid, then one unit along it
    const std::int32_t onGrid = snapStep(getCurrentStep(), fine);
    // With coarseStep 5 and current step 7, a step up first snaps 7 to 5 and then targets 10; in
    // fine mode it targets 8.
    const std::int64_t target =
        std::int64_t{onGrid} + std::int64_t{direction} * gridOf(coarseStep, fine);
    moveToStep(snapStep(clampToInt32(target), fine));
}

void CompKnob::editOneStep(std::int32_t direction, bool fine)
{
    // Each key or wheel event becomes one complete host gesture.
    beginEdit();
    stepBy(direction, fine);
    endEdit();
}

void CompKnob::onKeyboardEvent(KeyboardEvent& event)
{
    if (event.type != EventType::KeyDown)
        return;
    std::int32_t direction = 0;
    switch (event.virt)
    {
    case VirtualKey::Left:
    case VirtualKey::Down:
        direction = -1;
        break;
    case VirtualKey::Up:
    case VirtualKey::Right:
        direction = 1;
        break;
    default:
        // Other keys return unconsumed, so they reach other handlers.
        return;
    }
    editOneStep(direction, event.modifiers.has(ModifierKey::Shift));
    event.consumed = true;
}

void CompKnob::onMouseWheelEvent(MouseWheelEvent& event)
{
    // Consumed even at zero delta, so the wheel never scrolls an enclosing view over the knob.
    event.consumed = true;
    if (event.deltaY == 0.)
        return;
    // one step per event, whatever the delta; NaN counts as down
    editOneStep(event.deltaY > 0. ? 1 : -1, event.modifiers.has(ModifierKey::Shift));
}

CMouseEventResult CompKnob::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    if (buttons & (kDoubleClick | kControl))
    {
        // the reset is a gesture of its own; no drag follows
        beginEdit();
        // The default is snapped onto the grid like any other value.
        setValue(getDefaultValue());
        invalid();
        valueChanged();
        endEdit();
        return kMouseEventHandled;
    }
    dragging = true;
    fineMode = (buttons & kZoomModifier) != 0;
    anchorPoint = where;
    // Each move is measured from this anchor, not from the previous event, so rounding does not
    // add up over a drag.
    anchorStep = getCurrentStep();
    beginEdit();
    return kMouseEventHandled;
}

CMouseEventResult CompKnob::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!dragging || !buttons.isLeftButton())
        return kMouseEventNotHandled;
    const bool fine = (buttons & kZoomModifier) != 0;
    if (fine != fineMode)
    {
        // a new anchor: the travel so far is not read again in the other mode
        fineMode = fine;
        anchorPoint = where;
        anchorStep = getCurrentStep();
    }
    // up and right raise the value; the two axes add
    const double travel = (anchorPoint.y - where.y) + (where.x - anchorPoint.x);
    std::int64_t delta = roundToSteps(travel * kStepsPerPixel);
    // The rounded travel is at most 2^31 and coarseStep at most 2^31, so the product stays within
    // int64.
    if (!fineMode)
        delta *= gridOf(coarseStep, false);
    moveToStep(snapStep(clampToInt32(std::int64_t{anchorStep} + delta), fineMode));
    return kMouseEventHandled;
}

void CompKnob::endDrag()
{
    // The guard makes endEdit run once per drag, whichever of mouse up or cancel arrives, or if
    // both do.
    if (!dragging)
        return;
    dragging = false;
    endEdit();
}

CMouseEventResult CompKnob::onMouseUp(CPoint&, const CButtonState&)
{
    endDrag();
    return kMouseEventHandled;
}

CMouseEventResult CompKnob::onMouseCancel()
{
    endDrag();
    return kMouseEventHandled;
}

CompKnobCreator::CompKnobCreator()
{
    // Constructing the creator is what makes CompKnob known to the factory.
    UIViewFactory::registerViewCreator(*this);
}

IdStringPtr CompKnobCreator::getViewName() const
{
    return "CompKnob";
}

IdStringPtr CompKnobCreator::getBaseViewName() const
{
    return "CAnimKnob";
}

UTF8StringPtr CompKnobCreator::getDisplayName() const
{
    return "Compressor Knob";
}

CView* CompKnobCreator::create(const UIAttributes&, const IUIDescription*) const
{
    return new CompKnob(CRect(0, 0, 60, 60));
}

bool CompKnobCreator::apply(CView* view, const UIAttributes& attributes,
                            const IUIDescription*) const
{
    auto* knob = dynamic_cast<CompKnob*>(view);
    if (knob == nullptr)
        return false;
    // each taken only when readable and greater than 1
    std::int32_t n = 0;
    // A readable value of 1 or less is skipped and leaves the knob's current value.
    if (attributes.getIntegerAttribute(kAttrStepCount, n) && n > 1)
        knob->setStepCount(n);
    if (attributes.getIntegerAttribute(kAttrCoarseStep, n) && n > 1)
        knob->setCoarseStep(n);
    return true;
}

bool CompKnobCreator::getAttributeNames(StringList& attributeNames) const
{
    attributeNames.emplace_back(kAttrStepCount);
    attributeNames.emplace_back(kAttrCoarseStep);
    return true;
}

IViewCreator::AttrType CompKnobCreator::getAttributeType(const string& attributeName) const
{
    if (attributeName == kAttrStepCount || attributeName == kAttrCoarseStep)
        return kIntegerType;
    return kUnknownType;
}

bool CompKnobCreator::getAttributeValue(CView* view, const string& attributeName,
                                        string& stringValue, const IUIDescription*) const
{
    const auto* knob = dynamic_cast<const CompKnob*>(view);
    if (knob == nullptr)
        return false;
    // Reports the raw fields, which may hold out-of-range values assigned directly.
    if (attributeName == kAttrStepCount)
        stringValue = UIAttributes::integerToString(knob->stepCount);
    else if (attributeName == kAttrCoarseStep)
        stringValue = UIAttributes::integerToString(knob->coarseStep);
    else
        return false;
    return true;
}

} // namespace Karsel
