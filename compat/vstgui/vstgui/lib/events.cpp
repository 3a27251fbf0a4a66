/*
 * Gives every event a running ID and a timestamp when it is constructed, and turns the event
 * structs' modifier-key and mouse-button sets into the legacy CButtonState bit mask.
 * buttonStateFromMouseEvent starts from buttonStateFromEventModifiers and adds the button bits
 * and, where it applies, kDoubleClick.
 */
#include "events.h"
#include "platform/platformfactory.h"

namespace VSTGUI
{
namespace
{

uint64_t nextEventID()
{
    // Shared by every Event constructor. It is pre-incremented, so the first event gets ID 1 and
    // no event gets 0.
    static uint64_t counter = 0;
    return ++counter;
}

} // namespace

Event::Event() noexcept : id(nextEventID()), timestamp(getPlatformFactory().getTicks()) {}

CButtonState buttonStateFromEventModifiers(const Modifiers& mods)
{
    int32_t state = 0;
    if (mods.has(ModifierKey::Shift))
        state |= kShift;
    if (mods.has(ModifierKey::Alt))
        state |= kAlt;
    if (mods.has(ModifierKey::Control))
        state |= kControl;
    if (mods.has(ModifierKey::Super))
        state |= kApple;
    return state;
}

CButtonState buttonStateFromMouseEvent(const MouseEvent& event)
{
    CButtonState state = buttonStateFromEventModifiers(event.modifiers);
    const auto& buttons = event.buttonState;
    if (buttons.has(MouseButton::Left))
        state |= kLButton;
    if (buttons.has(MouseButton::Middle))
        state |= kMButton;
    if (buttons.has(MouseButton::Right))
        state |= kRButton;
    if (buttons.has(MouseButton::Fourth))
        state |= kButton4;
    if (buttons.has(MouseButton::Fifth))
        state |= kButton5;
    switch (event.type)
    {
    case EventType::MouseDown:
    case EventType::MouseMove:
    case EventType::MouseUp:
        // This static_cast is only reached for these three types, which derive from
        // MouseDownUpMoveEvent. For example, a MouseDown with clickCount 2 gets kDoubleClick, and
        // one with clickCount 1 does not.
        if (static_cast<const MouseDownUpMoveEvent&>(event).clickCount > 1)
            state |= kDoubleClick;
        break;
    default:
        break;
    }
    return state;
}

} // namespace VSTGUI
