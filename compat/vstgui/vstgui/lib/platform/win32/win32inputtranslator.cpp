/*
 * Translates Win32 mouse and keyboard message parameters into the library's event objects through
 * static helpers that keep no state. Mouse events take their position from lParam, and their
 * buttons, Shift and Control from the MK_ flags in wParam. Alt and Super come from a Modifiers the
 * caller reads once with keyboardModifiers. Key events map the virtual-key code through fixed
 * ranges and a lookup table. characterFor and keyCharacter decide the character a key carries from
 * the typed character and the keyboard layout.
 */
#include "win32inputtranslator.h"

#include <windows.h>
#include <windowsx.h>

#include <cwctype>

namespace VSTGUI
{

namespace
{

// The high bit of GetKeyState is set while the key is down; the low bit, the toggle state, is
// ignored here.
bool isHeld(int virtualKeyCode)
{
    return (GetKeyState(virtualKeyCode) & 0x8000) != 0;
}

using WParam = Win32InputTranslator::WParam;

struct KeyEntry
{
    WParam code;
    VirtualKey key;
};

// Page Down is VK_NEXT; the library's Next stays unused, as on Linux.
constexpr KeyEntry kKeyTable[] = {
    {VK_BACK, VirtualKey::Back},
    {VK_TAB, VirtualKey::Tab},
    {VK_CLEAR, VirtualKey::Clear},
    {VK_RETURN, VirtualKey::Return},
    {VK_PAUSE, VirtualKey::Pause},
    {VK_ESCAPE, VirtualKey::Escape},
    {VK_SPACE, VirtualKey::Space},
    {VK_END, VirtualKey::End},
    {VK_HOME, VirtualKey::Home},
    {VK_LEFT, VirtualKey::Left},
    {VK_UP, VirtualKey::Up},
    {VK_RIGHT, VirtualKey::Right},
    {VK_DOWN, VirtualKey::Down},
    {VK_PRIOR, VirtualKey::PageUp},
    {VK_NEXT, VirtualKey::PageDown},
    {VK_SELECT, VirtualKey::Select},
    {VK_PRINT, VirtualKey::Print},
    {VK_SNAPSHOT, VirtualKey::Snapshot},
    {VK_INSERT, VirtualKey::Insert},
    {VK_DELETE, VirtualKey::Delete},
    {VK_HELP, VirtualKey::Help},
    {VK_MULTIPLY, VirtualKey::Multiply},
    {VK_ADD, VirtualKey::Add},
    {VK_SEPARATOR, VirtualKey::Separator},
    {VK_SUBTRACT, VirtualKey::Subtract},
    {VK_DECIMAL, VirtualKey::Decimal},
    {VK_DIVIDE, VirtualKey::Divide},
    {VK_NUMLOCK, VirtualKey::NumLock},
    {VK_SCROLL, VirtualKey::Scroll},
    {VK_SHIFT, VirtualKey::ShiftModifier},
    {VK_LSHIFT, VirtualKey::ShiftModifier},
    {VK_RSHIFT, VirtualKey::ShiftModifier},
    {VK_CONTROL, VirtualKey::ControlModifier},
    {VK_LCONTROL, VirtualKey::ControlModifier},
    {VK_RCONTROL, VirtualKey::ControlModifier},
    {VK_MENU, VirtualKey::AltModifier},
    {VK_LMENU, VirtualKey::AltModifier},
    {VK_RMENU, VirtualKey::AltModifier},
};

// Relies on the enumerators from first onward being consecutive, as NumPad0 to NumPad9 and F1 to
// F12 must be. For example, VK_F5 - VK_F1 = 4 gives F1 + 4.
template <typename E> E offsetKey(E first, WParam offset)
{
    return static_cast<E>(static_cast<uint32_t>(first) + static_cast<uint32_t>(offset));
}

// Bit 24 of a key message's lParam: the keypad's Enter, not Return.
constexpr LPARAM kExtendedKeyBit = 1 << 24;

} // namespace

Modifiers Win32InputTranslator::keyboardModifiers()
{
    Modifiers mods;
    // VK_SHIFT, VK_CONTROL and VK_MENU report either the left or the right key.
    if (isHeld(VK_SHIFT))
        mods.add(ModifierKey::Shift);
    if (isHeld(VK_CONTROL))
        mods.add(ModifierKey::Control);
    if (isHeld(VK_MENU))
        mods.add(ModifierKey::Alt);
    if (isHeld(VK_LWIN) || isHeld(VK_RWIN))
        mods.add(ModifierKey::Super);
    return mods;
}

Modifiers Win32InputTranslator::mouseModifiers(WParam flags, const Modifiers& keyboard)
{
    Modifiers mods;
    if (flags & MK_SHIFT)
        mods.add(ModifierKey::Shift);
    if (flags & MK_CONTROL)
        mods.add(ModifierKey::Control);
    // The MK_ flags have no bit for Alt or the Windows keys, so those are copied from the keyboard
    // state.
    if (keyboard.has(ModifierKey::Alt))
        mods.add(ModifierKey::Alt);
    if (keyboard.has(ModifierKey::Super))
        mods.add(ModifierKey::Super);
    return mods;
}

MouseEventButtonState Win32InputTranslator::buttonsFromFlags(WParam flags)
{
    MouseEventButtonState buttons;
    // Each MK_ bit adds one button, so several held buttons all appear.
    if (flags & MK_LBUTTON)
        buttons.add(MouseButton::Left);
    if (flags & MK_MBUTTON)
        buttons.add(MouseButton::Middle);
    if (flags & MK_RBUTTON)
        buttons.add(MouseButton::Right);
    if (flags & MK_XBUTTON1)
        buttons.add(MouseButton::Fourth);
    if (flags & MK_XBUTTON2)
        buttons.add(MouseButton::Fifth);
    return buttons;
}

bool Win32InputTranslator::isButtonDown(Message message)
{
    switch (message)
    {
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_XBUTTONDOWN:
        return true;
    default:
        // A double-click message is a press too, so it is counted as a button down.
        return isDoubleClick(message);
    }
}

bool Win32InputTranslator::isDoubleClick(Message message)
{
    switch (message)
    {
    case WM_LBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_XBUTTONDBLCLK:
        return true;
    default:
        return false;
    }
}

bool Win32InputTranslator::isButtonUp(Message message)
{
    switch (message)
    {
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP:
    case WM_XBUTTONUP:
        return true;
    default:
        return false;
    }
}

MouseButton Win32InputTranslator::buttonOf(Message message, WParam wParam)
{
    switch (message)
    {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
        return MouseButton::Left;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_MBUTTONUP:
        return MouseButton::Middle;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_RBUTTONUP:
        return MouseButton::Right;
    case WM_XBUTTONDOWN:
    case WM_XBUTTONDBLCLK:
    case WM_XBUTTONUP:
        // GET_XBUTTON_WPARAM reads the high word; any value other than XBUTTON1 is taken as the
        // fifth button.
        return GET_XBUTTON_WPARAM(wParam) == XBUTTON1 ? MouseButton::Fourth : MouseButton::Fifth;
    default:
        // Non-button messages give None.
        return MouseButton::None;
    }
}

CPoint Win32InputTranslator::positionOf(LParam lParam)
{
    // GET_X_LPARAM and GET_Y_LPARAM sign-extend each 16-bit word, so a low word of 0xFFFF becomes
    // -1 and not 65535.
    return CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
}

MouseDownEvent Win32InputTranslator::downEvent(Message message, WParam wParam, LParam lParam,
                                               const Modifiers& keyboard)
{
    MouseDownEvent event;
    event.mousePosition = positionOf(lParam);
    event.modifiers = mouseModifiers(wParam, keyboard);
    // The flags hold every button down, the pressed one included.
    event.buttonState = buttonsFromFlags(wParam);
    // Adding the message's own button makes sure the pressed one is in the state whatever the
    // flags hold.
    event.buttonState.add(buttonOf(message, wParam));
    event.clickCount = isDoubleClick(message) ? 2 : 1;
    return event;
}

MouseUpEvent Win32InputTranslator::upEvent(Message message, WParam wParam, LParam lParam,
                                           const Modifiers& keyboard)
{
    MouseUpEvent event;
    event.mousePosition = positionOf(lParam);
    event.modifiers = mouseModifiers(wParam, keyboard);
    // After a release the flags no longer hold the released button, so the state is built from the
    // message alone.
    event.buttonState = MouseEventButtonState(buttonOf(message, wParam));
    // A release always counts one click, even after a double click.
    event.clickCount = 1;
    return event;
}

MouseMoveEvent Win32InputTranslator::moveEvent(WParam wParam, LParam lParam,
                                               const Modifiers& keyboard)
{
    MouseMoveEvent event;
    event.mousePosition = positionOf(lParam);
    event.modifiers = mouseModifiers(wParam, keyboard);
    event.buttonState = buttonsFromFlags(wParam);
    return event;
}

MouseWheelEvent Win32InputTranslator::wheelEvent(Message message, WParam wParam,
                                                 const CPoint& clientPosition,
                                                 const Modifiers& keyboard)
{
    MouseWheelEvent event;
    event.mousePosition = clientPosition;
    // GET_KEYSTATE_WPARAM takes the MK_ flags from the low word; the high word is the wheel delta.
    event.modifiers = mouseModifiers(GET_KEYSTATE_WPARAM(wParam), keyboard);
    // For example, a delta of 240 is 2.0 notches, and -120 is -1.0, one notch down.
    const double notches =
        static_cast<double>(GET_WHEEL_DELTA_WPARAM(wParam)) / static_cast<double>(WHEEL_DELTA);
    // A tilt to the right is positive on Windows; the library's (and the
    // Linux window's) deltaX is positive to the left.
    if (message == WM_MOUSEHWHEEL)
        event.deltaX = -notches;
    else
        event.deltaY = notches;
    return event;
}

VirtualKey Win32InputTranslator::virtualKeyOf(WParam code, LParam lParam)
{
    // Tested before the table, which would otherwise map the keypad's Enter to Return.
    if (code == VK_RETURN && (lParam & kExtendedKeyBit))
        return VirtualKey::Enter;
    if (code >= VK_NUMPAD0 && code <= VK_NUMPAD9)
        return offsetKey(VirtualKey::NumPad0, code - VK_NUMPAD0);
    if (code >= VK_F1 && code <= VK_F12)
        return offsetKey(VirtualKey::F1, code - VK_F1);
    // A linear scan; a code in none of the ranges or entries, such as a letter key, gives None.
    for (const auto& entry : kKeyTable)
    {
        if (entry.code == code)
            return entry.key;
    }
    return VirtualKey::None;
}

char32_t Win32InputTranslator::characterFor(VirtualKey virt, char32_t typed,
                                            char32_t keyCharacter)
{
    // Space has a VirtualKey yet still carries its character, as the Linux window does.
    if (virt == VirtualKey::Space)
        return U' ';
    if (virt != VirtualKey::None)
        return 0;
    // Printable characters pass through. A control code such as 0x01 from Control+A falls back to
    // keyCharacter, which gives 'a'.
    if (typed >= 0x20 && typed != 0x7f)
        return typed;
    return keyCharacter;
}

KeyboardEvent Win32InputTranslator::keyEvent(EventType type, WParam code, LParam lParam,
                                             const Modifiers& keyboard, char32_t character)
{
    KeyboardEvent event(type);
    event.virt = virtualKeyOf(code, lParam);
    event.character = character;
    event.modifiers = keyboard;
    // Bit 30: the key was down before this message (auto-repeat).
    event.isRepeat = type == EventType::KeyDown && (lParam & (1 << 30)) != 0;
    return event;
}

char32_t Win32InputTranslator::keyCharacter(WParam code)
{
    // Bit 31 marks a dead key; the rest is the unshifted character.
    const UINT mapped = MapVirtualKeyW(static_cast<UINT>(code), MAPVK_VK_TO_CHAR) & 0x7fffffff;
    // A key with no character maps to 0 and is returned as 0, as are mappings below space.
    if (mapped < 0x20)
        return 0;
    const auto character = static_cast<wint_t>(mapped);
    // Digits and punctuation keep their unshifted form, so Shift+1 still gives '1'.
    if (!std::iswalpha(character))
        return static_cast<char32_t>(character);
    // Caps Lock shifts letters only.
    const bool capsLock = (GetKeyState(VK_CAPITAL) & 1) != 0;
    // Upper case when exactly one of Shift and Caps Lock applies. For example, with Shift held and
    // Caps Lock on, true != true gives lower case.
    const bool upper = isHeld(VK_SHIFT) != capsLock;
    return static_cast<char32_t>(upper ? std::towupper(character) : std::towlower(character));
}

} // namespace VSTGUI
