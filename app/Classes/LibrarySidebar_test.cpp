/*
 * Shows LibraryControllers on the fixture's sidebar stack over an open store and checks their
 * rows, selection, navigation and edits. Each test creates model objects, saves, pushes a list
 * with showList and compares rowTitles with the names it expects. Table callbacks are called
 * directly in place of touches, while buttons are sent their touch event so that their registered
 * actions run. A list already on screen shows later model changes only after
 * updateOutlineWithAnimation.
 */
#include "app/Classes/LibraryController.h"
#include "app/Controllers/OutlineNode.h"
#include "app/TestSupport/NavigationFixture.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UINavigationItem.h"

namespace {

using Names = std::vector<std::string>;

// Reads the nodes, not the table's cells, so it shows what reloadLibrary built even where the
// table is behind.
Names rowTitles(LibraryController* list) {
    Names titles;
    for (const id& node : *list->outlineNodes()) {
        NSObject* object = cast<OutlineNode>(node.get())->representedObject();
        // The "No Context" row's object is a plain string and serves as its own title; an object
        // of another kind comes out as "?".
        Ref<NSString> title = cast<VYVObject>(object) ? TQMNameOrEmptyNameString(object) : Ref<NSString>(cast<NSString>(object));
        titles.push_back(title ? title->UTF8String() : "?");
    }
    return titles;
}

class LibrarySidebarTest : public vorn_test::NavigationFixture {
protected:
    // The store has to be open before a test body creates its first object.
    LibrarySidebarTest() { openStore(); }

