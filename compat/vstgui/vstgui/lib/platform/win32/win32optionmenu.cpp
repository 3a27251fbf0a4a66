/*
 * Builds a Win32 popup menu mirroring a COptionMenu and its submenus, and maps the command a user
 * picks back to a menu and entry index. build walks the entries recursively, giving each
 * selectable leaf a command id equal to its 1-based position in commands. track shows the menu and
 * returns the id, which choiceFor turns into a Choice. The menu handle lives as long as this
 * object.
 */
#include "win32optionmenu.h"

#include <windows.h>

#include "vstgui/lib/controls/coptionmenu.h"
#include "win32support.h"

namespace VSTGUI
{

namespace
{

// "&" marks a mnemonic in a menu title: doubled, it shows as itself, as
// the Linux popup shows it.
std::wstring menuTitle(const UTF8String& title)
{
    std::wstring wide = toWideString(title.getString());
    std::wstring escaped;
    escaped.reserve(wide.size());
    for (const wchar_t c : wide)
    {
        // For example, "Save & Load" becomes "Save && Load".
        escaped += c;
        if (c == L'&')
            escaped += L'&';
    }
    return escaped;
}

} // namespace

Win32OptionMenu::Win32OptionMenu(COptionMenu& menu)
{
    // The handle stays null when CreatePopupMenu fails, and track then returns an empty Choice.
    handle = build(menu);
}

Win32OptionMenu::~Win32OptionMenu() noexcept
{
    // Destroys the submenus with it.
    if (handle)
        DestroyMenu(handle);
}

HMENU Win32OptionMenu::build(COptionMenu& menu)
{
    HMENU hmenu = CreatePopupMenu();
    if (!hmenu)
        return nullptr;
    for (int32_t i = 0; i < menu.getNbEntries(); ++i)
    {
        const auto entry = menu.getEntry(i);
        // A missing entry shows as a separator, so later entries keep their index.
        if (!entry || entry->isSeparator())
        {
            AppendMenuW(hmenu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        const std::wstring title = menuTitle(entry->getTitle());
        UINT flags = MF_STRING;
        if (entry->isChecked())
            flags |= MF_CHECKED;
        // Title entries are shown grayed so they cannot be chosen.
        if (!entry->isEnabled() || entry->isTitle())
            flags |= MF_GRAYED;
        if (COptionMenu* submenu = entry->getSubmenu())
        {
            if (HMENU subHandle = build(*submenu))
            {
                AppendMenuW(hmenu, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(subHandle),
                            title.c_str());
                continue;
            }
        }
        // If the submenu could not be built, the entry falls through and becomes a plain command.
        // Ids start at 1 because a command of 0 means nothing was chosen.
        commands.push_back({SharedPointer<COptionMenu>(&menu), i});
        AppendMenuW(hmenu, flags, static_cast<UINT_PTR>(commands.size()), title.c_str());
    }
    return hmenu;
}

Win32OptionMenu::Choice Win32OptionMenu::track(HWND owner, const CPoint& screenPosition) const
{
    if (!handle || !owner)
        return {};
    // TPM_RETURNCMD: the chosen command comes back here, never as a
    // WM_COMMAND to the owner.
    const BOOL command = TrackPopupMenu(
        handle, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD,
        static_cast<int>(screenPosition.x), static_cast<int>(screenPosition.y), 0, owner, nullptr);
    return choiceFor(static_cast<uint32_t>(command));
}

Win32OptionMenu::Choice Win32OptionMenu::choiceFor(uint32_t command) const
{
    // Zero, from a cancelled or failed TrackPopupMenu, and ids past the end give an empty Choice.
    // For example, command 3 gives commands[2].
    if (command == 0 || command > commands.size())
        return {};
    return commands[command - 1];
}

} // namespace VSTGUI
