// Sync set-up from the first-run sheet to the end of the first sync, tapped through the screens
// as a person would: a WebDAV address on the private Apache server (whose Basic password the
// first challenge asks for, since a password typed into the address is never kept), and a
// computer on the network announced on a private mDNS daemon and reached through the same
// Apache over https. What the server then holds is read by curl and by Python.
#include <unistd.h>

#include <filesystem>

#include "app/Sync/ChooseBonjourSyncServerController.h"
#include "app/Sync/FirstRunController.h"
#include "app/Sync/SetUpBonjourSyncController.h"
#include "app/Sync/SetUpSyncManuallyController.h"
#include "app/Sync/SetUpWebDAVSyncController.h"
#include "app/TestSupport/AppSyncFixture.h"
#include "app/TestSupport/FirstRunRows.h"
#include "app/TestSupport/TransactionsOracle.h"
#include "platform/Foundation/TestSupport/PrivateMDNSDaemon.h"
#include "platform/UIKit/BarButtonView.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UIPopoverController.h"
#include "sync/Bonjour/TestSupport/PublishedSyncServer.h"
#include "sync/Bonjour/XMLSyncServerCertificatePins.h"
#include "sync/Bonjour/XMLSyncServiceBrowser.h"
#include "ui-toolkit/Alerts/YJIPasswordAlert.h"

namespace {

namespace fs = std::filesystem;

// Converting to a null view gives window coordinates, the ones the scripted touches use.
CGPoint centreOf(UIView* view) {
    const CGRect frame = view->convertRect_toView(view->bounds(), nullptr);
    return CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame));
}

// Launches the app before each test and drives it by scripted touches at the places where the
// controls lie, so a control that is out of place fails the test.
class SyncSetUpFirstSync_Integration : public vorn_test::AppSyncFixture {
protected:
    SyncSetUpFirstSync_Integration() { launch(); }
    ~SyncSetUpFirstSync_Integration() override {
        // Waits for a running sync to end before the preferences it may use are reset. They
        // outlive the test, so without the reset the next one would start with this one's server
        // remembered.
        waitUntil([this] { return !syncing(); });
        for (NSString* key : {LastSyncWebDAVURLPreferenceKey, LastSyncLocalWebServerIdentifierPreferenceKey,
                              XMLSyncServiceCachedServerEntryPreference, XMLSyncServiceCertificatePinsPreference})
            TQPreference::preferenceForKey(key)->restoreDefaultValue();
    }

    void tapAt(CGPoint point) {
        const std::string x = std::to_string(point.x), y = std::to_string(point.y);
        // The finger stays down for 0.1 seconds; the second after it gives a pushed screen or a
        // popover time to settle before the next tap.
        run("touch 1 began " + x + " " + y + "\nadvance 0.1\ntouch 1 ended " + x + " " + y + "\nadvance 1");
    }
    void tapRow(UITableView* table, NSInteger section, NSInteger row) {
        // Brings the table's layout up to date first, since the row's rectangle is read from it.
        // Nothing scrolls, so the row has to be on screen already.
        table->layoutIfNeeded();
        const CGRect rect =
            table->convertRect_toView(table->rectForRowAtIndexPath(indexPathForRow_inSection(row, section).get()), nullptr);
        tapAt(CGPointMake(CGRectGetMidX(rect), CGRectGetMidY(rect)));
    }
    void tapSync(SetUpSyncBaseController* screen) {
        // The bar button item is no view itself; the tap needs the view that shows it in the bar,
        // which exists only once the item is displayed.
        UIView* button = screen->syncBarButtonItem()->barView();
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(screen->syncBarButtonItem()->isEnabled());
        tapAt(centreOf(button));
    }

