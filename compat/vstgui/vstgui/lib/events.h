// Input events: what a platform window delivers to the frame and the frame
// dispatches to views.
#pragma once

#include "cbuttonstate.h"
#include "cpoint.h"
#include "vstguifwd.h"
#include <initializer_list>
#include <type_traits>

namespace VSTGUI
{

// The cast* helpers below test some types by numeric range, such as MouseDown through MouseExit.
// Inserting or reordering entries changes which types those asserts accept.
enum class EventType : uint32_t
{
    Unknown,
    MouseDown,
    MouseMove,
    MouseUp,
    MouseCancel,
    MouseEnter,
    MouseExit,
    MouseWheel,
    ZoomGesture,
    KeyUp,
    KeyDown,
};

/** Whether an event was handled; a set state stops the dispatch. */
struct EventConsumeState
{
    enum
    {
        NotHandled = 0,
        Handled,
        Last,
    };

    // Sets or clears only the Handled bit and leaves any higher bits alone. For example, the
    // follow-up flag of MouseDownUpMoveEvent survives consumed = false. It returns void, so
    // assignments cannot be chained.
    void operator=(bool state)
    {
        if (state)
            data |= Handled;
        else
            data &= ~static_cast<uint32_t>(Handled);
    }
    operator bool() const { return (data & Handled) != 0; }
    // Unlike assigning false, this clears every bit, including flags that derived events keep in
    // data.
    void reset() { data = NotHandled; }

    // Bit value 1 is Handled. Last (2) is not a flag; MouseDownUpMoveEvent uses it as a bit index,
    // so its mask is 1 << 2 = 4.
    uint32_t data{NotHandled};
};

struct Event
{
    // Takes the next ID from the counter in events.cpp and the tick count from the platform
    // factory, so the factory must exist before any event is made.
    Event() noexcept;
    // Copies are deleted and moves are defaulted, so a moved-to event keeps the moved-from event's
    // id, timestamp and consumed bits.
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    Event(Event&&) = default;
    Event& operator=(Event&&) = default;

    // Each derived constructor sets this. The as* and cast* helpers downcast on this field alone,
    // so it must match the object's real type.
    EventType type{EventType::Unknown};
    /** unique id, counted up for every event made */
    uint64_t id;
    /** milliseconds of the platform's clock */
    uint64_t timestamp;
    /** once set, the dispatch stops */
    EventConsumeState consumed;
};

enum class ModifierKey : uint32_t
{
    // Each key is one bit, so Modifiers can hold any combination of them in one word.
    Shift = 1 << 0,
    Alt = 1 << 1,
    /** Control (Command on macOS) */
    Control = 1 << 2,
    /** Super (Windows key, Control on macOS) */
    Super = 1 << 3,
    // has(None) is always false, because it ANDs with 0. is(None) is true only when no key is
    // held.
    None = 0
};

struct Modifiers
{
    Modifiers() = default;
    Modifiers(const Modifiers&) = default;
    Modifiers& operator=(const Modifiers&) = default;

    bool empty() const { return data == 0; }
    // has tests for overlap and is tests for exact equality. With Shift and Alt held, has(Shift)
    // is true, is(Shift) is false and is({Shift, Alt}) is true.
    bool has(ModifierKey modifier) const { return (data & cast(modifier)) != 0; }
    bool is(ModifierKey modifier) const { return data == cast(modifier); }
    // ORs the list together before comparing. Duplicates change nothing, and an empty list matches
    // only when no key is held.
    bool is(const std::initializer_list<ModifierKey>& modifiers) const
    {
        uint32_t d = 0;
        for (auto mod : modifiers)
            d |= cast(mod);
        return data == d;
    }
    // Returns a bool that means has(modifier); it does not combine keys.
    bool operator|(ModifierKey modifier) const { return has(modifier); }
    // Compared with a single key, == means an exact match, so it is false when other keys are held
    // as well.
    bool operator==(ModifierKey modifier) const { return is(modifier); }
    bool operator==(const Modifiers& other) const { return data == other.data; }
    bool operator!=(const Modifiers& other) const { return data != other.data; }

