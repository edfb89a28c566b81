// Pictures of the sidebar's lists beside the content area, in landscape: the home list with the
// inbox open, then the projects side of the library with a folder chosen.
#include "app/Classes/HomeController.h"
#include "app/TestSupport/NavigationFixture.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"

namespace {

class SidebarListsGallery : public vorn_test::NavigationFixture {
protected:
    SidebarListsGallery() {
        window->setHidden(false);
        run("rotate landscape-left");
        openStore();
        NSUserDefaults::standardUserDefaults()->setObject_forKey(
            NSArray::arrayWithObjects({NS("projects"), NS("contexts"), NS("map"), NS("forecast"), NS("flagged"),
                                       NS("review")})
                .get(),
            HomeSidebarOrderKey);
        TQMFolder* home = folderObject("Home");
        project("Garden", home);
        project("Taxes");
        contextObject("Errands");
        save();
    }
};

TEST_F(SidebarListsGallery, HomeListThenTheLibrary) {
    controller->_reloadNavigationState();
    host.advance(1);
    expectAppGolden("sidebar-home");
    auto* home = cast<HomeController>(container()->homeController());
    ASSERT_NE(home, nullptr);
    home->drillDownToProjects(nullptr);
    host.advance(1);
    auto* library = cast<LibraryController>(interior()->topViewController());
    ASSERT_NE(library, nullptr);
    ASSERT_EQ(library->outlineNodes()->count(), 2u);
    library->tableView_didSelectRowAtIndexPath(library->tableView(), indexPathForRow_inSection(0, 0).get());
    library->tableView()->selectRowAtIndexPath_animated_scrollPosition(indexPathForRow_inSection(0, 0).get(), false,
                                                                       UITableViewScrollPositionNone);
    host.advance(1);
    expectAppGolden("sidebar-library");
}

}  // namespace