    // The first-run sheet's "Set Up Sync", then the chooser's row for the method.
    template <class Screen>
    Screen* openMethodScreen(NSInteger methodRow) {
        // GoogleTest's ASSERT macros work only in functions that return void. This one returns a
        // screen, so it uses EXPECT and hands back null, which the tests then assert on.
        FirstRunController* firstRun = FirstRunController::currentFirstRunController();
        EXPECT_NE(firstRun, nullptr) << "a launch without a database shows the first-run sheet";
        if (!firstRun)
            return nullptr;
        // Taken before the first tap, because both later screens are read from this same
        // navigation controller.
        UINavigationController* navigation = firstRun->navigationController();
        tapRow(firstRun->tableView(), FirstRunController::SetUpSyncSection, 0);
        auto* chooser = cast<SetUpSyncManuallyController>(navigation->topViewController());
        EXPECT_NE(chooser, nullptr);
        if (!chooser)
            return nullptr;
        tapRow(chooser->tableView(), SetUpSyncManuallyController::MethodsSection, methodRow);
        return cast<Screen>(navigation->topViewController());
    }

    // Ends once the first sync has ended and nothing waits to open.
    bool firstSyncDone() {
        // Called again at each poll of a wait. The data store has to be there too: before it
        // exists no sync is running either, and the wait would end too early.
        finishWorkers();
        return controller->dataStore() && !syncing() && !controller->hasRunningWorkers();
    }
};

TEST_F(SyncSetUpFirstSync_Integration, AWebDAVAddressTypedOnTheFirstRunSheetEndsWithTheFirstSync) {
    // The user's WebDAV space, made as its owner would make it: through the server.
    const std::string folder = "setup-" + std::to_string(getpid());
    // The process id in the folder name keeps test runs apart on the server.
    const std::string space = ApacheServer::shared().url("/basic/" + folder);
    ASSERT_EQ(sync_test::runCommand("curl -s -f -u sync:s3cret -X MKCOL " + sync_test::shellQuoted(space + "/")).status, 0);
    // Puts the user name and password between the scheme and the host, so that the test can show
    // the password being dropped on the way to storage.
    const std::string typed = "http://sync:s3cret@" + space.substr(std::string("http://").size());

    // Row 2 of the chooser is WebDAV; the other test uses row 1 for a computer on the network.
    auto* screen = openMethodScreen<SetUpWebDAVSyncController>(2);
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->syncBarButtonItem()->isEnabled()) << "nothing typed yet";
    tapAt(centreOf(screen->locationField()));
    run("text \"" + typed + "\"\nadvance 0.5");
    tapSync(screen);

    // The password typed into the address was left out, so the server's first challenge asks.
    YJIPasswordAlert* prompt = waitForAlert<YJIPasswordAlert>();
    ASSERT_NE(prompt, nullptr) << "no password alert came up";
    EXPECT_EQ(FirstRunController::currentFirstRunController(), nullptr) << "the sheet closed when the sync began";
    // The user name is set directly, while the password is typed and ended with Return, which
    // answers the alert.
    prompt->usernameTextField()->setText(NS("sync"));
    typeAndReturn(prompt->passwordTextField(), NS("s3cret"));
    ASSERT_TRUE(waitUntil([this] { return firstSyncDone(); }));
    EXPECT_FALSE(controller->lastSyncError()) << controller->lastSyncError();

    const std::string stored = XMLSyncManager::syncURI()->absoluteString()->UTF8String();
    const std::string location = ApacheServer::shared().url("/basic/" + folder + "/Vornix.vornx");
    // The stored address keeps the user name, loses the password and gains the document's name at
    // the end.
    EXPECT_EQ(stored, "http://sync@" + location.substr(std::string("http://").size()));
    EXPECT_EQ(stored.find("s3cret"), std::string::npos);
    // The address remembered for the next set-up is a separate preference, so it is checked for
    // the password as well.
    EXPECT_EQ(std::string(TQPreference::preferenceForKey(LastSyncWebDAVURLPreferenceKey)->stringValue()->UTF8String())
                  .find("s3cret"),
              std::string::npos);

    // curl lists the database in the WebDAV space, and its transactions are the device's.
    sync_test::DeviceRun listing = sync_test::runCommand("curl -s -f -u sync:s3cret -X PROPFIND -H 'Depth: 1' " +
                                                         sync_test::shellQuoted(space + "/"));
    // Depth 1 lists the space and its direct children, so the database must appear there as a
    // folder, with a slash at its end.
    EXPECT_NE(listing.output.find("/basic/" + folder + "/Vornix.vornx/"), std::string::npos) << listing.output;
    // Two empty sets would compare equal, so the device must first be shown to have transactions.
    ASSERT_FALSE(localTransactions().empty());
    EXPECT_EQ(propfindTransactions(location + "/"), localTransactions());
    // Goes further than the listing above by comparing the server's transactions with the device's
    // own files; the expected result carries their number.
    EXPECT_EQ(vorn_test::compareServerAndDeviceTransactions(location, controller->dataStoreURL()->path()->UTF8String()),
              vorn_test::sameTransactions(localTransactions().size()));
}

