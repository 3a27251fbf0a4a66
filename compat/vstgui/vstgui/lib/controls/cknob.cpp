/*
 * CKnobBase maps its value onto an arc that starts at startAngle and spans rangeAngle, and maps
 * pointer positions back to values. It edits by dragging in linear, circular or relative circular
 * mode, picked from the frame's knob mode and Alt, as well as by the wheel and the arrow keys.
 * Every change happens inside a beginEdit/endEdit pair. A drag opens that pair in onMouseDown and
 * closes it in onMouseUp or onMouseCancel, with mouseState.active guarding against closing twice.
 * CAnimKnob draws one frame of a filmstrip or multi-frame background, picked from the normalized
 * value.
 */
#include "cknob.h"
#include "../cdrawcontext.h"
#include "../cframe.h"
#include <cmath>

namespace VSTGUI
{
namespace
{

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2. * kPi;
// pixels of linear travel for the whole range
constexpr float kLinearRange = 200.f;

// fmod keeps the sign of its first argument, so negative results are shifted up into [0, 2π). For
// example, -π/2 becomes 3π/2.
double wrapAngle(double a)
{
    a = std::fmod(a, kTwoPi);
    return a < 0. ? a + kTwoPi : a;
}

} // namespace

// Angles grow clockwise on screen. A start of 3π/4 points down-left, and adding the 3π/2 range
// ends at π/4, down-right. That leaves a π/2 dead zone centred straight down.
CKnobBase::CKnobBase(const CRect& size, IControlListener* listener, int32_t tag,
                     CBitmap* background)
    : CControl(size, listener, tag, background), startAngle(static_cast<float>(3. * kPi / 4.)),
      rangeAngle(static_cast<float>(3. * kPi / 2.)), zoomFactor(1.5f), inset(3.)
{
    compute();
}

CKnobBase::CKnobBase(const CKnobBase& knob)
    : CControl(knob), startAngle(knob.startAngle), rangeAngle(knob.rangeAngle),
      zoomFactor(knob.zoomFactor), inset(knob.inset)
{
    compute();
}

void CKnobBase::setStartAngle(float val)
{
    startAngle = val;
    compute();
}

void CKnobBase::setRangeAngle(float val)
{
    rangeAngle = val;
    compute();
}

void CKnobBase::compute()
{
    // halfAngle is half the dead zone: π/4 for the default range. aCoef and bCoef give value =
    // aCoef*angle + bCoef, and a zero range yields a zero slope.
    halfAngle = static_cast<float>((kTwoPi - std::fabs(rangeAngle)) * 0.5);
    aCoef = rangeAngle != 0.f ? (getMax() - getMin()) / rangeAngle : 0.f;
    bCoef = getMin() - aCoef * startAngle;
    setDirty();
}

void CKnobBase::valueToPoint(CPoint& point) const
{
    // The point is in view-local coordinates. For example, a 40x40 knob with inset 3 has radius
    // 17, and the minimum value lies at angle 3π/4, about (7.98, 32.02).
    const CPoint center(getWidth() / 2., getHeight() / 2.);
    const double radius = std::min(center.x, center.y) - inset;
    const double angle = startAngle + getValueNormalized() * rangeAngle;
    point.x = center.x + std::cos(angle) * radius;
    point.y = center.y + std::sin(angle) * radius;
}

float CKnobBase::valueFromPoint(CPoint& point) const
{
    // angles run clockwise on screen (y down) from the positive x axis
    const double dx = point.x - getWidth() / 2.;
    const double dy = point.y - getHeight() / 2.;
    const double range = std::fabs(rangeAngle);
    if (range == 0.)
        return getMin();
    // travel is the angle swept from the start in the direction of rangeAngle's sign, in [0, 2π).
    double travel = rangeAngle >= 0.f ? wrapAngle(std::atan2(dy, dx) - startAngle)
                                      : wrapAngle(startAngle - std::atan2(dy, dx));
    // Default case: straight down is atan2 = π/2, so travel wraps to 7π/4. That is π/4 past the
    // range, which is not below the π/4 half dead zone, so the result is 0, the minimum.
    if (travel > range)
    {
        // in the dead zone: the nearer end
        travel = (travel - range) < (kTwoPi - range) / 2. ? range : 0.;
    }
    return static_cast<float>(getMin() + travel / range * getRange());
}

void CKnobBase::setViewSize(const CRect& rect, bool doInvalid)
{
    CControl::setViewSize(rect, doInvalid);
    compute();
}

bool CKnobBase::sizeToFit()
{
    // The view is made square using the bitmap's width for both sides, and the mouseable area
    // follows.
    if (auto bitmap = getDrawBackground())
    {
        CRect r(getViewSize());
        r.setWidth(bitmap->getWidth());
        r.setHeight(bitmap->getWidth());
        setViewSize(r);
        setMouseableArea(r);
        return true;
    }
    return false;
}

void CKnobBase::setMin(float val)
{
    CControl::setMin(val);
    // A value below the new minimum is pulled up through setValue, without notifying listeners.
    if (getValue() < val)
        setValue(val);
    compute();
}

void CKnobBase::setMax(float val)
{
    CControl::setMax(val);
    if (getValue() > val)
        setValue(val);
    compute();
}

CMouseEventResult CKnobBase::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;

