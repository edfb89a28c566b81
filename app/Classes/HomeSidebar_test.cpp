/*
 * Checks the sidebar's root list: which rows it holds and in what order, how favourites are kept
 * in the user defaults, and what choosing a row does to the two navigation stacks. The list is
 * read when a HomeController is made, so tests put preferences in place first, and a second
 * controller made later shows what the first one saved. The navigation tests go through the
 * fixture's container and look at the top screens of content and sidebar. The last test checks
 * SidebarNode's archive alone, without a store.
 */
#include "app/Classes/HomeController.h"
#include "app/Classes/SidebarCellView.h"
#include "app/Classes/SidebarNode.h"
#include "app/Classes/Editors/SimpleBadgedCell.h"
#include "app/Controllers/FlaggedController.h"
#include "app/Controllers/ReviewController.h"
#include "app/Controllers/ReviewSidebarController.h"
#include "app/TestSupport/NavigationFixture.h"
#include "model/TQMPerspective.h"
#include "model/TQMSettingWrapper.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIButton.h"

namespace {

using vorn_test::NavigationFixture;

std::vector<std::string> strings(NSArray* array) {
    std::vector<std::string> result;
    for (const id& entry : *array)
        result.push_back(cast<NSString>(entry.get())->UTF8String());
    return result;
}

class HomeSidebarTest : public NavigationFixture {
protected:
    HomeSidebarTest() { openStore(); }

