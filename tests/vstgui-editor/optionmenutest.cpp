// The menu classes on their own: entries, positions, separators, submenus,
// item states and the command items' actions and targets.

#include "vstgui/lib/controls/coptionmenu.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/platform/common/offscreenwindow.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace VSTGUI;

namespace
{

// Separators appear as "---" so expected lists show where they sit, in item-list order.
std::vector<std::string> titles(const COptionMenu& menu)
{
    std::vector<std::string> result;
    for (const auto& item : menu.getItemList())
        result.push_back(item->isSeparator() ? "---" : item->getTitle().getString());
    return result;
}

// Logs each call with the item's command name and answers true, unlike the adapter's defaults
// tested at the end.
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

// Trace: "b" gives [b]; -1 appends: [b,d]; 0 inserts first: [a,b,d]; 2 inserts before d:
// [a,b,c,d]; 99 appends: [a,b,c,d,e]. The separator at 1 gives [a,---,b,c,d,e], and "-" adds a
// second separator at the end.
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
    // Seven entries means valid indices 0 to 6; 7 and -1 both yield null.
    EXPECT_EQ(menu->getEntry(7), nullptr);
    EXPECT_EQ(menu->getEntry(-1), nullptr);

    EXPECT_TRUE(menu->removeEntry(0));
    // After removing index 0 only six entries remain, so index 6 no longer exists.
    EXPECT_FALSE(menu->removeEntry(6));
    EXPECT_EQ(titles(*menu), (std::vector<std::string>{"---", "b", "c", "d", "e", "---"}));
    // Here both the leading and the trailing separator are removed.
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
    // isCheckEntry reports the item's own checked flag, so setChecked on the item shows through
    // the menu.
    EXPECT_TRUE(menu->isCheckEntry(0));
    plain->setChecked(false);
    EXPECT_FALSE(menu->isCheckEntry(0));

    // Index 1 is the disabled entry, yet checkEntry still checks it. checkEntryAlone(2) then
    // checks "title" and unchecks it, while index 3 is past the last entry and is refused.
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
    // Only one entry exists, so there is no submenu at index 1.
    EXPECT_EQ(menu->getSubMenu(1), nullptr);

    auto replaced = makeOwned<COptionMenu>();
    // The replacement is held by both the item and this test's pointer.
    item->setSubmenu(replaced);
    EXPECT_EQ(menu->getSubMenu(0), replaced.get());
}