    beginEdit();
    mouseState = MouseEditingState();
    mouseState.active = true;
    mouseState.firstPoint = where;
    // (-1,-1) keeps the first move, including the immediate one in absolute circular mode, from
    // being skipped as unchanged.
    mouseState.lastPoint = CPoint(-1., -1.);
    mouseState.entryValue = getValue();
    mouseState.range = kLinearRange;
    // The value change per pixel. For a 0..1 range this is 1/200, or 0.005.
    mouseState.coef = (getMax() - getMin()) / mouseState.range;
    mouseState.oldButton = buttons;

    int32_t mode = kCircularMode;
    // The mode logic works as follows. If the frame's mode is linear, Alt makes this drag
    // circular. Otherwise Alt forces linear, and without Alt the frame's mode is used. A knob
    // without a frame uses kDefaultKnobMode.
    const int32_t frameMode = getFrame() ? getFrame()->getKnobMode() : CFrame::kDefaultKnobMode;
    if (frameMode == kLinearMode)
    {
        // Alt turns a linear knob circular for one drag
        if (!(buttons & kAlt))
            mode = kLinearMode;
    }
    else if (buttons & kAlt)
        mode = kLinearMode;
    else
        mode = frameMode;

    if (mode == kLinearMode)
    {
        // The fine modifier stretches the travel. With the default 1.5 zoomFactor the range
        // becomes 300 px, or 1/300 per pixel for a 0..1 range.
        if (buttons & kZoomModifier)
            mouseState.range *= zoomFactor;
        mouseState.lastPoint = where;
        mouseState.modeLinear = kLinearMode;
        mouseState.coef = (getMax() - getMin()) / mouseState.range;
        return kMouseEventHandled;
    }
    mouseState.modeLinear = mode;
    // where is not local to the view. Subtracting the view's origin gives the point that
    // valueFromPoint expects.
    CPoint local(where.x - getViewSize().left, where.y - getViewSize().top);
    mouseState.startValue = valueFromPoint(local);
    // Relative mode only records the angle under the press, so the knob does not jump. Absolute
    // circular mode falls through to onMouseMoved, which jumps the value to the pressed angle.
    if (mode == kRelativCircularMode)
    {
        mouseState.lastPoint = where;
        return kMouseEventHandled;
    }
    return onMouseMoved(where, buttons);
}

