// The due-soon calendar file line by line, its alarm triggers, escaping and the URLs beside the
// synced database.
#include "app/Forecast/TQMDueSoonICSExporter.h"

#include "app/Forecast/TestSupport/ForecastStoreTest.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "sync/Manager/XMLSyncManager.h"

namespace forecast_test {
namespace {

// Splits at CRLF only, so a lone CR or LF stays inside its line and spoils the comparison with the
// expected text. After the loop, start stands behind the last CRLF: "A\r\nB\r\n" gives two lines
// and start 6, the size of the text, while an unfinished last line would leave start short of it.
std::vector<std::string> linesOf(NSData* data) {
    std::string text(reinterpret_cast<const char*>(data->bytes()), data->length());
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "every line ends with CRLF";
    return lines;
}

class TQMDueSoonICSExporterTest : public ForecastStoreTest {
protected:
    // Builds the file directly, without an upload and without switching the export on. "(none)"
    // stands for null data, so a missing file cannot be taken for one without lines.
    std::vector<std::string> fileLines() {
        Ref<NSData> data = make<TQMDueSoonICSExporter>()->icsDataFromEditingContext(context);
        return data ? linesOf(data) : std::vector<std::string>{"(none)"};
    }
    void setSyncLocation(const char* url) {
        setPreference(XMLSyncManager::remoteDatabaseURIPreference(), NSString::stringWithUTF8String(url));
    }
};

TEST_F(TQMDueSoonICSExporterTest, AnEmptyWindowGivesTheCalendarFrameOnly) {
    std::vector<std::string> lines = fileLines();
    // An ASSERT and not an EXPECT, because the indexes below would run past the end of a shorter
    // file.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "BEGIN:VCALENDAR");
    EXPECT_EQ(lines[1], "VERSION:2.0");
    EXPECT_EQ(lines[2], "X-WR-CALNAME:Vornix Reminders");
    // Only the beginning is compared; what follows the product name is left open here.
    EXPECT_TRUE(lines[3].starts_with("PRODID:-//The Tarvel Group//Vornix ")) << lines[3];
    EXPECT_EQ(lines[4], "METHOD:PUBLISH");
    EXPECT_EQ(lines[5], "CALSCALE:GREGORIAN");
    EXPECT_EQ(lines[6], "END:VCALENDAR");
    // Without a context there is no file at all, not even the empty frame checked above.
    EXPECT_EQ(make<TQMDueSoonICSExporter>()->icsDataFromEditingContext(nullptr), nullptr);
}

TEST_F(TQMDueSoonICSExporterTest, EachDueActionIsAnEventOfNoLengthInUTCWithItsAlarm) {
    NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(NS("Europe/Berlin")).get());
    // 09:30 in Berlin on March 11 is 08:30 UTC.
    TQMTask* named = inboxTask("named", March10 + Day + 8.5 * Hour);
    TQMTask* earlier = inboxTask("earlier", March10 + 12 * Hour);
    // 01:00 UTC lies seven hours before the time in the stamp below, but the window opens at
    // midnight in Berlin, 23:00 UTC on March 9, so an action already past today is still written.
    TQMTask* pastToday = inboxTask("past today", March10 + 1 * Hour);
    // Covers each escape in one name: comma, semicolon and backslash gain a backslash, CRLF and
    // the lone CR each become one "\n", and the control character at the end disappears.
    named->setValue_forKey(NS("Buy milk, eggs; bread\\rolls\r\nand\rmore\x01"), TQMNameKey);
    inboxTask("done", March10 + 13 * Hour)->setValue_forKey(NSDate::date(), TQMDateCompletedKey);
    // The completed action and the one in the inactive project are due inside the window, so only
    // their state can keep them out of the file.
    TQMProjectInfo* onHold = project("hold", {{TQMStatusKey, NS("inactive")}});
    task("held", {{TQMParentKey, onHold->valueForKey(TQMTaskKey)},
                  {TQMDateDueKey, NSDate::dateWithTimeIntervalSinceReferenceDate(March10 + 14 * Hour)}});
    ASSERT_TRUE(save());
    TQMDueSoonICSExporter::setSelectedAlarmIndex_inEditingContext(2, context);

