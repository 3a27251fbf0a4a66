// The Windows window's translation of mouse and key messages into the
// library's events, message by message: buttons and their flags, double
// clicks, wheel notches, virtual keys and the characters keys carry.
#include <windows.h>

#include <gtest/gtest.h>

#include "vstgui/lib/platform/win32/win32inputtranslator.h"

using namespace VSTGUI;
using Input = Win32InputTranslator;

namespace
{

// Each coordinate is cast to short and then WORD, so a negative value keeps its two's-complement
// low word, as window messages pack it: -20 becomes 0xFFEC. The test of positions left of and
// above the window depends on the translator reading that back as -20, not 65516.
LPARAM packed(int x, int y)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y)));
}

// One press message with its wParam flags, and the button state and click count the translated
// press must carry.
struct ButtonCase
{
    const char* name;
    UINT message;
    WPARAM wParam;
    MouseEventButtonState expectedButtons;
    uint32_t expectedClicks;
};

// The state's constructor takes one button, so the second is added afterwards to get a two-button
// state.
MouseEventButtonState both(MouseButton a, MouseButton b)
{
    MouseEventButtonState s(a);
    s.add(b);
    return s;
}

TEST(Win32InputTranslator, APressCarriesEveryButtonHeldAndADoubleClickCountsTwo)
{
    // The X-button rows put the MK_XBUTTON flag in the low word and the XBUTTON number in the high
    // word of wParam. Every DBLCLK message must count 2 clicks and every DOWN message 1. "right
    // while left held" checks that the state lists each button in the flags, not only the one the
    // message names.
    const ButtonCase cases[] = {
        {"left", WM_LBUTTONDOWN, MK_LBUTTON, MouseButton::Left, 1},
        {"left double", WM_LBUTTONDBLCLK, MK_LBUTTON, MouseButton::Left, 2},
        {"right", WM_RBUTTONDOWN, MK_RBUTTON, MouseButton::Right, 1},
        {"right while left held", WM_RBUTTONDOWN, MK_RBUTTON | MK_LBUTTON,
         both(MouseButton::Left, MouseButton::Right), 1},
        {"middle", WM_MBUTTONDOWN, MK_MBUTTON, MouseButton::Middle, 1},
        {"back", WM_XBUTTONDOWN, MAKEWPARAM(MK_XBUTTON1, XBUTTON1), MouseButton::Fourth, 1},
        {"forward double", WM_XBUTTONDBLCLK, MAKEWPARAM(MK_XBUTTON2, XBUTTON2),
         MouseButton::Fifth, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // An ASSERT, not an EXPECT: if any of these messages is not recognised as a press, its
        // event checks mean nothing, so the whole test stops.
        ASSERT_TRUE(Input::isButtonDown(c.message));
        const auto event = Input::downEvent(c.message, c.wParam, packed(12, 34), {});
        EXPECT_EQ(event.buttonState, c.expectedButtons);
        EXPECT_EQ(event.clickCount, c.expectedClicks);
        EXPECT_EQ(event.mousePosition, CPoint(12, 34));
    }
}

TEST(Win32InputTranslator, AReleaseCarriesOnlyTheReleasedButton)
{
    // The flags of a release name the buttons still held.
    const auto event = Input::upEvent(WM_LBUTTONUP, MK_RBUTTON, packed(1, 2), {});
    // The flags name only the right button, which is still held, yet the state must hold only the
    // left: the released button comes from the message, not from wParam.
    EXPECT_EQ(event.buttonState, MouseEventButtonState(MouseButton::Left));
    EXPECT_TRUE(Input::isButtonUp(WM_XBUTTONUP));
    EXPECT_FALSE(Input::isButtonUp(WM_LBUTTONDOWN));
    // For X buttons the button comes from the high word of wParam alone. XBUTTON2 gives Fifth even
    // though the low word carries no MK flags.
    EXPECT_EQ(Input::buttonOf(WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON2)), MouseButton::Fifth);
}

