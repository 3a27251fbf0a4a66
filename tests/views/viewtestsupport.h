// Helpers for the custom view tests: the edit gestures a control's listener
// receives, and the input events a frame's window delivers.
#pragma once

#include "testsupport.h"

#include "vstgui/lib/controls/icontrollistener.h"

#include <string>
#include <vector>

namespace FenrowTest
{

/** Records "begin", "value <normalised value>" and "end" as a control's
 *  listener sees them. */
struct GestureLog : IControlListener
{
    void valueChanged(CControl* control) override
    {
        entries.push_back("value " + std::to_string(control->getValueNormalized()));
        values.push_back(control->getValueNormalized());
    }
    void controlBeginEdit(CControl*) override { entries.emplace_back("begin"); }
    void controlEndEdit(CControl*) override { entries.emplace_back("end"); }

    size_t count(const std::string& prefix) const
    {
        size_t n = 0;
        for (const auto& e : entries)
            n += e.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
        return n;
    }
    void clear()
    {
        entries.clear();
        values.clear();
    }

    std::vector<std::string> entries;
    std::vector<float> values;
};

inline MouseMoveEvent mouseMove(CPoint where, MouseButton button = MouseButton::Left,
                                Modifiers mods = {})
{
    MouseMoveEvent e(where, button);
    e.modifiers = mods;
    return e;
}

inline MouseUpEvent mouseUp(CPoint where, MouseButton button = MouseButton::Left)
{
    return MouseUpEvent(where, button);
}

inline MouseWheelEvent wheel(CPoint where, double deltaY, double deltaX = 0., Modifiers mods = {})
{
    MouseWheelEvent e;
    e.mousePosition = where;
    e.deltaY = deltaY;
    e.deltaX = deltaX;
    e.modifiers = mods;
    return e;
}

inline KeyboardEvent key(VirtualKey virt, Modifiers mods = {}, EventType type = EventType::KeyDown)
{
    KeyboardEvent e(type);
    e.virt = virt;
    e.modifiers = mods;
    return e;
}

} // namespace FenrowTest