    Ref<NSArray> storedArray(std::initializer_list<id> entries) { return NSArray::arrayWithObjects(entries); }
    // The key serves as both the record's identifier and its name, so a test can compare a row's
    // title with the identifier it starred.
    void perspective(const char* key) {
        cast<TQMPerspective>(insert(TQMPerspectiveEntityName, key, {}))
            ->setValue(NSDictionary::dictionaryWithPairs({{NS("name"), NSString::stringWithUTF8String(key)}}).get());
    }
};

TEST_F(HomeSidebarTest, RowsFollowTheStoredOrderThenTheRestByIdentifier) {
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    const struct {
        const char* name;
        std::function<void()> setUp;
        std::vector<std::string> expected;
    } cases[] = {
        // Wrong types, a deleted perspective and a repeated identifier drop out; the rows the
        // order does not name follow, sorted; Perspectives waits for a changed perspective order.
        {"stored order",
         [&] {
             // Of the five entries only "flagged" and "projects" survive: 7 is no string, "gone"
             // names no perspective in the store and the second "flagged" is a repeat. The other
             // four rows then follow as contexts, forecast, map, review.
             defaults->setObject_forKey(storedArray({NS("flagged"), NSNumber::numberWithInt(7).get(), NS("gone"),
                                                     NS("projects"), NS("flagged")})
                                            .get(),
                                        HomeSidebarOrderKey);
             // Neither entry may become a row: "gone" is well formed but its perspective was never
             // inserted, and "bad" is a string where a dictionary belongs.
             Ref<NSMutableDictionary> archive = NSMutableDictionary::dictionary();
             archive->setObject_forKey(NSDictionary::dictionaryWithPairs({{NS("perspectiveIdentifier"), NS("gone")}}).get(),
                                       NS("gone"));
             archive->setObject_forKey(NS("not a node"), NS("bad"));
             defaults->setObject_forKey(archive.get(), HomeSidebarArchiveKey);
         },
         {"flagged", "projects", "contexts", "forecast", "map", "review"}},
        {"stored value of the wrong kind",
         [&] { defaults->setObject_forKey(NS("projects"), HomeSidebarOrderKey); },
         {"contexts", "flagged", "forecast", "map", "projects", "review"}},
        {"the registered order, perspective order changed, a favourite and the debug row",
         [&] {
             // With no order stored, the registered one supplies projects to review. The three
             // rows it lacks are then sorted: "perspectives", "significant", "starred".
             perspective("starred");
             context->settingWrapper()->setObject_forKey(storedArray({NS("starred")}).get(), NS("PerspectiveOrder"));
             defaults->setObject_forKey(
                 NSDictionary::dictionaryWithPairs(
                     {{NS("starred"), NSDictionary::dictionaryWithPairs({{NS("perspectiveIdentifier"), NS("starred")}})}})
                     .get(),
                 HomeSidebarArchiveKey);
             defaults->setBool_forKey(true, EnableSignificantLocationDebugScreenKey);
         },
         {"projects", "contexts", "map", "forecast", "flagged", "review", "perspectives", "significant", "starred"}},
    };
    for (const auto& c : cases) {
        // Without this, the string that the second case stores as the order would still hide the
        // registered order that the third case expects. The second case shows that effect: its
        // rows come out purely by identifier.
        clearPreferences();
        c.setUp();
        Ref<HomeController> home = make<HomeController>();
        EXPECT_EQ(strings(home->orderedSidebarIdentifiers()), c.expected) << c.name;
    }
}

// Takes a favourite through adding, moving, reloading and removing. Adding "p1" twice must leave
// one row and one archive entry, which the exact list and the count of 1 confirm.
TEST_F(HomeSidebarTest, FavouritesAndTheOrderAreSavedAndReadBack) {
    perspective("p1");
    context->settingWrapper()->setObject_forKey(storedArray({NS("p1")}).get(), NS("PerspectiveOrder"));
    Ref<HomeController> home = make<HomeController>();
    home->addPerspectiveNode(NS("p1"));
    home->addPerspectiveNode(NS("p1"));
    // Moving "p1" (last) to the top.
    const NSUInteger last = home->orderedSidebarIdentifiers()->count() - 1;
    // Six registered rows, Perspectives and "p1" make eight, so the move goes from row 7 to row 0.
    home->tableView_moveRowAtIndexPath_toIndexPath(nullptr, indexPathForRow_inSection(NSInteger(last), 0).get(),
                                                   indexPathForRow_inSection(0, 0).get());
    // This controller knows only what the first one saved. "p1" ahead of "projects" has to come
    // from a stored order, since a row the order does not name would follow the registered ones.
    Ref<HomeController> again = make<HomeController>();
    EXPECT_EQ(strings(again->orderedSidebarIdentifiers()),
              (std::vector<std::string>{"p1", "projects", "contexts", "map", "forecast", "flagged", "review",
                                        "perspectives"}));
    ASSERT_NE(again->sidebarNodeForIdentifier(NS("p1")), nullptr);
    EXPECT_TRUE(again->sidebarNodeForIdentifier(NS("p1"))->title()->isEqual(NS("p1")));
    auto* archive = cast<NSDictionary>(NSUserDefaults::standardUserDefaults()->objectForKey(HomeSidebarArchiveKey).get());
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(archive->count(), 1u);  // built-in rows are never archived

    again->removePerspectiveNode(NS("p1"));
    EXPECT_FALSE(again->perspectiveIdentifierIsNode(NS("p1")));
    // A new controller would still find the row if the removal had stayed in memory.
    EXPECT_EQ(make<HomeController>()->sidebarNodeForIdentifier(NS("p1")), nullptr);
}

// The outcome is judged by the class names at the top of both stacks. Review is the one case here
// that also changes the sidebar; the others put up a content screen and leave the home list in
// place.
TEST_F(HomeSidebarTest, ChoosingARowShowsItsScreenDrillsDownOrOpensNothing) {
    NSUserDefaults::standardUserDefaults()->setObject_forKey(
        storedArray({NS("projects"), NS("contexts"), NS("map"), NS("forecast"), NS("flagged"), NS("review")}).get(),
        HomeSidebarOrderKey);
    const struct {
        const char* identifier;
        const char* contentTop;
        const char* sidebarTop;
    } cases[] = {
        {"flagged", "FlaggedController", "HomeController"},
        {"projects", "OutlineController", "HomeController"},
        {"map", "NearbyMapController", "HomeController"},
        {"forecast", "ForecastController", "HomeController"},
        {"review", "ReviewController", "ReviewSidebarController"},
    };
    for (const auto& c : cases) {
        // Each pass starts from the inbox with the sidebar back at its root, so a screen left by
        // the previous row cannot satisfy the expectations.
        container()->openInbox(nullptr);
        interior()->popToRootViewControllerAnimated(false);
        host.advance(1);
        auto* home = cast<HomeController>(container()->homeController());
        ASSERT_NE(home, nullptr);
        const NSUInteger row = home->orderedSidebarIdentifiers()->indexOfObject(
            NSString::stringWithUTF8String(c.identifier).get());
        ASSERT_NE(row, NSUInteger(NSNotFound)) << c.identifier;
        home->tableView_didSelectRowAtIndexPath(home->tableView(), indexPathForRow_inSection(NSInteger(row), 0).get());
        host.advance(1);
        EXPECT_EQ(content()->topViewController()->objectClass()->name(), c.contentTop) << c.identifier;
        EXPECT_EQ(interior()->topViewController()->objectClass()->name(), c.sidebarTop) << c.identifier;
        EXPECT_FALSE(container()->inboxButtonSelected()) << c.identifier;
    }
}

// A stored row names its screen and drill-down by name: only the list's own are followed.
TEST_F(HomeSidebarTest, AStoredRowThatNamesNoneOfTheListsScreensOrDrillDownsOpensNothing) {
    // Both names belong to real things, so existing is not enough to be followed:
    // "viewWillAppear:" is a method of the list but no drill-down, and NSUserDefaults is a class
    // but no view controller.
    const struct {
        const char* name;
        Ref<NSDictionary> archive;
    } cases[] = {
        {"an operation of the list's that is no drill-down",
         NSDictionary::dictionaryWithPairs({{NS("title"), NS("Odd")}, {NS("drillDownSelector"), NS("viewWillAppear:")}})},
        {"a class that is no screen",
         NSDictionary::dictionaryWithPairs(
             {{NS("title"), NS("Odd")},
              {NS("controllerState"),
               NSDictionary::dictionaryWithPairs({{SidebarNodeControllerStateClassKey, NS("NSUserDefaults")}})}})},
    };
    for (const auto& c : cases) {
        container()->openInbox(nullptr);
        interior()->popToRootViewControllerAnimated(false);
        host.advance(1);
        NSUserDefaults::standardUserDefaults()->setObject_forKey(
            NSDictionary::dictionaryWithPairs({{NS("odd"), c.archive}}).get(), HomeSidebarArchiveKey);
        // The container was in use before this archive was written, so a separate list is made to
        // read the "odd" row. The expectations still look at the container's stacks.
        Ref<HomeController> home = make<HomeController>();
        home->view();
        const NSUInteger row = home->orderedSidebarIdentifiers()->indexOfObject(NS("odd"));
        ASSERT_NE(row, NSUInteger(NSNotFound)) << c.name;
        Ref<NSIndexPath> path = indexPathForRow_inSection(NSInteger(row), 0);
        Ref<UITableViewCell> cell = home->tableView_cellForRowAtIndexPath(home->tableView(), path.get());
        // A row can be entered through its disclosure button or by choosing the row itself, and
        // both are tried. A row without a button just skips the first step.
        if (auto* disclosure = cast<UIButton>(cell->accessoryView()))
            disclosure->sendActionsForControlEvents(UIControlEventTouchUpInside);
        home->tableView_didSelectRowAtIndexPath(home->tableView(), path.get());
        host.advance(1);
        EXPECT_EQ(content()->topViewController()->objectClass()->name(), "InboxController") << c.name;
        EXPECT_EQ(interior()->topViewController()->objectClass()->name(), "HomeController") << c.name;
    }
}

TEST_F(HomeSidebarTest, TheInboxButtonClearsTheHomeListsSelection) {
    container();
    host.advance(1);
    auto* home = cast<HomeController>(container()->homeController());
    ASSERT_NE(home, nullptr);
    const NSUInteger row = home->orderedSidebarIdentifiers()->indexOfObject(NS("forecast"));
    ASSERT_NE(row, NSUInteger(NSNotFound));
    Ref<NSIndexPath> path = indexPathForRow_inSection(NSInteger(row), 0);
    // Selecting in the table from code does not call the delegate, as in UIKit, so the next line
    // passes the choice on by hand to match a real tap.
    home->tableView()->selectRowAtIndexPath_animated_scrollPosition(path.get(), false, UITableViewScrollPositionNone);
    home->tableView_didSelectRowAtIndexPath(home->tableView(), path.get());
    host.advance(1);
    // Without a selection to begin with, the check after openInbox would pass for nothing.
    ASSERT_TRUE(home->tableView()->indexPathForSelectedRow());

    container()->openInbox(nullptr);
    host.advance(1);
    EXPECT_FALSE(home->tableView()->indexPathForSelectedRow());
    EXPECT_FALSE(home->archivedSelectedIndexPath());
    EXPECT_TRUE(container()->inboxButtonSelected());
}

TEST_F(HomeSidebarTest, CountedRowsShowABadgeEvenAtZero) {
    container();
    host.advance(1);
    auto* home = cast<HomeController>(container()->homeController());
    ASSERT_NE(home, nullptr);
    ASSERT_EQ(controller->flaggedTasks()->count(), 0u);
    ASSERT_EQ(controller->forecastTasks()->count(), 0u);
    for (NSString* identifier : {NS("flagged"), NS("forecast")}) {
        const NSUInteger row = home->orderedSidebarIdentifiers()->indexOfObject(identifier);
        Ref<UITableViewCell> cell =
            home->tableView_cellForRowAtIndexPath(home->tableView(), indexPathForRow_inSection(NSInteger(row), 0).get());
        // The cast gives null for another kind of accessory view, so the check below covers both a
        // missing badge and a wrong one.
        auto* badge = cast<SimpleBadgedCell>(cell->accessoryView());
        ASSERT_NE(badge, nullptr) << identifier->UTF8String();
        EXPECT_EQ(badge->badgeNumber(), 0u) << identifier->UTF8String();
        EXPECT_NE(badge->badgeColor(), nullptr) << identifier->UTF8String();
    }
}

TEST(SidebarNodeArchive, RoundTripsAndIgnoresKeysOfTheWrongType) {
    Ref<SidebarNode> node = make<SidebarNode>();
    node->setTitle(NS("Flagged"));
    node->setImageName(NS("Sidebar-Flagged.png"));
    node->setBadgeNumberSelectorString(NS("flaggedTasks"));
    node->setBadgeColorSelectorString(NS("normalBadgeColor"));
    node->setDrillDownSelectorString(NS("drillDownToProjects:"));
    node->setShowDisclosureIndicator(true);
    node->setControllerState(NSDictionary::dictionaryWithPairs({{SidebarNodeControllerStateClassKey, NS("X")}}).get());
    Ref<NSMutableDictionary> archive = node->archiveDictionary();
    Ref<SidebarNode> copy = make<SidebarNode>(archive.get());
    // Comparing archives covers the fields set above at once: a key written but not read back
    // would be missing from the copy's archive.
    EXPECT_TRUE(copy->archiveDictionary()->isEqual(archive.get()));

    // Without both badge names, neither is written.
    node->setBadgeColorSelectorString(nullptr);
    EXPECT_EQ(node->archiveDictionary()->objectForKey(NS("badgeNumberSelector")), nullptr);

    // This archive was taken before the badge colour was cleared, so it is otherwise complete. A
    // number as title and a string as controller state must each read as null.
    archive->setObject_forKey(NSNumber::numberWithInt(3), NS("title"));
    archive->setObject_forKey(NS("yes"), NS("controllerState"));
    Ref<SidebarNode> odd = make<SidebarNode>(archive.get());
    EXPECT_EQ(odd->title(), nullptr);
    EXPECT_EQ(odd->controllerState(), nullptr);
}

}  // namespace
