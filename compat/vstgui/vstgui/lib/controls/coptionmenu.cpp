/*
 * Models popup menus. CMenuItem stores an entry's title, key, icon, tag and flag bits.
 * CCommandMenuItem adds a category, a name, two callbacks and a target that run when the item is
 * validated or executed. COptionMenu owns a vector of shared item pointers and a currentIndex that
 * it mirrors into the control value. popup validates every command item through all submenus, then
 * hands the menu to the frame's platform window; the answer comes back through a lambda that
 * clears inPopup and calls onPopupResult, which records where the choice was made, makes that
 * entry current, notifies the listener and executes the command.
 */
#include "coptionmenu.h"

#include "../cframe.h"

#include <algorithm>

namespace VSTGUI
{

//------------------------------------------------------------------------
// CMenuItem
//------------------------------------------------------------------------
CMenuItem::CMenuItem(const UTF8String& inTitle, const UTF8String& inKeycode, int32_t inKeyModifiers,
                     CBitmap* inIcon, int32_t inFlags)
    : title(inTitle), keyCode(inKeycode), icon(inIcon), flags(inFlags), keyModifiers(inKeyModifiers)
{
}

// Flags and tag keep their member defaults, kNoFlags and -1.
CMenuItem::CMenuItem(const UTF8String& inTitle, COptionMenu* inSubmenu, CBitmap* inIcon)
    : title(inTitle), submenu(inSubmenu), icon(inIcon)
{
}

CMenuItem::CMenuItem(const UTF8String& inTitle, int32_t inTag) : title(inTitle), tag(inTag) {}

// The copy shares the submenu and icon pointers with the source item; only the item itself is new.
CMenuItem::CMenuItem(const CMenuItem& item)
    : CBaseObject(item), title(item.title), keyCode(item.keyCode), submenu(item.submenu),
      icon(item.icon), flags(item.flags), keyModifiers(item.keyModifiers),
      virtualKeyCode(item.virtualKeyCode), tag(item.tag)
{
}

CMenuItem::~CMenuItem() noexcept = default;

// Sets or clears only the given bits: flags kDisabled|kChecked (0b101) with setFlag(kChecked,
// false) become 0b001.
void CMenuItem::setFlag(int32_t flag, bool state)
{
    if (state)
        flags |= flag;
    else
        flags &= ~flag;
}

void CMenuItem::setTitle(const UTF8String& inTitle)
{
    title = inTitle;
}

void CMenuItem::setSubmenu(COptionMenu* inSubmenu)
{
    submenu = inSubmenu;
}

// A text key and a virtual key exclude each other: this clears virtualKeyCode, and setVirtualKey
// clears keyCode.
void CMenuItem::setKey(const UTF8String& inKeyCode, int32_t inKeyModifiers)
{
    keyCode = inKeyCode;
    keyModifiers = inKeyModifiers;
    virtualKeyCode = 0;
}

void CMenuItem::setVirtualKey(int32_t inVirtualKeyCode, int32_t inKeyModifiers)
{
    virtualKeyCode = inVirtualKeyCode;
    keyModifiers = inKeyModifiers;
    keyCode.clear();
}

void CMenuItem::setEnabled(bool state)
{
    // The stored bit means disabled, so enabling clears it.
    setFlag(kDisabled, !state);
}

void CMenuItem::setChecked(bool state)
{
    setFlag(kChecked, state);
}

void CMenuItem::setIsTitle(bool state)
{
    setFlag(kTitle, state);
}

void CMenuItem::setIsSeparator(bool state)
{
    setFlag(kSeparator, state);
}

void CMenuItem::setIcon(CBitmap* inIcon)
{
    icon = inIcon;
}

void CMenuItem::setTag(int32_t inTag)
{
    tag = inTag;
}

//------------------------------------------------------------------------
// CCommandMenuItem
//------------------------------------------------------------------------
CCommandMenuItem::CCommandMenuItem(Desc&& args)
    : CMenuItem(args.title, args.keycode, args.keyModifiers, args.icon, args.flags),
      commandCategory(std::move(args.commandCategory)), commandName(std::move(args.commandName)),
      itemTarget(std::move(args.target))
{
    // The base constructor has no tag parameter, so the tag is set afterwards; Desc leaves it at
    // -1 unless one of its tag constructors was used.
    setTag(args.tag);
}

CCommandMenuItem::CCommandMenuItem(const Desc& args)
    : CMenuItem(args.title, args.keycode, args.keyModifiers, args.icon, args.flags),
      commandCategory(args.commandCategory), commandName(args.commandName), itemTarget(args.target)
{
    setTag(args.tag);
}

// Callbacks are copied as function objects and the target pointer is shared, so both items notify
// the same target.
CCommandMenuItem::CCommandMenuItem(const CCommandMenuItem& item)
    : CMenuItem(item), validateFunc(item.validateFunc), selectedFunc(item.selectedFunc),
      commandCategory(item.commandCategory), commandName(item.commandName),
      itemTarget(item.itemTarget)
{
}

CCommandMenuItem::~CCommandMenuItem() noexcept = default;

void CCommandMenuItem::setCommandCategory(const UTF8String& category)
{
    commandCategory = category;
}

bool CCommandMenuItem::isCommandCategory(const UTF8String& category) const
{
    return commandCategory == category;
}

void CCommandMenuItem::setCommandName(const UTF8String& name)
{
    commandName = name;
}

bool CCommandMenuItem::isCommandName(const UTF8String& name) const
{
    return commandName == name;
}

void CCommandMenuItem::setItemTarget(ICommandMenuItemTarget* target)
{
    itemTarget = target;
}

void CCommandMenuItem::setActions(SelectedCallbackFunction&& selected,
                                  ValidateCallbackFunction&& validateAction)
{
    selectedFunc = std::move(selected);
    validateFunc = std::move(validateAction);
}

void CCommandMenuItem::execute()
{
    // An action may drop the menu that holds the last reference to this item.
    SharedPointer<CCommandMenuItem> keepAlive(this);
    // The selected action runs before the target is told, and either one may be absent.
    if (selectedFunc)
        selectedFunc(this);
    if (itemTarget)
        itemTarget->onCommandMenuItemSelected(this);
}

void CCommandMenuItem::validate()
{
    // Held for the same reason as in execute: the callback or the target may release the last
    // reference.
    SharedPointer<CCommandMenuItem> keepAlive(this);
    if (validateFunc)
        validateFunc(this);
    if (itemTarget)
        itemTarget->validateCommandMenuItem(this);
}

//------------------------------------------------------------------------
// COptionMenu
//------------------------------------------------------------------------
COptionMenu::COptionMenu() : COptionMenu(CRect(0, 0, 0, 0), nullptr, -1) {}

COptionMenu::COptionMenu(const CRect& size, IControlListener* listener, int32_t tag,
                         CBitmap* background, CBitmap* inBgWhenClick, const int32_t inStyle)
    : CParamDisplay(size, background, inStyle), bgWhenClick(inBgWhenClick)
{
    setListener(listener);
    setTag(tag);
}

COptionMenu::COptionMenu(const COptionMenu& menu)
    : CParamDisplay(menu), currentIndex(menu.currentIndex), nbItemsPerColumn(menu.nbItemsPerColumn),
      prefixNumbers(menu.prefixNumbers), bgWhenClick(menu.bgWhenClick)
{
    // The copy gets its own items, so checking one in the copy leaves the original alone.
    for (const auto& item : menu.menuItems)
    {
        // The dynamic type is checked so a command item is copied as a CCommandMenuItem with its
        // callbacks and target; copying it as a plain CMenuItem would drop them.
        if (auto commandItem = item.cast<CCommandMenuItem>())
            menuItems.emplace_back(owned<CMenuItem>(new CCommandMenuItem(*commandItem)));
        else
            menuItems.emplace_back(owned(new CMenuItem(*item)));
    }
}

COptionMenu::~COptionMenu() noexcept = default;

SharedPointer<CMenuItem> COptionMenu::addEntry(CMenuItem* item, int32_t index)
{
    // owned adopts the caller's reference without adding one; a null item returns null and nothing
    // is stored.
    auto entry = owned(item);
    if (!entry)
        return nullptr;
    // With three entries, index 5 or -1 appends at position 3, while index 1 inserts before the
    // old second entry.
    if (index < 0 || index >= getNbEntries())
        menuItems.emplace_back(entry);
    else
        menuItems.insert(menuItems.begin() + index, entry);
    return entry;
}

SharedPointer<CMenuItem> COptionMenu::addEntry(COptionMenu* submenu, const UTF8String& title)
{
    return addEntry(new CMenuItem(title, submenu));
}

SharedPointer<CMenuItem> COptionMenu::addEntry(const UTF8String& title, int32_t index,
                                               int32_t itemFlags)
{
    // The title "-" becomes a separator, and itemFlags are then ignored.
    if (title == "-")
        return addSeparator(index);
    return addEntry(new CMenuItem(title, "", 0, nullptr, itemFlags), index);
}

SharedPointer<CMenuItem> COptionMenu::addSeparator(int32_t index)
{
    return addEntry(new CMenuItem("", "", 0, nullptr, CMenuItem::kSeparator), index);
}

SharedPointer<CMenuItem> COptionMenu::getCurrent() const
{
    return getEntry(currentIndex);
}

int32_t COptionMenu::getCurrentIndex(bool countSeparator) const
{
    // With countSeparator set, or an out-of-range index such as -1, the stored index is returned
    // unchanged.
    if (countSeparator || currentIndex < 0 || currentIndex >= getNbEntries())
        return currentIndex;
    // Subtracts the separators before the current entry: for [A, sep, B, C] with currentIndex 3,
    // one separator gives 2.
    int32_t separators = 0;
    for (int32_t i = 0; i < currentIndex; ++i)
        if (menuItems[static_cast<size_t>(i)]->isSeparator())
            ++separators;
    return currentIndex - separators;
}

SharedPointer<CMenuItem> COptionMenu::getEntry(int32_t index) const
{
    if (index < 0 || index >= getNbEntries())
        return nullptr;
    return menuItems[static_cast<size_t>(index)];
}

int32_t COptionMenu::getNbEntries() const
{
    return static_cast<int32_t>(menuItems.size());
}

bool COptionMenu::setCurrent(int32_t index, bool countSeparator)
{
    // This check uses the total count, separators included, even for a logical index; a logical
    // index past the last non-separator is caught when physical stays -1.
    if (index < 0 || index >= getNbEntries())
        return false;
    if (!countSeparator)
    {
        // index counts only the non-separator entries
        int32_t physical = -1;
        int32_t seen = -1;
        for (int32_t i = 0; i < getNbEntries(); ++i)
        {
            // The && short-circuits, so seen advances only on non-separators: in [A, sep, B],
            // logical 1 reaches seen 1 at i 2 and maps to physical 2.
            if (!menuItems[static_cast<size_t>(i)]->isSeparator() && ++seen == index)
            {
                physical = i;
                break;
            }
        }
        if (physical < 0)
            return false;
        index = physical;
    }
    currentIndex = index;
    if (isCheckStyle())
        checkEntryAlone(currentIndex);
    // The qualified call skips COptionMenu::setValue, which would repeat the range check and the
    // check-mark update just done.
    CParamDisplay::setValue(static_cast<float>(currentIndex));
    invalid();
    return true;
}

bool COptionMenu::removeEntry(int32_t index)
{
    if (index < 0 || index >= getNbEntries())
        return false;
    menuItems.erase(menuItems.begin() + index);
    // Keeps currentIndex inside the shrunken list; removing the only entry leaves -1.
    if (currentIndex >= getNbEntries())
        currentIndex = getNbEntries() - 1;
    return true;
}

bool COptionMenu::removeAllEntry()
{
    menuItems.clear();
    currentIndex = -1;
    // Also clears the last popup's result, so getLastItemMenu reports nothing afterwards.
    lastResult = -1;
    lastMenu = nullptr;
    return true;
}

bool COptionMenu::checkEntry(int32_t index, bool state)
{
    auto item = getEntry(index);
    if (!item || item->isSeparator())
        return false;
    item->setChecked(state);
    return true;
}

bool COptionMenu::checkEntryAlone(int32_t index)
{
    if (index < 0 || index >= getNbEntries())
        return false;
    // Every other entry is unchecked, so in check style at most one entry shows a mark.
    for (int32_t i = 0; i < getNbEntries(); ++i)
        menuItems[static_cast<size_t>(i)]->setChecked(i == index);
    return true;
}

bool COptionMenu::isCheckEntry(int32_t index) const
{
    auto item = getEntry(index);
    return item && !item->isSeparator() && item->isChecked();
}

SharedPointer<COptionMenu> COptionMenu::getLastItemMenu(int32_t& idxInMenu) const
{
    // A choice in this menu returns this menu with lastResult; otherwise the submenu that held the
    // choice supplies its own lastResult, or null and -1 when nothing was chosen. The const_cast
    // is needed because a const method returns a non-const shared pointer.
    if (lastResult >= 0)
    {
        idxInMenu = lastResult;
        return SharedPointer<COptionMenu>(const_cast<COptionMenu*>(this));
    }
    idxInMenu = lastMenu ? lastMenu->getLastResult() : -1;
    return lastMenu;
}

void COptionMenu::setPrefixNumbers(int32_t preCount)
{
    // Values outside 0 to 4 are ignored and the previous count stays.
    if (preCount >= 0 && preCount <= 4)
        prefixNumbers = preCount;
}

SharedPointer<COptionMenu> COptionMenu::getSubMenu(int32_t idx) const
{
    auto item = getEntry(idx);
    return item ? SharedPointer<COptionMenu>(item->getSubmenu()) : nullptr;
}

void COptionMenu::cleanupSeparators(bool deep)
{
    // Example: [sep, A, sep, sep, B, sep] becomes [A, sep, B]; a separator is kept only when the
    // last kept entry is not one, and a trailing one is popped after the loop. With deep set, each
    // submenu is cleaned before its item is kept.
    CMenuItemList cleaned;
    for (const auto& item : menuItems)
    {
        if (item->isSeparator())
        {
            if (cleaned.empty() || cleaned.back()->isSeparator())
                continue;
        }
        else if (deep && item->getSubmenu())
        {
            item->getSubmenu()->cleanupSeparators(true);
        }
        cleaned.push_back(item);
    }
    while (!cleaned.empty() && cleaned.back()->isSeparator())
        cleaned.pop_back();
    menuItems = std::move(cleaned);
    // Dropped entries can leave currentIndex past the end, so it is clamped to the last entry, or
    // -1 for an empty menu.
    if (currentIndex >= getNbEntries())
        currentIndex = getNbEntries() - 1;
}

void COptionMenu::setValue(float val)
{
    // Checked as a float first: NaN or a huge value has no integer index.
    if (!(val >= 0.f) || val >= static_cast<float>(getNbEntries()))
        return;
    // The cast truncates: with four entries, 2.7 selects entry 2, while 4.0 was already rejected
    // above.
    const auto index = static_cast<int32_t>(val);
    currentIndex = index;
    if (isCheckStyle())
        checkEntryAlone(currentIndex);
    CParamDisplay::setValue(val);
}

void COptionMenu::draw(CDrawContext* pContext)
{
    // A menu placed in a view shows its current entry.
    drawBack(pContext);
    // A separator as current entry, or no current entry, draws only the background.
    if (auto item = getCurrent(); item && !item->isSeparator())
        drawPlatformText(pContext, item->getTitle());
    setDirty(false);
}

float COptionMenu::getMax() const
{
    // The maximum is the last index: five entries give 4, and an empty menu gives 0 rather than
    // -1.
    return static_cast<float>(std::max<int32_t>(0, getNbEntries() - 1));
}

CMouseEventResult COptionMenu::onMouseDown(CPoint& /*where*/, const CButtonState& buttons)
{
    // Only the left or right button, or the kApple modifier, opens the menu; the choice arrives
    // later through the popup callback, so no moved or up events are needed.
    if (!(buttons & (kLButton | kRButton | kApple)))
        return kMouseEventNotHandled;
    popup();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void COptionMenu::beforePopup()
{
    // Command items update their state (check marks, enabled) right before being shown.
    for (const auto& item : menuItems)
    {
        if (auto commandItem = item.cast<CCommandMenuItem>())
            commandItem->validate();
        // Submenus are prepared recursively, so command items at any depth are validated before
        // the menu shows.
        if (auto submenu = item->getSubmenu())
            submenu->beforePopup();
    }
}

bool COptionMenu::popup(const PopupCallback& callback)
{
    auto* frame = getFrame();
    if (!frame)
        return false;
    // The popup is anchored at the view's top-left corner, converted to frame coordinates.
    CPoint where(getViewSize().left, getViewSize().top);
    localToFrame(where);
    return popup(frame, where, callback);
}

void COptionMenu::onPopupResult(COptionMenu* resultMenu, int32_t resultIndex)
{
    // The listener or the command may release this menu, so a reference is held until the method
    // ends.
    SharedPointer<COptionMenu> keepAlive(this);
    // Only a submenu is held: holding this menu itself would keep it alive forever.
    lastMenu = resultMenu != this ? resultMenu : nullptr;
    // For a choice in a submenu, this menu's lastResult is -1 and the index is stored in the
    // submenu just below.
    lastResult = resultMenu == this ? resultIndex : -1;
    if (!resultMenu || resultIndex < 0)
        return;
    if (resultMenu != this)
        resultMenu->lastResult = resultIndex;
    auto item = resultMenu->getEntry(resultIndex);
    // Separators, titles and disabled entries are recorded as the last result but change no
    // current entry, notify no listener and run no command.
    if (!item || item->isSeparator() || item->isTitle() || !item->isEnabled())
        return;
    // The platform's index is taken as a physical index, since setCurrent counts separators by
    // default.
    resultMenu->setCurrent(resultIndex);
    if (resultMenu->getListener())
    {
        // The listener sees the change inside a begin and end edit pair, before the command runs.
        resultMenu->beginEdit();
        resultMenu->valueChanged();
        resultMenu->endEdit();
    }
    if (auto commandItem = item.cast<CCommandMenuItem>())
        commandItem->execute();
}

bool COptionMenu::popup(CFrame* frame, const CPoint& frameLocation, const PopupCallback& callback)
{
    // inPopup blocks a second popup while one is open, and an empty menu is never shown.
    if (!frame || inPopup || menuItems.empty())
        return false;
    const auto& window = frame->getPlatformWindow();
    if (!window)
        return false;
    // The lambda copies this reference, keeping the menu alive until the platform answers, even if
    // the caller has let go by then.
    SharedPointer<COptionMenu> keepAlive(this);
    inPopup = true;
    // Clears the previous popup's result so nothing stale is read while this popup is open.
    lastResult = -1;
    lastMenu = nullptr;
    beforePopup();
    // Frame coordinates are the window's pixels; the platform answers once, maybe later.
    const bool shown =
        window->popupOptionMenu(this, frameLocation,
                                [keepAlive, callback](COptionMenu* resultMenu, int32_t index)
                                {
                                    keepAlive->inPopup = false;
                                    keepAlive->onPopupResult(resultMenu, index);
                                    if (callback)
                                        callback(keepAlive);
                                });
    // When the platform window did not show the menu, inPopup is cleared here so a later popup is
    // not blocked.
    if (!shown)
        inPopup = false;
    return shown;
}

} // namespace VSTGUI
