// Pictures of the welcome sheet, the sync method chooser and the WebDAV set-up screen, as the
// form sheet shows them over the window.
#include "app/Sync/FirstRunController.h"
#include "app/Sync/SetUpSyncManuallyController.h"
#include "app/Sync/SetUpWebDAVSyncController.h"
#include "app/TestSupport/SyncSetUpFixture.h"
#include "platform/UIKit/UINavigationController.h"

namespace {

class SyncSetUpGalleryTest : public vorn_test::SyncSetUpFixture {
protected:
    ~SyncSetUpGalleryTest() override {
        if (root->presentedViewController())
            root->dismissModalViewControllerAnimated(false);
    }
};

// The space between the welcome and the two choices holds the welcome picture, not a blank.
TEST_F(SyncSetUpGalleryTest, TheWelcomeSheet) {
    FirstRunController::presentFirstRunControllerModalForViewController(root.get());
    host.advance(1);
    FirstRunController* firstRun = FirstRunController::currentFirstRunController();
    ASSERT_NE(firstRun, nullptr);
    UIView* header = firstRun->tableHeaderView();
    const CGRect label = firstRun->welcomeLabel()->convertRect_toView(firstRun->welcomeLabel()->bounds(), nullptr);
    const CGRect space = header->convertRect_toView(header->bounds(), nullptr);
    Ref<CGImage> picture = render();
    // The picture's middle, halfway down the space under the welcome: the blue of its badge.
    const CGFloat scale = UIDeviceProfile::shared().scale();
    const uint32_t middle = rgb(picture.get(), size_t(CGRectGetMidX(space) * scale),
                                size_t((CGRectGetMaxY(label) + CGRectGetMaxY(space)) / 2 * scale));
    EXPECT_GT(int(middle & 0xff), int(middle >> 16) + 100) << std::hex << middle;
    expectAppGolden("first-run-sheet");
}

TEST_F(SyncSetUpGalleryTest, TheChooserWithWebDAVInEffect) {
    storeSyncLocation("https://dav.example.test/dav/Vornix.vornx");
    PresentSetUpSyncManuallyControllerModalForViewController(root.get());
    host.advance(1);
    expectAppGolden("sync-chooser");
}

TEST_F(SyncSetUpGalleryTest, TheWebDAVScreen) {
    TQPreference::preferenceForKey(LastSyncWebDAVURLPreferenceKey)->setStringValue(NS("https://dav.example.test/dav"));
    Ref<SetUpWebDAVSyncController> screen = make<SetUpWebDAVSyncController>();
    screen->setSyncMethodText(SetUpSyncManuallyController::localizedNameForSyncType(XMLSyncTypeWebDAV).get());
    screen->setSyncMethodDetailText(SetUpSyncManuallyController::localizedDescriptionForSyncType(XMLSyncTypeWebDAV).get());
    Ref<UINavigationController> navigation = make<UINavigationController>(screen.get());
    navigation->setModalPresentationStyle(UIModalPresentationFormSheet);
    root->presentModalViewController_animated(navigation.get(), false);
    host.advance(1);
    expectAppGolden("sync-webdav");
}

}  // namespace
