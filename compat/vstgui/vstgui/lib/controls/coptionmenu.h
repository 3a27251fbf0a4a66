#pragma once

#include "../cbitmap.h"
#include "../cstring.h"
#include "../vstguibase.h"
#include "cparamdisplay.h"
#include "icommandmenuitemtarget.h"

#include <functional>
#include <vector>

namespace VSTGUI
{

class COptionMenu;
class CFrame;

/** One entry of a COptionMenu: a titled item, a separator or a submenu. */
class CMenuItem : public CBaseObject
{
public:
    enum Flags
    {
        kNoFlags = 0,
        /** item is gray and not selectable */
        kDisabled = 1 << 0,
        /** item indicates a title and is not selectable */
        kTitle = 1 << 1,
        /** item has a check mark */
        kChecked = 1 << 2,
        /** item is a separator */
        kSeparator = 1 << 3
    };

    CMenuItem(const UTF8String& title, const UTF8String& keycode = "", int32_t keyModifiers = 0,
              CBitmap* icon = nullptr, int32_t flags = kNoFlags);
    CMenuItem(const UTF8String& title, COptionMenu* submenu, CBitmap* icon = nullptr);
    CMenuItem(const UTF8String& title, int32_t tag);
    CMenuItem(const CMenuItem& item);

    virtual void setTitle(const UTF8String& title);
    virtual void setSubmenu(COptionMenu* submenu);
    virtual void setKey(const UTF8String& keyCode, int32_t keyModifiers = 0);
    virtual void setVirtualKey(int32_t virtualKeyCode, int32_t keyModifiers = 0);
    virtual void setEnabled(bool state = true);
    virtual void setChecked(bool state = true);
    virtual void setIsTitle(bool state = true);
    virtual void setIsSeparator(bool state = true);
    virtual void setIcon(CBitmap* icon);
    virtual void setTag(int32_t tag);

    bool isEnabled() const { return (flags & kDisabled) == 0; }
    bool isChecked() const { return (flags & kChecked) != 0; }
    bool isTitle() const { return (flags & kTitle) != 0; }
    bool isSeparator() const { return (flags & kSeparator) != 0; }

    const UTF8String& getTitle() const { return title; }
    int32_t getKeyModifiers() const { return keyModifiers; }
    const UTF8String& getKeycode() const { return keyCode; }
    int32_t getVirtualKeyCode() const { return virtualKeyCode; }
    COptionMenu* getSubmenu() const { return submenu; }
    CBitmap* getIcon() const { return icon; }
    int32_t getTag() const { return tag; }

protected:
    ~CMenuItem() noexcept override;

    void setFlag(int32_t flag, bool state);

    UTF8String title;
    UTF8String keyCode;
    SharedPointer<COptionMenu> submenu;
    SharedPointer<CBitmap> icon;
    int32_t flags{0};
    int32_t keyModifiers{0};
    int32_t virtualKeyCode{0};
    int32_t tag{-1};
};

/** A menu item that runs an action or tells its target when chosen. */
class CCommandMenuItem : public CMenuItem
{
public:
    struct Desc
    {
        UTF8String title;
        UTF8String commandCategory;
        UTF8String commandName;
        UTF8String keycode;
        SharedPointer<ICommandMenuItemTarget> target;
        SharedPointer<CBitmap> icon;
        int32_t keyModifiers{0};
        int32_t flags{kNoFlags};
        int32_t tag{-1};

        Desc() = default;
        ~Desc() noexcept = default;

        Desc(const UTF8String& title, const UTF8String& keycode = nullptr, int32_t keyModifiers = 0,
             const SharedPointer<CBitmap>& icon = {}, int32_t flags = kNoFlags,
             ICommandMenuItemTarget* target = nullptr, const UTF8String& commandCategory = nullptr,
             const UTF8String& commandName = nullptr)
            : title(title), commandCategory(commandCategory), commandName(commandName),
              keycode(keycode), target(target), icon(icon), keyModifiers(keyModifiers), flags(flags)
        {
        }

        Desc(const UTF8String& title, int32_t tag,
             const SharedPointer<ICommandMenuItemTarget>& target = {},
             const UTF8String& commandCategory = nullptr, const UTF8String& commandName = nullptr)
            : title(title), commandCategory(commandCategory), commandName(commandName),
              target(target), tag(tag)
        {
        }

        Desc(const UTF8String& title, const SharedPointer<ICommandMenuItemTarget>& target,
             const UTF8String& commandCategory = nullptr, const UTF8String& commandName = nullptr)
            : title(title), commandCategory(commandCategory), commandName(commandName),
              target(target)
        {
        }
    };

    explicit CCommandMenuItem(Desc&& args);
    explicit CCommandMenuItem(const Desc& args);
    CCommandMenuItem(const CCommandMenuItem& item);
    ~CCommandMenuItem() noexcept override;

    void setCommandCategory(const UTF8String& category);
    const UTF8String& getCommandCategory() const { return commandCategory; }
    bool isCommandCategory(const UTF8String& category) const;

    void setCommandName(const UTF8String& name);
    const UTF8String& getCommandName() const { return commandName; }
    bool isCommandName(const UTF8String& name) const;

    void setItemTarget(ICommandMenuItemTarget* target);
    ICommandMenuItemTarget* getItemTarget() const { return itemTarget; }

