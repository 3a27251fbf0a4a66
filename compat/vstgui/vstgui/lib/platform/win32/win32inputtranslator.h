// Turns the mouse and key messages of a Win32 window into the library's
// events, as the Linux window turns X events into them: a press carries
// every button held, a release only the released one; the second press of a
// double click (the window class asks for ...DBLCLK messages) has a click
// count of 2; a wheel notch (WHEEL_DELTA) is 1, positive up and left.
// Message parameters are taken as plain integers, so this header needs no
// <windows.h>.
#pragma once

#include <cstdint>

#include "vstgui/lib/events.h"

namespace VSTGUI
{

class Win32InputTranslator
{
public:
    using Message = uint32_t;
    using WParam = uintptr_t;
    using LParam = intptr_t;

    // The keys held while the message being handled was queued
    // (GetKeyState): Shift, Control, Alt and the Windows keys as Super.
    static Modifiers keyboardModifiers();
    // A mouse message's own MK_ flags say Shift and Control; Alt and Super
    // come from the keyboard.
    static Modifiers mouseModifiers(WParam flags, const Modifiers& keyboard);
    static MouseEventButtonState buttonsFromFlags(WParam flags);

    static bool isButtonDown(Message message);
    static bool isDoubleClick(Message message);
    static bool isButtonUp(Message message);
    // The button a press or release message is about (X buttons by the
    // high word of wParam).
    static MouseButton buttonOf(Message message, WParam wParam);
    // The client position packed in a mouse message (signed: a captured
    // drag reports positions left of and above the window).
    static CPoint positionOf(LParam lParam);

    static MouseDownEvent downEvent(Message message, WParam wParam, LParam lParam,
                                    const Modifiers& keyboard);
    static MouseUpEvent upEvent(Message message, WParam wParam, LParam lParam,
                                const Modifiers& keyboard);
    static MouseMoveEvent moveEvent(WParam wParam, LParam lParam, const Modifiers& keyboard);
    // WM_MOUSEWHEEL or WM_MOUSEHWHEEL; their position is on the screen, so the
    // caller gives it in client pixels.
    static MouseWheelEvent wheelEvent(Message message, WParam wParam, const CPoint& clientPosition,
                                      const Modifiers& keyboard);

    // A key's virtual-key code (and the extended-key bit of lParam, which
    // tells the keypad's Enter from Return) as the library's VirtualKey;
    // None for keys that stand for characters.
    static VirtualKey virtualKeyOf(WParam virtualKeyCode, LParam lParam);
    // The character a key event carries: for the keys without a VirtualKey
    // and Space, like the Linux window; control codes (Control+letter)
    // become the key's own character.
    static char32_t characterFor(VirtualKey virt, char32_t typed, char32_t keyCharacter);
    static KeyboardEvent keyEvent(EventType type, WParam virtualKeyCode, LParam lParam,
                                  const Modifiers& keyboard, char32_t character);
    // The character of a letter, digit or punctuation key in the keyboard
    // layout (MapVirtualKey), lower-case unless Shift or Caps Lock says
    // otherwise; 0 for other keys.
    static char32_t keyCharacter(WParam virtualKeyCode);
};

} // namespace VSTGUI
