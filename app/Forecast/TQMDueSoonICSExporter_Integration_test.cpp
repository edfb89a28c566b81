// The due-soon calendar uploaded to a private Apache WebDAV server with the sync credentials,
// fetched back with curl and read by python3-icalendar, against the due-soon actions of the
// store's SQLite cache.
#include <filesystem>
#include <sstream>

#include "app/Forecast/TQMDueSoonICSExporter.h"
#include "app/Forecast/TestSupport/ForecastStoreTest.h"
#include "file-store/TQSDAVFileManager.h"
#include "file-store/TestSupport/ApacheServer.h"
#include "object-database/VYVDatabase.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSURL.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/URLLoading/NSURLAuthenticationChallenge.h"
#include "sync/Manager/XMLSyncManager.h"

namespace forecast_test {
namespace {

using dav_test::ApacheServer;

// Makes itself the one authentication delegate of TQSDAVFileManager for as long as it lives. As a
// fixture member it is in place before SetUp runs and stays until after TearDown. The destructor
// sets null and restores no earlier delegate, so two of these must not overlap.
class SyncCredentials : public TQSDAVFileManagerAuthenticationDelegate {
public:
    SyncCredentials() { TQSDAVFileManager::setAuthenticationDelegate(this); }
    ~SyncCredentials() { TQSDAVFileManager::setAuthenticationDelegate(nullptr); }
    Ref<NSURLCredential> DAVFileManager_findCredentialsForChallenge(TQSDAVFileManager*,
                                                                   NSURLAuthenticationChallenge* challenge) override {
        // The credentials are offered once. After a refusal the same pair would be refused again,
        // so null answers the repeated challenge.
        if (challenge->previousFailureCount() > 0)
            return nullptr;
        return NSURLCredential::credentialWithUser_password_persistence(
            NSString::stringWithUTF8String(ApacheServer::user), NSString::stringWithUTF8String(ApacheServer::password),
            NSURLCredentialPersistenceNone);
    }
    void DAVFileManager_validateCertificateForChallenge(TQSDAVFileManager*, NSURLAuthenticationChallenge*) override {}
};

constexpr const char* CalendarOracle =
    "/usr/bin/python3 " VORNIX_SOURCE_DIR "/app/Forecast/TestSupport/due_soon_calendar_oracle.py";

class DueSoonICSExport_Integration : public ForecastStoreTest {
protected:
    // The base SetUp goes first because the export setting below is written through its context.
    // The folder must exist before the upload, and since this process creates it, it is handed to
    // www-data, the account Apache writes under.
    void SetUp() override {
        ForecastStoreTest::SetUp();
        std::filesystem::path folder = ApacheServer::shared().root() / "basic" / "export";
        std::filesystem::create_directories(folder);
        dav_test::run("chown -R www-data:www-data " + (ApacheServer::shared().root() / "basic").string());
        TQMDueSoonICSExporter::setDueSoonEnabled_inEditingContext(true, context);
        // The block counts into a member of this fixture, so TearDown removes the observer before
        // the fixture is destroyed.
        NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
            observer, [this](NSNotification*) { ++notices; }, TQMDueSoonICSExporterDidExportCalendarNotification,
            nullptr);
    }
    void TearDown() override {
        NSNotificationCenter::defaultCenter()->removeObserver(observer);
        ForecastStoreTest::TearDown();
    }
    // Only the database's location is set. The exporter derives the calendar's place from it, so
    // "/basic/export/Vornix.vornx" puts the file at "/basic/export/Vornix-Reminders.ics".
    void syncTo(const std::string& path) {
        setPreference(XMLSyncManager::remoteDatabaseURIPreference(),
                      NSString::stringWithUTF8String(ApacheServer::shared().url(path)));
    }

