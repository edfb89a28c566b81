/*
 * Tests how the window's two stacks of screens, sidebar and content, are saved, restored and
 * changed by links and by focusing on an object. A test puts the stacks in a known state, calls
 * the controller, lets the host advance so that pending work runs, and then compares both stacks
 * with lists of names. The saved state passes through the standard user defaults under one key, so
 * a test can plant a damaged or rewritten value there before it asks for a reload. The folders and
 * projects made by the fixture are shared by the tests and serve as targets of the screens.
 */
#include "app/Classes/LibraryController.h"
#include "app/Classes/PlaceholderViewControllers.h"
#include "app/Controllers/InboxController.h"
#include "app/Controllers/OutlineController.h"
#include "app/Controllers/ReviewManager.h"
#include "app/Controllers/ReviewSidebarController.h"
#include "app/Controllers/SectionHeaderView.h"
#include "app/TestSupport/NavigationFixture.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSPropertyListSerialization.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/UIKit/UISearchBar.h"
#include "platform/UIKit/UISearchDisplayController.h"

namespace {

using Names = std::vector<std::string>;

// Adds a small library of folders and projects to the navigation fixture, with helpers that turn
// each stack into names. A screen reads as its class name, followed by a colon and the target's
// identifier when it has a target, as in "OutlineController:Deep".
class NavigationStateTest : public vorn_test::NavigationFixture {
protected:
    // The store has to be open before objects can be made in it, and parents come before children:
    // Outer holds Inner, Inner holds Deep, and Top lies in no folder. The tests look objects up by
    // these names, as the persistent identifiers are the same strings.
    NavigationStateTest() {
        openStore();
        outer = folderObject("Outer");
        inner = folderObject("Inner", {{TQMParentKey, outer}});
        deep = project("Deep", inner);
        top = project("Top");
        save();
    }

    Names sidebarStack() { return vorn_test::describeStack(interior()->viewControllers().get()); }
    Names contentStack() { return vorn_test::describeStack(content()->viewControllers().get()); }
    // A fresh window: the placeholder as the content, the home list alone in the sidebar.
    void resetStacks() {
        content()->setRootViewController_animated(make<OutlinePlaceholderViewController>().get(), false);
        interior()->popToRootViewControllerAnimated(false);
        host.advance(1);
    }
    // Returns an owning reference, so a caller that passes only the pointer on must let the
    // receiver take hold of it within the same expression.
    Ref<OutlineController> outlineOf(NSObject* object) {
        Ref<OutlineController> outline = make<OutlineController>();
        outline->setShowProjectsAtTopLevel(true);
        outline->setTopLevelObject(object);
        return outline;
    }
    // Reads the defaults anew on each call, so a value kept from an earlier call can be compared
    // with what a later save left there.
    id savedState() { return NSUserDefaults::standardUserDefaults()->objectForKey(AppControllerSavedNavigationStateKey); }

