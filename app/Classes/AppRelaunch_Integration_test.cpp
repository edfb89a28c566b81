// The window's lists across a relaunch: the delegate opens a new package (the inbox shows), the
// user focuses on a folder, the application goes to the background and the store closes; a new
// delegate opening the same package shows the same sidebar and content stacks.
#include "app/Classes/AppController.h"
#include "app/TestSupport/AppControllerFixture.h"
#include "app/TestSupport/NavigationFixture.h"
#include "model/TQMFolder.h"

namespace {

using Names = std::vector<std::string>;

class AppRelaunch_Integration : public vorn_test::AppControllerFixture {
protected:
    // Preferences are cleared before and after each test, so lists remembered by one run cannot
    // decide what another shows.
    AppRelaunch_Integration() {
        vorn_test::NavigationFixture::clearPreferences();
        window->setHidden(false);
    }
    ~AppRelaunch_Integration() override { vorn_test::NavigationFixture::clearPreferences(); }

    // Serves both the first delegate and its successor, which take over the same application and
    // window in turn.
    void showWindowOf(AppController* delegate) {
        application->setDelegate(delegate);
        delegate->setWindow(window);
        delegate->_createViewsIfNeeded();
        host.advance(0);
    }
    Names sidebarStack() {
        return vorn_test::describeStack(
            controller->_sidebarContainerViewController()->interiorNavigationController()->viewControllers().get());
    }
    Names contentStack() {
        return vorn_test::describeStack(controller->contentViewController()->viewControllers().get());
    }
};

TEST_F(AppRelaunch_Integration, TheSameListsShowAfterARelaunch) {
    showWindowOf(controller.get());
    controller->createLocalDataStore();
    // The store is made by workers; the database check and the stacks mean something only once
    // they have finished.
    finishWorkers();
    ASSERT_TRUE(controller->_mainThreadCanUseDatabase());
    EXPECT_EQ(sidebarStack(), Names{"HomeController"});
    EXPECT_EQ(contentStack(), Names{"InboxController"});

    TQMFolder* work = nullptr;
    Ref<NSArray> topLevel = controller->matchingChildrenForParentFolder(nullptr);
    for (const id& object : *topLevel)
        if (auto* folder = cast<TQMFolder>(object.get()); folder && folder->valueForKey(TQMNameKey)->isEqual(NS("Work")))
            work = folder;
    ASSERT_NE(work, nullptr) << "the default document has a folder Work";
    controller->focusOnContainer(work);
    host.advance(1);
    // Focusing on the folder puts the library above the home list and replaces the inbox with the
    // folder's outline. Both differ from the starting stacks, so a relaunch that merely showed the
    // defaults would fail.
    const Names sidebar{"HomeController", "LibraryController"};
    const Names content{"OutlineController:Work"};
    ASSERT_EQ(sidebarStack(), sidebar);
    ASSERT_EQ(contentStack(), content);
    // Going to the background comes first, while the delegate still has its store open, as when a
    // user leaves the application.
    controller->applicationDidEnterBackground(application.get());
    controller->_closeDataStore();

    // The new delegate starts without the old one's members, so matching stacks must come from
    // what was stored outside it.
    controller = make<AppController>();
    showWindowOf(controller.get());
    // Opens the package already at that path instead of creating one, so the folder Work is the
    // one focused on before.
    controller->_backgroundCreateDataStoreFromPath(AppController::localDataStorePath());
    finishWorkers();
    ASSERT_TRUE(controller->_mainThreadCanUseDatabase());
    EXPECT_EQ(sidebarStack(), sidebar);
    EXPECT_EQ(contentStack(), content);
    expectAppGolden("relaunched-library");
}

}  // namespace