    using ValidateCallbackFunction = std::function<void(CCommandMenuItem* item)>;
    using SelectedCallbackFunction = std::function<void(CCommandMenuItem* item)>;

    void setActions(
        SelectedCallbackFunction&& selected,
        ValidateCallbackFunction&& validate = [](CCommandMenuItem*) {});

    /** the item was chosen: runs the selected action, then tells the target */
    void execute();
    /** the item is about to be shown: runs the validate action, then asks the target */
    void validate();

protected:
    ValidateCallbackFunction validateFunc;
    SelectedCallbackFunction selectedFunc;
    UTF8String commandCategory;
    UTF8String commandName;
    SharedPointer<ICommandMenuItemTarget> itemTarget;
};

using CMenuItemList = std::vector<SharedPointer<CMenuItem>>;
using CMenuItemIterator = CMenuItemList::iterator;
using CConstMenuItemIterator = CMenuItemList::const_iterator;

/** A menu of items, shown as a popup through the frame's platform window. */
class COptionMenu : public CParamDisplay
{
public:
    COptionMenu();
    COptionMenu(const CRect& size, IControlListener* listener, int32_t tag,
                CBitmap* background = nullptr, CBitmap* bgWhenClick = nullptr,
                const int32_t style = 0);
    COptionMenu(const COptionMenu& menu);
    ~COptionMenu() noexcept override;

    enum Style
    {
        kPopupStyle = 1 << 15,
        kCheckStyle = 1 << 16,
        kMultipleCheckStyle = 1 << 17
    };

    bool isPopupStyle() const { return (getStyle() & kPopupStyle) != 0; }
    bool isCheckStyle() const { return (getStyle() & kCheckStyle) != 0; }
    bool isMultipleCheckStyle() const { return (getStyle() & kMultipleCheckStyle) != 0; }

    /** adds an item at index (appends for -1 or an index past the end); the menu takes
        over the caller's reference */
    virtual SharedPointer<CMenuItem> addEntry(CMenuItem* item, int32_t index = -1);
    /** adds a submenu entry; the item takes its own reference on the submenu */
    virtual SharedPointer<CMenuItem> addEntry(COptionMenu* submenu, const UTF8String& title);
    /** adds a titled entry; the title "-" adds a separator */
    virtual SharedPointer<CMenuItem> addEntry(const UTF8String& title, int32_t index = -1,
                                              int32_t itemFlags = CMenuItem::kNoFlags);
    virtual SharedPointer<CMenuItem> addSeparator(int32_t index = -1);
    virtual SharedPointer<CMenuItem> getCurrent() const;
    virtual int32_t getCurrentIndex(bool countSeparator = false) const;
    virtual SharedPointer<CMenuItem> getEntry(int32_t index) const;
    virtual int32_t getNbEntries() const;
    virtual bool setCurrent(int32_t index, bool countSeparator = true);
    virtual bool removeEntry(int32_t index);
    virtual bool removeAllEntry();

    virtual bool checkEntry(int32_t index, bool state);
    virtual bool checkEntryAlone(int32_t index);
    virtual bool isCheckEntry(int32_t index) const;
    virtual void setNbItemsPerColumn(int32_t val) { nbItemsPerColumn = val; }
    virtual int32_t getNbItemsPerColumn() const { return nbItemsPerColumn; }

    /** index of the entry chosen at the last popup, -1 when none was chosen */
    int32_t getLastResult() const { return lastResult; }
    /** the (sub)menu that held the entry chosen at the last popup, and its index there */
    SharedPointer<COptionMenu> getLastItemMenu(int32_t& idxInMenu) const;

    virtual void setPrefixNumbers(int32_t preCount);
    int32_t getPrefixNumbers() const { return prefixNumbers; }

    SharedPointer<COptionMenu> getSubMenu(int32_t idx) const;

    using PopupCallback = std::function<void(COptionMenu* menu)>;

    /** pops the menu up at its own position in its frame */
    bool popup(const PopupCallback& callback = {});
    /** pops the menu up at frameLocation (frame coordinates) through the frame's platform
        window; the chosen entry becomes current, its command runs and callback is called */
    bool popup(CFrame* frame, const CPoint& frameLocation, const PopupCallback& callback = {});

    CMenuItemList* getItems() const { return const_cast<CMenuItemList*>(&menuItems); }
    const CMenuItemList& getItemList() const { return menuItems; }

    /** removes separators at the start and the end and double separators */
    void cleanupSeparators(bool deep);

    void setValue(float val) override;
    void setMin(float /*val*/) override {}
    float getMin() const override { return 0.f; }
    void setMax(float /*val*/) override {}
    float getMax() const override;

    void draw(CDrawContext* pContext) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;

    CLASS_METHODS(COptionMenu, CParamDisplay)

    /** Called with the platform's answer to a popup: the menu (this one or a submenu)
        holding the chosen entry and the entry's index in it, or null/-1 when nothing was
        chosen. Makes the entry current, notifies the listener and runs the item's command. */
    void onPopupResult(COptionMenu* resultMenu, int32_t resultIndex);

private:
    void beforePopup();

    CMenuItemList menuItems;
    bool inPopup{false};
    int32_t currentIndex{-1};
    int32_t nbItemsPerColumn{-1};
    int32_t lastResult{-1};
    int32_t prefixNumbers{0};
    SharedPointer<CBitmap> bgWhenClick;
    SharedPointer<COptionMenu> lastMenu;
};

} // namespace VSTGUI