CMouseEventResult CKnobBase::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton() || !isEditing() || !mouseState.active)
        return kMouseEventNotHandled;
    if (where == mouseState.lastPoint)
        return kMouseEventHandled;

    const float oldValue = getValue();
    if (mouseState.modeLinear == kLinearMode)
    {
        // Up and right both increase the value. For example, 10 px up and 5 px right gives diff
        // 15, or +0.075 at 0.005 per pixel.
        const CCoord diff =
            (mouseState.firstPoint.y - where.y) + (where.x - mouseState.firstPoint.x);
        if (buttons != mouseState.oldButton)
        {
            // a changed fine modifier keeps the value where it is
            mouseState.range = kLinearRange;
            if (buttons & kZoomModifier)
                mouseState.range *= zoomFactor;
            const float coef2 = (getMax() - getMin()) / mouseState.range;
            // entryValue is shifted so the value does not jump. For example, entry 0.5 with diff
            // 60 gives 0.8. Pressing the fine modifier adds 60*(1/200-1/300) = 0.1 to entry, and
            // 0.6 + 60/300 is still 0.8.
            mouseState.entryValue += static_cast<float>(diff * (mouseState.coef - coef2));
            mouseState.coef = coef2;
            mouseState.oldButton = buttons;
        }
        // The value comes from the total displacement since the press, so clamping at an end never
        // accumulates into the unclamped value.
        setValue(static_cast<float>(mouseState.entryValue + diff * mouseState.coef));
    }
    else
    {
        CPoint local(where.x - getViewSize().left, where.y - getViewSize().top);
        const float pointValue = valueFromPoint(local);
        if (mouseState.modeLinear == kRelativCircularMode)
        {
            // Relative mode adds the change in the pointed value since the last move.
            setValue(getValue() + (pointValue - mouseState.startValue));
            mouseState.startValue = pointValue;
        }
        else
        {
            // no jump across the dead zone from one end to the other
            const float middle = (getMax() - getMin()) * 0.5f;
            float newValue = pointValue;
            // A jump of more than half the range between samples means the pointer crossed the
            // dead zone. For example, going from 0.95 to 0.02 pins the value at max. startValue is
            // not updated, so the value stays pinned until the pointer comes back near it.
            if (mouseState.startValue - newValue > middle)
                newValue = getMax();
            else if (newValue - mouseState.startValue > middle)
                newValue = getMin();
            else
                mouseState.startValue = newValue;
            setValue(newValue);
        }
    }
    mouseState.lastPoint = where;
    // Notification and redraw only happen on a real change.
    if (getValue() != oldValue)
    {
        valueChanged();
        invalid();
    }
    return kMouseEventHandled;
}

CMouseEventResult CKnobBase::onMouseUp(CPoint&, const CButtonState&)
{
    if (mouseState.active)
    {
        mouseState.active = false;
        endEdit();
    }
    return kMouseEventHandled;
}

CMouseEventResult CKnobBase::onMouseCancel()
{
    if (mouseState.active)
    {
        mouseState.active = false;
        // The value is reset to entryValue and listeners are told, but only if it differs. Then
        // the gesture opened at the press is closed.
        if (getValue() != mouseState.entryValue)
        {
            setValue(mouseState.entryValue);
            valueChanged();
            invalid();
        }
        endEdit();
    }
    return kMouseEventHandled;
}

void CKnobBase::onMouseWheelEvent(MouseWheelEvent& event)
{
    // The vertical delta is used, or the horizontal one when vertical is zero. Only the sign
    // matters. Infinite, NaN or zero deltas are ignored.
    const double delta = event.deltaY != 0. ? event.deltaY : event.deltaX;
    if (!std::isfinite(delta) || delta == 0.)
        return;
    float v = getValueNormalized();
    // With wheelInc 0.1, one step moves 0.1 of the normalized range, or 0.01 with Shift.
    const float step =
        event.modifiers.has(ModifierKey::Shift) ? 0.1f * getWheelInc() : getWheelInc();
    v += static_cast<float>(delta > 0. ? step : -step);
    // Each wheel event is its own gesture. setValueNormalized clamps the result to 0..1.
    beginEdit();
    const float oldValue = getValue();
    setValueNormalized(v);
    if (getValue() != oldValue)
    {
        valueChanged();
        invalid();
    }
    endEdit();
    event.consumed = true;
}

void CKnobBase::onKeyboardEvent(KeyboardEvent& event)
{
    if (event.type != EventType::KeyDown)
        return;
    switch (event.virt)
    {
    case VirtualKey::Up:
    case VirtualKey::Right:
    case VirtualKey::Down:
    case VirtualKey::Left:
    {
        // Up and Right add, Down and Left subtract. The key is consumed even at a limit where the
        // value did not change.
        float distance = 1.f;
        if (event.virt == VirtualKey::Down || event.virt == VirtualKey::Left)
            distance = -distance;
        float v = getValueNormalized();
        if (event.modifiers.has(ModifierKey::Shift))
            v += 0.1f * distance * getWheelInc();
        else
            v += distance * getWheelInc();
        const float oldValue = getValue();
        setValueNormalized(v);
        if (getValue() != oldValue)
        {
            invalid();
            beginEdit();
            valueChanged();
            endEdit();
        }
        event.consumed = true;
        break;
    }
    case VirtualKey::Escape:
        // Escape is only consumed during a drag. Otherwise it passes on.
        if (mouseState.active)
        {
            onMouseCancel();
            event.consumed = true;
        }
        break;
    default:
        break;
    }
}

