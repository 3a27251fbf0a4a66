// The menu classes on their own: entries, positions, separators, submenus,
// item states and the command items' actions and targets.

#include "vstgui/lib/controls/coptionmenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VSTGUI;

namespace
{

std::vector<std::string> titles(const COptionMenu& menu)
{
    std::vector<std::string> result;
    for (const auto& item : menu.getItemList())
        result.push_back(item->isSeparator() ? "---" : item->getTitle().getString());
    return result;
}

class RecordingTarget : public CommandMenuItemTargetAdapter, public NonAtomicReferenceCounted
{
public:
    bool validateCommandMenuItem(CCommandMenuItem* item) override
    {
        calls.push_back("validate " + item->getCommandName().getString());
        return true;
    }
    bool onCommandMenuItemSelected(CCommandMenuItem* item) override
    {
        calls.push_back("selected " + item->getCommandName().getString());
        return true;
    }
    std::vector<std::string> calls;
};

TEST(OptionMenu, EntriesGoWhereTheirPositionSays)
{
    auto menu = makeOwned<COptionMenu>();
    menu->addEntry("b");
    menu->addEntry("d", -1);
    menu->addEntry("a", 0);
    menu->addEntry("c", 2);
    menu->addEntry("e", 99); // past the end: appended
    menu->addSeparator(1);
    menu->addEntry("-"); // the library's separator title
    EXPECT_EQ(titles(*menu), (std::vector<std::string>{"a", "---", "b", "c", "d", "e", "---"}));
    EXPECT_EQ(menu->getNbEntries(), 7);
    EXPECT_TRUE(menu->getEntry(1)->isSeparator());
    EXPECT_EQ(menu->getEntry(7), nullptr);
    EXPECT_EQ(menu->getEntry(-1), nullptr);

    EXPECT_TRUE(menu->removeEntry(0));
    EXPECT_FALSE(menu->removeEntry(6));
    EXPECT_EQ(titles(*menu), (std::vector<std::string>{"---", "b", "c", "d", "e", "---"}));
    menu->cleanupSeparators(false);
    EXPECT_EQ(titles(*menu), (std::vector<std::string>{"b", "c", "d", "e"}));
    EXPECT_TRUE(menu->removeAllEntry());
    EXPECT_EQ(menu->getNbEntries(), 0);
}

TEST(OptionMenu, ItemsKeepTagsStatesAndCheckMarks)
{
    auto menu = makeOwned<COptionMenu>();
    auto plain = menu->addEntry(new CMenuItem("tagged", 42));
    auto disabled = menu->addEntry("off", -1, CMenuItem::kDisabled);
    auto title = menu->addEntry("title", -1, CMenuItem::kTitle);
    EXPECT_EQ(plain->getTag(), 42);
    EXPECT_EQ(disabled->getTag(), -1);
    EXPECT_FALSE(disabled->isEnabled());
    EXPECT_TRUE(title->isTitle());
    EXPECT_FALSE(plain->isChecked());

    plain->setChecked(true);
    EXPECT_TRUE(plain->isChecked());
    EXPECT_TRUE(menu->isCheckEntry(0));
    plain->setChecked(false);
    EXPECT_FALSE(menu->isCheckEntry(0));

    EXPECT_TRUE(menu->checkEntry(1, true));
    EXPECT_TRUE(menu->checkEntryAlone(2));
    EXPECT_FALSE(menu->isCheckEntry(1));
    EXPECT_TRUE(menu->isCheckEntry(2));
    EXPECT_FALSE(menu->checkEntryAlone(3));

    disabled->setEnabled(true);
    EXPECT_TRUE(disabled->isEnabled());
    plain->setKey("k", 4);
    EXPECT_EQ(plain->getKeycode(), "k");
    EXPECT_EQ(plain->getKeyModifiers(), 4);
}

TEST(OptionMenu, SubmenusAreHeldByTheirItem)
{
    auto menu = makeOwned<COptionMenu>();
    auto* submenu = new COptionMenu();
    submenu->addEntry("inner");
    auto item = menu->addEntry(submenu, "outer");
    submenu->forget(); // the item holds its own reference
    ASSERT_EQ(item->getSubmenu(), submenu);
    EXPECT_EQ(menu->getSubMenu(0), submenu);
    EXPECT_EQ(titles(*menu->getSubMenu(0)), (std::vector<std::string>{"inner"}));
    EXPECT_EQ(menu->getSubMenu(1), nullptr);

    auto replaced = makeOwned<COptionMenu>();
    item->setSubmenu(replaced);
    EXPECT_EQ(menu->getSubMenu(0), replaced.get());
}

TEST(OptionMenu, CurrentEntryFollowsValueAndCountsSeparatorsOnRequest)
{
    auto menu = makeOwned<COptionMenu>();
    menu->addEntry("a");
    menu->addSeparator();
    menu->addEntry("b");
    EXPECT_EQ(menu->getCurrentIndex(), -1);
    EXPECT_TRUE(menu->setCurrent(2));
    EXPECT_EQ(menu->getCurrentIndex(true), 2);
    EXPECT_EQ(menu->getCurrentIndex(false), 1);
    EXPECT_EQ(menu->getCurrent()->getTitle(), "b");
    EXPECT_TRUE(menu->setCurrent(1, false)); // second non-separator entry
    EXPECT_EQ(menu->getCurrentIndex(true), 2);
    EXPECT_FALSE(menu->setCurrent(3));
    menu->setValue(0.f);
    EXPECT_EQ(menu->getCurrent()->getTitle(), "a");
    EXPECT_FLOAT_EQ(menu->getMax(), 2.f);
}

TEST(CommandMenuItem, DescCarriesEveryField)
{
    auto target = makeOwned<RecordingTarget>();
    CCommandMenuItem::Desc desc;
    desc.title = "Title";
    desc.commandCategory = "Category";
    desc.commandName = "Name";
    desc.keycode = "q";
    desc.target = target;
    desc.keyModifiers = 2;
    desc.flags = CMenuItem::kChecked;
    desc.tag = 7;
    auto item = makeOwned<CCommandMenuItem>(desc);
    EXPECT_EQ(item->getTitle(), "Title");
    EXPECT_EQ(item->getCommandCategory(), "Category");
    EXPECT_TRUE(item->isCommandCategory("Category"));
    EXPECT_FALSE(item->isCommandCategory("Other"));
    EXPECT_TRUE(item->isCommandName("Name"));
    EXPECT_EQ(item->getKeycode(), "q");
    EXPECT_EQ(item->getKeyModifiers(), 2);
    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(item->getTag(), 7);
    EXPECT_EQ(item->getItemTarget(), target.get());

    // The short forms as the library spells them.
    auto tagged = makeOwned<CCommandMenuItem>(CCommandMenuItem::Desc(
        "50%", 3, SharedPointer<ICommandMenuItemTarget>(target), "Zoom", "50%"));
    EXPECT_EQ(tagged->getTag(), 3);
    EXPECT_TRUE(tagged->isCommandCategory("Zoom"));
    auto untagged = makeOwned<CCommandMenuItem>(CCommandMenuItem::Desc("plain"));
    EXPECT_EQ(untagged->getTag(), -1);
    EXPECT_EQ(untagged->getItemTarget(), nullptr);
    EXPECT_TRUE(untagged->getCommandCategory().empty());
}

TEST(CommandMenuItem, ExecuteRunsTheActionThenTellsTheTarget)
{
    auto target = makeOwned<RecordingTarget>();
    std::vector<std::string> calls;
    auto item = makeOwned<CCommandMenuItem>(
        CCommandMenuItem::Desc("x", SharedPointer<ICommandMenuItemTarget>(target), "C", "x"));
    item->setActions([&](CCommandMenuItem* i)
                     { calls.push_back("action " + i->getTitle().getString()); },
                     [&](CCommandMenuItem*) { calls.push_back("check"); });
    item->execute();
    item->validate();
    EXPECT_EQ(calls, (std::vector<std::string>{"action x", "check"}));
    EXPECT_EQ(target->calls, (std::vector<std::string>{"selected x", "validate x"}));

    // Without a validate action the default does nothing; without a target only the action runs.
    auto lone = makeOwned<CCommandMenuItem>(CCommandMenuItem::Desc("lone"));
    int runs = 0;
    lone->setActions([&](CCommandMenuItem*) { ++runs; });
    lone->validate();
    lone->execute();
    EXPECT_EQ(runs, 1);

    // A copy keeps the actions and the target.
    auto copy = makeOwned<CCommandMenuItem>(*item);
    copy->execute();
    EXPECT_EQ(calls.back(), "action x");
    EXPECT_EQ(target->calls.back(), "selected x");
}

TEST(CommandMenuItem, AdapterAnswersFalse)
{
    struct Target : CommandMenuItemTargetAdapter, NonAtomicReferenceCounted
    {
    };
    auto target = makeOwned<Target>();
    auto item = makeOwned<CCommandMenuItem>(CCommandMenuItem::Desc("x"));
    EXPECT_FALSE(target->validateCommandMenuItem(item));
    EXPECT_FALSE(target->onCommandMenuItemSelected(item));
}

} // namespace