    void add(ModifierKey modifier) { data |= cast(modifier); }
    void remove(ModifierKey modifier) { data &= ~cast(modifier); }
    void clear() { data = 0; }
    // Replaces every held key with just this one, unlike add.
    Modifiers& operator=(ModifierKey modifier)
    {
        data = cast(modifier);
        return *this;
    }

private:
    static uint32_t cast(ModifierKey mod) { return static_cast<uint32_t>(mod); }
    uint32_t data{0};
};

struct ModifierEvent : Event
{
    Modifiers modifiers{};
};

struct MousePositionEvent : ModifierEvent
{
    CPoint mousePosition;
};

// Bit 0 is unused and Left starts at 1 << 1, so isOther(index) maps index 1 to Left, 4 to Fourth
// and 5 to Fifth.
enum class MouseButton : uint32_t
{
    None = 0,
    Left = 1 << 1,
    Middle = 1 << 2,
    Right = 1 << 3,
    Fourth = 1 << 4,
    Fifth = 1 << 5,
};

/** The mouse buttons held, kept apart from the modifier keys. */
struct MouseEventButtonState
{
    MouseEventButtonState() = default;
    MouseEventButtonState(const MouseEventButtonState&) = default;
    MouseEventButtonState& operator=(const MouseEventButtonState&) = default;
    MouseEventButtonState(MouseButton pos) { set(pos); }

    // These are exact matches: isLeft is false while Left and Right are both held. Use has to test
    // one button among several.
    bool isLeft() const { return data == MouseButton::Left; }
    bool isMiddle() const { return data == MouseButton::Middle; }
    bool isRight() const { return data == MouseButton::Right; }
    bool is(MouseButton pos) const { return data == pos; }
    // For example, isOther(4) compares against 1 << 4, which is Fourth alone.
    bool isOther(uint32_t index) const { return data == static_cast<MouseButton>(1u << index); }
    bool has(MouseButton pos) const
    {
        return (static_cast<uint32_t>(data) & static_cast<uint32_t>(pos)) != 0;
    }
    bool empty() const { return data == MouseButton::None; }

    void add(MouseButton pos)
    {
        data = static_cast<MouseButton>(static_cast<uint32_t>(data) | static_cast<uint32_t>(pos));
    }
    // set replaces the whole state, while add ORs a button into the buttons already held.
    void set(MouseButton pos) { data = pos; }
    void clear() { data = MouseButton::None; }

    bool operator==(const MouseEventButtonState& other) const { return data == other.data; }
    bool operator!=(const MouseEventButtonState& other) const { return data != other.data; }

private:
    MouseButton data{MouseButton::None};
};

struct MouseEvent : MousePositionEvent
{
    MouseEventButtonState buttonState;
};

struct MouseEnterEvent : MouseEvent
{
    MouseEnterEvent() { type = EventType::MouseEnter; }
    MouseEnterEvent(CPoint pos, MouseEventButtonState buttons, Modifiers mods) : MouseEnterEvent()
    {
        mousePosition = pos;
        buttonState = buttons;
        modifiers = mods;
    }
    // Copies position, buttons and modifiers but builds a new Event, so the result gets a new ID
    // and timestamp and starts unconsumed.
    MouseEnterEvent(const MouseEvent& e)
        : MouseEnterEvent(e.mousePosition, e.buttonState, e.modifiers)
    {
    }
};

struct MouseExitEvent : MouseEvent
{
    MouseExitEvent() { type = EventType::MouseExit; }
    MouseExitEvent(CPoint pos, MouseEventButtonState buttons, Modifiers mods) : MouseExitEvent()
    {
        mousePosition = pos;
        buttonState = buttons;
        modifiers = mods;
    }
    MouseExitEvent(const MouseEvent& e)
        : MouseExitEvent(e.mousePosition, e.buttonState, e.modifiers)
    {
    }
};

struct MouseDownUpMoveEvent : MouseEvent
{
    /** 2 for the second press of a double click */
    uint32_t clickCount{0};

    enum
    {
        // Sits one bit above Handled in consumed.data, so marking the event handled or unhandled
        // keeps this flag, while consumed.reset() clears it.
        IgnoreFollowUpEvents = EventConsumeState::Last,
        IgnoreFollowUpEventsMask = 1 << IgnoreFollowUpEvents
    };

