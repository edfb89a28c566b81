#pragma once
// Tests of the sync set-up screens: a root screen in the fixture's window to present them from,
// taps on table rows by index path, the alert on screen, and the sync location and last-location
// preferences put back after each test.
#include <string>

#include "app/Sync/SetUpSyncBaseController.h"
#include "app/Classes/AppController.h"
#include "app/TestSupport/AppFixture.h"
#include "app/TestSupport/ShownAlert.h"
#include "platform/Foundation/TestSupport/ScopedEnvironment.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "foundation/Preferences/TQPreference.h"
#include "platform/MessageUI/MFMailComposeViewController.h"
#include "platform/UIKit/AlertPresenter.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIAlertView.h"
#include "platform/UIKit/UITableView.h"
#include "sync/Manager/XMLSyncManager.h"

namespace vorn_test {

class SyncSetUpFixture : public AppFixture {
protected:
    SyncSetUpFixture() {
        environment.set("VORNIX_HOME", container.root().c_str());
        std::filesystem::create_directories(container.path("Library/Preferences"));
        window->setRootViewController(root.get());
        resetPreferences();
    }
    ~SyncSetUpFixture() override {
        while (UIAlertView* alert = vorn_test::shownAlert())
            alert->dismissWithClickedButtonIndex_animated(0, false);
        MFMailComposeViewController::setCanSendMail(true);
        resetPreferences();
    }

    // Makes the local package, as a device that already has a database.
    // A package that opens: a copy of the default document, one root holding the default projects.
    static void makeLocalPackage() {
        std::filesystem::path package = AppController::localDataStorePath()->UTF8String();
        std::filesystem::create_directories(package.parent_path());
        std::filesystem::copy(VORNIX_SOURCE_DIR "/resources/Default.vornx", package,
                              std::filesystem::copy_options::recursive);
    }

    static void resetPreferences() {
        for (NSString* key : {XMLSyncRemoteDatabaseURIPreference, LastSyncTarvelSyncUserPreferenceKey,
                              LastSyncWebDAVURLPreferenceKey, LastSyncLocalWebServerIdentifierPreferenceKey})
            TQPreference::preferenceForKey(key)->restoreDefaultValue();
    }
    static void storeSyncLocation(const char* location) {
        Ref<NSError> error;
        ASSERT_TRUE(XMLSyncManager::setSyncURI_error(
            location ? NSURL::URLWithString(NSString::stringWithUTF8String(location)).get() : nullptr, &error))
            << location;
    }
    static std::string stored(NSString* key) {
        Ref<NSString> value = TQPreference::preferenceForKey(key)->stringValue();
        return value ? value->UTF8String() : "";
    }

    // A tap in the middle of the row, then time for what it starts.
    void tapRow(UITableView* table, NSInteger section, NSInteger row) {
        host.advance(0);
        const CGRect rect =
            table->convertRect_toView(table->rectForRowAtIndexPath(indexPathForRow_inSection(row, section).get()), nullptr);
        tapAt(CGPointMake(CGRectGetMidX(rect), CGRectGetMidY(rect)));
    }
    void tapAt(CGPoint point) {
        const std::string x = std::to_string(point.x), y = std::to_string(point.y);
        run("touch 1 began " + x + " " + y + "\ntouch 1 ended " + x + " " + y + "\nadvance 1");
    }

    TemporaryFolder container{"vornix-sync-setup"};
    ScopedEnvironment environment;
    Ref<UIViewController> root = make<UIViewController>();
};

}  // namespace vorn_test