TEST(Win32InputTranslator, PositionsLeftOfAndAboveTheWindowStayNegative)
{
    // A captured drag reports them.
    const auto move = Input::moveEvent(MK_LBUTTON, packed(-20, -7), {});
    // Both words come in as 0xFFEC and 0xFFF9, so this holds only if the translator sign-extends
    // each one.
    EXPECT_EQ(move.mousePosition, CPoint(-20, -7));
    EXPECT_EQ(move.buttonState, MouseEventButtonState(MouseButton::Left));
}

TEST(Win32InputTranslator, ShiftAndControlComeFromTheMessageAltAndSuperFromTheKeyboard)
{
    Modifiers keyboard;
    keyboard.add(ModifierKey::Alt);
    keyboard.add(ModifierKey::Shift); // the message says otherwise: it wins
    // The keyboard state says Alt and Shift, and the message's flags say Control only. The result
    // must be Control and Alt: Control and Shift follow the MK_ flags alone, and Alt comes from
    // the keyboard.
    const auto mods = Input::mouseModifiers(MK_CONTROL, keyboard);
    EXPECT_TRUE(mods.is({ModifierKey::Control, ModifierKey::Alt}));

    Modifiers super;
    super.add(ModifierKey::Super);
    // MK_LBUTTON sits in the same flags but must not become a modifier. Super is taken from the
    // keyboard state just as Alt is.
    EXPECT_TRUE(Input::mouseModifiers(MK_SHIFT | MK_LBUTTON, super)
                    .is({ModifierKey::Shift, ModifierKey::Super}));
}

TEST(Win32InputTranslator, AWheelNotchIsOneUpOrLeft)
{
    struct WheelCase
    {
        UINT message;
        int delta;
        CPoint expected; // deltaX, deltaY
    };
    // One WHEEL_DELTA (120) is one notch, so the vertical value is delta / 120: 60 gives 0.5 and
    // -240 gives -2. The horizontal wheel's sign is flipped: +120 gives deltaX -1 and -120 gives
    // +1.
    const WheelCase cases[] = {
        {WM_MOUSEWHEEL, WHEEL_DELTA, {0, 1}},
        {WM_MOUSEWHEEL, -2 * WHEEL_DELTA, {0, -2}},
        {WM_MOUSEWHEEL, WHEEL_DELTA / 2, {0, 0.5}},
        {WM_MOUSEHWHEEL, WHEEL_DELTA, {-1, 0}},
        {WM_MOUSEHWHEEL, -WHEEL_DELTA, {1, 0}},
    };
    for (const auto& c : cases)
    {
        // The delta goes into the high word through short, so negative deltas keep their sign. The
        // low word carries MK_SHIFT, which must show up as the event's Shift modifier.
        const WPARAM wParam = MAKEWPARAM(MK_SHIFT, static_cast<WORD>(static_cast<short>(c.delta)));
        const auto event = Input::wheelEvent(c.message, wParam, CPoint(5, 6), {});
        EXPECT_EQ(CPoint(event.deltaX, event.deltaY), c.expected) << c.message << " " << c.delta;
        EXPECT_TRUE(event.modifiers.is(ModifierKey::Shift));
        EXPECT_EQ(event.mousePosition, CPoint(5, 6));
    }
}

