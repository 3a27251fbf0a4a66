// The popup menu on Windows: the system's own menu (TrackPopupMenu), built
// from a COptionMenu with its submenus, check marks, separators and disabled
// items. Tracking is modal: it runs the thread's messages (timers, painting)
// until an item is chosen or the menu is dismissed.
#pragma once

#include <cstdint>
#include <vector>

#include "vstgui/lib/cpoint.h"
#include "vstgui/lib/vstguibase.h"

struct HMENU__;
struct HWND__;

namespace VSTGUI
{

class COptionMenu;

class Win32OptionMenu
{
public:
    // The (sub)menu that holds a chosen entry and the entry's index there.
    struct Choice
    {
        SharedPointer<COptionMenu> menu;
        int32_t index{-1};
    };

    explicit Win32OptionMenu(COptionMenu& menu);
    ~Win32OptionMenu() noexcept;

    Win32OptionMenu(const Win32OptionMenu&) = delete;
    Win32OptionMenu& operator=(const Win32OptionMenu&) = delete;

    HMENU__* getHandle() const { return handle; }

    // Shows the menu with its top-left corner at a screen position, owned
    // by owner; answers once it closes. No entry when it was dismissed.
    Choice track(HWND__* owner, const CPoint& screenPosition) const;
    // The entry a menu command stands for (commands count from 1).
    Choice choiceFor(uint32_t command) const;

private:
    HMENU__* build(COptionMenu& menu);

    HMENU__* handle{nullptr};
    std::vector<Choice> commands;
};

} // namespace VSTGUI