TEST(OptionMenu, CurrentEntryFollowsValueAndCountsSeparatorsOnRequest)
{
    auto menu = makeOwned<COptionMenu>();
    menu->addEntry("a");
    menu->addSeparator();
    menu->addEntry("b");
    // Before any setCurrent or setValue, no entry is current.
    EXPECT_EQ(menu->getCurrentIndex(), -1);
    // The entries are [a, ---, b]. With separators counted, b is at index 2; with them skipped, it
    // is at index 1.
    EXPECT_TRUE(menu->setCurrent(2));
    EXPECT_EQ(menu->getCurrentIndex(true), 2);
    EXPECT_EQ(menu->getCurrentIndex(false), 1);
    EXPECT_EQ(menu->getCurrent()->getTitle(), "b");
    EXPECT_TRUE(menu->setCurrent(1, false)); // second non-separator entry
    EXPECT_EQ(menu->getCurrentIndex(true), 2);
    EXPECT_TRUE(menu->setCurrent(0, false));
    EXPECT_EQ(menu->getCurrentIndex(true), 0);
    // Skipping the separator leaves two entries, 0 and 1, so 2 is refused; counting it, 3 is past
    // the end.
    EXPECT_FALSE(menu->setCurrent(2, false)); // only two such entries
    EXPECT_FALSE(menu->setCurrent(3));
    menu->setValue(0.f);
    EXPECT_EQ(menu->getCurrent()->getTitle(), "a");
    // Negative, too large and NaN values leave the current entry at "a". getMax is 2, the last
    // index with separators counted.
    for (const float bad : {-1.f, 3.f, 1e30f, std::numeric_limits<float>::quiet_NaN()})
        menu->setValue(bad);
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
    // execute reaches the first action and the target's selected call; validate reaches the second
    // action and the target's validate call. Each side logs into its own vector, shown by the two
    // expected lists.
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
    // Only an execute action is given, so validate runs nothing, and execute runs once without a
    // target.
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

/** Counts what a menu placed as a control tells its listener. */
struct CountingListener : IControlListener
{
    void valueChanged(CControl* control) override
    {
        ++changes;
        lastValue = control->getValue();
    }
    int changes{0};
    // The -1 sentinel cannot equal any entry index, so a missed notification would show.
    float lastValue{-1.f};
};

TEST(OptionMenu, PopupGoesThroughTheFramesWindowAndRunsTheChosenEntry)
{
    auto window = makeOwned<OffscreenWindow>();
    auto* frame = new CFrame(CRect(0, 0, 100, 100), nullptr);
    ASSERT_TRUE(frame->open(window));

    CountingListener listener;
    // The listener is told when a chosen entry changes the menu's value.
    auto* menu = new COptionMenu(CRect(10, 10, 60, 30), &listener, 5);
    frame->addView(menu);
    int runs = 0;
    int validations = 0;
    int callbacks = 0;
    menu->addEntry("first");
    auto* command = new CCommandMenuItem(CCommandMenuItem::Desc("second"));
    command->setActions([&](CCommandMenuItem*) { ++runs; },
                        [&](CCommandMenuItem* item)
                        {
                            ++validations;
                            item->setChecked(true);
                        });
    menu->addEntry(command);

    // The offscreen window keeps the shown menu pending until answerPendingMenu gives a result;
    // the callback runs only once an answer is given.
    EXPECT_TRUE(menu->popup(
        [&](COptionMenu* shown)
        {
            ++callbacks;
            EXPECT_EQ(shown, menu);
        }));
    // Shown through the window, validated before, nothing chosen yet.
    EXPECT_EQ(window->getPendingMenu(), menu);
    EXPECT_EQ(validations, 1);
    EXPECT_TRUE(command->isChecked());
    // While one menu is pending, a second popup is refused.
    EXPECT_FALSE(menu->popup()); // one popup at a time
    // Choosing index 1 runs its action and the callback, makes it current and sets the value to 1,
    // and notifies the listener once.
    EXPECT_TRUE(window->answerPendingMenu(1));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(menu->getLastResult(), 1);
    EXPECT_EQ(menu->getCurrentIndex(), 1);
    EXPECT_EQ(listener.changes, 1);
    EXPECT_FLOAT_EQ(listener.lastValue, 1.f);

    // Dismissed: nothing runs, the current entry stays.
    EXPECT_TRUE(menu->popup());
    // -1 dismisses the menu: the last result is -1 and the current entry and listener count do not
    // change.
    EXPECT_TRUE(window->answerPendingMenu(-1));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(menu->getLastResult(), -1);
    EXPECT_EQ(menu->getCurrentIndex(), 1);
    EXPECT_EQ(listener.changes, 1);

    // A separator or a disabled entry cannot be chosen.
    menu->addSeparator();
    menu->addEntry("off", -1, CMenuItem::kDisabled);
    EXPECT_TRUE(menu->popup());
    EXPECT_TRUE(window->answerPendingMenu(2));
    EXPECT_TRUE(menu->popup());
    EXPECT_TRUE(window->answerPendingMenu(3));
    EXPECT_EQ(menu->getCurrentIndex(), 1);
    EXPECT_EQ(listener.changes, 1);
    frame->close();
}

TEST(OptionMenu, PopupNeedsAFrameWithAWindowAndEntries)
{
    auto menu = makeOwned<COptionMenu>();
    // Without a frame, the popup form that takes no frame is refused.
    EXPECT_FALSE(menu->popup()); // in no frame
    auto* frame = new CFrame(CRect(0, 0, 100, 100), nullptr);
    menu->addEntry("x");
    EXPECT_FALSE(menu->popup(frame, CPoint(1, 1))); // the frame has no window
    auto window = makeOwned<OffscreenWindow>();
    ASSERT_TRUE(frame->open(window));
    auto empty = makeOwned<COptionMenu>();
    // A menu with no entries is refused even with a usable frame.
    EXPECT_FALSE(empty->popup(frame, CPoint(1, 1)));
    EXPECT_FALSE(menu->popup(nullptr, CPoint(1, 1)));
    EXPECT_TRUE(menu->popup(frame, CPoint(1, 1)));
    // Answers the pending menu so that nothing is left pending when the frame closes.
    EXPECT_TRUE(window->answerPendingMenu(0));
    frame->close();
}

TEST(CommandMenuItem, AdapterAnswersFalse)
{
    struct Target : CommandMenuItemTargetAdapter, NonAtomicReferenceCounted
    {
    };
    auto target = makeOwned<Target>();
    auto item = makeOwned<CCommandMenuItem>(CCommandMenuItem::Desc("x"));
    // The adapter answers false to both calls when nothing overrides them.
    EXPECT_FALSE(target->validateCommandMenuItem(item));
    EXPECT_FALSE(target->onCommandMenuItemSelected(item));
}

} // namespace
