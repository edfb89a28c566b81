// The due-soon calendar uploaded to a private Apache WebDAV server with the sync credentials,
// fetched back with curl and read by python3-icalendar.
#include <filesystem>
#include <fstream>

#include "app/Forecast/TQMDueSoonICSExporter.h"
#include "app/Forecast/TestSupport/ForecastStoreTest.h"
#include "file-store/TQSDAVFileManager.h"
#include "file-store/TestSupport/ApacheServer.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/URLLoading/NSURLAuthenticationChallenge.h"
#include "sync/Manager/XMLSyncManager.h"

namespace forecast_test {
namespace {

using dav_test::ApacheServer;

class SyncCredentials : public TQSDAVFileManagerAuthenticationDelegate {
public:
    SyncCredentials() { TQSDAVFileManager::setAuthenticationDelegate(this); }
    ~SyncCredentials() { TQSDAVFileManager::setAuthenticationDelegate(nullptr); }
    Ref<NSURLCredential> DAVFileManager_findCredentialsForChallenge(TQSDAVFileManager*,
                                                                   NSURLAuthenticationChallenge* challenge) override {
        if (challenge->previousFailureCount() > 0)
            return nullptr;
        return NSURLCredential::credentialWithUser_password_persistence(
            NSString::stringWithUTF8String(ApacheServer::user), NSString::stringWithUTF8String(ApacheServer::password),
            NSURLCredentialPersistenceNone);
    }
    void DAVFileManager_validateCertificateForChallenge(TQSDAVFileManager*, NSURLAuthenticationChallenge*) override {}
};

// Each event as "UID|DTSTART in UTC|SUMMARY|TRIGGER", in file order, as python3-icalendar reads it.
constexpr const char* ReadEvents = R"(
import sys, icalendar, datetime
calendar = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())
assert str(calendar['X-WR-CALNAME']) == 'Vornix Reminders'
for event in calendar.walk('VEVENT'):
    start = event.decoded('DTSTART')
    assert start.utcoffset() == datetime.timedelta(0) and event.decoded('DTEND') == start
    alarm = event.walk('VALARM')[0]
    print('%s|%s|%s|%s' % (event['UID'], start.strftime('%Y-%m-%d %H:%M'), event.decoded('SUMMARY').decode(),
                           alarm.decoded('TRIGGER')))
)";

class DueSoonICSExport_Integration : public ForecastStoreTest {
protected:
    void SetUp() override {
        ForecastStoreTest::SetUp();
        std::filesystem::path folder = ApacheServer::shared().root() / "basic" / "export";
        std::filesystem::create_directories(folder);
        dav_test::run("chown -R www-data:www-data " + (ApacheServer::shared().root() / "basic").string());
        std::ofstream(scratch.path("read_events.py")) << ReadEvents;
        TQMDueSoonICSExporter::setDueSoonEnabled_inEditingContext(true, context);
        NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
            observer, [this](NSNotification*) { ++notices; }, TQMDueSoonICSExporterDidExportCalendarNotification,
            nullptr);
    }
    void TearDown() override {
        NSNotificationCenter::defaultCenter()->removeObserver(observer);
        ForecastStoreTest::TearDown();
    }
    void syncTo(const std::string& path) {
        setPreference(XMLSyncManager::remoteDatabaseURIPreference(),
                      NSString::stringWithUTF8String(ApacheServer::shared().url(path)));
    }

    vorn_test::TemporaryFolder scratch{"vornix-ics"};
    SyncCredentials credentials;
    Ref<NSObject> observer = make<NSObject>();
    int notices = 0;
};

TEST_F(DueSoonICSExport_Integration, TheUploadedFileHoldsTheDueSoonActionsAsACalendarReadsThem) {
    NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(NS("America/New_York")).get());
    inboxTask("call", March10 + Day + 14 * Hour)->setValue_forKey(NS("Call Ann, Bob; \"Cy\"\nabout it"), TQMNameKey);
    inboxTask("later", March10 + 13 * Day + 15 * Hour);
    inboxTask("beyond", March10 + 15 * Day);
    inboxTask("done", March10 + 2 * Day)->setValue_forKey(NSDate::date(), TQMDateCompletedKey);
    ASSERT_TRUE(save());
    TQMDueSoonICSExporter::setSelectedAlarmIndex_inEditingContext(1, context);
    syncTo("/basic/export/Vornix.vornx");

    TQMDueSoonICSExporter::exportDueSoonItemsFromEditingContext(context);
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(TQMDueSoonICSExporter::existsOnServer());

    const std::string file = scratch.path("fetched.ics");
    vorn_test::commandOutput("curl -sSf -u " + std::string(ApacheServer::user) + ":" + ApacheServer::password + " -o " +
                             file + " " + ApacheServer::shared().url("/basic/export/Vornix-Reminders.ics"));
    EXPECT_EQ(vorn_test::commandOutput("/usr/bin/python3 " + scratch.path("read_events.py") + " " + file),
              "call|2026-03-11 14:00|Due: Call Ann, Bob; \"Cy\"\nabout it|-1 day, 23:55:00\n"
              "later|2026-03-23 15:00|Due: later|-1 day, 23:55:00\n");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(ApacheServer::shared().root() / "basic" / "export"))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Vornix-Reminders.ics"}) << "no temporary file is left beside it";
}

TEST_F(DueSoonICSExport_Integration, AFailedUploadIsRecordedAndStillAnnounced) {
    syncTo("/basic/no-such-folder/Vornix.vornx");
    TQMDueSoonICSExporter::exportDueSoonItemsFromEditingContext(context);
    EXPECT_EQ(notices, 1);
    EXPECT_FALSE(TQMDueSoonICSExporter::existsOnServer());
}

}  // namespace
}  // namespace forecast_test