    vorn_test::TemporaryFolder scratch{"vornix-ics"};
    SyncCredentials credentials;
    Ref<NSObject> observer = make<NSObject>();
    int notices = 0;
};

// In Berlin, with summer time beginning inside the fortnight: the window's edges are local
// midnights, so its last hour of winter time is not counted twice.
TEST_F(DueSoonICSExport_Integration, TheUploadedFileHoldsTheCachesDueSoonActionsAsACalendarReadsThem) {
    constexpr NSTimeInterval March20 = March10 + 10 * Day;
    // 2026-04-02 22:00 UTC: midnight in Berlin, fourteen days after March 20.
    constexpr NSTimeInterval WindowEnd = March20 + 13 * Day + 22 * Hour;
    // Berlin is at UTC+1 on March 20 and at UTC+2 on April 3, so the window runs from March 19
    // 23:00 UTC to April 2 22:00 UTC: 335 hours, not 14 times 24.
    NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(NS("Europe/Berlin")).get());
    clock.set(March20 + 10 * Hour);
    TQMProjectInfo* active = project("active");
    TQMProjectInfo* onHold = project("on hold", {{TQMStatusKey, TQMStatusInactive}});
    auto due = [](NSTimeInterval at) { return NSDate::dateWithTimeIntervalSinceReferenceDate(at); };
    // The name carries a comma, a semicolon, quotes, a line break and a backslash, so the calendar
    // reader has to undo each escape to get the stored name back.
    inboxTask("call", March20 + Day + 14 * Hour)
        ->setValue_forKey(NS("Call Ann, Bob; \"Cy\"\nabout it \\ or not"), TQMNameKey);
    // 23:30 UTC on March 19 is 00:30 on March 20 in Berlin: already past, but still today. The
    // next task, at 22:30 UTC, is 23:30 on March 19 there and falls before the window.
    inboxTask("earlier today", March20 - 0.5 * Hour);
    inboxTask("yesterday", March20 - 1.5 * Hour);
    // This task and the next pin the end of the window: one minute before it counts, the end
    // itself does not.
    inboxTask("last minute", WindowEnd - 60);
    inboxTask("beyond", WindowEnd);
    inboxTask("done", March20 + 2 * Day)->setValue_forKey(NSDate::date(), TQMDateCompletedKey);
    task("in a project", {{TQMParentKey, active->valueForKey(TQMTaskKey)}, {TQMDateDueKey, due(March20 + 5 * Day)}});
    task("held", {{TQMParentKey, onHold->valueForKey(TQMTaskKey)}, {TQMDateDueKey, due(March20 + 6 * Day)}});
    TQMDueSoonICSExporter::setSelectedAlarmIndex_inEditingContext(2, context);
    // The oracle reads the SQLite file and not the context, so the tasks have to be saved before
    // the two sides can be compared.
    ASSERT_TRUE(save());
    syncTo("/basic/export/Vornix.vornx");

    TQMDueSoonICSExporter::exportDueSoonItemsFromEditingContext(context);
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(TQMDueSoonICSExporter::existsOnServer());

    const std::string file = scratch.path("fetched.ics");
    vorn_test::commandOutput("curl -sSf -u " + std::string(ApacheServer::user) + ":" + ApacheServer::password + " -o " +
                             file + " " + ApacheServer::shared().url("/basic/export/Vornix-Reminders.ics"));
    std::ostringstream expectedCommand;
    // With the default six digits, 795693600 seconds (March 20, 10:00 UTC) would be printed as
    // 7.95694e+08, which is 400 seconds later. Seventeen digits bring any double through
    // unchanged.
    expectedCommand.precision(17);
    expectedCommand << CalendarOracle << " expected '" << store->database()->connectedURL()->path()->UTF8String()
                    << "' " << NSDate::date()->timeIntervalSinceReferenceDate() << " Europe/Berlin";
    const std::string expected = vorn_test::commandOutput(expectedCommand.str());
    // The four are "call", "earlier today", "last minute" and "in a project". Without this count,
    // two empty answers would pass the comparison that follows.
    EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 4) << expected;
    EXPECT_EQ(vorn_test::commandOutput(std::string(CalendarOracle) + " file " + file), expected);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(ApacheServer::shared().root() / "basic" / "export"))
        names.push_back(entry.path().filename().string());
    // With a single expected name, the unspecified order of the directory iterator does not
    // matter.
    EXPECT_EQ(names, std::vector<std::string>{"Vornix-Reminders.ics"}) << "no temporary file is left beside it";
}

// Nothing creates "no-such-folder", so the server has no collection to put the file in. The
// upload's result is kept for the whole process, so a success of the test above must not answer
// for this URL.
TEST_F(DueSoonICSExport_Integration, AFailedUploadIsRecordedAndStillAnnounced) {
    syncTo("/basic/no-such-folder/Vornix.vornx");
    TQMDueSoonICSExporter::exportDueSoonItemsFromEditingContext(context);
    EXPECT_EQ(notices, 1);
    EXPECT_FALSE(TQMDueSoonICSExporter::existsOnServer());
}

}  // namespace
}  // namespace forecast_test
