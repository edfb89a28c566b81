// The set-up screens against a real mDNS daemon, with services published by the daemon's own
// tool as other computers would: the server chooser follows sync servers as they come and go,
// and the shared-settings screen lists a computer's record and imports exactly its sync settings.
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "app/Sync/ChooseBonjourSyncServerController.h"
#include "app/Sync/SetUpSyncViaSharedSettingsController.h"
#include "app/TestSupport/SyncSetUpFixture.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/PrivateMDNSDaemon.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/UIApplicationNotificationNames.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UITableViewCell.h"
#include "sync/Bonjour/TestSupport/PublishedSyncServer.h"

namespace {

using bonjour_test::PublishedSyncServer;

// Adds the process id, so test processes running at the same time publish under different names:
// with id 812, "zeta" becomes "zeta812".
std::string unique(const std::string& base) { return base + std::to_string(getpid()); }

// Keeps the address of each pick as text, in call order, so a test can check how often the chooser
// reported as well as what it reported.
class RecordingChooserDelegate : public ChooseBonjourSyncServerControllerDelegate {
public:
    void chooseBounjourSyncServerController_didSelectServerControllerWithURI(ChooseBonjourSyncServerController*,
                                                                            NSURL* uri) override {
        chosen.push_back(uri->absoluteString()->UTF8String());
    }
    std::vector<std::string> chosen;
};

class SyncSetUpNetwork_Integration : public vorn_test::SyncSetUpFixture {
protected:
    // The check sits here and not in a constructor because a fatal assertion needs a function
    // returning void; when it fails, the test body does not run.
    void SetUp() override {
        vorn_test::PrivateMDNSDaemon& daemon = vorn_test::sharedMDNSDaemon();
        ASSERT_TRUE(daemon.ready()) << daemon.failure();
    }
    ~SyncSetUpNetwork_Integration() override {
        // Rows that faded in or out finish first, so that nothing they hold is left behind.
        host.advance(1);
        // The tests leave their screen up, and one that stops at a fatal assertion does too, so it
        // is taken down here without animation.
        if (root->presentedViewController())
            root->dismissModalViewControllerAnimated(false);
        host.advance(1);
        // The preference outlives the test, and a successful import leaves 45 in it.
        TQPreference::preferenceForKey(XMLSyncTimeFromFirstEditToSyncPreference)->restoreDefaultValue();
    }

    // Lets the daemon's reports in while the host's clock moves on at about the pace of real time.
    bool waitFor(const std::function<bool()>& condition, double seconds = 20) {
        // The condition is tested before the deadline, so one that already holds returns at once,
        // and one that comes true during the last sleep still counts.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            // Both steps are needed: the daemon is a separate process that needs real time, while
            // the screens move only with the host's clock. Each round gives 0.02 seconds to both,
            // so the default 20 seconds allow at most about 1000 rounds.
            host.advance(0.02);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    void show(UIViewController* screen) {
        // The only reference made here is a temporary that ends with this statement, so from then
        // on the navigation controller lives through its presentation by root.
        root->presentModalViewController_animated(make<UINavigationController>(screen).get(), false);
        host.advance(1);
    }

    // The names the chooser lists that this test published, in the chooser's order.
    static std::vector<std::string> ourNames(ChooseBonjourSyncServerController* chooser, const std::string& suffix) {
        std::vector<std::string> names;
        for (NSObject* entry : *chooser->sortedServerEntries()) {
            std::string name = cast<NSString>(cast<NSDictionary>(entry)->objectForKey(NS("name")))->UTF8String();
            // The size test comes first because the subtraction is unsigned and would wrap for a
            // name shorter than the suffix; a name that is only the suffix is left out too. With
            // "-812", "Alpha-812" is compared from position 5 and kept.
            if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                names.push_back(name);
        }
        return names;
    }
};

TEST_F(SyncSetUpNetwork_Integration, TheServerListFollowsServersComingAndGoing) {
    const std::string suffix = "-" + std::to_string(getpid());
    Ref<ChooseBonjourSyncServerController> chooser = make<ChooseBonjourSyncServerController>();
    RecordingChooserDelegate delegate;
    chooser->setDelegate(&delegate);
    show(chooser.get());

    // Zeta is published before Alpha but expected after it, so the comparison below checks the
    // chooser's sorting and not just the order of publishing. The "s=" entry carries the
    // identifier that the chosen address ends in.
    auto zeta = std::make_unique<PublishedSyncServer>(unique("zeta-host-") + ".local", "Zeta" + suffix, 4501,
                                                      std::vector<std::string>{"s=" + unique("zeta")});
    auto alpha = std::make_unique<PublishedSyncServer>(unique("alpha-host-") + ".local", "Alpha" + suffix, 4502,
                                                       std::vector<std::string>{"s=" + unique("alpha")});
    const std::vector<std::string> both{"Alpha" + suffix, "Zeta" + suffix};
    // The whole list is compared, so a duplicate entry or the wrong order keeps the wait going
    // until it times out.
    ASSERT_TRUE(waitFor([&] { return ourNames(chooser.get(), suffix) == both; }))
        << "listed: " << ourNames(chooser.get(), suffix).size();
    // A second client asks the daemon directly, which shows that the name is really published and
    // does not come from the chooser alone.
    EXPECT_NE(vorn_test::commandOutput("avahi-browse -rtp _vornx-sync._tcp").find("Alpha" + suffix), std::string::npos);

    // The rows follow the sorted entries; picking Alpha checks it and tells the delegate.
    NSInteger alphaRow = -1;
    // The index is taken from the full list, not from ourNames, because servers of other programs
    // may be listed in between and shift the rows.
    for (NSUInteger i = 0; i < chooser->sortedServerEntries()->count(); ++i)
        if (cast<NSString>(cast<NSDictionary>(chooser->sortedServerEntries()->objectAtIndex(i))->objectForKey(NS("name")))
                ->isEqual(NSString::stringWithUTF8String("Alpha" + suffix).get()))
            alphaRow = NSInteger(i);
    ASSERT_GE(alphaRow, 0);
    tapRow(chooser->tableView(), 0, alphaRow);
    ASSERT_EQ(delegate.chosen.size(), 1u);
    EXPECT_EQ(delegate.chosen[0], "x-vornix-sync:///client/" + unique("alpha"));
    UITableViewCell* picked = chooser->tableView()->cellForRowAtIndexPath(indexPathForRow_inSection(alphaRow, 0).get());
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->accessoryType(), UITableViewCellAccessoryCheckmark);

