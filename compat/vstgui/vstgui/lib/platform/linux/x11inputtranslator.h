// Turns the X core input events of one window into the library's events.
// X has no double clicks and reports the wheel as buttons 4 to 7; both are
// made here, so every platform window behaves alike.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

#include "vstgui/lib/events.h"

namespace VSTGUI
{
namespace X11
{

class InputTranslator
{
public:
    // Two presses of one button closer than this in time and distance make
    // a double click.
    static constexpr uint32_t kDoubleClickTime = 400;  // ms
    static constexpr CCoord kDoubleClickDistance = 4.; // pixels

    static Modifiers modifiersFromState(uint16_t state);
    static MouseEventButtonState buttonsFromState(uint16_t state);
    static MouseButton buttonFromDetail(uint8_t detail);
    // X buttons 4 to 7 are the two wheel axes, not buttons.
    static bool isWheelButton(uint8_t detail) { return detail >= 4 && detail <= 7; }

    // A press of a wheel button as a wheel event (one step per press).
    static MouseWheelEvent wheelEvent(const xcb_button_press_event_t& ev);
    MouseDownEvent downEvent(const xcb_button_press_event_t& ev);
    MouseUpEvent upEvent(const xcb_button_release_event_t& ev) const;
    static MouseMoveEvent moveEvent(const xcb_motion_notify_event_t& ev);

    // Forgets the last press, so the next one starts a new click count.
    void resetClickCount() { lastPress = {}; }

private:
    struct Press
    {
        uint8_t button{0};
        uint32_t time{0};
        CPoint position;
        uint32_t count{0};
    };
    Press lastPress;
};

// The keyboard mapping of one X connection: key codes to keysyms and keysyms
// to the library's virtual keys and characters.
class KeyMap
{
public:
    void load(xcb_connection_t* connection);
    uint32_t keysym(uint8_t keycode, uint16_t state) const;
    // Fills character, virt and modifiers of event from a key event.
    void translate(const xcb_key_press_event_t& ev, KeyboardEvent& event) const;

    static VirtualKey virtualKeyFromKeysym(uint32_t keysym);
    static char32_t characterFromKeysym(uint32_t keysym);

private:
    uint8_t minKeycode{0};
    int perKeycode{0};
    std::vector<uint32_t> syms;
};

} // namespace X11
} // namespace VSTGUI
