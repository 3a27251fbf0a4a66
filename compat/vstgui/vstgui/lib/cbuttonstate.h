// Legacy mouse button and modifier state handed to onMouseDown and friends.
#pragma once

#include "vstguifwd.h"

namespace VSTGUI
{

// Buttons and modifiers share one int32 bit set, and no flag uses bit 0.
enum CButton
{
    kLButton = 1 << 1,
    kMButton = 1 << 2,
    kRButton = 1 << 3,
    kShift = 1 << 4,
    kControl = 1 << 5,
    kAlt = 1 << 6,
    kApple = 1 << 7,
    kButton4 = 1 << 8,
    kButton5 = 1 << 9,
    kDoubleClick = 1 << 10,
    kMouseWheelInverted = 1 << 11
};

struct CButtonState
{
    CButtonState(int32_t state = 0) : state(state) {}
    CButtonState(const CButtonState&) = default;
    CButtonState& operator=(const CButtonState&) = default;

    // Strips modifiers and the double-click and wheel bits. For example,
    // kLButton|kShift|kDoubleClick gives kLButton, which is 2.
    int32_t getButtonState() const
    {
        return state & (kLButton | kMButton | kRButton | kButton4 | kButton5);
    }
    // Only the four modifier bits pass the mask.
    int32_t getModifierState() const { return state & (kShift | kControl | kAlt | kApple); }

    /** the left button alone, whatever the modifiers */
    bool isLeftButton() const { return getButtonState() == kLButton; }
    /** the right button alone, whatever the modifiers */
    bool isRightButton() const { return getButtonState() == kRButton; }
    // Set independently of which button is down.
    bool isDoubleClick() const { return (state & kDoubleClick) != 0; }

    // The raw value, kMouseWheelInverted included, which neither getter reports.
    int32_t operator()() const { return state; }
    CButtonState& operator=(int32_t s)
    {
        state = s;
        return *this;
    }
    CButtonState& operator|=(int32_t s)
    {
        state |= s;
        return *this;
    }
    CButtonState& operator&=(int32_t s)
    {
        state &= s;
        return *this;
    }
    int32_t operator&(int32_t s) const { return state & s; }
    int32_t operator|(int32_t s) const { return state | s; }
    int32_t operator~() const { return ~state; }
    bool operator==(int32_t s) const { return state == s; }
    bool operator!=(int32_t s) const { return state != s; }
    bool operator==(const CButtonState& s) const { return state == s.state; }
    bool operator!=(const CButtonState& s) const { return state != s.state; }

private:
    // Holds buttons, modifiers and the extra flags together.
    int32_t state;
};

} // namespace VSTGUI
