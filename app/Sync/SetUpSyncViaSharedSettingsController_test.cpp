/*
 * Tests the import without a network, by handing handmade TXT record bytes to the static decoding
 * method and by asking a screen that has found nothing for its rows. The record tests compare the
 * returned message, then read the sync manager and one interval preference to see whether anything
 * was stored. The fixture class makes the needed preferences beforehand and restores the interval
 * afterwards, because preferences outlive a single test.
 */
#include "app/Sync/SetUpSyncViaSharedSettingsController.h"

#include "app/TestSupport/SyncSetUpFixture.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UITableViewCell.h"

namespace {

// A TXT record as DNS-SD carries it: each "key=value" entry after its length byte.
Ref<NSData> txtRecord(std::initializer_list<std::string> entries) {
    // "TimeFromFirstEditToSync=i:45" has 28 characters, so a byte of value 28 goes in front of it.
    // One byte holds at most 255, which limits the length of an entry.
    std::string bytes;
    for (const std::string& entry : entries)
        bytes += char(entry.size()) + entry;
    return NSData::dataWithBytes_length(bytes.data(), NSUIntegerFromSize(bytes.size()));
}

constexpr const char* Location = "https://dav.example.test/dav/Vornix.vornx";

class SharedSettingsTest : public vorn_test::SyncSetUpFixture {
protected:
    // A key that is not registered is refused before its value is looked at, so
    // TQSFileManagerDebug has to exist here for its case to reach the range check.
    SharedSettingsTest() {
        // The preferences the running application has made by the time the screen shows.
        for (NSString* key : {XMLSyncRemoteDatabaseURIPreference, XMLSyncTimeFromFirstEditToSyncPreference,
                              XMLSyncMaximumTimeBetweenSyncPreference, NS("TQSFileManagerDebug")})
            TQPreference::preferenceForKey(key);
    }
    // The first test stores 45 in this preference, and without the reset that value would carry
    // over into later tests.
    ~SharedSettingsTest() override {
        TQPreference::preferenceForKey(XMLSyncTimeFromFirstEditToSyncPreference)->restoreDefaultValue();
    }
    // Gives the message as a string, with "" standing for a null message, which means the record
    // was taken. An empty list becomes empty data, not a record with one empty entry.
    static std::string take(std::initializer_list<std::string> entries) {
        Ref<NSString> message = SetUpSyncViaSharedSettingsController::_takePreferencesFromTXTRecordData(
            entries.size() ? txtRecord(entries).get() : NSData::data().get());
        return message ? message->UTF8String() : "";
    }
    static double interval() { return TQPreference::preferenceForKey(XMLSyncTimeFromFirstEditToSyncPreference)->doubleValue(); }
};

TEST_F(SharedSettingsTest, AComputersSyncSettingsAreTaken) {
    const double before = interval();
    EXPECT_EQ(take({std::string("RemoteVornSynchronizationURL=s:") + Location, "TimeFromFirstEditToSync=i:45"}), "");
    EXPECT_EQ(XMLSyncManager::syncURI()->absoluteString()->UTF8String(), Location);
    EXPECT_EQ(interval(), 45);
    // Shows that 45 was not the value already there, without which the check above would prove
    // nothing.
    EXPECT_NE(before, 45);
}

// Anything but the sync settings, each of its kind with a location the sync manager accepts,
// takes nothing at all: the location stays off and the interval keeps its value.
TEST_F(SharedSettingsTest, ARecordWithAnyEntryThatFailsTakesNothing) {
    const std::string location = std::string("RemoteVornSynchronizationURL=s:") + Location;
    // The cases run roughly in the order of the checks: decoding, registration, presence of a
    // location, the verdict on each entry, then the location itself. Many pair the failing entry
    // with a valid location or interval, which would show up as a change if it were stored too
    // early.
    const struct {
        std::initializer_list<std::string> entries;
        const char* message;
    } cases[] = {
        {{}, "No TXT record data returned."},
        {{location, "TimeFromFirstEditToSync=i"}, "TXT record entry for \"TimeFromFirstEditToSync\" is too short."},
        {{location, "TimeFromFirstEditToSync=x:1"},
         "Unable to handle TXT record entry with type 'x' for key \"TimeFromFirstEditToSync\"."},
        {{location, "TimeFromFirstEditToSync=i:30", "NoSuchPreferenceAnywhere=s:1"},
         "Preference \"NoSuchPreferenceAnywhere\" is not registered."},
        {{"TimeFromFirstEditToSync=i:30"}, "The selected computer doesn't seem to have synchronization enabled."},
        {{location, "TimeFromFirstEditToSync=i:30", "LastSyncWebDAVURL=s:https://elsewhere.test/"},
         "Preference \"LastSyncWebDAVURL\" is not a sync setting."},
        {{location, "TimeFromFirstEditToSync=s:soon"},
         "Preference \"TimeFromFirstEditToSync\" does not have a value of its kind."},
        {{location, "TimeFromFirstEditToSync=i:1"},
         "Preference \"TimeFromFirstEditToSync\" is outside the range this device accepts."},
        {{location, "MaximumTimeBetweenSync=i:2000000000"},
         "Preference \"MaximumTimeBetweenSync\" is outside the range this device accepts."},
        {{location, "TQSFileManagerDebug=i:7"}, "Preference \"TQSFileManagerDebug\" is outside the range this device accepts."},
        {{"RemoteVornSynchronizationURL=i:3", "TimeFromFirstEditToSync=i:30"},
         "Preference \"RemoteVornSynchronizationURL\" does not have a value of its kind."},
        {{"RemoteVornSynchronizationURL=s:https:///dav", "TimeFromFirstEditToSync=i:30"},
         "Sync locations of type \"https\" require a host. Please check the format of your URL to ensure it is correct."},
        {{"RemoteVornSynchronizationURL=s:gopher://dav.example.test/x", "TimeFromFirstEditToSync=i:30"},
         "\"gopher\" is not a supported sync URL scheme. Please check the format of your URL to ensure it is correct."},
        {{"RemoteVornSynchronizationURL=s:", "TimeFromFirstEditToSync=i:30"}, "The shared sync location is not valid."},
    };
    // Read once ahead of the loop, so a value that slipped through in one case also fails the
    // cases after it.
    const double before = interval();
    for (const auto& c : cases) {
        // The message identifies which check refused the record; the next two expectations show
        // that neither the location nor the interval was touched. Both print the message, since
        // the cases share these lines.
        EXPECT_EQ(take(c.entries), c.message);
        EXPECT_EQ(XMLSyncManager::syncType(), XMLSyncTypeNone) << c.message;
        EXPECT_EQ(interval(), before) << c.message;
    }
}

// Without a service the list shows its one searching row, which cannot be picked, and Sync waits.
// (The search itself, which needs the mDNS daemon, is the network suite's.)
TEST_F(SharedSettingsTest, WithoutServicesTheListHasOneRowThatCannotBePicked) {
    Ref<SetUpSyncViaSharedSettingsController> screen = make<SetUpSyncViaSharedSettingsController>();
    screen->setShowsSelectedModeCheckmark(false);
    // Asking for the table loads the view, and viewDidLoad lays out the header that is measured at
    // the end.
    UITableView* table = screen->tableView();
    ASSERT_EQ(table->numberOfRowsInSection(SetUpSyncViaSharedSettingsController::ServicesSection), 1);
    Ref<UITableViewCell> row = screen->tableView_cellForRowAtIndexPath(
        table, indexPathForRow_inSection(0, SetUpSyncViaSharedSettingsController::ServicesSection).get());
    // The test never calls viewWillAppear, so there is no reachability instance and the row
    // reports no Wi-Fi whatever the machine's network.
    EXPECT_EQ(row->textLabel()->text()->UTF8String(), "No Wi-Fi connection");
    EXPECT_EQ(row->selectionStyle(), UITableViewCellSelectionStyleNone);
    // The list is empty, so this tap must return before any service is looked up; the selection
    // then stays null and saving stays unavailable.
    screen->tableView_didSelectRowAtIndexPath(
        table, indexPathForRow_inSection(0, SetUpSyncViaSharedSettingsController::ServicesSection).get());
    EXPECT_EQ(screen->selectedNetService(), nullptr);
    EXPECT_FALSE(screen->canSaveSettingsAndSync());
    // The instructions grew to their texts from the interface's two-step header.
    ASSERT_NE(screen->syncSectionHeaderView(), nullptr);
    EXPECT_GT(screen->syncSectionHeaderView()->frame().size.height, 138);
    // The table must be given the enlarged height, or the longer instructions would run into the
    // rows.
    EXPECT_EQ(screen->tableView_heightForHeaderInSection(table, SetUpSyncViaSharedSettingsController::ServicesSection),
              screen->syncSectionHeaderView()->frame().size.height);
}

}  // namespace