    // Sets or clears only mask 4 in consumed.data. The Handled bit (1) is untouched.
    void ignoreFollowUpMoveAndUpEvents(bool state)
    {
        if (state)
            consumed.data |= IgnoreFollowUpEventsMask;
        else
            consumed.data &= ~static_cast<uint32_t>(IgnoreFollowUpEventsMask);
    }
    bool ignoreFollowUpMoveAndUpEvents() const
    {
        return (consumed.data & IgnoreFollowUpEventsMask) != 0;
    }

protected:
    // Protected, so only MouseDownEvent, MouseUpEvent and MouseMoveEvent build this base, and each
    // sets type in its own constructor.
    MouseDownUpMoveEvent() = default;
    MouseDownUpMoveEvent(const CPoint& pos, MouseEventButtonState buttons, Modifiers mods = {})
    {
        mousePosition = pos;
        buttonState = buttons;
        modifiers = mods;
    }
};

struct MouseDownEvent : MouseDownUpMoveEvent
{
    MouseDownEvent() { type = EventType::MouseDown; }
    // Modifiers stay empty and clickCount stays 0; callers set them afterwards.
    MouseDownEvent(const CPoint& pos, MouseEventButtonState buttons)
        : MouseDownUpMoveEvent(pos, buttons)
    {
        type = EventType::MouseDown;
    }
};

struct MouseUpEvent : MouseDownUpMoveEvent
{
    MouseUpEvent() { type = EventType::MouseUp; }
    MouseUpEvent(const CPoint& pos, MouseEventButtonState buttons)
        : MouseDownUpMoveEvent(pos, buttons)
    {
        type = EventType::MouseUp;
    }
};

struct MouseMoveEvent : MouseDownUpMoveEvent
{
    MouseMoveEvent() { type = EventType::MouseMove; }
    MouseMoveEvent(const CPoint& pos, MouseEventButtonState buttons = {})
        : MouseDownUpMoveEvent(pos, buttons)
    {
        type = EventType::MouseMove;
    }
    // Takes position, buttons and modifiers from a press, move or release. clickCount and the
    // consumed bits are not carried over, and the ID is new.
    MouseMoveEvent(const MouseDownUpMoveEvent& other)
        : MouseDownUpMoveEvent(other.mousePosition, other.buttonState, other.modifiers)
    {
        type = EventType::MouseMove;
    }
};

// Derives from Event directly, so it has no position or modifiers, and asMousePositionEvent,
// asMouseEvent and asModifierEvent all return null for it.
struct MouseCancelEvent : Event
{
    MouseCancelEvent() { type = EventType::MouseCancel; }
};

struct MouseWheelEvent : MousePositionEvent
{
    // These are bit flags that are ORed into flags; both may be set at once.
    enum Flags : uint32_t
    {
        /** the deltas are inverted by the device */
        DirectionInvertedFromDevice = 1 << 0,
        /** the deltas are pixel distances times 0.1 */
        PreciseDeltas = 1 << 1,
    };
    CCoord deltaX{0.};
    CCoord deltaY{0.};
    uint32_t flags{0};

    MouseWheelEvent() { type = EventType::MouseWheel; }
};

struct GestureEvent : MousePositionEvent
{
    // Unknown is the default until the platform reports a phase.
    enum class Phase : uint32_t
    {
        Unknown,
        Begin,
        Changed,
        End,
    };
    Phase phase{Phase::Unknown};
};

struct ZoomGestureEvent : GestureEvent
{
    // 1 is the neutral default.
    double zoom{1.};
    ZoomGestureEvent() { type = EventType::ZoomGesture; }
};

// The values count up from None = 0 in declaration order, so inserting an entry renumbers every
// entry after it.
enum class VirtualKey : uint32_t
{
    None = 0,

    Back,
    Tab,
    Clear,
    Return,
    Pause,
    Escape,
    Space,
    Next,
    End,
    Home,

    Left,
    Up,
    Right,
    Down,
    PageUp,
    PageDown,

    Select,
    Print,
    Enter,
    Snapshot,
    Insert,
    Delete,
    Help,

    NumPad0,
    NumPad1,
    NumPad2,
    NumPad3,
    NumPad4,
    NumPad5,
    NumPad6,
    NumPad7,
    NumPad8,
    NumPad9,

    Multiply,
    Add,
    Separator,
    Subtract,
    Decimal,
    Divide,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    NumLock,
    Scroll,

    ShiftModifier,
    ControlModifier,
    AltModifier,

    Equals,
};

struct KeyboardEvent : ModifierEvent
{
    /** UTF-32 character */
    char32_t character{0};
    VirtualKey virt{VirtualKey::None};
    /** a key-down repeated by holding the key */
    bool isRepeat{false};

