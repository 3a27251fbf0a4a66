/*
 * Translates X core events, as delivered by xcb, into the library's mouse, wheel and keyboard
 * events. Pointer events take position, modifiers and buttons from the event's state bits.
 * downEvent also keeps the last press to count clicks, so it must see every non-wheel press in
 * order. Key events go through a KeyMap holding the connection's keycode-to-keysym table, which
 * load must fill before translate is used and which is reloaded when the mapping changes; keysyms
 * then become virtual keys or characters.
 */
#include "x11inputtranslator.h"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace VSTGUI
{
namespace X11
{

namespace
{

CPoint positionOf(int16_t x, int16_t y)
{
    return CPoint(x, y);
}

} // namespace

Modifiers InputTranslator::modifiersFromState(uint16_t state)
{
    Modifiers mods;
    // Only these four modifier bits are read, with Mod1 taken as Alt and Mod4 as Super. Every
    // other bit, Caps Lock included, is ignored here.
    if (state & XCB_MOD_MASK_SHIFT)
        mods.add(ModifierKey::Shift);
    if (state & XCB_MOD_MASK_CONTROL)
        mods.add(ModifierKey::Control);
    if (state & XCB_MOD_MASK_1)
        mods.add(ModifierKey::Alt);
    if (state & XCB_MOD_MASK_4)
        mods.add(ModifierKey::Super);
    return mods;
}

MouseEventButtonState InputTranslator::buttonsFromState(uint16_t state)
{
    MouseEventButtonState buttons;
    if (state & XCB_BUTTON_MASK_1)
        buttons.add(MouseButton::Left);
    if (state & XCB_BUTTON_MASK_2)
        buttons.add(MouseButton::Middle);
    if (state & XCB_BUTTON_MASK_3)
        buttons.add(MouseButton::Right);
    return buttons;
}

MouseButton InputTranslator::buttonFromDetail(uint8_t detail)
{
    switch (detail)
    {
    case 1:
        return MouseButton::Left;
    case 2:
        return MouseButton::Middle;
    case 3:
        return MouseButton::Right;
    // 8 and 9 are the side (back/forward) buttons; 4 to 7 are the wheel.
    case 8:
        return MouseButton::Fourth;
    case 9:
        return MouseButton::Fifth;
    // Any other detail, the wheel buttons 4 to 7 included, has no button.
    default:
        return MouseButton::None;
    }
}

MouseWheelEvent InputTranslator::wheelEvent(const xcb_button_press_event_t& ev)
{
    MouseWheelEvent event;
    event.mousePosition = positionOf(ev.event_x, ev.event_y);
    event.modifiers = modifiersFromState(ev.state);
    event.timestamp = ev.time;
    // One press is one step: detail 4 gives deltaY 1, 5 gives -1, 6 gives deltaX 1 and 7 gives -1.
    // Any other detail leaves both deltas as constructed.
    switch (ev.detail)
    {
    case 4:
        event.deltaY = 1.;
        break;
    case 5:
        event.deltaY = -1.;
        break;
    case 6:
        event.deltaX = 1.;
        break;
    case 7:
        event.deltaX = -1.;
        break;
    default:
        break;
    }
    return event;
}

MouseDownEvent InputTranslator::downEvent(const xcb_button_press_event_t& ev)
{
    MouseDownEvent event;
    event.mousePosition = positionOf(ev.event_x, ev.event_y);
    event.modifiers = modifiersFromState(ev.state);
    event.timestamp = ev.time;
    // The state holds the buttons down before this press; X reports each
    // press on its own, so the pressed button alone is the event's button.
    event.buttonState = buttonsFromState(ev.state);
    event.buttonState.add(buttonFromDetail(ev.detail));

    // A press counts on from the last one only if it is the same X button, within kDoubleClickTime
    // ms, and within kDoubleClickDistance pixels on each axis. Three quick presses of button 1
    // give counts 1, 2, 1, because the second stores count 0 and the third then fails the count >
    // 0 test.
    const bool sameButton = lastPress.count > 0 && lastPress.button == ev.detail;
    // With lastPress.time 0xFFFFFF00 and ev.time 0x10, elapsed is 0x110, that is 272 ms.
    const uint32_t elapsed = ev.time - lastPress.time; // X time wraps; unsigned subtraction copes
    const bool near =
        std::abs(event.mousePosition.x - lastPress.position.x) <= kDoubleClickDistance &&
        std::abs(event.mousePosition.y - lastPress.position.y) <= kDoubleClickDistance;
    const uint32_t count =
        (sameButton && elapsed <= kDoubleClickTime && near) ? lastPress.count + 1 : 1;
    event.clickCount = count;
    // After a double click the next press starts counting anew.
    lastPress = {ev.detail, ev.time, event.mousePosition, count >= 2 ? 0u : count};
    return event;
}

MouseUpEvent InputTranslator::upEvent(const xcb_button_release_event_t& ev) const
{
    MouseUpEvent event;
    event.mousePosition = positionOf(ev.event_x, ev.event_y);
    event.modifiers = modifiersFromState(ev.state);
    event.timestamp = ev.time;
    // The release reports only the released button and always a click count of 1. It leaves
    // lastPress untouched, so releases never affect double-click detection.
    event.buttonState = MouseEventButtonState(buttonFromDetail(ev.detail));
    event.clickCount = 1;
    return event;
}

MouseMoveEvent InputTranslator::moveEvent(const xcb_motion_notify_event_t& ev)
{
    MouseMoveEvent event;
    event.mousePosition = positionOf(ev.event_x, ev.event_y);
    event.modifiers = modifiersFromState(ev.state);
    event.timestamp = ev.time;
    // Buttons held during the motion come from the state bits, so a drag reports them.
    event.buttonState = buttonsFromState(ev.state);
    return event;
}

void KeyMap::load(xcb_connection_t* connection)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    minKeycode = setup->min_keycode;
    // The server sends the mapping for every keycode from min to max; with min 8 and max 255 that
    // is 248 keycodes.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto cookie = xcb_get_keyboard_mapping(connection, minKeycode, static_cast<uint8_t>(count));
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> reply(
        xcb_get_keyboard_mapping_reply(connection, cookie, nullptr), &std::free);
    // When no reply comes, the previous mapping stays in place.
    if (!reply)
        return;
    // Keysyms are stored flat, perKeycode columns per keycode, starting at minKeycode.
    perKeycode = reply->keysyms_per_keycode;
    const xcb_keysym_t* first = xcb_get_keyboard_mapping_keysyms(reply.get());
    syms.assign(first, first + xcb_get_keyboard_mapping_keysyms_length(reply.get()));
}

uint32_t KeyMap::keysym(uint8_t keycode, uint16_t state) const
{
    // Before load succeeds perKeycode is 0, so every lookup gives 0, as does a keycode below the
    // table.
    if (perKeycode <= 0 || keycode < minKeycode)
        return 0;
    // With minKeycode 8 and perKeycode 7, keycode 38 starts at index 210, where column 0 is the
    // plain keysym and column 1 the shifted one.
    const size_t base = static_cast<size_t>(keycode - minKeycode) * perKeycode;
    if (base >= syms.size())
        return 0;
    const uint32_t plain = syms[base];
    const uint32_t shifted = perKeycode > 1 && base + 1 < syms.size() ? syms[base + 1] : 0;
    bool useShifted = (state & XCB_MOD_MASK_SHIFT) != 0;
    // Caps Lock shifts letters only.
    if ((state & XCB_MOD_MASK_LOCK) && plain >= 'a' && plain <= 'z')
        useShifted = !useShifted;
    if (useShifted && shifted != 0)
        return shifted;
    // When the map has no shifted keysym, a lowercase ASCII letter is upper-cased by arithmetic;
    // other keys fall back to the plain keysym.
    if (useShifted && plain >= 'a' && plain <= 'z')
        return plain - 'a' + 'A';
    return plain;
}

VirtualKey KeyMap::virtualKeyFromKeysym(uint32_t sym)
{
    switch (sym)
    {
    case 0xff08:
        return VirtualKey::Back;
    case 0xff09:
        return VirtualKey::Tab;
    case 0xfe20:
        return VirtualKey::Tab; // ISO_Left_Tab (Shift+Tab)
    case 0xff0b:
        return VirtualKey::Clear;
    case 0xff0d:
        return VirtualKey::Return;
    case 0xff13:
        return VirtualKey::Pause;
    case 0xff1b:
        return VirtualKey::Escape;
    case 0x0020:
        return VirtualKey::Space;
    case 0xff57:
        return VirtualKey::End;
    case 0xff50:
        return VirtualKey::Home;
    case 0xff51:
        return VirtualKey::Left;
    case 0xff52:
        return VirtualKey::Up;
    case 0xff53:
        return VirtualKey::Right;
    case 0xff54:
        return VirtualKey::Down;
    case 0xff55:
        return VirtualKey::PageUp;
    case 0xff56:
        return VirtualKey::PageDown;
    case 0xff60:
        return VirtualKey::Select;
    case 0xff61:
        return VirtualKey::Print;
    case 0xff8d:
        return VirtualKey::Enter;
    case 0xff63:
        return VirtualKey::Insert;
    case 0xffff:
        return VirtualKey::Delete;
    case 0xff6a:
        return VirtualKey::Help;
    case 0xffaa:
        return VirtualKey::Multiply;
    case 0xffab:
        return VirtualKey::Add;
    case 0xffac:
        return VirtualKey::Separator;
    case 0xffad:
        return VirtualKey::Subtract;
    case 0xffae:
        return VirtualKey::Decimal;
    case 0xffaf:
        return VirtualKey::Divide;
    case 0xff7f:
        return VirtualKey::NumLock;
    case 0xff14:
        return VirtualKey::Scroll;
    case 0xffe1:
    case 0xffe2:
        return VirtualKey::ShiftModifier;
    case 0xffe3:
    case 0xffe4:
        return VirtualKey::ControlModifier;
    case 0xffe9:
    case 0xffea:
        return VirtualKey::AltModifier;
    case 0xffbd:
        return VirtualKey::Equals; // KP_Equal
    default:
        break;
    }
    // These two ranges rely on VirtualKey listing NumPad0 to NumPad9 and F1 to F12 consecutively,
    // so a keysym three past the keypad start gives NumPad0 + 3.
    if (sym >= 0xffb0 && sym <= 0xffb9) // KP_0 .. KP_9
        return static_cast<VirtualKey>(static_cast<uint32_t>(VirtualKey::NumPad0) + (sym - 0xffb0));
    if (sym >= 0xffbe && sym <= 0xffc9) // F1 .. F12
        return static_cast<VirtualKey>(static_cast<uint32_t>(VirtualKey::F1) + (sym - 0xffbe));
    // Keysyms not listed, letters and digits among them, map to None and are left to
    // characterFromKeysym.
    return VirtualKey::None;
}

char32_t KeyMap::characterFromKeysym(uint32_t sym)
{
    // Latin-1 keysyms are their own code points; others carry theirs with
    // the 0x01000000 flag.
    if ((sym >= 0x20 && sym <= 0x7e) || (sym >= 0xa0 && sym <= 0xff))
        return static_cast<char32_t>(sym);
    // For example, 0x01000123 yields 0x123.
    if ((sym & 0xff000000) == 0x01000000)
        return static_cast<char32_t>(sym & 0x00ffffff);
    // 0 means the keysym carries no character.
    return 0;
}

void KeyMap::translate(const xcb_key_press_event_t& ev, KeyboardEvent& event) const
{
    const uint32_t sym = keysym(ev.detail, ev.state);
    event.virt = virtualKeyFromKeysym(sym);
    // A character is sent only for keys without a virtual key, and for Space, whose keysym falls
    // in the Latin-1 range and so gives ' '. Keys such as Return get character 0.
    event.character = event.virt == VirtualKey::None || event.virt == VirtualKey::Space
                          ? characterFromKeysym(sym)
                          : 0;
    // Modifiers come from the raw state, so Shift is reported even when it already changed the
    // keysym.
    event.modifiers = InputTranslator::modifiersFromState(ev.state);
    event.timestamp = ev.time;
}

} // namespace X11
} // namespace VSTGUI