    std::vector<std::string> lines = fileLines();
    // Cuts off the six lines before the first event and the closing END:VCALENDAR, the seven lines
    // that the empty calendar consists of.
    std::vector<std::string> events(lines.begin() + 6, lines.end() - 1);
    const std::string stamp = "DTSTAMP:20260310T080000Z";
    // Gives the 13 lines of one event. The same start goes into DTSTART and DTEND, which makes the
    // event one of no length, and the key handed to inboxTask comes back as the UID. The trigger
    // is that of alarm index 2, selected above.
    auto eventOf = [&](TQMTask* task, const char* key, const char* start, const char* summary) {
        std::string link = task->urlInFile(nullptr)->absoluteString()->UTF8String();
        return std::vector<std::string>{"BEGIN:VEVENT", std::string("DTSTART:") + start, std::string("DTEND:") + start,
                                        stamp, std::string("SUMMARY:") + summary, "DESCRIPTION:" + link,
                                        std::string("UID:") + key, "BEGIN:VALARM", "ACTION:DISPLAY",
                                        "DESCRIPTION:Vornix Reminder", "TRIGGER:-PT15M", "END:VALARM", "END:VEVENT"};
    };
    // The events are expected by due date, 01:00, 12:00 and then the next day, although the tasks
    // were made in the opposite order.
    std::vector<std::string> expected = eventOf(pastToday, "past today", "20260310T010000Z", "Due: past today");
    for (const auto& block : {eventOf(earlier, "earlier", "20260310T120000Z", "Due: earlier"),
                              eventOf(named, "named", "20260311T083000Z", "Due: Buy milk\\, eggs\\; bread\\\\rolls\\nand\\nmore")})
        expected.insert(expected.end(), block.begin(), block.end());
    EXPECT_EQ(events, expected);
}

TEST_F(TQMDueSoonICSExporterTest, AlarmIndexesGiveTheirTriggersAndOthersAnHour) {
    // Index 2 is left to the event test above. For an index outside 0 to 4 the two answers differ:
    // the trigger falls back to an hour, while the option text is null, shown here as "(none)".
    const struct {
        NSInteger index;
        const char* trigger;
        const char* option;
    } cases[] = {{0, "-PT0M", "On date of event"}, {1, "-PT5M", "5 minutes before"},   {3, "-PT30M", "30 minutes before"},
                 {4, "-PT60M", "1 hour before"},   {-1, "-PT60M", "(none)"},            {9, "-PT60M", "(none)"}};
    for (const auto& c : cases) {
        TQMDueSoonICSExporter::setSelectedAlarmIndex_inEditingContext(c.index, context);
        EXPECT_EQ(TQMDueSoonICSExporter::alarmTriggerInEditingContext(context)->UTF8String(), c.trigger) << c.index;
        Ref<NSString> option = TQMDueSoonICSExporter::localizedAlertTimeInEditingContext(context);
        EXPECT_EQ(option ? option->UTF8String() : "(none)", c.option) << c.index;
    }
    EXPECT_EQ(TQMDueSoonICSExporter::alarmOptions()->count(), 5u);
}

TEST_F(TQMDueSoonICSExporterTest, TheFileLiesBesideTheSyncedDatabaseOnlyForWebDAVAndTheSyncService) {
    // Only the last path component is replaced, so folder and port stay, and the webcal form
    // differs in the scheme alone. The file location still yields both URLs; it is
    // dueSoonSupported that turns it down.
    const struct {
        const char* location;
        bool supported;
        const char* http;
        const char* webcal;
    } cases[] = {
        {"https://dav.example.org/me/Vornix.vornx", true, "https://dav.example.org/me/Vornix-Reminders.ics",
         "webcal://dav.example.org/me/Vornix-Reminders.ics"},
        {"http://dav.example.org:8080/Vornix.vornx", true, "http://dav.example.org:8080/Vornix-Reminders.ics",
         "webcal://dav.example.org:8080/Vornix-Reminders.ics"},
        {"file:///srv/sync/Vornix.vornx", false, "file:///srv/sync/Vornix-Reminders.ics",
         "webcal:///srv/sync/Vornix-Reminders.ics"},
    };
    for (const auto& c : cases) {
        setSyncLocation(c.location);
        EXPECT_EQ(TQMDueSoonICSExporter::dueSoonSupported(), c.supported) << c.location;
        EXPECT_EQ(TQMDueSoonICSExporter::httpURL()->absoluteString()->UTF8String(), c.http);
        EXPECT_EQ(TQMDueSoonICSExporter::webcalURL()->absoluteString()->UTF8String(), c.webcal);
    }
    EXPECT_FALSE(TQMDueSoonICSExporter::existsOnServer());
}

// Each half fails one condition and meets the other: first the export is on with a file location,
// then the location is WebDAV with the export off. As the notice is posted even after a failed
// upload, a count of zero shows that no export was attempted.
TEST_F(TQMDueSoonICSExporterTest, NothingIsWrittenWhenSwitchedOffOrNotSyncingOverWebDAV) {
    int notices = 0;
    Ref<NSObject> observer = make<NSObject>();
    // The block holds the local counter by reference, so the observer has to be removed before the
    // test returns.
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        observer, [&](NSNotification*) { ++notices; }, TQMDueSoonICSExporterDidExportCalendarNotification, nullptr);
    setSyncLocation("file:///nonexistent-folder/Vornix.vornx");
    TQMDueSoonICSExporter::setDueSoonEnabled_inEditingContext(true, context);
    TQMDueSoonICSExporter::exportDueSoonItemsFromEditingContext(context);
    setSyncLocation("https://dav.example.org/Vornix.vornx");
    TQMDueSoonICSExporter::setDueSoonEnabled_inEditingContext(false, context);
    TQMDueSoonICSExporter::exportDueSoonItemsFromEditingContext(context);
    NSNotificationCenter::defaultCenter()->removeObserver(observer);
    EXPECT_EQ(notices, 0);
}

// CRLF counts as one break, so "two\r\nthree" gets a single "\n". Tab, DEL and ESC vanish without
// a space in their place, while characters beyond ASCII pass through and come out as UTF-8. It
// needs no store, hence no fixture.
TEST(TQMEscapedICSText, EscapesSeparatorsAndKeepsEveryNameOnItsLine) {
    const struct {
        const char16_t* text;
        const char* escaped;
    } cases[] = {
        {u"plain", "plain"},
        {u"a,b;c\\d", "a\\,b\\;c\\\\d"},
        {u"one\ntwo\r\nthree\rfour", "one\\ntwo\\nthree\\nfour"},
        {u"tab\there\x7f\x1b", "tabhere"},
        {u"caf\u00e9 \u2603", "caf\xc3\xa9 \xe2\x98\x83"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TQMEscapedICSText(NSString::stringWithUTF16(c.text))->UTF8String(), c.escaped);
}

}  // namespace
}  // namespace forecast_test
