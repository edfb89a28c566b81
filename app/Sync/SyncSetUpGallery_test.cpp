// Pictures of the sync method chooser and of the WebDAV set-up screen, as the form sheet shows
// them over the window.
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
