// Pictures of the shell's navigation: the sidebar header over its interior stack beside the
// content area with its undo and Edit buttons, in landscape and (with the sidebar button and its
// popover) in portrait, with the gear menu open, and once at scale 2.
#include "app/Classes/InteriorNavigationController.h"
#include "app/Classes/SidebarContainerViewController.h"
#include "app/TestSupport/ShellViewsFixture.h"

namespace {

using vorn_test::TestTraceScreen;

template <int Scale>
class ShellNavigationGallery : public vorn_test::ShellViewsFixture {
protected:
    ShellNavigationGallery() : ShellViewsFixture(CGFloat(Scale)) {}

    void showScreens() {
        Ref<SidebarContainerViewController> container = make<SidebarContainerViewController>();
        sidebar()->setContainer(container.get());
        sidebar()->setViewControllers(NSArray::arrayWithObject(container.get()).get());
        container->view();
        list = make<TestTraceScreen>("Projects", nullptr);
        container->interiorNavigationController()->pushViewController_animated(list.get(), false);
        page = make<TestTraceScreen>("Inbox", nullptr);
        page->showsEdit = true;
        content()->setRootViewController_animated(page.get(), false);
        host.advance(1);
    }
    SidebarContainerViewController* container() { return sidebar()->container(); }

    Ref<TestTraceScreen> list;
    Ref<TestTraceScreen> page;
};

class ShellNavigationGalleryAtScale1 : public ShellNavigationGallery<1> {};
class ShellNavigationGalleryAtScale2 : public ShellNavigationGallery<2> {};

TEST_F(ShellNavigationGalleryAtScale1, LandscapeWithTheGearMenuOpen) {
    rotate("landscape-left");
    showScreens();
    expectAppGolden("shell-landscape");
    content()->showGearMenu(container()->gearButton());
    host.advance(1);
    expectAppGolden("shell-landscape-gear-menu");
}

TEST_F(ShellNavigationGalleryAtScale1, PortraitWithTheSidebarPopoverOpen) {
    showScreens();
    expectAppGolden("shell-portrait");
    content()->showSidebarPopover(nullptr);
    host.advance(1);
    expectAppGolden("shell-portrait-sidebar-popover");
}

TEST_F(ShellNavigationGalleryAtScale2, LandscapeAtScale2) {
    rotate("landscape-left");
    showScreens();
    expectAppGolden("shell-landscape@2x");
}

}  // namespace