TEST_F(SyncSetUpFirstSync_Integration, AComputerPickedOnTheNetworkIsSyncedWithThroughItsServer) {
    vorn_test::PrivateMDNSDaemon& daemon = vorn_test::sharedMDNSDaemon();
    ASSERT_TRUE(daemon.ready()) << daemon.failure();
    const fs::path serverFolder = ApacheServer::shared().root() / "Vornix.vornx";
    // This folder lies at the server's root under a fixed name, without a process id. A database
    // left there would satisfy the wait for transactions below before this sync had sent any.
    fs::remove_all(serverFolder);
    const std::string suffix = std::to_string(getpid());
    const std::string host = "setup-desk-" + suffix + ".local";
    const std::string name = "Desk " + suffix;
    // The "s" entry of the announcement is the computer's identifier. With process id 4711 it is
    // "desk-4711", which comes back at the end of the sync address and as the key of the pinned
    // certificate.
    bonjour_test::PublishedSyncServer desk(host, name, ApacheServer::shared().tlsPort(), {"s=desk-" + suffix});

    auto* screen = openMethodScreen<SetUpBonjourSyncController>(1);
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->syncBarButtonItem()->isEnabled()) << "no computer chosen yet";
    tapRow(screen->tableView(), SetUpBonjourSyncController::ServerSection, 0);
    UIPopoverController* popover = screen->chooseBonjourPopoverController();
    ASSERT_NE(popover, nullptr) << "the tablet picks the computer in a popover";
    // The popover holds a navigation controller of its own, and the list of computers is its top
    // screen.
    auto* chooser =
        cast<ChooseBonjourSyncServerController>(cast<UINavigationController>(popover->contentViewController())->topViewController());
    ASSERT_NE(chooser, nullptr);
    // Stays -1, which is no valid row, until the name is found. Announcements arrive over time and
    // the list is sorted, so each poll searches it from the start instead of relying on an earlier
    // index.
    NSInteger row = -1;
    ASSERT_TRUE(waitUntil([&] {
        for (NSUInteger index = 0; index < chooser->sortedServerEntries()->count(); ++index)
            if (cast<NSString>(cast<NSDictionary>(chooser->sortedServerEntries()->objectAtIndex(index))->objectForKey(NS("name")))
                    ->isEqual(NSString::stringWithUTF8String(name).get()))
                row = NSInteger(index);
        return row >= 0;
    })) << "the published computer was never listed";
    tapRow(chooser->tableView(), 0, row);
    EXPECT_EQ(screen->chooseBonjourPopoverController(), nullptr) << "picking closes the popover";
    tapSync(screen);

    // Also waits for transactions on the server, so that a moment with no sync running but nothing
    // uploaded does not count as the end.
    ASSERT_TRUE(waitUntil([&] { return firstSyncDone() && !sync_test::transactionNamesIn(serverFolder).empty(); }));
    EXPECT_FALSE(controller->lastSyncError()) << controller->lastSyncError();
    EXPECT_EQ(XMLSyncManager::syncType(), XMLSyncTypeBonjour);
    // The stored address names the computer by its identifier, not by host and port.
    EXPECT_EQ(std::string(XMLSyncManager::syncURI()->absoluteString()->UTF8String()), "x-vornix-sync:///client/desk-" + suffix);
    EXPECT_EQ(sync_test::transactionNamesIn(serverFolder), localTransactions());
    // The pin is looked up by the same identifier, not by the host name or the name shown in the
    // list.
    EXPECT_TRUE(XMLSyncPinnedServerCertificate(NSString::stringWithUTF8String("desk-" + suffix)))
        << "the computer's certificate is pinned at the first sync";
    fs::remove_all(serverFolder);
}

}  // namespace
