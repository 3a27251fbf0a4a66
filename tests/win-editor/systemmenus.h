// The system's popup menus as a test reads them while one is open (from a
// timer inside the menu's loop): their windows (class "#32768") and the
// entries of their menus.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace FenrowTest
{

// One entry as the system holds it.
struct MenuEntry
{
    std::wstring title;
    bool separator = false;
    bool checked = false;
    bool disabled = false;
    bool submenu = false;
};

// The entries of an open menu as the system holds them.
inline std::vector<MenuEntry> readMenu(HMENU menu)
{
    std::vector<MenuEntry> entries;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i)
    {
        wchar_t text[128] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_SUBMENU | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = 127;
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info))
            continue;
        MenuEntry entry;
        entry.title = text;
        entry.separator = (info.fType & MFT_SEPARATOR) != 0;
        entry.checked = (info.fState & MFS_CHECKED) != 0;
        entry.disabled = (info.fState & MFS_DISABLED) != 0;
        entry.submenu = info.hSubMenu != nullptr;
        entries.push_back(entry);
    }
    return entries;
}

// The open popup menus (class "#32768"), the first opened first.
inline std::vector<HWND> openMenuWindows()
{
    std::vector<HWND> found;
    EnumWindows(
        [](HWND hwnd, LPARAM list) -> BOOL
        {
            wchar_t name[16] = {};
            GetClassNameW(hwnd, name, 16);
            if (std::wstring(name) == L"#32768" && IsWindowVisible(hwnd))
                reinterpret_cast<std::vector<HWND>*>(list)->insert(
                    reinterpret_cast<std::vector<HWND>*>(list)->begin(), hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

inline HMENU menuOf(HWND menuWindow)
{
    return reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
}

// The screen position of the middle of an open menu's entry.
inline POINT menuEntryCentre(HWND menuWindow, int index)
{
    RECT item{};
    GetMenuItemRect(nullptr, menuOf(menuWindow), static_cast<UINT>(index), &item);
    return {(item.left + item.right) / 2, (item.top + item.bottom) / 2};
}

// A step for a timer inside a menu's loop: waits until the level-th menu
// window is open (0 the menu, 1 its open submenu), then acts on it once.
inline std::function<bool()> whenMenuOpens(size_t level, std::function<void(HWND)> action)
{
    return [level, action]
    {
        const auto windows = openMenuWindows();
        if (windows.size() <= level)
            return false;
        action(windows[level]);
        return true;
    };
}

} // namespace FenrowTest