    Ref<LibraryController> showList(NSObject* top, bool projects) {
        Ref<LibraryController> list = make<LibraryController>(top, projects);
        // Pushed without animation; advancing the host then lets the list load and appear before a
        // test looks at it.
        interior()->pushViewController_animated(list.get(), false);
        host.advance(1);
        return list;
    }
    // An action of an active project, without a context.
    TQMTask* looseAction() {
        TQMProjectInfo* plan = project("Plan");
        // The parent is the project's own task, not the project info object. As no context is
        // given, this action is what brings in the "No Context" row.
        return task("Loose", {{TQMParentKey, plan->valueForKey(TQMTaskKey)}});
    }
    void rank(std::initializer_list<std::pair<VYVObject*, int>> ranks) {
        // Explicit ranks fix the order of the rows, so the expected names don't depend on how new
        // objects are ranked.
        for (const auto& [object, value] : ranks)
            object->setValue_forKey(NSNumber::numberWithInt(value), TQMRankKey);
    }
};

TEST_F(LibrarySidebarTest, ContextsSideListsNoContextOnlyWhileAnActionHasNone) {
    TQMContext* errands = contextObject("Errands");
    // Inactive, so only the "all" style lists it.
    TQMContext* old = contextObject("Old", {{TQMActiveKey, NSNumber::numberWithBool(false)}});
    rank({{errands, 1}, {old, 2}});
    TQMTask* loose = looseAction();
    save();
    // The first two cases differ only in style, the last two only in whether the loose action has
    // a context, so each difference in rows has one cause.
    const struct {
        const char* name;
        NSInteger style;
        bool actionWithoutContext;
        Names expected;
    } cases[] = {
        {"remaining", AppViewStyleRemaining, true, {"No Context", "Errands"}},
        {"all", AppViewStyleAll, true, {"No Context", "Errands", "Old"}},
        {"every action has a context", AppViewStyleAll, false, {"Errands", "Old"}},
    };
    for (const auto& c : cases) {
        controller->setContextViewStyle(c.style);
        // Set in both directions for each case, so no case depends on what the one before it left
        // behind.
        loose->setValue_forKey(c.actionWithoutContext ? nullptr : errands, TQMContextKey);
        save();
        Ref<LibraryController> list = showList(nullptr, false);
        EXPECT_EQ(rowTitles(list.get()), c.expected) << c.name;
        if (c.actionWithoutContext) {
            Ref<NSIndexPath> first = indexPathForRow_inSection(0, 0);
            // The row has no model object behind it, so it must refuse editing.
            EXPECT_FALSE(list->tableView_canEditRowAtIndexPath(list->tableView(), first.get())) << c.name;
            list->tableView_didSelectRowAtIndexPath(list->tableView(), first.get());
            host.advance(1);
            auto* outline = cast<OutlineController>(content()->topViewController());
            ASSERT_NE(outline, nullptr) << c.name;
            // The outline gets the row's text as its object, while the list remembers the fixed,
            // bracketed identifier.
            EXPECT_TRUE(outline->topLevelObject()->isEqual(NS("No Context"))) << c.name;
            EXPECT_TRUE(list->archivedSelectedObjectId()->isEqual(NS("[No Context]"))) << c.name;
        }
        // Takes the list off again, so the next case pushes its own onto the home list.
        interior()->popToRootViewControllerAnimated(false);
    }
}

TEST_F(LibrarySidebarTest, MovingARowRenumbersTheRanksOfTheModelRowsOnly) {
    TQMContext* a = contextObject("A");
    TQMContext* b = contextObject("B");
    TQMContext* c = contextObject("C");
    rank({{a, 1}, {b, 2}, {c, 3}});
    // Puts an unranked row at the top, which shifts every row number one away from its place among
    // the contexts.
    looseAction();
    save();
    Ref<LibraryController> list = showList(nullptr, false);
    ASSERT_EQ(rowTitles(list.get()), (Names{"No Context", "A", "B", "C"}));
    // C (row 3) to row 1, the first place after the row without a rank.
    list->tableView_moveRowAtIndexPath_toIndexPath(list->tableView(), indexPathForRow_inSection(3, 0).get(),
                                                   indexPathForRow_inSection(1, 0).get());
    // The move changed only ranks, so the new order shows after the rebuild below.
    save();
    list->updateOutlineWithAnimation(false);
    EXPECT_EQ(rowTitles(list.get()), (Names{"No Context", "C", "A", "B"}));
    // And back to the end.
    list->tableView_moveRowAtIndexPath_toIndexPath(list->tableView(), indexPathForRow_inSection(1, 0).get(),
                                                   indexPathForRow_inSection(3, 0).get());
    // Row 3 less the one unranked row is 2, the number of the other contexts, so C goes behind
    // both.
    save();
    list->updateOutlineWithAnimation(false);
    EXPECT_EQ(rowTitles(list.get()), (Names{"No Context", "A", "B", "C"}));
}

TEST_F(LibrarySidebarTest, FoldersDrillDownTitleTheirBackButtonAndShowTheirOutline) {
    TQMFolder* outer = folderObject("Outer");
    TQMFolder* inner = folderObject("Inner", {{TQMParentKey, outer}});
    // The tree is Outer, then Inner, then Plan, which gives one list for each level below.
    project("Plan", inner);
    save();
    // The back title names the level above: the home list for the top, "Projects" for a folder
    // without a parent, and the parent's name for a nested one.
    const struct {
        NSObject* top;
        const char* backTitle;
        Names rows;
    } cases[] = {
        {nullptr, "Vornix", {"Outer"}},
        {outer, "Projects", {"Inner"}},
        {inner, "Outer", {"Plan"}},
    };
    // The lists are left stacked on purpose: the last one, Inner's, is the top controller used
    // after the loop.
    for (const auto& c : cases) {
        Ref<LibraryController> list = showList(c.top, true);
        EXPECT_EQ(list->backButtonTitle()->UTF8String(), std::string(c.backTitle));
        EXPECT_EQ(rowTitles(list.get()), c.rows) << c.backTitle;
    }
    // The inner folder's list: its title shows the folder's outline and leaves no row selected.
    auto* list = cast<LibraryController>(interior()->topViewController());
    list->selectObjectWithPersistentId(cast<NSString>(
        cast<OutlineNode>(list->outlineNodes()->objectAtIndex(0))->persistentIdentifier().get()));
    // A row must really be selected first, or the later check that the title tap clears it would
    // prove nothing.
    ASSERT_NE(list->tableView()->indexPathForSelectedRow(), nullptr);
    auto* title = cast<UIButton>(list->navigationItem()->titleView());
    ASSERT_NE(title, nullptr);
    // Goes through the button's action, so this also checks that "focusOnTopLevel:" is registered
    // under that name.
    title->sendActionsForControlEvents(UIControlEventTouchUpInside);
    host.advance(1);
    EXPECT_EQ(list->tableView()->indexPathForSelectedRow(), nullptr);
    EXPECT_EQ(list->archivedSelectedObjectId(), nullptr);
    EXPECT_EQ(vorn_test::describeStack(content()->viewControllers().get()), Names{"OutlineController:Inner"});

    // The row's disclosure button drills down; the home button goes back to the home list.
    interior()->popToRootViewControllerAnimated(false);
    Ref<LibraryController> top = showList(nullptr, true);
    // Asked from the data source directly; Outer has a child, so its cell must carry a disclosure
    // button.
    Ref<UITableViewCell> outerRow = top->tableView_cellForRowAtIndexPath(top->tableView(), indexPathForRow_inSection(0, 0).get());
    auto* disclosure = cast<UIButton>(outerRow->accessoryView());
    ASSERT_NE(disclosure, nullptr);
    disclosure->sendActionsForControlEvents(UIControlEventTouchUpInside);
    host.advance(1);
    // The new list sits on top of the one it came from, with Outer as its object.
    EXPECT_EQ(vorn_test::describeStack(interior()->viewControllers().get()),
              (Names{"HomeController", "LibraryController", "LibraryController:Outer"}));
    top->_navigateToRootViewController(nullptr);
    host.advance(1);
    EXPECT_EQ(vorn_test::describeStack(interior()->viewControllers().get()), Names{"HomeController"});
}

TEST_F(LibrarySidebarTest, DeletingARowDeletesItsObject) {
    TQMContext* gone = contextObject("Gone");
    save();
    Ref<LibraryController> list = showList(nullptr, false);
    // Changed after the list was shown, so the rows need the update that follows.
    controller->setContextViewStyle(AppViewStyleAll);
    list->updateOutlineWithAnimation(false);
    ASSERT_EQ(rowTitles(list.get()), Names{"Gone"});
    list->tableView_commitEditingStyle_forRowAtIndexPath(list->tableView(), UITableViewCellEditingStyleDelete,
                                                         indexPathForRow_inSection(0, 0).get());
    // The object counts as deleted at once, before the save.
    EXPECT_TRUE(gone->hasBeenDeletedOrInvalidated());
    save();
    // Takes the animated path, where the one row is deleted from the table instead of the table
    // being reloaded; advancing the host lets the animation end.
    list->updateOutlineWithAnimation(true);
    host.advance(1);
    EXPECT_EQ(rowTitles(list.get()), Names{});
    // Checks the table's own count as well as the nodes, since the two are updated separately.
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 0);
}

}  // namespace
