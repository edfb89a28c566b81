/*
 * Drives the first-run sheet as a user would and checks what is left on screen and in the sync
 * settings. Most tests present the sheet from the fixture's root controller through present, tap a
 * row by its section, and then look at the navigation stack, the sync type or the current
 * first-run pointer. That pointer, the status bar style and the device idiom are shared by the
 * whole process, so a test has to leave them as it found them.
 */
#include "app/Sync/FirstRunController.h"

#include <filesystem>

#include "app/Sync/SetUpSyncManuallyController.h"
#include "app/Sync/SetUpWebDAVSyncController.h"
#include "app/Sync/SyncSetUpSupport.h"
#include "app/TestSupport/SyncSetUpFixture.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UISheetContainerView.h"

namespace {

// Adds the steps for presenting the sheet and reaching the chooser to the shared sync set-up
// fixture.
class FirstRunControllerTest : public vorn_test::SyncSetUpFixture {
protected:
    // A sheet left open would keep its controller alive, and isPerformingFirstRunSetup would still
    // be true in the next test. The status bar style is reset because presenting the sheet changes
    // it.
    ~FirstRunControllerTest() override {
        if (root->presentedViewController())
            root->dismissModalViewControllerAnimated(false);
        UIApplication::sharedApplication()->setStatusBarStyle(UIStatusBarStyleDefault);
    }
    // Advancing the host by 1 goes beyond the 0.5 s fade, so callers see the final opacities.
    FirstRunController* present() {
        FirstRunController::presentFirstRunControllerModalForViewController(root.get());
        host.advance(1);
        return FirstRunController::currentFirstRunController();
    }
    UINavigationController* navigation() { return cast<UINavigationController>(root->presentedViewController()); }
    // The sheet with WebDAV in effect, and the chooser that "Set Up Sync" pushes in it.
    SetUpSyncManuallyController* openChooser() {
        // Stored before the sheet opens, so the chooser starts with a sync method in effect. This
        // gives meaning to the later check that it shows no check mark.
        storeSyncLocation("https://dav.example.test/dav/Vornix.vornx");
        FirstRunController* firstRun = present();
        if (!firstRun)
            return nullptr;
        // setUpSync pushes without animation, so the chooser is the top controller as soon as the
        // tap returns.
        tapRow(firstRun->tableView(), FirstRunController::SetUpSyncSection, 0);
        return cast<SetUpSyncManuallyController>(navigation()->topViewController());
    }
};

TEST_F(FirstRunControllerTest, TheSheetFadesInWithoutABarOverTheBlackStatusBar) {
    FirstRunController* firstRun = present();
    ASSERT_NE(firstRun, nullptr);
    EXPECT_TRUE(FirstRunController::isPerformingFirstRunSetup());
    UINavigationController* sheet = navigation();
    ASSERT_NE(sheet, nullptr);
    EXPECT_NE(cast<FirstRunNavigationController>(sheet), nullptr);
    EXPECT_EQ(sheet->topViewController(), firstRun);
    EXPECT_TRUE(sheet->isNavigationBarHidden());
    EXPECT_EQ(sheet->modalPresentationStyle(), UIModalPresentationFormSheet);
    EXPECT_EQ(sheet->modalTransitionStyle(), UIModalTransitionStyleCrossDissolve);
    EXPECT_EQ(UIApplication::sharedApplication()->statusBarStyle(), UIStatusBarStyleBlackOpaque);
    // The fade ran for the appearance without animation, and the sheet's container is back to
    // its own shadow.
    EXPECT_EQ(sheet->view()->alpha(), 1);
    UIView* container = sheet->view()->superview();
    ASSERT_NE(cast<UISheetContainerView>(container), nullptr);
    EXPECT_EQ(container->layer()->opacity(), 1);
    // The expected value comes from a fresh container, so the test needs no number of its own. It
    // would fail if fadeInSheetShadow read the opacity after setting it to 0.
    EXPECT_EQ(container->layer()->shadowOpacity(), make<UISheetContainerView>(CGRectZero)->layer()->shadowOpacity());
    EXPECT_EQ(firstRun->welcomeLabel()->text()->UTF8String(), "Welcome to Vornix!");
    EXPECT_EQ(firstRun->tableView()->tableHeaderView(), firstRun->tableHeaderView());
}

// The label is 40 points narrower than the header: 521 - 40 = 481 on the tablet and 768 - 40 = 728
// on the phone. The phone header also keeps the application frame's origin, hence its y of 20.
TEST_F(FirstRunControllerTest, TheHeaderFollowsTheIdiom) {
    const struct {
        UIUserInterfaceIdiom idiom;
        CGRect header, label;
    } cases[] = {
        {UIUserInterfaceIdiomPad, {{0, 0}, {521, 351}}, {{20, 24}, {481, 36}}},
        // floor((1004 - 430) * 0.5) + 290 for the 1004 points of the application frame.
        {UIUserInterfaceIdiomPhone, {{0, 20}, {768, 577}}, {{20, 20}, {728, 36}}},
    };
    for (const auto& c : cases) {
        // Has to be set before the view loads, because loadView and viewDidLoad read the idiom.
        UIDeviceProfile::shared().setIdiom(c.idiom);
        Ref<FirstRunController> firstRun = make<FirstRunController>();
        // Called for its effect: asking for the view loads it, and this builds the header and
        // label.
        firstRun->view();
        EXPECT_TRUE(CGRectEqualToRect(firstRun->tableHeaderView()->frame(), c.header)) << c.idiom;
        EXPECT_TRUE(CGRectEqualToRect(firstRun->welcomeLabel()->frame(), c.label)) << c.idiom;
        EXPECT_EQ(firstRun->tableView()->rowHeight(), c.idiom == UIUserInterfaceIdiomPad ? 64 : 50);
    }
    // The profile is shared, so later tests would otherwise run as a phone. A failed EXPECT does
    // not end the test, so this line is still reached.
    UIDeviceProfile::shared().setIdiom(UIUserInterfaceIdiomPad);
}

// First-run set-up lasts while the screen lives, a set-up screen on top of it included; the
// chooser inside it offers no way back and no mail, and shows no check mark.
TEST_F(FirstRunControllerTest, SetUpSyncPushesTheFirstRunVariantOfTheChooser) {
    SetUpSyncManuallyController* chooser = openChooser();
    ASSERT_NE(chooser, nullptr);
    EXPECT_FALSE(navigation()->isNavigationBarHidden());
    EXPECT_EQ(chooser->title()->UTF8String(), "Sync Setup");
    EXPECT_TRUE(chooser->navigationItem()->hidesBackButton());
    EXPECT_EQ(chooser->navigationItem()->leftBarButtonItem(), nullptr);
    EXPECT_EQ(chooser->tableView()->numberOfRowsInSection(SetUpSyncManuallyController::SettingsSection), 1);
    for (NSInteger section = 0; section < 3; ++section) {
        UITableViewCell* cell = chooser->tableView()->cellForRowAtIndexPath(indexPathForRow_inSection(0, section).get());
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->imageView()->image(), SyncSetUpClearCheckImage()) << section;
    }