    // The servers stop one at a time, so the first wait shows that a departure removes its own
    // entry and leaves the other.
    zeta->stop();
    ASSERT_TRUE(waitFor([&] { return ourNames(chooser.get(), suffix) == std::vector<std::string>{"Alpha" + suffix}; }));
    alpha->stop();
    ASSERT_TRUE(waitFor([&] { return ourNames(chooser.get(), suffix).empty(); }));
    // Servers from elsewhere may still be listed, so the placeholder is checked only when the list
    // is really empty. The table then shows one row although there are no entries.
    if (chooser->sortedServerEntries()->count() == 0) {
        ASSERT_EQ(chooser->tableView()->numberOfRowsInSection(0), 1);
        UITableViewCell* searching = chooser->tableView()->cellForRowAtIndexPath(indexPathForRow_inSection(0, 0).get());
        ASSERT_NE(searching, nullptr);
        const std::string text = searching->textLabel()->text()->UTF8String();
        // Which text appears depends on the network of the machine running the test, so either is
        // accepted.
        EXPECT_TRUE(text == "Searching..." || text == "No Wi-Fi connection") << text;
    }
}

TEST_F(SyncSetUpNetwork_Integration, SharedSettingsAreImportedOnlyWhenEveryEntryIsASyncSetting) {
    // Both keys are looked up before any import, since the import refuses a preference that is not
    // registered, as the Unknown record below shows.
    for (NSString* key : {XMLSyncRemoteDatabaseURIPreference, XMLSyncTimeFromFirstEditToSyncPreference})
        TQPreference::preferenceForKey(key);
    const std::string suffix = "-" + std::to_string(getpid());
    const std::string location = "https://dav.example.test/dav/Vornix.vornx";
    // Each entry reads name=kind:value, with "s" for text and "i" for a whole number, so "i:45"
    // must arrive as the number 45 at the end of the test.
    PublishedSyncServer good(unique("good-host-") + ".local", "Good" + suffix, 4503,
                             {"RemoteVornSynchronizationURL=s:" + location, "TimeFromFirstEditToSync=i:45"},
                             "_vornx-conf._tcp");
    // Records that fail one check each, written by the daemon's own tool: none imports anything.
    const std::string sharedLocation = "RemoteVornSynchronizationURL=s:" + location;
    // The first three records carry a valid location, so only their second entry can cause the
    // refusal; the last has a valid interval and lacks just the location.
    const struct {
        const char* name;
        std::vector<std::string> entries;
        const char* message;
    } refused[] = {
        {"Unknown", {sharedLocation, "NoSuchPreferenceAnywhere=s:1"},
         "Preference \"NoSuchPreferenceAnywhere\" is not registered."},
        {"WrongType", {sharedLocation, "TimeFromFirstEditToSync=s:soon"},
         "Preference \"TimeFromFirstEditToSync\" does not have a value of its kind."},
        {"Foreign", {sharedLocation, "LastSyncWebDAVURL=s:https://x.test/"},
         "Preference \"LastSyncWebDAVURL\" is not a sync setting."},
        {"NoLocation", {"TimeFromFirstEditToSync=i:30"},
         "The selected computer doesn't seem to have synchronization enabled."},
    };
    // The publishers are held until the test ends, because each service must stay listed while its
    // row is tapped. Their ports run from 4504 to 4507, after the 4503 of the good record.
    std::vector<std::unique_ptr<PublishedSyncServer>> publishers;
    int port = 4504;
    for (const auto& r : refused)
        publishers.push_back(std::make_unique<PublishedSyncServer>(unique(std::string(r.name) + "-host-") + ".local",
                                                                   r.name + suffix, port++, r.entries,
                                                                   "_vornx-conf._tcp"));

    Ref<SetUpSyncViaSharedSettingsController> screen = make<SetUpSyncViaSharedSettingsController>();
    show(screen.get());
    // A service without a host name counts as absent, so waiting on this also waits until the
    // service is resolved. Callers ask again before each tap instead of keeping a row, as the list
    // can change between taps.
    auto rowNamed = [&](const std::string& name) -> NSInteger {
        for (NSUInteger i = 0; i < screen->services()->count(); ++i) {
            auto* service = cast<NSNetService>(screen->services()->objectAtIndex(i));
            if (service->hostName() && service->name()->isEqual(NSString::stringWithUTF8String(name).get()))
                return NSInteger(i);
        }
        return -1;
    };
    ASSERT_TRUE(waitFor([&] {
        bool all = rowNamed("Good" + suffix) >= 0;
        for (const auto& r : refused)
            all = all && rowNamed(r.name + suffix) >= 0;
        return all;
    }));
    EXPECT_NE(vorn_test::commandOutput("avahi-browse -rtp _vornx-conf._tcp").find("TimeFromFirstEditToSync=i:45"),
              std::string::npos);
    UITableViewCell* row = screen->tableView()->cellForRowAtIndexPath(
        indexPathForRow_inSection(rowNamed("Good" + suffix), SetUpSyncViaSharedSettingsController::ServicesSection).get());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(std::string(row->textLabel()->text()->UTF8String()), "Good" + suffix);

    // Read before the first import, as the value that each refusal must leave untouched.
    const double interval = TQPreference::preferenceForKey(XMLSyncTimeFromFirstEditToSyncPreference)->doubleValue();
    for (const auto& r : refused) {
        // Each round selects a record, tries the import and expects one alert.
        tapRow(screen->tableView(), SetUpSyncViaSharedSettingsController::ServicesSection, rowNamed(r.name + suffix));
        ASSERT_NE(screen->selectedNetService(), nullptr) << r.name;
        screen->saveSettingsAndSync();
        UIAlertView* alert = vorn_test::shownAlert();
        ASSERT_NE(alert, nullptr) << r.name;
        EXPECT_EQ(alert->title()->UTF8String(), "Unable to load preferences.");
        EXPECT_EQ(alert->message()->UTF8String(), r.message);
        // The alert is closed before the next round, so that the next one found belongs to the
        // next record.
        alert->dismissWithClickedButtonIndex_animated(0, false);
        // Three of the records offer a usable location, so a sync type still at none shows that
        // nothing was stored before the bad entry was noticed.
        EXPECT_EQ(XMLSyncManager::syncType(), XMLSyncTypeNone) << r.name;
        EXPECT_EQ(TQPreference::preferenceForKey(XMLSyncTimeFromFirstEditToSyncPreference)->doubleValue(), interval)
            << r.name;
    }

    // The good record goes last: its import must work after four refusals, and no earlier check
    // can pass on settings it stored.
    tapRow(screen->tableView(), SetUpSyncViaSharedSettingsController::ServicesSection, rowNamed("Good" + suffix));
    screen->saveSettingsAndSync();
    EXPECT_EQ(XMLSyncManager::syncURI()->absoluteString()->UTF8String(), location.c_str());
    EXPECT_EQ(TQPreference::preferenceForKey(XMLSyncTimeFromFirstEditToSyncPreference)->doubleValue(), 45);

    // Going to the background stops the search and forgets the list; coming back starts again.
    NSNotificationCenter::defaultCenter()->postNotificationName_object(UIApplicationDidEnterBackgroundNotification,
                                                                      UIApplication::sharedApplication());
    EXPECT_EQ(screen->netServiceBrowser(), nullptr);
    EXPECT_EQ(screen->services()->count(), 0u);
    // The selection has to go with the list, since it refers to a service that is no longer in it.
    EXPECT_EQ(screen->selectedNetService(), nullptr);
    NSNotificationCenter::defaultCenter()->postNotificationName_object(UIApplicationWillEnterForegroundNotification,
                                                                      UIApplication::sharedApplication());
    EXPECT_NE(screen->netServiceBrowser(), nullptr);
    // The list was emptied above and the publisher is still running, so this row can only come
    // from the new search finding and resolving the service again.
    EXPECT_TRUE(waitFor([&] { return rowNamed("Good" + suffix) >= 0; }));
}

}  // namespace
