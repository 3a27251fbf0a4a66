#pragma once

#include "../vstguibase.h"
#include "../vstguifwd.h"

namespace VSTGUI
{

/** Receiver of command menu items: asked to validate an item before its menu
    is shown and told when the item was chosen. */
class ICommandMenuItemTarget : public virtual IReference
{
public:
    /** called before the item is shown, to update its state */
    virtual bool validateCommandMenuItem(CCommandMenuItem* item) = 0;
    /** called when the item was chosen */
    virtual bool onCommandMenuItemSelected(CCommandMenuItem* item) = 0;
};

/** A target that handles nothing; derive and override what is needed. */
class CommandMenuItemTargetAdapter : public ICommandMenuItemTarget
{
public:
    bool validateCommandMenuItem(CCommandMenuItem* /*item*/) override { return false; }
    bool onCommandMenuItemSelected(CCommandMenuItem* /*item*/) override { return false; }
};

} // namespace VSTGUI