    tapRow(chooser->tableView(), SetUpSyncManuallyController::MethodsSection, 2);
    auto* screen = cast<SetUpWebDAVSyncController>(navigation()->topViewController());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->navigationItem()->title()->UTF8String(), "Sync Setup");
    // The first-run controller is still alive lower in the navigation stack, under both pushed
    // screens.
    EXPECT_TRUE(FirstRunController::isPerformingFirstRunSetup());
}

TEST_F(FirstRunControllerTest, DontSyncInsideTheSheetEndsFirstRunSetUp) {
    makeLocalPackage();
    SetUpSyncManuallyController* chooser = openChooser();
    ASSERT_NE(chooser, nullptr);
    tapRow(chooser->tableView(), SetUpSyncManuallyController::DontSyncSection, 0);

    EXPECT_EQ(root->presentedViewController(), nullptr);
    // The pointer is cleared by the destructor, so this also shows that nothing keeps the
    // dismissed controller alive.
    EXPECT_FALSE(FirstRunController::isPerformingFirstRunSetup());
    EXPECT_EQ(XMLSyncManager::syncType(), XMLSyncTypeNone);
}

TEST_F(FirstRunControllerTest, StartingWithoutSyncKeepsAnExistingDatabaseAndOnlyTurnsSyncOff) {
    makeLocalPackage();
    const std::string package = AppController::localDataStorePath()->UTF8String();
    // A marker inside the package. If the database were made anew instead of kept, the marker
    // would be gone at the end.
    std::filesystem::create_directories(package + "/kept");
    storeSyncLocation("https://dav.example.test/dav/Vornix.vornx");
    FirstRunController* firstRun = present();
    ASSERT_NE(firstRun, nullptr);
    tapRow(firstRun->tableView(), FirstRunController::StartWithoutSyncSection, 0);

    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(FirstRunController::currentFirstRunController(), nullptr);
    EXPECT_EQ(XMLSyncManager::syncType(), XMLSyncTypeNone);
    EXPECT_TRUE(std::filesystem::exists(package + "/kept"));
    EXPECT_EQ(UIApplication::sharedApplication()->statusBarStyle(), UIStatusBarStyleDefault);
}

}  // namespace