    // Defaults to KeyDown. asKeyboardEvent and castKeyboardEvent accept only KeyDown or KeyUp
    // here.
    KeyboardEvent(EventType t = EventType::KeyDown) { type = t; }
};

//------------------------------------------------------------------------
template <typename EventT, typename OutputT>
using EventCastResult =
    typename std::conditional<std::is_const<EventT>::value, const OutputT, OutputT>::type;

// Returns a pointer to the same object, or null. EventCastResult makes the pointer const when the
// argument is const, and the check looks only at type.
template <typename EventT>
inline EventCastResult<EventT, MousePositionEvent>* asMousePositionEvent(EventT& event)
{
    switch (event.type)
    {
    case EventType::ZoomGesture:
    case EventType::MouseWheel:
    case EventType::MouseDown:
    case EventType::MouseMove:
    case EventType::MouseUp:
    case EventType::MouseEnter:
    case EventType::MouseExit:
        return static_cast<EventCastResult<EventT, MousePositionEvent>*>(&event);
    default:
        break;
    }
    return nullptr;
}

template <typename EventT> inline EventCastResult<EventT, MouseEvent>* asMouseEvent(EventT& event)
{
    switch (event.type)
    {
    case EventType::MouseDown:
    case EventType::MouseMove:
    case EventType::MouseUp:
    case EventType::MouseEnter:
    case EventType::MouseExit:
        return static_cast<EventCastResult<EventT, MouseEvent>*>(&event);
    default:
        break;
    }
    return nullptr;
}

template <typename EventT>
inline EventCastResult<EventT, MouseDownEvent>* asMouseDownEvent(EventT& event)
{
    switch (event.type)
    {
    case EventType::MouseDown:
    case EventType::MouseMove:
    case EventType::MouseUp:
        return static_cast<EventCastResult<EventT, MouseDownEvent>*>(&event);
    default:
        break;
    }
    return nullptr;
}

// KeyDown, KeyUp and the mouse types with modifiers qualify. ZoomGesture, MouseCancel and Unknown
// give null.
template <typename EventT>
inline EventCastResult<EventT, ModifierEvent>* asModifierEvent(EventT& event)
{
    switch (event.type)
    {
    case EventType::KeyDown:
    case EventType::KeyUp:
    case EventType::MouseEnter:
    case EventType::MouseExit:
    case EventType::MouseWheel:
    case EventType::MouseDown:
    case EventType::MouseMove:
    case EventType::MouseUp:
        return static_cast<EventCastResult<EventT, ModifierEvent>*>(&event);
    default:
        break;
    }
    return nullptr;
}

// Null for every type except KeyDown and KeyUp.
template <typename EventT>
inline EventCastResult<EventT, KeyboardEvent>* asKeyboardEvent(EventT& event)
{
    switch (event.type)
    {
    case EventType::KeyDown:
    case EventType::KeyUp:
        return static_cast<EventCastResult<EventT, KeyboardEvent>*>(&event);
    default:
        break;
    }
    return nullptr;
}

// Unlike the as* helpers, these return a reference and never null. A wrong type is caught only by
// the assert.
inline MousePositionEvent& castMousePositionEvent(Event& event)
{
    vstgui_assert(event.type >= EventType::MouseDown && event.type <= EventType::ZoomGesture);
    return static_cast<MousePositionEvent&>(event);
}
inline MouseEvent& castMouseEvent(Event& event)
{
    vstgui_assert(event.type >= EventType::MouseDown && event.type <= EventType::MouseExit);
    return static_cast<MouseEvent&>(event);
}
inline MouseDownEvent& castMouseDownEvent(Event& event)
{
    vstgui_assert(event.type == EventType::MouseDown);
    return static_cast<MouseDownEvent&>(event);
}
inline MouseMoveEvent& castMouseMoveEvent(Event& event)
{
    vstgui_assert(event.type == EventType::MouseMove);
    return static_cast<MouseMoveEvent&>(event);
}
inline MouseUpEvent& castMouseUpEvent(Event& event)
{
    vstgui_assert(event.type == EventType::MouseUp);
    return static_cast<MouseUpEvent&>(event);
}
inline MouseEnterEvent& castMouseEnterEvent(Event& event)
{
    vstgui_assert(event.type == EventType::MouseEnter);
    return static_cast<MouseEnterEvent&>(event);
}
inline MouseExitEvent& castMouseExitEvent(Event& event)
{
    vstgui_assert(event.type == EventType::MouseExit);
    return static_cast<MouseExitEvent&>(event);
}
inline MouseCancelEvent& castMouseCancelEvent(Event& event)
{
    vstgui_assert(event.type == EventType::MouseCancel);
    return static_cast<MouseCancelEvent&>(event);
}
inline MouseWheelEvent& castMouseWheelEvent(Event& event)
{
    vstgui_assert(event.type == EventType::MouseWheel);
    return static_cast<MouseWheelEvent&>(event);
}
inline ZoomGestureEvent& castZoomGestureEvent(Event& event)
{
    vstgui_assert(event.type == EventType::ZoomGesture);
    return static_cast<ZoomGestureEvent&>(event);
}
inline KeyboardEvent& castKeyboardEvent(Event& event)
{
    vstgui_assert(event.type == EventType::KeyDown || event.type == EventType::KeyUp);
    return static_cast<KeyboardEvent&>(event);
}

/** legacy button state bits of the modifier keys alone */
CButtonState buttonStateFromEventModifiers(const Modifiers& mods);
/** legacy button state of a mouse event: buttons, modifiers and, for a
 *  press, move or release with a click count above one, kDoubleClick */
CButtonState buttonStateFromMouseEvent(const MouseEvent& event);

} // namespace VSTGUI
