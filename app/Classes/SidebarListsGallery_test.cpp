// Pictures of the sidebar's lists beside the content area, in landscape: the home list with the
// inbox open, then the projects side of the library with a folder chosen, and the contexts side
// with each kind of place and status in its icon.
#include <string>

#include "app/Classes/HomeController.h"
#include "app/Controllers/OutlineNode.h"
#include "app/TestSupport/NavigationFixture.h"
#include "app/UIKit-Extensions/UIImage+TQMExtensions.h"
#include "foundation/TestSupport/ChangedPreferences.h"
#include "model/TQMContext+LocationAwareness.h"
#include "platform/CoreLocation/CLLocationService.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIImageView.h"

namespace {

// Opens a store with a few projects and a context, and walks from the home list to one side of the
// library as a tap on its row would.
class SidebarListsGallery : public vorn_test::NavigationFixture {
protected:
    SidebarListsGallery() {
        window->setHidden(false);
        run("rotate landscape-left");
        openStore();
        // Fixes the order of the home list's entries, so that the picture does not hang on the
        // default order.
        NSUserDefaults::standardUserDefaults()->setObject_forKey(
            NSArray::arrayWithObjects({NS("projects"), NS("contexts"), NS("map"), NS("forecast"), NS("flagged"),
                                       NS("review")})
                .get(),
            HomeSidebarOrderKey);
        // Garden goes into the folder and Taxes stays at the top level, which gives the projects
        // side two top rows.
        TQMFolder* home = folderObject("Home");
        project("Garden", home);
        project("Taxes");
        contextObject("Errands");
        save();
    }

    // Gives null when the interior stack's root is not the home list, or when its top screen after
    // the drill-down is not a library list. Callers assert on the result before using it.
    LibraryController* showLibrary(bool projects) {
        auto* home = cast<HomeController>(container()->homeController());
        if (!home)
            return nullptr;
        if (projects)
            home->drillDownToProjects(nullptr);
        else
            home->drillDownToContexts(nullptr);
        // Time must pass before the top screen is read, so that the push has settled.
        host.advance(1);
        return cast<LibraryController>(interior()->topViewController());
    }
};

TEST_F(SidebarListsGallery, HomeListThenTheLibrary) {
    controller->_reloadNavigationState();
    host.advance(1);
    expectAppGolden("sidebar-home");
    LibraryController* library = showLibrary(true);
    ASSERT_NE(library, nullptr);
    // The two nodes are the folder Home and the project Taxes; Garden lies inside the folder and
    // is not counted.
    ASSERT_EQ(library->outlineNodes()->count(), 2u);
    // Selecting a row in code does not tell the table's delegate, so the choice is made in two
    // steps: this call acts on the row, and the next one gives it its selected look for the
    // picture.
    library->tableView_didSelectRowAtIndexPath(library->tableView(), indexPathForRow_inSection(0, 0).get());
    library->tableView()->selectRowAtIndexPath_animated_scrollPosition(indexPathForRow_inSection(0, 0).get(), false,
                                                                       UITableViewScrollPositionNone);
    host.advance(1);
    expectAppGolden("sidebar-library");
}

TEST_F(SidebarListsGallery, ContextRowsShowTheirPlaceAndStatusInTheIcon) {
    CLLocationService::shared().setRegionMonitoringAvailable(true);
    vorn_test::ChangedPreferences preferences;
    preferences.set(NS("EnableNearbyAlerts"), NSNumber::numberWithBool(true));
    controller->setContextViewStyle(AppViewStyleAll);
    // One row for each kind of place: a location with an arriving trigger, one with a leaving
    // trigger, a bare address, always here, a search text, and none. The lambdas capture nothing,
    // which lets them convert to the plain function pointer.
    const struct {
        const char* name;
        NSString* status;
        void (*place)(TQMContext*);
    } contexts[] = {
        {"Office", TQMStatusActive,
         [](TQMContext* c) {
             setLocation(c, make<CLLocation>(48.85, 2.35));
             setLocationNotificationTrigger(c, TQMContextLocationNotificationTriggerArriving);
         }},
        {"Station", TQMStatusActive,
         [](TQMContext* c) {
             setLocation(c, make<CLLocation>(48.88, 2.36));
             setLocationNotificationTrigger(c, TQMContextLocationNotificationTriggerLeaving);
         }},
        {"Bakery", TQMStatusInactive, [](TQMContext* c) { setLocationAddress(c, NS("1 Rue de la Paix")); }},
        {"Phone", TQMStatusActive, [](TQMContext* c) { setLocationAlwaysHere(c); }},
        {"Old haunt", TQMStatusDropped, [](TQMContext* c) { setLocationSearch(c, NS("cafe")); }},
        {"Someday", TQMStatusInactive, [](TQMContext*) {}},
    };
    // Ranks follow the table, from 1 for Office to 6 for Someday.
    int rank = 1;
    TQMContext* bakery = nullptr;
    for (const auto& c : contexts) {
        TQMContext* made = contextObject(c.name, {{TQMStatusKey, c.status}, {TQMRankKey, NSNumber::numberWithInt(rank++)}});
        c.place(made);
        // The name is a C string, so it is wrapped in a std::string to compare the text and not
        // the pointers.
        if (std::string(c.name) == "Bakery")
            bakery = made;
    }
    save();
    LibraryController* library = showLibrary(false);
    ASSERT_NE(library, nullptr);
    // Each row's icon is its context's, badged while on hold, dropped or completed.
    UITableView* table = library->tableView();
    // The row number serves both the node and the cell, which ties each icon to its own context.
    // The check compares image objects, not pixels, so both lookups must give the same UIImage.
    for (NSUInteger row = 0; row < library->outlineNodes()->count(); ++row) {
        auto* node = cast<OutlineNode>(library->outlineNodes()->objectAtIndex(row));
        UITableViewCell* cell = table->cellForRowAtIndexPath(indexPathForRow_inSection(NSInteger(row), 0).get());
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->imageView()->image(), UIImage_TQMExtensions::imageForModelObject(node->representedObject()).get());
    }
    // Bakery has an address and is inactive, so its icon is the location image with the on-hold
    // badge. This names the expected images outright, where the loop above only compares two
    // lookups.
    EXPECT_EQ(UIImage_TQMExtensions::imageForModelObject(bakery), UIImage_TQMExtensionsPrivate::imageForModelObjectWithBaseImageName_badgeImageName(
                                   NS("Context-Location.png"), NS("badge-onhold.png")));
    expectAppGolden("sidebar-library-contexts");
}

}  // namespace