    TQMFolder* outer = nullptr;
    TQMFolder* inner = nullptr;
    TQMProjectInfo* deep = nullptr;
    TQMProjectInfo* top = nullptr;
};

// Covers where a search link lands and which text it takes. With q given twice the last value
// wins, so milk followed by eggs searches for eggs; with no q the search still opens, with empty
// text.
TEST_F(NavigationStateTest, TheSearchLinkSearchesTheListInFrontOrTheInbox) {
    const struct {
        bool listInFront;
        const char* url;
        const char* expectedText;
        const char* expectedList;
    } cases[] = {
        {true, "vornix:///search?q=milk&q=eggs", "eggs", "OutlineController"},
        {false, "vornix:///search?q=milk", "milk", "InboxController"},
        {true, "vornix:///search", "", "OutlineController"},
    };
    for (const auto& c : cases) {
        resetStacks();
        // Otherwise the placeholder stays as the content. It is no list, so the link has to open
        // the inbox before it can search.
        if (c.listInFront)
            content()->setRootViewController_animated(outlineOf(top).get(), false);
        host.advance(1);
        ASSERT_TRUE(controller->openURL(NSURL::URLWithString(NSString::stringWithUTF8String(c.url)).get())) << c.url;
        host.advance(1);
        // Asked for only after the host has advanced, since the link may have put a new list in
        // front.
        OutlineController* outline = OutlineController::currentOutline();
        ASSERT_NE(outline, nullptr) << c.url;
        EXPECT_EQ(outline->objectClass()->name(), c.expectedList) << c.url;
        EXPECT_TRUE(outline->isSearchActive()) << c.url;
        NSString* text = outline->searchController()->searchBar()->text();
        // A search bar without text may give null, which counts as the empty string here.
        EXPECT_EQ(text ? text->UTF8String() : "", c.expectedText) << c.url;
        // A second link while searching keeps the search and takes the new text.
        ASSERT_TRUE(controller->openURL(NSURL::URLWithString(NS("vornix:///search?q=bread")).get()));
        host.advance(1);
        EXPECT_TRUE(outline->isSearchActive()) << c.url;
        EXPECT_EQ(outline->searchController()->searchBar()->text()->UTF8String(), "bread") << c.url;
        // Ends the search so that the next case doesn't begin with one still active.
        outline->dismissSearchControllerAnimated(false);
        host.advance(1);
    }
}

// Automatic changes must wait while a list is searching and be allowed again once the search is
// dismissed.
TEST_F(NavigationStateTest, AListThatSearchesHoldsBackAutomaticChangesUntilTheSearchEnds) {
    resetStacks();
    content()->setRootViewController_animated(outlineOf(top).get(), false);
    host.advance(1);
    ASSERT_TRUE(controller->openURL(NSURL::URLWithString(NS("vornix:///search?q=milk")).get()));
    host.advance(1);
    OutlineController* outline = OutlineController::currentOutline();
    ASSERT_NE(outline, nullptr);
    ASSERT_TRUE(outline->isSearchActive());
    // The search alone holds them back, not the keyboard it brings up.
    controller->setKeyboardVisible(false);
    EXPECT_FALSE(controller->shouldApplyAutomaticChanges());
    outline->dismissSearchControllerAnimated(false);
    host.advance(1);
    // Cleared again after the dismissal, so that the keyboard flag can't be what decides the last
    // check.
    controller->setKeyboardVisible(false);
    EXPECT_TRUE(controller->shouldApplyAutomaticChanges());
}

// A missing state and one of the wrong type must both lead to the inbox beside the home list, with
// the inbox button selected.
TEST_F(NavigationStateTest, NothingSavedOpensTheInbox) {
    // The null pass writes nothing and so has to come first; after the other pass the key holds a
    // string. The casts give both elements one type, which the braced list needs.
    for (NSObject* stored : {static_cast<NSObject*>(nullptr), static_cast<NSObject*>(NS("not a dictionary"))}) {
        resetStacks();
        if (stored)
            NSUserDefaults::standardUserDefaults()->setObject_forKey(stored, AppControllerSavedNavigationStateKey);
        controller->_reloadNavigationState();
        host.advance(1);
        EXPECT_EQ(contentStack(), Names{"InboxController"});
        EXPECT_TRUE(container()->inboxButtonSelected());
        EXPECT_EQ(sidebarStack(), Names{"HomeController"});
        // The first reload counts as done even when there was nothing to restore.
        EXPECT_FALSE(controller->isFirstReloadNavigationState());
    }
}

// Takes the state through a full round trip: save, write as XML, read and rewrite in Python, load
// the binary form, put it back in the defaults and restore.
TEST_F(NavigationStateTest, SavedStacksComeBackAfterARelaunch) {
    container();
    // A null folder makes the list of the whole library, which is why its expected name has no
    // target. The second argument turns on projects at the top level, and the script below reads
    // that flag back as True.
    interior()->pushViewController_animated(make<LibraryController>(nullptr, true).get(), false);
    interior()->pushViewController_animated(make<LibraryController>(outer, true).get(), false);
    content()->setViewControllers_animated(
        NSArray::arrayWithObjects({outlineOf(outer).get(), outlineOf(inner).get(), outlineOf(deep).get()}).get(), false);
    host.advance(1);
    const Names sidebar{"HomeController", "LibraryController", "LibraryController:Outer"};
    const Names contentNames{"OutlineController:Outer", "OutlineController:Inner", "OutlineController:Deep"};
    // Checked before saving, so that a stack that was never built isn't mistaken for one that
    // failed to restore.
    ASSERT_EQ(sidebarStack(), sidebar);
    controller->_saveNavigationState();

    // What is stored is a property list that another reader understands, and what that reader
    // writes back (in the binary form) restores the same stacks.
    Ref<NSData> data = NSPropertyListSerialization::dataWithPropertyList_format_options_error(
        savedState().get(), NSPropertyListXMLFormat_v1_0, 0, nullptr);
    ASSERT_TRUE(data);
    const std::string path = folder.path("state.plist");
    const std::string rewritten = folder.path("rewritten.plist");
    ASSERT_TRUE(data->writeToFile_options_error(NSString::stringWithUTF8String(path).get(), 0, nullptr));
    // The script prints the sidebar's classes, the content's target identifiers and the flag of
    // the second sidebar entry. Its output is compared as a whole, including the final newline, so
    // the key names and the order of the entries are part of the stored format.
    EXPECT_EQ(vorn_test::commandOutput(
                  "/usr/bin/python3 -c 'import plistlib,sys; s = plistlib.load(open(sys.argv[1], \"rb\")); "
                  "print([a[\"controllerClass\"] for a in s[\"Sidebar\"]], [a.get(\"targetId\") for a in "
                  "s[\"Content\"]], s[\"Sidebar\"][1].get(\"showsProjectsAtTopLevel\")); "
                  "plistlib.dump(s, open(sys.argv[2], \"wb\"), fmt=plistlib.FMT_BINARY)' " +
                  path + " " + rewritten),
              "['HomeController', 'LibraryController', 'LibraryController'] ['Outer', 'Inner', 'Deep'] True\n");
    Ref<NSData> back = NSData::dataWithContentsOfFile(NSString::stringWithUTF8String(rewritten).get());
    ASSERT_TRUE(back);
    id readBack = NSPropertyListSerialization::propertyListWithData_options_format_error(back.get(), 0, nullptr, nullptr);
    ASSERT_TRUE(readBack);
    // Replaces the value written by the save, so the reload below works from the file that Python
    // wrote.
    NSUserDefaults::standardUserDefaults()->setObject_forKey(readBack.get(), AppControllerSavedNavigationStateKey);

    // Takes the old screens away first; otherwise the comparison would pass even if the reload did
    // nothing.
    resetStacks();
    controller->_reloadNavigationState();
    host.advance(1);
    EXPECT_EQ(sidebarStack(), sidebar);
    EXPECT_EQ(contentStack(), contentNames);
    // The content shows ordinary lists, so the inbox button must not stay selected.
    EXPECT_FALSE(container()->inboxButtonSelected());
}

// One entry that can't be restored cuts its stack off at that point, while the entries before it
// are kept.
TEST_F(NavigationStateTest, ArchivesThatDoNotRestoreEndTheirStack) {
    // Builds the archive of one screen. Without a target it holds just the class, as for the home
    // list; with one it names a folder by entity and identifier.
    auto archive = [](NSString* className, NSString* target) {
        Ref<NSMutableDictionary> dictionary = NSMutableDictionary::dictionary();
        dictionary->setObject_forKey(className, ArchiveControllerClassKey);
        if (target) {
            dictionary->setObject_forKey(TQMFolderEntityName, ArchiveTargetEntityKey);
            dictionary->setObject_forKey(target, ArchiveTargetIdKey);
        }
        return dictionary;
    };
    Ref<NSMutableDictionary> state = NSMutableDictionary::dictionary();
    // A deleted folder ends the sidebar; a class that is no screen ends the content, which then
    // holds nothing, so the inbox opens.
    state->setObject_forKey(NSArray::arrayWithObjects({archive(NS("HomeController"), nullptr).get(),
                                                        archive(NS("LibraryController"), NS("Outer")).get(),
                                                        archive(NS("LibraryController"), NS("gone")).get(),
                                                        archive(NS("LibraryController"), NS("Inner")).get()})
                                .get(),
                            NS("Sidebar"));
    // NSUserDefaults is a real class but no screen, so knowing the class name isn't enough to
    // restore it. The string after it isn't even a dictionary.
    state->setObject_forKey(NSArray::arrayWithObjects({archive(NS("NSUserDefaults"), nullptr).get(), NS("junk")}).get(),
                            NS("Content"));
    NSUserDefaults::standardUserDefaults()->setObject_forKey(state.get(), AppControllerSavedNavigationStateKey);
    controller->_reloadNavigationState();
    host.advance(1);
    // Inner exists and could be restored, yet it's absent because it follows the missing folder:
    // the rest of the stack is dropped, not only the bad entry.
    EXPECT_EQ(sidebarStack(), (Names{"HomeController", "LibraryController:Outer"}));
    EXPECT_EQ(contentStack(), Names{"InboxController"});
}

// The targets here are present and readable but don't always suit the screen that names them. A
// screen must refuse such a target instead of opening with it.
TEST_F(NavigationStateTest, ArchivedTargetsOfAnotherKindEndTheirStack) {
    // The action has to exist in the store, so that a refusal comes from its kind and not from a
    // failed lookup.
    task("An action");
    save();
    using Pairs = std::initializer_list<std::pair<NSString*, id>>;
    // Like the helper in the test before, but it takes arbitrary pairs, so a target can be given
    // either by entity and identifier or as a plain value.
    auto archive = [](NSString* className, Pairs pairs) {
        Ref<NSMutableDictionary> dictionary = NSMutableDictionary::dictionary();
        dictionary->setObject_forKey(className, ArchiveControllerClassKey);
        for (const auto& [key, value] : pairs)
            dictionary->setObject_forKey(value.get(), key);
        return dictionary;
    };
    // These three are named variables because copying an initializer_list copies only a reference
    // to its array. The cases below read those arrays, so the variables must live as long as the
    // table.
    const Pairs action = {{ArchiveTargetEntityKey, TQMTaskEntityName}, {ArchiveTargetIdKey, NS("An action")}};
    const Pairs folder = {{ArchiveTargetEntityKey, TQMFolderEntityName}, {ArchiveTargetIdKey, NS("Outer")}};
    // Stored under ArchiveTargetKey, which holds the target value itself and needs no entity or
    // identifier.
    const Pairs number = {{ArchiveTargetKey, NSNumber::numberWithInt(3)}};
    // The accepted cases stand beside the refused ones: a folder suits the library, and the string
    // "No Context" suits a list, whose name then shows no target.
    const struct {
        const char* name;
        bool inSidebar;
        NSString* screen;
        Pairs target;
        Names restored;
    } cases[] = {
        {"an action in the library", true, NS("LibraryController"), action, {"HomeController"}},
        {"a number in the library", true, NS("LibraryController"), number, {"HomeController"}},
        {"a folder in the library", true, NS("LibraryController"), folder, {"HomeController", "LibraryController:Outer"}},
        {"an action in a list", false, NS("OutlineController"), action, {"InboxController"}},
        {"a list of values in a list", false, NS("OutlineController"),
         {{ArchiveTargetKey, NSArray::arrayWithObject(NS("a"))}}, {"InboxController"}},
        {"the actions without a context", false, NS("OutlineController"), {{ArchiveTargetKey, NS("No Context")}},
         {"OutlineController"}},
        {"a folder for a perspective", false, NS("PerspectiveActionListController"), folder, {"InboxController"}},
        {"a number for the review", false, NS("ReviewController"), number, {"InboxController"}},
    };
    for (const auto& c : cases) {
        Ref<NSMutableDictionary> state = NSMutableDictionary::dictionary();
        // A sidebar case puts the home list first, so a refused screen leaves that list alone. A
        // content case has a single entry, so a refusal leaves the stack empty and the inbox
        // opens.
        Ref<NSArray> stack = c.inSidebar ? NSArray::arrayWithObjects({archive(NS("HomeController"), {}).get(),
                                                                      archive(c.screen, c.target).get()})
                                         : NSArray::arrayWithObject(archive(c.screen, c.target).get());
        state->setObject_forKey(stack.get(), c.inSidebar ? NS("Sidebar") : NS("Content"));
        NSUserDefaults::standardUserDefaults()->setObject_forKey(state.get(), AppControllerSavedNavigationStateKey);
        // Clears the screens of the case before, so that they can't pass for restored ones.
        resetStacks();
        controller->_reloadNavigationState();
        host.advance(1);
        EXPECT_EQ(c.inSidebar ? sidebarStack() : contentStack(), c.restored) << c.name;
    }
}

// Saving while no store is in use must leave the earlier value in the defaults untouched.
TEST_F(NavigationStateTest, SavingWithoutAStoreKeepsTheLastState) {
    container();
    controller->_saveNavigationState();
    // Holds its own reference, so the value stays readable even if a later save replaces it.
    Ref<NSObject> before = savedState();
    ASSERT_TRUE(before);
    controller->useDataStore(nullptr);
    // Changes the sidebar first. Without this, a save that went through would write an equal state
    // and the comparison couldn't notice it.
    interior()->pushViewController_animated(make<LibraryController>(nullptr, false).get(), false);
    controller->_saveNavigationState();
    EXPECT_TRUE(savedState()->isEqual(before.get()));
    controller->useDataStore(store);
}

// Focusing on an object rebuilds both stacks: the content shows the object and the sidebar shows
// the path of library lists leading to it, with the object selected in the last one.
TEST_F(NavigationStateTest, FocusingShowsTheLibraryListsDownToTheObject) {
    TQMContext* home = contextObject("Home");
    // The flag marks the action as lying in the inbox, so it has no project to lead to and no
    // library list is expected.
    TQMTask* inboxAction = task("Inbox action", {{TQMInInboxKey, NSNumber::numberWithBool(true)}});
    save();
    // For Deep the path is the home list, the whole library, Outer and Inner, with Deep selected
    // in Inner's list. The functions capture by reference, so they must be called before this
    // test's locals go away.
    const struct {
        const char* name;
        std::function<void()> focus;
        Names sidebar;
        Names contentNames;
        const char* selected;  // the persistent identifier selected in the last library list
        bool projectsAtTopLevel;
    } cases[] = {
        {"project two folders deep",
         [&] { controller->focusOnContainer(deep); },
         {"HomeController", "LibraryController", "LibraryController:Outer", "LibraryController:Inner"},
         {"OutlineController:Deep"},
         "Deep",
         true},
        {"top-level context",
         [&] { controller->focusOnContainer(home); },
         {"HomeController", "LibraryController"},
         {"OutlineController:Home"},
         "Home",
         false},
        {"an action's project",
         [&] { controller->navigateToDetailsForModelObject(top->valueForKey(TQMTaskKey).get()); },
         {"HomeController", "LibraryController"},
         {"OutlineController:Top"},
         "Top",
         true},
        {"an inbox action",
         [&] { controller->navigateToDetailsForModelObject(inboxAction); },
         {"HomeController"},
         {"InboxController"},
         nullptr,
         false},
    };
    for (const auto& c : cases) {
        resetStacks();
        c.focus();
        host.advance(1);
        EXPECT_EQ(sidebarStack(), c.sidebar) << c.name;
        EXPECT_EQ(contentStack(), c.contentNames) << c.name;
        // The cast gives null when the top screen is of another class, which is what the inbox
        // case expects: only the home list is left there.
        auto* list = cast<LibraryController>(interior()->topViewController());
        if (!c.selected) {
            EXPECT_EQ(list, nullptr) << c.name;
            // There is no library list in this case, so the selection checks below would have
            // nothing to read.
            continue;
        }
        ASSERT_NE(list, nullptr) << c.name;
        ASSERT_NE(list->archivedSelectedObjectId(), nullptr) << c.name;
        EXPECT_EQ(list->archivedSelectedObjectId()->UTF8String(), c.selected) << c.name;
        // The identifier alone doesn't prove that the table shows the selection, so the selected
        // row is checked as well.
        EXPECT_NE(list->tableView()->indexPathForSelectedRow(), nullptr) << c.name;
        // True for the project cases and false for the context, so focusing also has to choose the
        // right kind of library list.
        EXPECT_EQ(list->showProjectsAtTopLevel(), c.projectsAtTopLevel) << c.name;
    }
}

// Opening the review again reuses the list already in the sidebar and only changes the project
// shown in the content.
TEST_F(NavigationStateTest, OpeningTheReviewTwicePushesOneReviewList) {
    container();
    // With no project given the review still opens; the second call then names Deep.
    controller->openReviewControllerWithProject(nullptr);
    host.advance(1);
    controller->openReviewControllerWithProject(deep);
    host.advance(1);
    EXPECT_EQ(sidebarStack(), (Names{"HomeController", "ReviewSidebarController"}));
    EXPECT_EQ(contentStack(), Names{"ReviewController:Deep"});
    // From a library list the review list replaces it.
    interior()->setViewControllers_animated(
        NSArray::arrayWithObjects({interior()->viewControllers()->objectAtIndex(0), make<LibraryController>().get()})
            .get(),
        false);
    controller->openReviewControllerWithProject(nullptr);
    host.advance(1);
    EXPECT_EQ(sidebarStack(), (Names{"HomeController", "ReviewSidebarController"}));
}

// The section header's menu reaches the window through the application's operations by name.
TEST_F(NavigationStateTest, ASectionHeadersFocusAndReviewItemsOpenTheirScreens) {
    // Kept in a local for the whole test, because the header's node is made with a plain pointer
    // to this list.
    Ref<OutlineController> list = outlineOf(inner);
    Ref<SectionHeaderView> header = make<SectionHeaderView>(CGRectMake(0, 0, 703, 58));
    // The node ties the header to Deep, and both menu items take their project from it.
    header->setOutlineNode(make<OutlineNode>(list.get(), deep, nullptr).get());
    // The items are held as member pointers and called with a null sender, so neither may depend
    // on who sent it.
    const struct {
        const char* name;
        void (SectionHeaderView::*item)(NSObject*);
        Names sidebar;
        Names contentNames;
    } cases[] = {
        {"Focus",
         &SectionHeaderView::focus,
         {"HomeController", "LibraryController", "LibraryController:Outer", "LibraryController:Inner"},
         {"OutlineController:Deep"}},
        {"Review",
         &SectionHeaderView::reviewProject,
         {"HomeController", "ReviewSidebarController"},
         {"ReviewController:Deep"}},
    };
    for (const auto& c : cases) {
        resetStacks();
        (header.get()->*c.item)(nullptr);
        host.advance(1);
        EXPECT_EQ(sidebarStack(), c.sidebar) << c.name;
        EXPECT_EQ(contentStack(), c.contentNames) << c.name;
    }
    // The Review case runs last, and the shared manager must still name its project.
    EXPECT_EQ(ReviewManager::sharedReviewManager()->projectInReview(), deep);
}

}  // namespace