TEST(Win32InputTranslator, VirtualKeysMapToTheLibrarysKeys)
{
    struct KeyCase
    {
        WPARAM code;
        LPARAM lParam;
        VirtualKey expected;
    };
    // Bit 24 of lParam is the extended-key flag. VK_RETURN is the one code listed both ways:
    // without the flag it maps to Return, and with it to Enter.
    constexpr LPARAM kExtended = 1 << 24;
    // Letters, digits and OEM punctuation map to None, because such keys are known by their
    // character (see characterFor). The side-specific VK_RCONTROL maps to the same ControlModifier
    // as the generic codes.
    const KeyCase cases[] = {
        {VK_BACK, 0, VirtualKey::Back},
        {VK_TAB, 0, VirtualKey::Tab},
        {VK_RETURN, 0, VirtualKey::Return},
        {VK_RETURN, kExtended, VirtualKey::Enter},
        {VK_ESCAPE, 0, VirtualKey::Escape},
        {VK_SPACE, 0, VirtualKey::Space},
        {VK_PRIOR, 0, VirtualKey::PageUp},
        {VK_NEXT, 0, VirtualKey::PageDown},
        {VK_HOME, kExtended, VirtualKey::Home},
        {VK_LEFT, kExtended, VirtualKey::Left},
        {VK_DOWN, 0, VirtualKey::Down},
        {VK_DELETE, kExtended, VirtualKey::Delete},
        {VK_NUMPAD0, 0, VirtualKey::NumPad0},
        {VK_NUMPAD9, 0, VirtualKey::NumPad9},
        {VK_MULTIPLY, 0, VirtualKey::Multiply},
        {VK_DIVIDE, kExtended, VirtualKey::Divide},
        {VK_F1, 0, VirtualKey::F1},
        {VK_F12, 0, VirtualKey::F12},
        {VK_SHIFT, 0, VirtualKey::ShiftModifier},
        {VK_RCONTROL, 0, VirtualKey::ControlModifier},
        {VK_MENU, 0, VirtualKey::AltModifier},
        {'A', 0, VirtualKey::None},
        {'7', 0, VirtualKey::None},
        {VK_OEM_PLUS, 0, VirtualKey::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Input::virtualKeyOf(c.code, c.lParam), c.expected) << "key " << c.code;
}

TEST(Win32InputTranslator, OnlyCharacterKeysAndSpaceCarryACharacter)
{
    struct CharacterCase
    {
        const char* name;
        VirtualKey virt;
        char32_t typed;
        char32_t keyCharacter;
        char32_t expected;
    };
    // Columns: the virtual key, the character the message typed, the key's own character, and the
    // expected result. A printable typed character wins, including one outside the BMP. Control
    // codes such as 0x03 and DEL (0x7f) are replaced by the key's character, and so is a zero
    // typed character. Keys that have a virtual key carry nothing, except Space, which gives ' '
    // even when nothing was typed. Escape's 0x1b is dropped.
    const CharacterCase cases[] = {
        {"typed letter", VirtualKey::None, U'q', U'q', U'q'},
        {"typed capital", VirtualKey::None, U'Q', U'q', U'Q'},
        {"typed outside the BMP", VirtualKey::None, U'\U0001F600', 0, U'\U0001F600'},
        {"Control+C gives the key", VirtualKey::None, 0x03, U'c', U'c'},
        {"DEL code gives the key", VirtualKey::None, 0x7f, U'x', U'x'},
        {"nothing typed", VirtualKey::None, 0, U'k', U'k'},
        {"space", VirtualKey::Space, 0, 0, U' '},
        {"escape", VirtualKey::Escape, 0x1b, 0, 0},
        {"arrow", VirtualKey::Left, 0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Input::characterFor(c.virt, c.typed, c.keyCharacter), c.expected) << c.name;
}

TEST(Win32InputTranslator, AKeyEventCarriesItsKeyCharacterModifiersAndRepeat)
{
    Modifiers shift;
    shift.add(ModifierKey::Shift);
    // Bit 30 of lParam is the previous key state: when set on a KeyDown, the key was already down,
    // so the press is an auto-repeat.
    constexpr LPARAM kWasDown = 1 << 30;
    // 'B' has no VirtualKey, so virt stays None and the character passed in is carried unchanged.
    const auto repeat = Input::keyEvent(EventType::KeyDown, 'B', kWasDown, shift, U'B');
    EXPECT_EQ(repeat.type, EventType::KeyDown);
    EXPECT_EQ(repeat.character, U'B');
    EXPECT_EQ(repeat.virt, VirtualKey::None);
    EXPECT_TRUE(repeat.modifiers.is(ModifierKey::Shift));
    EXPECT_TRUE(repeat.isRepeat);
    const auto first = Input::keyEvent(EventType::KeyDown, VK_F5, 0, {}, 0);
    EXPECT_EQ(first.virt, VirtualKey::F5);
    EXPECT_FALSE(first.isRepeat);
    // A release was down before by definition: it is no repeat.
    EXPECT_FALSE(Input::keyEvent(EventType::KeyUp, VK_F5, kWasDown, {}, 0).isRepeat);
}

} // namespace