//------------------------------------------------------------------------
CAnimKnob::CAnimKnob(const CRect& size, IControlListener* listener, int32_t tag,
                     CBitmap* background)
    : CKnobBase(size, listener, tag, background)
{
    inset = 0.;
    if (background)
    {
        heightOfOneImage = size.getHeight();
        // The frame count is the bitmap height divided by the view height, truncated. For example,
        // 1240 px tall in a 40 px view gives 31 frames.
        subPixmaps = heightOfOneImage > 0.
                         ? static_cast<int32_t>(background->getHeight() / heightOfOneImage)
                         : 0;
    }
}

// The offset argument is not used.
CAnimKnob::CAnimKnob(const CRect& size, IControlListener* listener, int32_t tag,
                     int32_t subPixmapCount, CCoord imageHeight, CBitmap* background,
                     const CPoint& /*offset*/)
    : CKnobBase(size, listener, tag, background)
{
    inset = 0.;
    heightOfOneImage = imageHeight;
    subPixmaps = subPixmapCount;
}

CAnimKnob::CAnimKnob(const CAnimKnob& knob)
    : CKnobBase(knob), MultiFrameBitmapView<CAnimKnob>(knob), IMultiBitmapControl(knob),
      bInverseBitmap(knob.bInverseBitmap)
{
}

void CAnimKnob::setHeightOfOneImage(const CCoord& height)
{
    IMultiBitmapControl::setHeightOfOneImage(height);
    // The frame count is only recomputed when there is a bitmap and the height is positive.
    if (auto bitmap = getDrawBackground(); bitmap && height > 0.)
        setNumSubPixmaps(static_cast<int32_t>(bitmap->getHeight() / height));
    invalid();
}

void CAnimKnob::setBackground(CBitmap* background)
{
    CKnobBase::setBackground(background);
    if (background)
    {
        // Setting a background resets the frame height to the view height, which replaces any
        // earlier setHeightOfOneImage.
        heightOfOneImage = getViewSize().getHeight();
        subPixmaps = heightOfOneImage > 0.
                         ? static_cast<int32_t>(background->getHeight() / heightOfOneImage)
                         : 0;
    }
}

int32_t CAnimKnob::getFrameIndex() const
{
    int32_t frames = 0;
    // A multi-frame bitmap's own frame count is preferred. With fewer than two frames, frame 0 is
    // always shown.
    if (auto multiFrame = getMultiFrameBitmap(); multiFrame && multiFrame->getNumFrames() > 0)
        frames = multiFrame->getNumFrames();
    else
        frames = subPixmaps;
    if (frames < 2)
        return 0;
    float v = getValueNormalized();
    // This also turns NaN into 0.
    if (!(v > 0.f))
        v = 0.f;
    if (v > 1.f)
        v = 1.f;
    if (bInverseBitmap)
        v = 1.f - v;
    // the nearest frame, so a value on a step shows that step's frame
    auto index = static_cast<int32_t>(v * static_cast<float>(frames - 1) + 0.5f);
    return std::min(index, frames - 1);
}

void CAnimKnob::draw(CDrawContext* pContext)
{
    if (auto bitmap = getDrawBackground())
    {
        const auto index = getFrameIndex();
        if (auto multiFrame = getMultiFrameBitmap(); multiFrame && multiFrame->getNumFrames() > 0)
            multiFrame->drawFrame(pContext, static_cast<uint16_t>(index),
                                  getViewSize().getTopLeft());
        else
            bitmap->draw(pContext, getViewSize(), CPoint(0., index * heightOfOneImage));
    }
    // This syncs oldValue, so the knob stays clean until the value changes again.
    setDirty(false);
}

bool CAnimKnob::sizeToFit()
{
    auto bitmap = getDrawBackground();
    if (!bitmap)
        return false;
    CRect r(getViewSize());
    // A multi-frame bitmap supplies its frame size. Otherwise the bitmap width and one frame
    // height are used, or the whole bitmap height when no frame height is set.
    if (auto multiFrame = getMultiFrameBitmap(); multiFrame && multiFrame->getNumFrames() > 0)
        r.setSize(multiFrame->getFrameSize());
    else
    {
        r.setWidth(bitmap->getWidth());
        r.setHeight(heightOfOneImage > 0. ? heightOfOneImage : bitmap->getHeight());
    }
    setViewSize(r);
    setMouseableArea(r);
    return true;
}

} // namespace VSTGUI
